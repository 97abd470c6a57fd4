// The dialer dialog through its real controls, talking to a scripted modem on a
// pseudo-terminal: the list of numbers, dialling, the answers, the time-out, cancel and close,
// no port and a modem that disappears. The hourglass is checked on every way out.
#include "ScriptedModem.h"
#include "app/dialer/ModemDialer.h"
#include "app/dialer/frmDirl.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

using kv::ModemDialer;
using kvtest::ScriptedModem;
using Answer = kvtest::ScriptedModem::DialAnswer;

namespace {

const QString kCustomerList = QStringLiteral("电话1:010-62345678,电话2:,电话3:021-5555,手机:13900001111,家庭电话:");
const QString kDialFailed = QStringLiteral("拨号失败！\r\n请您检查电话线是否与MODEM成功连接");

bool hourglass() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

}  // namespace

class TestFrmDirl : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> folders;
    std::unique_ptr<kvtest::MessageRecorder> messages;
    std::unique_ptr<ScriptedModem> modem;
    std::unique_ptr<frmDirl> dialog;
    kvtest::ManualDialTimers *timers = nullptr;

    template <typename T>
    T *control(const char *name) const
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QTreeWidget *list() const { return control<QTreeWidget>("lvwDial"); }
    QLineEdit *number() const { return control<QLineEdit>("Txttel"); }
    QPushButton *dialButton() const { return control<QPushButton>("DialButton"); }
    QPushButton *cancelButton() const { return control<QPushButton>("CancellButton"); }
    QPushButton *quitButton() const { return control<QPushButton>("QuitButton"); }
    // The status line as shown; a screen reader must read the same (its accessible name).
    QString status() const
    {
        QLabel *label = control<QLabel>("Lblmessage");
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(label);
        if (read->text(QAccessible::Description) != QStringLiteral("状态"))
            return QStringLiteral("<not described as 状态>");
        const QString name = read->text(QAccessible::Name);
        return name == label->text() ? name : QStringLiteral("<read as: ") + name + QLatin1Char('>');
    }

    // A dialog on the scripted modem with the clock in the test's hands.
    void openDialog(const QString &phoneList = kCustomerList)
    {
        dialog = std::make_unique<frmDirl>(phoneList);
        timers = new kvtest::ManualDialTimers;
        dialog->dialer()->setTimers(timers);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Clicks 拨号 with `text` in the number box and waits until the modem has the command and
    // its answer has reached the dialer, while the settle wait still runs.
    void dial(const QString &text, const QByteArray &command)
    {
        number()->setText(text);
        dialButton()->click();
        QVERIFY(hourglass());
        QVERIFY(!dialButton()->isEnabled());
        QVERIFY(!quitButton()->isEnabled());
        QTRY_COMPARE(modem->commands.value(modem->commands.size() - 1), command);
        if (modem->echo || modem->dialAnswer != Answer::Silence)
            QTRY_VERIFY(!dialog->dialer()->pendingReply().isEmpty());
    }

    QByteArrayList commandsAfterDial() const { return modem->commands.mid(1); }

private Q_SLOTS:
    void init()
    {
        folders = std::make_unique<kvtest::TempFolders>();
        messages = std::make_unique<kvtest::MessageRecorder>();
        modem = std::make_unique<ScriptedModem>();
        QVERIFY(modem->isReady());
        qputenv("KELVANTO_MODEM", modem->device().toLocal8Bit());
    }

    void cleanup()
    {
        dialog.reset();
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
        QVERIFY2(!QApplication::overrideCursor(), "the hourglass outlived the dialog");
        modem.reset();
        messages.reset();
        folders.reset();
        qunsetenv("KELVANTO_MODEM");
    }

    // Every entry is a row (key "k" + position), the first number is in the box, a clicked row
    // puts its number there.
    void listsTheNumbers()
    {
        openDialog(kCustomerList + QStringLiteral(",66778899"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("拨打电话"));
        QCOMPARE(list()->headerItem()->text(0), QStringLiteral("电话名称"));
        QCOMPARE(list()->headerItem()->text(1), QStringLiteral("电话号码"));
        const QStringList labels{"电话1", "电话2", "电话3", "手机", "家庭电话", ""};
        const QStringList numbers{"010-62345678", "", "021-5555", "13900001111", "", "66778899"};
        QCOMPARE(list()->topLevelItemCount(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            const QTreeWidgetItem *row = list()->topLevelItem(i);
            QCOMPARE(row->text(0), labels[i]);
            QCOMPARE(row->text(1), numbers[i]);
            QCOMPARE(row->data(0, Qt::UserRole).toString(), QStringLiteral("k%1").arg(i));
        }
        QCOMPARE(number()->text(), QStringLiteral("010-62345678"));
        QVERIFY(dialButton()->isEnabled());
        QCOMPARE(status(), QString());

        for (int i : {3, 1, 5}) {
            const QRect rect = list()->visualItemRect(list()->topLevelItem(i));
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
            QCOMPARE(number()->text(), numbers[i]);
        }
        QVERIFY(modem->received.isEmpty());
    }

    // The customer form's way: a modal dialog given the list, closed with 关闭.
    void opensModally()
    {
        frmDirl modal(kCustomerList);
        int rows = -1;
        kvtest::onNextModal([&](QWidget *w) {
            rows = w->findChild<QTreeWidget *>(QStringLiteral("lvwDial"))->topLevelItemCount();
            w->findChild<QPushButton *>(QStringLiteral("QuitButton"))->click();
        });
        modal.exec();
        QCOMPARE(rows, 5);
        QVERIFY(messages->messages.isEmpty());
        QTRY_COMPARE(modem->commands, QByteArrayList{"ATH\r"});
    }

    void emptyNumberBox()
    {
        openDialog();
        number()->clear();
        dialButton()->click();
        QCOMPARE(messages->texts(), QStringList{"请您选择或输入电话号码"});
        QCOMPARE(messages->last().title, QString());
        QCOMPARE(messages->last().icon, vl::MsgIcon::None);
        QCOMPARE(messages->last().buttons, vl::MsgButtons::Ok);
        QVERIFY(number()->hasFocus());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!dialog->dialer()->isDialling());
        QVERIFY(dialButton()->isEnabled());
        QVERIFY(modem->received.isEmpty());
    }

    // The modem's answer decides once the settle wait is over; the status line first says
    // what is dialled.
    void answers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QStringList>("messageTexts");
        QTest::newRow("echo and OK") << QStringLiteral(" 010-62345678 ") << Answer::Ok
                                     << QByteArray("ATDT010-62345678;\r")
                                     << QStringLiteral("拨号成功! 请您摘下话机准备通话") << QStringList{};
        QTest::newRow("no dial tone") << QStringLiteral("021-5555") << Answer::NoDialtone << QByteArray("ATDT021-5555;\r")
                                      << QStringLiteral("拨号中 ...021-5555") << QStringList{kDialFailed};
        QTest::newRow("busy") << QStringLiteral("13900001111") << Answer::Busy << QByteArray("ATDT13900001111;\r")
                              << QStringLiteral("拨号中 ...13900001111") << QStringList{kDialFailed};
        QTest::newRow("blanks dial an empty number") << QStringLiteral("   ") << Answer::Ok << QByteArray("ATDT;\r")
                                                     << QStringLiteral("拨号成功! 请您摘下话机准备通话")
                                                     << QStringList{};
    }
    void answers()
    {
        QFETCH(QString, text);
        QFETCH(Answer, answer);
        QFETCH(QByteArray, command);
        QFETCH(QString, statusAfter);
        QFETCH(QStringList, messageTexts);
        modem->dialAnswer = answer;
        openDialog();

        QString statusWhenSettled;
        connect(dialog->dialer(), &ModemDialer::settled, this, [&]() { statusWhenSettled = status(); });
        dial(text, command);
        QCOMPARE(messages->texts(), QStringList{});
        timers->endSettle();
        QCOMPARE(statusWhenSettled, QStringLiteral("拨号中 ...") + text.trimmed());
        QCOMPARE(status(), statusAfter);
        QCOMPARE(messages->texts(), messageTexts);
        if (!messageTexts.isEmpty()) {
            QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
            QCOMPARE(messages->last().title, QCoreApplication::applicationName());
        }
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(dialButton()->isEnabled());
        QVERIFY(quitButton()->isEnabled());
        QVERIFY(!dialog->dialer()->isDialling());
    }

    // No answer: failure on the 40th second, the status line emptied. A dial after a successful
    // one times out the same way.
    void silenceTimesOut()
    {
        openDialog();
        dial(QStringLiteral("1"), "ATDT1;\r");
        timers->endSettle();
        QCOMPARE(status(), QStringLiteral("拨号成功! 请您摘下话机准备通话"));

        modem->dialAnswer = Answer::Silence;
        modem->echo = false;
        dial(QStringLiteral("2"), "ATDT2;\r");
        timers->endSettle();
        QCOMPARE(status(), QStringLiteral("拨号中 ...2"));
        timers->advanceSeconds(39);
        QVERIFY(hourglass());
        QVERIFY(messages->messages.isEmpty());
        timers->advanceSeconds(1);
        QCOMPARE(messages->texts(), QStringList{kDialFailed});
        QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        QCOMPARE(status(), QString());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!dialog->dialer()->isDialling());
    }

    // 取消拨号 hangs up; the modem's OK to the hang-up is not reported as a dial's success.
    void cancelDuringDial()
    {
        modem->dialAnswer = Answer::Silence;
        openDialog();
        dial(QStringLiteral("3"), "ATDT3;\r");
        timers->endSettle();
        cancelButton()->click();
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status(), QString());
        QVERIFY(!dialog->dialer()->isDialling());
        QTRY_COMPARE(commandsAfterDial(), QByteArrayList{"ATH;\r"});
        auto *port = dialog->dialer()->findChild<QSerialPort *>(QStringLiteral("MSComm1"));
        QTRY_COMPARE(port->bytesAvailable(), 0);
        timers->advanceSeconds(40);
        QCOMPARE(status(), QString());
        QVERIFY(messages->messages.isEmpty());
    }

    // Closing (关闭 or the close box) while a dial runs asks first; No keeps the dial running,
    // Yes hangs up with "ATH" CR and closes.
    void closeDuringDial_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<vl::MsgAnswer>("answer");
        QTest::newRow("关闭, No") << false << vl::MsgAnswer::No;
        QTest::newRow("关闭, Yes") << false << vl::MsgAnswer::Yes;
        QTest::newRow("close box, No") << true << vl::MsgAnswer::No;
        QTest::newRow("close box, Yes") << true << vl::MsgAnswer::Yes;
    }
    void closeDuringDial()
    {
        QFETCH(bool, closeBox);
        QFETCH(vl::MsgAnswer, answer);
        modem->dialAnswer = Answer::Silence;
        openDialog();
        dial(QStringLiteral("4"), "ATDT4;\r");
        // 关闭 is back once the dial command has had its wait; the close box works throughout.
        if (!closeBox)
            timers->endSettle();

        messages->answer(answer);
        if (closeBox)
            dialog->close();
        else
            quitButton()->click();
        QCOMPARE(messages->texts(), QStringList{"正在拨号...\r\n是否终止拨号？"});
        QCOMPARE(messages->last().buttons, vl::MsgButtons::YesNo);
        QCOMPARE(messages->last().icon, vl::MsgIcon::Question);
        QCOMPARE(messages->last().title, QCoreApplication::applicationName());

        if (answer == vl::MsgAnswer::No) {
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->dialer()->isDialling());
            QVERIFY(hourglass());
            QVERIFY(timers->secondsRunning);
            timers->endSettle();
            timers->advanceSeconds(40);
            QCOMPARE(messages->texts().last(), kDialFailed);
            QVERIFY(commandsAfterDial().isEmpty());
        } else {
            QVERIFY(!dialog->isVisible());
            QVERIFY(!QApplication::overrideCursor());
            QVERIFY(!dialog->dialer()->isOpen());
            QTRY_COMPARE(commandsAfterDial(), QByteArrayList{"ATH\r"});
        }
    }

    // Closing without a dial asks nothing and still hangs up.
    void closeWhileIdle()
    {
        openDialog();
        quitButton()->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(messages->messages.isEmpty());
        QTRY_COMPARE(modem->commands, QByteArrayList{"ATH\r"});
    }

    void noPortAvailable()
    {
        const QString device = folders->path(QStringLiteral("ttyNone"));
        qputenv("KELVANTO_MODEM", device.toLocal8Bit());
        openDialog();
        QCOMPARE(status(), QStringLiteral("未能打开调制解调器端口，无法拨号。已尝试：") + device);
        QVERIFY(!dialButton()->isEnabled());
        QVERIFY(!cancelButton()->isEnabled());
        QVERIFY(quitButton()->isEnabled());
        QCOMPARE(list()->topLevelItemCount(), 5);
        quitButton()->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(messages->messages.isEmpty());
    }

    // A modem pulled out during a dial: reported, the pointer back, 拨号 disabled, and the
    // dialog still closes normally.
    void portLostDuringDial()
    {
        modem->dialAnswer = Answer::Silence;
        openDialog();
        dial(QStringLiteral("5"), "ATDT5;\r");
        const QString device = modem->device();
        modem->unplug();
        QTRY_COMPARE(messages->messages.size(), 1);
        const QString text = QStringLiteral("调制解调器端口 %1 已断开，无法继续拨号。").arg(device);
        QCOMPARE(messages->last().text, text + QStringLiteral("\r\n设备已不可用，可能已被拔出"));
        QCOMPARE(messages->last().icon, vl::MsgIcon::Exclamation);
        QCOMPARE(status(), text);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!dialButton()->isEnabled());
        QVERIFY(!cancelButton()->isEnabled());
        QVERIFY(quitButton()->isEnabled());
        timers->endSettle();
        timers->advanceSeconds(40);
        QCOMPARE(messages->messages.size(), 1);

        quitButton()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(messages->messages.size(), 1);
    }

    // With the real clock: 拨号 returns at once, the window keeps handling events during the
    // two-second wait, and the answer collected meanwhile is judged after it.
    void waitKeepsTheWindowAlive()
    {
        dialog = std::make_unique<frmDirl>(kCustomerList);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        bool eventHandled = false;
        dialButton()->click();
        QCOMPARE(dialog->dialer()->state(), ModemDialer::State::Settling);
        QTimer::singleShot(0, this, [&]() { eventHandled = true; });
        QTRY_VERIFY(eventHandled);
        QTRY_VERIFY(dialog->dialer()->pendingReply().contains("OK"));
        QCOMPARE(status(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("拨号成功! 请您摘下话机准备通话"), 10000);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Enter in the list takes the row's number and moves on; in the number box it moves on to
    // 拨号; on the focused 拨号 it dials.
    void enterKey()
    {
        openDialog();
        dialog->activateWindow();
        list()->setFocus();
        list()->setCurrentItem(list()->topLevelItem(3));
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(number()->text(), QStringLiteral("13900001111"));
        QVERIFY(number()->hasFocus());
        number()->setText(QStringLiteral("010-62345678"));
        QTest::keyClick(number(), Qt::Key_Return);
        QVERIFY(dialButton()->hasFocus());
        QVERIFY(modem->received.isEmpty());
        QTest::keyClick(dialButton(), Qt::Key_Return);
        QTRY_COMPARE(modem->commands, QByteArrayList{"ATDT010-62345678;\r"});
        timers->endSettle();
    }
};

QTEST_MAIN(TestFrmDirl)
#include "test_frmDirl.moc"
