// The library's real message box in a client program that loaded no Qt translation: its buttons
// still read as the program's own boxes do.
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QMessageBox>

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    void buttonsReadChinese_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Ok") << int(vl::MsgButtons::Ok) << QStringList{"确定"};
        QTest::newRow("OkCancel") << int(vl::MsgButtons::OkCancel) << QStringList{"确定", "取消"};
        QTest::newRow("YesNo") << int(vl::MsgButtons::YesNo) << QStringList{"是(&Y)", "否(&N)"};
        QTest::newRow("YesNoCancel") << int(vl::MsgButtons::YesNoCancel) << QStringList{"是(&Y)", "否(&N)", "取消"};
    }

    void buttonsReadChinese()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QStringList shown;
        kvtest::onNextModal([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                shown << button->text();
            box->buttons().constFirst()->click();
        });
        vl::MsgBox(QStringLiteral("消息"), vl::MsgButtons(buttons), vl::MsgIcon::Information, QStringLiteral("提示"));
        shown.sort();
        texts.sort();
        QCOMPARE(shown, texts);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
