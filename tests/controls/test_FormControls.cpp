// The lock of a form's input boxes: which boxes SetEditable locks and unlocks, chosen by the
// first three letters of their names, and how a locked box looks and behaves.
#include "app/controls/EditMode.h"
#include "app/controls/FormControls.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// These are the expected backgrounds: white for an unlocked box and grey for a locked one.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0xE0, 0xE0, 0xE0);

// Builds a box of the given kind. Any kind other than line, plain or rich gives a combo box, made
// editable only for "editable combo". The box is added to the parent's layout, so the parent must
// already have one, as setEditableChoosesBoxesByName gives it.
QWidget *makeBox(const QString &kind, const QString &name, QWidget *parent)
{
    QWidget *box = nullptr;
    if (kind == QLatin1String("line")) {
        box = new QLineEdit(parent);
    } else if (kind == QLatin1String("plain")) {
        box = new QPlainTextEdit(parent);
    } else if (kind == QLatin1String("rich")) {
        box = new QTextEdit(parent);
    } else {
        auto *combo = new QComboBox(parent);
        combo->setEditable(kind == QLatin1String("editable combo"));
        combo->addItems({QStringLiteral("一般"), QStringLiteral("重要")});
        box = combo;
    }
    box->setObjectName(name);
    parent->layout()->addWidget(box);
    return box;
}

// Whether the box takes input, as the user meets it.
bool takesInput(QWidget *box)
{
    // A locked combo box stays enabled; what it refuses is in test_EditingKit.
    return box->isEnabled() && !kv::IsLocked(box);
}

}  // namespace

class TestFormControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    // The rows show the rules. The prefix is matched whatever its case, but only at the start of
    // the name. It must also fit the widget: "txt" on a combo box or "cmb" on a line edit does
    // nothing. A business "B" prefix and an empty name are left alone.
    void setEditableChoosesBoxesByName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("affected");
        QTest::newRow("text box Txt_") << "line" << "Txt_Name1" << true;
        QTest::newRow("text box txt, lower case") << "line" << "txtJm" << true;
        QTest::newRow("text box TXT, upper case") << "line" << "TXTZhpj" << true;
        QTest::newRow("several-line text box") << "plain" << "Txt_bz" << true;
        QTest::newRow("rich text box") << "rich" << "txtNote" << true;
        QTest::newRow("combo box cmb") << "combo" << "cmbKhly" << true;
        QTest::newRow("editable combo box CMB") << "editable combo" << "CMBZyd" << true;
        QTest::newRow("business text box BTxt") << "line" << "BTxt_nr" << false;
        QTest::newRow("business combo box Bcmb") << "combo" << "BcmbYwlx" << false;
        QTest::newRow("several-line business box") << "plain" << "BTxt_nr" << false;
        QTest::newRow("prefix inside the name") << "line" << "lblTxt" << false;
        QTest::newRow("combo box named like a text box") << "combo" << "txtKind" << false;
        QTest::newRow("text box named like a combo box") << "line" << "cmbText" << false;
        QTest::newRow("no name") << "line" << "" << false;
    }

    void setEditableChoosesBoxesByName()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, affected);
        QWidget form;
        new QVBoxLayout(&form);
        QWidget *box = makeBox(kind, name, &form);
        // The default background is kept so that a box outside the lock can be checked as
        // unchanged in both directions.
        const QColor before = box->palette().color(QPalette::Base);

        kv::SetEditable(&form, false);
        QCOMPARE(takesInput(box), !affected);
        QCOMPARE(box->palette().color(QPalette::Base), affected ? kGrey : before);

        // After unlocking, every box takes input. Affected boxes turn white rather than going back
        // to their default background.
        kv::SetEditable(&form, true);
        QVERIFY(takesInput(box));
        QCOMPARE(box->palette().color(QPalette::Base), affected ? kWhite : before);
    }
};

QTEST_MAIN(TestFormControls)
#include "test_FormControls.moc"
