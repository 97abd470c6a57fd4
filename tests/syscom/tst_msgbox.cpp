// The library's real message box in a client program that loaded no Qt translation: its buttons
// still read as the program's own boxes do.
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMessageBox>

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function and every data row, so windows left open by one
    // row are closed before the next row starts.
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    void buttonsReadChinese_data()
    {
        // The button set travels as an int so it can be a test column; texts lists the captions
        // the box should show.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Ok") << int(vl::MsgButtons::Ok) << QStringList{"确定"};
        QTest::newRow("OkCancel") << int(vl::MsgButtons::OkCancel) << QStringList{"确定", "取消"};
        // The Yes and No captions keep their mnemonic marker, so they are compared with the
        // ampersand as it stands.
        QTest::newRow("YesNo") << int(vl::MsgButtons::YesNo) << QStringList{"是(&Y)", "否(&N)"};
        QTest::newRow("YesNoCancel") << int(vl::MsgButtons::YesNoCancel) << QStringList{"是(&Y)", "否(&N)", "取消"};
    }

    void buttonsReadChinese()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QStringList shown;
        // The handler is set before MsgBox is called, so it is in place when the box appears; it
        // records every caption and then clicks the first button to close the box.
        kvtest::onNextModal([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                shown << button->text();
            box->buttons().constFirst()->click();
        });
        vl::MsgBox(QStringLiteral("消息"), vl::MsgButtons(buttons), vl::MsgIcon::Information, QStringLiteral("提示"));
        // Sorting both lists makes the check ignore the order the box lays its buttons out in.
        shown.sort();
        texts.sort();
        QCOMPARE(shown, texts);
    }

    // A screen reader names a box by its title; boxes shown without one are named by their kind,
    // while the title bar stays as the caller asked.
    void boxesHaveAName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("name");
        QTest::newRow("titled") << QStringLiteral("Vorland软件") << int(vl::MsgIcon::Information) << QStringLiteral("Vorland软件");
        // With no title, the name comes from the icon kind; None and Information share one name.
        QTest::newRow("no title, information") << QString() << int(vl::MsgIcon::Information) << QStringLiteral("提示");
        QTest::newRow("no title, none") << QString() << int(vl::MsgIcon::None) << QStringLiteral("提示");
        QTest::newRow("no title, question") << QString() << int(vl::MsgIcon::Question) << QStringLiteral("请确认");
        QTest::newRow("no title, exclamation") << QString() << int(vl::MsgIcon::Exclamation) << QStringLiteral("警告");
    }

    void boxesHaveAName()
    {
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, name);
        QString read;
        QString shownTitle;
        kvtest::onNextModal([&](QWidget *dialog) {
            // The name is read while the box is still open, before the click closes it.
            read = QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name);
            shownTitle = dialog->windowTitle();
            qobject_cast<QMessageBox *>(dialog)->buttons().constFirst()->click();
        });
        // A row with an empty title passes vl::kNoTitle, not an empty string.
        vl::MsgBox(QStringLiteral("消息"), vl::MsgButtons::Ok, vl::MsgIcon(icon), title.isEmpty() ? vl::kNoTitle : title);
        QCOMPARE(read, name);
        // Trimming means an untitled box may show nothing or only whitespace in its title bar.
        QCOMPARE(shownTitle.trimmed(), title);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
