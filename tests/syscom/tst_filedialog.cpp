// The real save dialog behind vl::FileDialog: a name typed without an extension gets the one its
// filter lists, so a backup saved under the suggested name is found again by the open dialog.
#include "support/TestSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

// Each test sets a callback for the next modal window and then calls vl::FileDialog, which blocks
// until that callback accepts or rejects the dialog.
class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test to close whatever windows it left open before the next row starts.
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    void savedNameTakesTheFilterExtension_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The pattern is "*.DLL" in upper case, yet the rows expect ".dll" in lower case to be
        // added or kept.
        const QString accountSets = QStringLiteral("(ACCESS文件)*.DLL|*.DLL");
        // No extension was typed, so the filter's one gives "帐本2026年03月07日备份.dll".
        QTest::newRow("suggested backup name") << accountSets << QStringLiteral("帐本2026年03月07日备份")
                                               << QStringLiteral("帐本2026年03月07日备份.dll");
        QTest::newRow("extension typed") << accountSets << QStringLiteral("备份.dll") << QStringLiteral("备份.dll");
        // A typed extension other than the filter's is kept as typed, not given a second ".dll".
        QTest::newRow("other extension kept") << accountSets << QStringLiteral("备份.bak") << QStringLiteral("备份.bak");
        // "*.*" names no single extension, so nothing is added.
        QTest::newRow("any file") << QStringLiteral("所有文件|*.*") << QStringLiteral("备份") << QStringLiteral("备份");
        QTest::newRow("no filter") << QString() << QStringLiteral("备份") << QStringLiteral("备份");
    }

    void savedNameTakesTheFilterExtension()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // fileNameEdit is the name field of Qt's widget-based file dialog, so this works only when
        // that dialog, not a native one, is shown.
        kvtest::onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(typed);  // typed by the user
            static_cast<QDialog *>(dialog)->accept();  // as the save button does
        });
        vl::FileDialogRequest request;
        request.mode = vl::FileDialogRequest::Save;
        request.title = QStringLiteral("请您输入备份文件名称");
        request.filter = filter;
        // Starting in the temporary folder makes the chosen path dir/expected.
        request.fileName = dir.filePath(QStringLiteral("帐本"));
        const std::optional<QString> chosen = vl::FileDialog(request);
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, dir.filePath(expected));
    }

    void cancelledSaveChoosesNothing()
    {
        // Rejecting the dialog must give no value at all, not an empty path.
        kvtest::onNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        vl::FileDialogRequest request;
        request.mode = vl::FileDialogRequest::Save;
        request.filter = QStringLiteral("(ACCESS文件)*.DLL|*.DLL");
        QVERIFY(!vl::FileDialog(request).has_value());
    }
};

// QTEST_MAIN creates a QApplication, which the real dialog needs.
QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
