// The modem dialer without its dialog, through the real serial-port code against a scripted
// modem on a pseudo-terminal: which devices it tries, what it sends and how it judges replies,
// time-outs, hang-ups and a modem that disappears. Also the phone-list format.
#include "ScriptedModem.h"
#include "support/TestSupport.h"
#include "app/dialer/ModemDialer.h"
#include "app/dialer/ModemPorts.h"
#include "app/dialer/PhoneList.h"
#include "app/data/Settings.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

using kv::ModemDialer;
using kvtest::ScriptedModem;
using Answer = kvtest::ScriptedModem::DialAnswer;

// Registers the list type with QVariant, so QTest::addColumn and QFETCH can carry a whole expected
// parse per row in phoneList_data.
Q_DECLARE_METATYPE(QList<kv::PhoneEntry>)

class TestModemDialer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedModem> modem;
    std::unique_ptr<ModemDialer> dialer;
    // The dialer's clock, set in init; the tests end the settle wait and pass seconds through it,
    // so no real time passes.
    kvtest::ManualDialTimers *timers = nullptr;

    // Finds the dialer's QSerialPort by its object name, so the tests can read its settings and
    // what it still has buffered.
    QSerialPort *port() const { return dialer->findChild<QSerialPort *>(QStringLiteral("MSComm1")); }

    // Dials `number` and lets the modem's answer arrive while the settle wait still runs.
    void dialAndCollect(const QString &number, const QByteArray &expected)
    {
        QVERIFY(dialer->dial(number));
        // QTRY_VERIFY spins the event loop while it polls, which lets the modem's notifier answer
        // and the port take in the reply.
        QTRY_VERIFY(dialer->pendingReply().contains(expected));
        // The manual clock never ends the settle wait by itself, so the reply is only collected
        // here, not yet judged.
        QCOMPARE(dialer->state(), ModemDialer::State::Settling);
    }

