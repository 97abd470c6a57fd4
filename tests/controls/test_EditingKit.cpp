// The editing-form kit: modes with their captions and enabled commands, the lock and clearing of
// boxes by name prefix, the Enter policy, the busy pointer, and drop-down lists filled from the
// lookup lists.
#include "app/controls/EditMode.h"
#include "app/controls/EnterKeys.h"
#include "app/controls/MouseState.h"
#include "app/lookup/LookupCombos.h"
#include "app/lookup/LookupStore.h"
#include "support/AccountSetFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QWheelEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the Base palette colour, the background a box is painted with. The tests compare it with
// white for a box that takes input and with grey (0xE0) for a locked one.
QColor baseOf(QWidget *w) { return w->palette().color(QPalette::Base); }

}  // namespace

// Each slot builds its own widgets, so no state carries from one test to the next. cleanup runs
// kvtest::checkTestEnd after every slot.
class TestEditingKit : public QObject
{
    Q_OBJECT

    // A record form with customer boxes (TXT/CMB), business-record boxes (BTXT/BCMB), a note
    // box of several lines and an unrelated box.
    struct Form {
        // This member must stay declared first. Members are built in declaration order, so the
        // buttons and the box<T> initializers below run after it exists and can be parented to it.
        // Destroying the Form then deletes every child with it.
        QWidget widget;
        // The four buttons are handed to EditMode in this order: add, edit, save, remove. The
        // captions are checked on the first two.
        QPushButton *add = new QPushButton(&widget);
        QPushButton *edit = new QPushButton(&widget);
        QPushButton *save = new QPushButton(&widget);
        QPushButton *remove = new QPushButton(&widget);
        // The names decide the grouping. "Txt_Name1" and "cmbZyd" are customer boxes; "BtxtJe",
        // "BCmb_lx" and "BTxtNr" are business-record boxes; "keyword" has neither prefix. The
        // mixed case shows the prefixes are matched whatever their case.
        QLineEdit *txtName = box<QLineEdit>("Txt_Name1");
        QComboBox *cmbZyd = box<QComboBox>("cmbZyd");
        QLineEdit *btxtJe = box<QLineEdit>("BtxtJe");
        QComboBox *bcmbLx = box<QComboBox>("BCmb_lx");
        QPlainTextEdit *btxtNr = box<QPlainTextEdit>("BTxtNr");
        QLineEdit *other = box<QLineEdit>("keyword");

        // Creates a T as a child of widget and names it. It is only called from the member
        // initializers above, which run after widget has been built.
        template <typename T>
        T *box(const char *name)
        {
            auto *w = new T(&widget);
            w->setObjectName(QString::fromLatin1(name));
            return w;
        }
    };

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    // There is one row per EditState, giving the caption and enabled state expected on each
    // button. For example, in Adding, 新增 becomes 取消 and stays enabled, while 修改 and 删除 are
    // disabled and 保存 is enabled.
    void modeSetsCaptionsCommandsAndLock_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("addCaption");
        QTest::addColumn<bool>("addOn");
        QTest::addColumn<QString>("editCaption");
        QTest::addColumn<bool>("editOn");
        QTest::addColumn<bool>("saveOn");
        QTest::addColumn<bool>("removeOn");
        QTest::newRow("browse") << int(kv::EditState::Browse) << "新增" << true << "修改" << true << false << true;
        QTest::newRow("adding") << int(kv::EditState::Adding) << "取消" << true << "修改" << false << true << false;
        QTest::newRow("editing") << int(kv::EditState::Editing) << "新增" << false << "恢复" << true << true << false;
    }

    void modeSetsCaptionsCommandsAndLock()
    {
        QFETCH(int, state);
        QFETCH(QString, addCaption);
        QFETCH(bool, addOn);
        QFETCH(QString, editCaption);
        QFETCH(bool, editOn);
        QFETCH(bool, saveOn);
        QFETCH(bool, removeOn);
        Form f;
        // The third argument picks the boxes this mode locks. Here that is the business-record
        // boxes only, so the customer boxes serve as the control group.
        kv::EditMode mode(&f.widget, {f.add, f.edit, f.save, f.remove}, kv::BusinessRecordBoxes());
        QList<kv::EditState> seen;
        connect(&mode, &kv::EditMode::changed, this, [&seen](kv::EditState s) { seen << s; });
        mode.set(kv::EditState(state));
        QCOMPARE(f.add->text(), addCaption);
        QCOMPARE(f.add->isEnabled(), addOn);
        QCOMPARE(f.edit->text(), editCaption);
        QCOMPARE(f.edit->isEnabled(), editOn);
        QCOMPARE(f.save->isEnabled(), saveOn);
        QCOMPARE(f.remove->isEnabled(), removeOn);
        // Exactly one entry is expected: a single set() emits changed once, carrying the requested
        // state.
        QCOMPARE(seen, QList<kv::EditState>{kv::EditState(state)});
        // Only the business-record boxes follow this mode.
        const bool editable = state != int(kv::EditState::Browse);
        const QColor back = editable ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE0, 0xE0, 0xE0);
        QCOMPARE(f.btxtJe->isReadOnly(), !editable);
        QCOMPARE(f.btxtNr->isReadOnly(), !editable);
        QCOMPARE(kv::IsLocked(f.bcmbLx), !editable);
        // The locked combo box is not disabled, because that would grey out its text. The lock is
        // read through kv::IsLocked instead.
        QVERIFY(f.bcmbLx->isEnabled());  // its text stays readable
        QCOMPARE(baseOf(f.btxtJe), back);
        QCOMPARE(baseOf(f.btxtNr), back);
        QCOMPARE(baseOf(f.bcmbLx), back);
        QVERIFY(!f.txtName->isReadOnly());
        QVERIFY(!kv::IsLocked(f.cmbZyd));
        QVERIFY(!f.other->isReadOnly());
    }

    // While browsing the form offers 修改 and 删除 only for what it shows; adding and editing
    // keep the mode's own commands, and the next browse offers both again.
    void allowedCommandsWhileBrowsing()
    {
        Form f;
        kv::EditMode mode(&f.widget, {f.add, f.edit, f.save, f.remove});
        mode.set(kv::EditState::Browse);
        // The first argument governs 修改 and the second 删除. Here edit is turned off and delete left
        // on.
        mode.allow(false, true);
        QVERIFY(!f.edit->isEnabled());
        QVERIFY(f.remove->isEnabled());
        mode.allow(false, false);
        QVERIFY(!f.remove->isEnabled());
        mode.set(kv::EditState::Editing);
        // Outside Browse, allow() has no effect. 修改 (恢复 here) stays enabled and 删除 stays disabled,
        // as the Editing row of the table says.
        mode.allow(false, true);  // not browsing: the mode decides
        QVERIFY(f.edit->isEnabled());
        QVERIFY(!f.remove->isEnabled());
        // The restriction from allow() is not kept: setting Browse again re-enables both commands.
        mode.set(kv::EditState::Browse);
        QVERIFY(f.edit->isEnabled());
        QVERIFY(f.remove->isEnabled());
    }

    // Back to browsing, 保存 is disabled: the focus it had goes to 新增, not on to 删除 where one
    // more key press would start a delete. A focus elsewhere stays where it is.
    void focusOfSaveGoesToAdd()
    {
        Form f;
        kv::EditMode mode(&f.widget, {f.add, f.edit, f.save, f.remove});
        f.widget.show();
        // Focus checks need an active window. Before it is active, QApplication::focusWidget() may
        // still be null.
        QVERIFY(QTest::qWaitForWindowActive(&f.widget));
        for (const kv::EditState state : {kv::EditState::Adding, kv::EditState::Editing}) {
            mode.set(state);
            f.save->setFocus();
            QCOMPARE(QApplication::focusWidget(), f.save);
            mode.set(kv::EditState::Browse);
            QCOMPARE(QApplication::focusWidget(), f.add);
        }
        // Focus that is on a box rather than on 保存 is left alone when the mode returns to Browse.
        mode.set(kv::EditState::Editing);
        f.other->setFocus();
        mode.set(kv::EditState::Browse);
        QCOMPARE(QApplication::focusWidget(), f.other);
    }

    void customerAndBusinessBoxesAreSeparate()
    {
        Form f;
        // RecordBoxes selects the customer prefixes (TXT/CMB). Passing false locks those boxes.
        kv::SetEditable(&f.widget, false, kv::RecordBoxes());
        QVERIFY(f.txtName->isReadOnly());
        QVERIFY(kv::IsLocked(f.cmbZyd));
        // Prefixes are matched from the start of the name. "BtxtJe" starts with "Btx", not "txt",
        // so it is left editable.
        QVERIFY(!f.btxtJe->isReadOnly());  // "BTXT" is not a "TXT" box
        QVERIFY(!kv::IsLocked(f.bcmbLx));
        QVERIFY(!f.other->isReadOnly());
    }

    // A locked combo box reads like a locked text box (it stays enabled) but nothing the user does
    // changes it or opens its list; unlocked it takes input again.
    void lockedComboTakesNoInput_data()
    {
        // The editable row covers a combo box whose line edit would otherwise accept typed text.
        QTest::addColumn<bool>("editable");
        QTest::newRow("list only") << false;
        QTest::newRow("editable") << true;
    }

    void lockedComboTakesNoInput()
    {
        QFETCH(bool, editable);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *combo = new QComboBox(&form);
        combo->setObjectName(QStringLiteral("cmbLx"));
        combo->setEditable(editable);
        combo->addItems({QStringLiteral("电话"), QStringLiteral("上门"), QStringLiteral("邮件")});
        auto *next = new QLineEdit(&form);
        layout->addWidget(combo);
        layout->addWidget(next);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        kv::SetEditable(&form, false, kv::RecordBoxes());
        combo->setFocus();
        // Every usual way to change a combo box is tried in turn: arrow key, a typed letter, F4, a
        // click near the arrow at the right edge, and one wheel notch down (-120).
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClicks(combo, QStringLiteral("x"));
        QTest::keyClick(combo, Qt::Key_F4);
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 5, combo->height() / 2));
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        // Index 0 and its text survive all of these attempts, and the list never opens.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->currentText(), QStringLiteral("电话"));
        QVERIFY(!combo->view()->isVisible());
        QVERIFY(combo->isEnabled());
        // The lock does not trap the focus: Tab still moves on to the next box.
        QTest::keyClick(combo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);

        // Unlocking restores normal input. One Down press now moves the index from 0 to 1.
        kv::SetEditable(&form, true, kv::RecordBoxes());
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 1);
    }

    void clearEmptiesOnlyTheNamedBoxes()
    {
        Form f;
        f.txtName->setText(QStringLiteral("张三"));
        f.btxtJe->setText(QStringLiteral("12.5"));
        // The text includes a quote character, so clearing is checked on content other than plain
        // letters.
        f.btxtNr->setPlainText(QStringLiteral("洽谈'内容"));
        // The first item is a single space. The current index starts at 1 so that the clear can be
        // seen moving it to -1.
        f.bcmbLx->addItems({QStringLiteral(" "), QStringLiteral("电话")});
        f.bcmbLx->setCurrentIndex(1);
        f.other->setText(QStringLiteral("keep"));
        kv::ClearBoxes(&f.widget, kv::BusinessRecordBoxes());
        QCOMPARE(f.btxtJe->text(), QString());
        QCOMPARE(f.btxtNr->toPlainText(), QString());
        QCOMPARE(f.bcmbLx->currentIndex(), -1);
        // ClearBoxes only deselects a combo box. Its items are kept.
        QCOMPARE(f.bcmbLx->count(), 2);  // the choices stay
        QCOMPARE(f.txtName->text(), QStringLiteral("张三"));
        QCOMPARE(f.other->text(), QStringLiteral("keep"));
    }

    void enterPolicy()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit(&form);
        auto *second = new QLineEdit(&form);
        auto *confirmBox = new QLineEdit(&form);
        auto *button = new QPushButton(QStringLiteral("确定"), &form);
        auto *plain = new QLineEdit(&form);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(confirmBox), static_cast<QWidget *>(button), static_cast<QWidget *>(plain)})
            layout->addWidget(w);
        int confirmed = 0, clicked = 0;
        connect(button, &QPushButton::clicked, this, [&clicked] { ++clicked; });
        // EnterKeys::of returns the same object on every call for a given form, so rules added
        // through separate calls build up in one policy.
        kv::EnterKeys *keys = kv::EnterKeys::of(&form);
        QCOMPARE(kv::EnterKeys::of(&form), keys);  // one policy per form
        // The calls chain: movesOn and confirms each return the policy. pressesFocusedButton lets
        // Enter press whatever button has the focus.
        keys->movesOn({first})->confirms(confirmBox, [&confirmed] { ++confirmed; })->pressesFocusedButton();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        first->setFocus();
        // Return in a movesOn box moves the focus to the next widget in tab order, here second.
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), second);
        confirmBox->setFocus();
        // Keypad Enter is handled like Return. A confirm box runs its callback and keeps the
        // focus.
        QTest::keyClick(confirmBox, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(confirmed, 1);
        QCOMPARE(QApplication::focusWidget(), confirmBox);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked, 1);
        button->setEnabled(false);
        // A disabled button is not pressed, even when Enter is sent to the form itself.
        QTest::keyClick(&form, Qt::Key_Return);
        QCOMPARE(clicked, 1);
        // Elsewhere Enter does nothing at all: the focus stays, nothing is pressed.
        plain->setFocus();
        QTest::keyClick(plain, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), plain);
        QCOMPARE(clicked, 1);
        QCOMPARE(confirmed, 1);
        // A control deleted before its form takes its rule with it.
        delete confirmBox;
        // second has no rule of its own. The count staying at 1 shows that nothing left over from
        // the deleted box's rule fires.
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(confirmed, 1);
    }

    // Enter that moves the focus onto a button shows it there, as Tab does: the button is drawn
    // with its focus frame.
    void enterShowsTheFocusOnAButton()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *box = new QLineEdit(&form);
        auto *button = new QPushButton(QStringLiteral(">>"), &form);
        layout->addWidget(box);
        layout->addWidget(button);
        kv::EnterKeys::of(&form)->movesOn({box});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The button is captured before it has the focus, so that a focus frame drawn later makes
        // the image differ.
        const QImage unfocused = button->grab().toImage();
        // The focus reaches the box by a mouse click, so the only keyboard step before the check
        // is the Enter press.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(button->grab().toImage() != unfocused);
    }

    void busyGuardsNest()
    {
        // When no override cursor is set, this reports ArrowCursor, so the same comparison works
        // on an empty cursor stack.
        auto shape = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
        QVERIFY(!QApplication::overrideCursor());
        {
            kv::BusyGuard outer;
            {
                kv::BusyGuard inner;  // a slow routine called from a slow handler
                QCOMPARE(shape(), Qt::WaitCursor);
            }
            // The rest of the outer handler still shows the hourglass.
            QCOMPARE(shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());

        // A pointer shown before the guard comes back after it; NormalPointer ends them all.
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        {
            kv::BusyGuard busy;
            QCOMPARE(shape(), Qt::WaitCursor);
        }
        QCOMPARE(shape(), Qt::PointingHandCursor);
        {
            kv::BusyGuard busy;
            // NormalPointer removes every override, including the guard's. The guard ending
            // afterwards must not bring one back, as the check after the block shows.
            kv::NormalPointer();
            QVERIFY(!QApplication::overrideCursor());
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void lookupCombosFilledOnOneConnection()
    {
        // The fixture builds an account set to read from. created reports whether that worked.
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        QComboBox importance, source;
        // A stale item is added first; the comparison below expects it to be gone, not kept.
        importance.addItem(QStringLiteral("old"));
        QString error;
        // Each pair is a combo box and the lx category of cssz whose entries it lists. One call
        // fills both.
        QVERIFY2(kv::FillLookupCombos({{&importance, 0}, {&source, 5}}, error), qPrintable(error));
        for (const auto &[combo, lx] : {std::pair{&importance, 0}, std::pair{&source, 5}}) {
            // The expected list is a blank entry followed by the mc names, ordered by sl then id.
            QStringList expected{QStringLiteral(" ")};
            expected += data.column(QStringLiteral("select mc from cssz where lx=? order by sl, id"), {lx});
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(shown, expected);
            // This makes sure the category has at least one real entry, so the comparisons above
            // actually test something.
            QVERIFY(expected.size() > 1);
            // The blank entry carries 0 as data. The first real entry carries its cssz id.
            QCOMPARE(combo->itemData(0).toInt(), 0);
            QCOMPARE(QString::number(combo->itemData(1).toInt()),
                     data.column(QStringLiteral("select id from cssz where lx=? order by sl, id"), {lx}).first());
        }
        // No database connection may stay open once the fill has returned.
        QVERIFY(kvtest::openConnections().isEmpty());
    }

    void lookupCombosReportAnAccountSetThatDoesNotOpen()
    {
        kvtest::AccountSetFixture data;
        // DataPath is pointed at a file the fixture does not contain, so opening the account set
        // fails.
        kv::DataPath = data.pathOf(QStringLiteral("prog/data/missing.dll"));
        QComboBox importance;
        QString error;
        QVERIFY(!kv::FillLookupCombos({{&importance, 0}}, error));
        QVERIFY(!error.isEmpty());
        // On failure the call returns false with a message, and the combo box holds only the blank
        // entry.
        QCOMPARE(importance.count(), 1);
        QCOMPARE(importance.itemText(0), QStringLiteral(" "));
    }
};

QTEST_MAIN(TestEditingKit)
#include "test_EditingKit.moc"