private Q_SLOTS:
    void init()
    {
        modem = std::make_unique<ScriptedModem>();
        // False when no pseudo-terminal could be opened; every later step needs the modem's
        // device.
        QVERIFY(modem->isReady());
        dialer = std::make_unique<ModemDialer>();
        // Set before open, so the dialer is never driven by a real clock in these tests.
        timers = new kvtest::ManualDialTimers;
        dialer->setTimers(timers);
        // With a one-device list, success means that device was opened and is the one the dialer
        // reports.
        QVERIFY(dialer->open({modem->device()}));
        QCOMPARE(dialer->deviceName(), modem->device());
        // The port must be set to 9600 baud, 8 data bits, no parity, one stop bit and no flow
        // control.
        QCOMPARE(port()->baudRate(), 9600);
        QCOMPARE(port()->dataBits(), QSerialPort::Data8);
        QCOMPARE(port()->parity(), QSerialPort::NoParity);
        QCOMPARE(port()->stopBits(), QSerialPort::OneStop);
        QCOMPARE(port()->flowControl(), QSerialPort::NoFlowControl);
    }

    void cleanup()
    {
        // Dialer before modem, so the port closes while the pseudo-terminal's far end is still
        // open; the environment is cleared so devicesToTry rows do not reach later tests.
        dialer.reset();
        modem.reset();
        qunsetenv("KELVANTO_MODEM");
        kvtest::checkTestEnd();
    }

    // Port p stands for ttyACM, ttyUSB and ttyS with number p-1, the USB devices of all ports
    // first; a named device replaces the rule, the environment before the settings.
    void devicesToTry_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("expected");
        // Ports 1 to 4 give ttyACM0/ttyUSB0 up to ttyACM3/ttyUSB3, paired per port, then ttyS0 to
        // ttyS3.
        const QStringList rule{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyACM1", "/dev/ttyUSB1",
                               "/dev/ttyACM2", "/dev/ttyUSB2", "/dev/ttyACM3", "/dev/ttyUSB3",
                               "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS3"};
        QTest::newRow("rule") << QString() << QString() << rule;
        // Whitespace only, yet not null, so it is put into the environment and must still fall
        // back to the rule.
        QTest::newRow("blank override is no override") << QStringLiteral("  ") << QString() << rule;
        QTest::newRow("setting") << QString() << QStringLiteral("/dev/ttyUSB7") << QStringList{"/dev/ttyUSB7"};
        QTest::newRow("environment") << QStringLiteral("/dev/rfcomm0") << QString() << QStringList{"/dev/rfcomm0"};
        QTest::newRow("environment wins") << QStringLiteral("/dev/rfcomm0") << QStringLiteral("/dev/ttyUSB7")
                                          << QStringList{"/dev/rfcomm0"};
    }
    void devicesToTry()
    {
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(QStringList, expected);
        kvtest::TempFolders folders;
        // Rows without a setting save nothing, so only the environment or the rule can decide
        // them.
        if (!setting.isEmpty())
            kv::SaveSetting(QStringLiteral("Talvory"), QStringLiteral("frmDirl"), QStringLiteral("Device"), setting);
        // A null string means the variable is absent; the blank row's "  " is a set variable.
        if (environment.isNull())
            qunsetenv("KELVANTO_MODEM");
        else
            qputenv("KELVANTO_MODEM", environment.toLocal8Bit());
        QCOMPARE(kv::ModemDevicesToTry(), expected);
        // Port 2 stands for number 1: ttyACM1, ttyUSB1 and ttyS1.
        QCOMPARE(kv::DevicesOfPort(2), (QStringList{"/dev/ttyACM1", "/dev/ttyUSB1", "/dev/ttyS1"}));
    }

    void phoneList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<kv::PhoneEntry>>("entries");
        // Entries split at commas, each at its first colon into label and number; empty numbers
        // stay as entries.
        QTest::newRow("customer form") << QStringLiteral("电话1:010-1234,电话2:,电话3:,手机:13900001111,家庭电话:")
                                       << QList<kv::PhoneEntry>{{"电话1", "010-1234"}, {"电话2", ""}, {"电话3", ""},
                                                                {"手机", "13900001111"}, {"家庭电话", ""}};
        // An empty list gives no entries, while a lone comma gives two empty ones.
        QTest::newRow("empty list") << QString() << QList<kv::PhoneEntry>{};
        QTest::newRow("no colon") << QStringLiteral("13900001111") << QList<kv::PhoneEntry>{{"", "13900001111"}};
        QTest::newRow("second colon stays in the number")
            << QStringLiteral("总机:010-1234:8") << QList<kv::PhoneEntry>{{"总机", "010-1234:8"}};
        QTest::newRow("empty entries") << QStringLiteral(",") << QList<kv::PhoneEntry>{{"", ""}, {"", ""}};
        // Nothing is trimmed: blanks around label and number are kept.
        QTest::newRow("blanks kept") << QStringLiteral(" 传真 : 123 ") << QList<kv::PhoneEntry>{{" 传真 ", " 123 "}};
    }
    void phoneList()
    {
        QFETCH(QString, list);
        QFETCH(QList<kv::PhoneEntry>, entries);
        const QList<kv::PhoneEntry> parsed = kv::ParsePhoneList(list);
        // Sizes are compared first so the loop's indexing stays inside both lists.
        QCOMPARE(parsed.size(), entries.size());
        for (int i = 0; i < parsed.size(); ++i) {
            QCOMPARE(parsed[i].label, entries[i].label);
            QCOMPARE(parsed[i].number, entries[i].number);
        }
    }

    // The modem's answer arrives during the settle wait and is judged when the wait is over;
    // the echo of the command is no answer.
    void answerJudgedAfterTheWait_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("echo");
        // A failure row also names the text the reply must contain before the wait ends.
        QTest::addColumn<QString>("failure");  // null: success
        QTest::newRow("echo and OK") << Answer::Ok << true << QString();
        QTest::newRow("OK without echo") << Answer::Ok << false << QString();
        QTest::newRow("no dial tone") << Answer::NoDialtone << true << QStringLiteral("NO DIALTONE");
        QTest::newRow("busy") << Answer::Busy << true << QStringLiteral("BUSY");
        QTest::newRow("busy without echo") << Answer::Busy << false << QStringLiteral("BUSY");
    }
    void answerJudgedAfterTheWait()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, echo);
        QFETCH(QString, failure);
        modem->dialAnswer = answer;
        modem->echo = echo;
        QSignalSpy settled(dialer.get(), &ModemDialer::settled);
        QSignalSpy succeeded(dialer.get(), &ModemDialer::succeeded);
        QSignalSpy failed(dialer.get(), &ModemDialer::failed);

        // The echo "ATDT…;" never contains "OK", so the success rows wait for the real result and
        // not for the echo.
        dialAndCollect(QStringLiteral("010-62345678"), failure.isNull() ? QByteArray("OK") : failure.toLatin1());
        // The number goes out as "ATDT" + number + ";" + CR, and it is the only command sent.
        QCOMPARE(modem->commands, QByteArrayList{"ATDT010-62345678;\r"});
        // The seconds count already runs during the settle wait.
        QVERIFY(timers->secondsRunning);
        QCOMPARE(succeeded.count() + failed.count(), 0);

        // endSettle emits settleEnded only because the dial left settling true.
        timers->endSettle();
        QCOMPARE(settled.count(), 1);
        QCOMPARE(settled.first().first().toString(), QStringLiteral("010-62345678"));
        if (failure.isNull()) {
            QCOMPARE(succeeded.count(), 1);
            QCOMPARE(failed.count(), 0);
            QVERIFY(dialer->answered());
        } else {
            QCOMPARE(succeeded.count(), 0);
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), failure);
            QVERIFY(!dialer->answered());
        }
        // Each verdict returns the dialer to Idle with the tick count at 0 and the seconds timer
        // stopped.
        QCOMPARE(dialer->state(), ModemDialer::State::Idle);
        QCOMPARE(dialer->ticks(), 0);
        QVERIFY(!timers->secondsRunning);
    }

    // A modem that needs longer than the wait: its echo alone decides nothing, a result still
    // arriving is judged when its line ends.
    void answerAfterTheWait()
    {
        modem->dialAnswer = Answer::Silence;
        QSignalSpy succeeded(dialer.get(), &ModemDialer::succeeded);
        QSignalSpy failed(dialer.get(), &ModemDialer::failed);
        // With Silence the modem sends back only the echo "ATDT8;" + CR.
        dialAndCollect(QStringLiteral("8"), "ATDT8;\r");
        timers->endSettle();
        // The echo is no result, so the dialer keeps waiting after the settle wait.
        QCOMPARE(dialer->state(), ModemDialer::State::Waiting);

        // An unfinished line: "O" is collected, but no verdict is given until the line's CR LF
        // arrives.
        modem->send("\r\nO");
        QTRY_VERIFY(dialer->pendingReply().endsWith("O"));
        QCOMPARE(succeeded.count() + failed.count(), 0);
        modem->send("K\r\n");
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(failed.count(), 0);
    }

    // Silence fails on the 40th second; a second dial after a successful one times out too.
    void silenceTimesOut()
    {
        QSignalSpy succeeded(dialer.get(), &ModemDialer::succeeded);
        QSignalSpy timedOut(dialer.get(), &ModemDialer::timedOut);
        // The first dial gets the default Ok answer.
        dialAndCollect(QStringLiteral("1"), "OK");
        timers->endSettle();
        QCOMPARE(succeeded.count(), 1);

        modem->dialAnswer = Answer::Silence;
        dialAndCollect(QStringLiteral("2"), "ATDT2;\r");
        timers->endSettle();
        // 39 ticks leave the dial running; the 40th times it out and resets the count to 0.
        timers->advanceSeconds(39);
        QCOMPARE(dialer->ticks(), 39);
        QCOMPARE(timedOut.count(), 0);
        timers->advanceSeconds(1);
        QCOMPARE(timedOut.count(), 1);
        QCOMPARE(dialer->ticks(), 0);
        QVERIFY(!dialer->answered());
        QVERIFY(!timers->secondsRunning);
        QCOMPARE(dialer->state(), ModemDialer::State::Idle);
        // Still 1: the earlier success is not emitted again.
        QCOMPARE(succeeded.count(), 1);
    }

    // Dialling again while a dial runs starts the count afresh.
    void redialRestartsTheCount()
    {
        modem->dialAnswer = Answer::Silence;
        QSignalSpy timedOut(dialer.get(), &ModemDialer::timedOut);
        dialAndCollect(QStringLiteral("1"), "ATDT1;\r");
        timers->endSettle();
        timers->advanceSeconds(30);
        // The redial resets the count from 30 to 0; had it kept counting, the time-out would come
        // 10 seconds after this redial.
        dialAndCollect(QStringLiteral("2"), "ATDT2;\r");
        QCOMPARE(dialer->ticks(), 0);
        timers->endSettle();
        timers->advanceSeconds(39);
        QCOMPARE(timedOut.count(), 0);
        timers->advanceSeconds(1);
        QCOMPARE(timedOut.count(), 1);
    }

    // The modem's "OK" to the hang-up is not taken for an answer to the abandoned dial.
    void cancelHangsUp()
    {
        modem->dialAnswer = Answer::Silence;
        QSignalSpy succeeded(dialer.get(), &ModemDialer::succeeded);
        QSignalSpy failed(dialer.get(), &ModemDialer::failed);
        // Watches the port so the test can see the modem's OK to the hang-up arrive.
        QSignalSpy arrived(port(), &QSerialPort::readyRead);
        dialAndCollect(QStringLiteral("5"), "ATDT5;\r");
        timers->endSettle();
        // Only data that arrives after the cancel counts.
        arrived.clear();

        dialer->cancel();
        QCOMPARE(dialer->state(), ModemDialer::State::Idle);
        QVERIFY(!timers->secondsRunning);
        QCOMPARE(dialer->ticks(), 0);
        QTRY_COMPARE(modem->commands.size(), 2);
        // Cancel sends "ATH;" + CR, while hangUp sends "ATH" + CR.
        QCOMPARE(modem->commands.last(), QByteArray("ATH;\r"));
        QTRY_VERIFY(!arrived.isEmpty());
        // The OK is read from the port and dropped: no signal, and nothing is left pending.
        QTRY_COMPARE(port()->bytesAvailable(), 0);
        QCOMPARE(succeeded.count() + failed.count(), 0);
        QVERIFY(dialer->pendingReply().isEmpty());
    }

    // "ATH" + CR leaves before the port closes.
    void hangUpBeforeClosing()
    {
        modem->dialAnswer = Answer::Silence;
        dialAndCollect(QStringLiteral("5"), "ATDT5;\r");
        dialer->hangUp();
        // Closing right after hangUp must still let the hang-up reach the modem.
        dialer->close();
        QVERIFY(!dialer->isOpen());
        // Closing stops both timers.
        QVERIFY(!timers->secondsRunning && !timers->settling);
        QTRY_COMPARE(modem->commands.size(), 2);
        QCOMPARE(modem->commands.last(), QByteArray("ATH\r"));
    }

    // The modem disappears during a dial: reported once, the port closed, nothing more sent.
    void portLostDuringDial_data()
    {
        QTest::addColumn<bool>("settled");
        QTest::newRow("while the reply collects") << false;
        // The modem goes while the settle wait runs in one row and after it in the other.
        QTest::newRow("while the reply is awaited") << true;
    }
    void portLostDuringDial()
    {
        QFETCH(bool, settled);
        modem->dialAnswer = Answer::Silence;
        QSignalSpy lost(dialer.get(), &ModemDialer::portLost);
        QSignalSpy timedOut(dialer.get(), &ModemDialer::timedOut);
        dialAndCollect(QStringLiteral("5"), "ATDT5;\r");
        if (settled)
            timers->endSettle();
        const QString device = modem->device();

        // Closing both ends of the pseudo-terminal makes the port fail, as a pulled-out device
        // would.
        modem->unplug();
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(lost.first().first().toString(), device);
        // The lost signal carries the device first and the reason last.
        QCOMPARE(lost.first().last().toString(), QStringLiteral("设备已不可用，可能已被拔出"));
        QVERIFY(!dialer->isOpen());
        QVERIFY(!port()->isOpen());
        QVERIFY(!timers->secondsRunning && !timers->settling);
        // Both timers were stopped at the loss, so these calls emit nothing, and the dialer must
        // stay silent.
        timers->endSettle();
        timers->advanceSeconds(40);
        QCOMPARE(timedOut.count(), 0);
        // A dial on the closed port is refused; cancel and hangUp then must not report the loss a
        // second time.
        QVERIFY(!dialer->dial(QStringLiteral("5")));
        dialer->cancel();
        dialer->hangUp();
        QCOMPARE(lost.count(), 1);
    }

    // The devices that do not open are listed in order; the first that opens is used.
    void firstDeviceThatOpens()
    {
        // A regular file that exists but is no terminal, so opening it as a serial port fails with
        // a reason.
        QTemporaryFile notATerminal;
        QVERIFY(notATerminal.open());
        const QString missing = QStringLiteral("/nonexistent/ttyACM0");
        // Closes the port opened in init, so the open attempts below start from a closed dialer.
        dialer->close();

        // All devices fail: open returns false and each failure is listed in the order tried.
        QVERIFY(!dialer->open({missing, notATerminal.fileName()}));
        QVERIFY(!dialer->isOpen());
        QCOMPARE(dialer->failures().size(), 2);
        QCOMPARE(dialer->failures()[0].device, missing);
        // Only the device that does not exist is flagged missing, with the reason "不存在".
        QVERIFY(dialer->failures()[0].missing);
        QCOMPARE(dialer->failures()[0].reason, QStringLiteral("不存在"));
        QCOMPARE(dialer->failures()[1].device, notATerminal.fileName());
        QVERIFY(!dialer->failures()[1].missing);
        QVERIFY(!dialer->failures()[1].reason.isEmpty());
        QVERIFY(!dialer->dial(QStringLiteral("1")));

        // The search stops at the modem: only the device before it is listed, and the temporary
        // file is never tried.
        QVERIFY(dialer->open({missing, modem->device(), notATerminal.fileName()}));
        QCOMPARE(dialer->deviceName(), modem->device());
        QCOMPARE(dialer->failures().size(), 1);
        // The dial's own result is not checked; the modem receiving the command proves it went
        // out.
        dialer->dial(QStringLiteral("1"));
        QTRY_COMPARE(modem->commands, QByteArrayList{"ATDT1;\r"});
    }
};

// Provides main and the application object whose event loop the QTRY macros and the modem's
// notifier need.
QTEST_MAIN(TestModemDialer)
#include "test_ModemDialer.moc"
