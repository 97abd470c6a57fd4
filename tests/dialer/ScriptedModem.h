#pragma once
// A Hayes modem on a pseudo-terminal, for the dialer's tests: the program opens the terminal's
// device like any serial port; the modem reads each command (up to CR) and answers as scripted.
// Also a clock for the dialer that the test drives.
#include "app/dialer/ModemDialer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace kvtest {

class ScriptedModem : public QObject
{
    Q_OBJECT
public:
    // What the modem sends after a dial command (the echo comes first unless `echo` is off).
    enum class DialAnswer { Ok, NoDialtone, Busy, Silence };

    ScriptedModem()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_device = QString::fromLocal8Bit(ptsname(m_master));
        // The modem keeps the far end open itself, so the terminal never hangs up between the
        // program's opens.
        m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Raw from the start: the port restores these settings when it closes, and a terminal
        // that echoes would send the modem's answers back to it.
        termios raw{};
        if (m_slave >= 0 && tcgetattr(m_slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(m_slave, TCSANOW, &raw);
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &ScriptedModem::readCommands);
    }
    ~ScriptedModem() override { unplug(); }

    bool isReady() const { return m_master >= 0 && m_slave >= 0; }
    QString device() const { return m_device; }

    // The modem disappears (a USB modem pulled out).
    void unplug()
    {
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        m_master = m_slave = -1;
    }

    // Sends `text` as the modem would, unasked.
    void send(const QByteArray &text)
    {
        if (m_master >= 0)
            (void)::write(m_master, text.constData(), size_t(text.size()));
    }

    DialAnswer dialAnswer = DialAnswer::Ok;
    bool echo = true;
    QByteArrayList commands;  // every command received, CR included
    QByteArray received;      // every byte received

Q_SIGNALS:
    void commandReceived(const QByteArray &command);

private:
    void readCommands()
    {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0) {
            received.append(buffer, n);
            m_pending.append(buffer, n);
        }
        qsizetype cr;
        while ((cr = m_pending.indexOf('\r')) >= 0) {
            const QByteArray command = m_pending.left(cr + 1);
            m_pending.remove(0, cr + 1);
            commands << command;
            answer(command);
            emit commandReceived(command);
        }
    }

    // The echo and the result leave in one write, as one chunk.
    void answer(const QByteArray &command)
    {
        QByteArray reply = echo ? command : QByteArray();
        if (!command.startsWith("ATDT")) {
            reply += "\r\nOK\r\n";
        } else {
            switch (dialAnswer) {
            case DialAnswer::Ok: reply += "\r\nOK\r\n"; break;
            case DialAnswer::NoDialtone: reply += "\r\nNO DIALTONE\r\n"; break;
            case DialAnswer::Busy: reply += "\r\nBUSY\r\n"; break;
            case DialAnswer::Silence: break;
            }
        }
        send(reply);
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_device;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The dialer's clock, driven by the test.
class ManualDialTimers : public kv::DialTimers
{
    Q_OBJECT
public:
    void startSeconds() override { secondsRunning = true; }
    void stopSeconds() override { secondsRunning = false; }
    void startSettle() override { settling = true; }
    void stopSettle() override { settling = false; }

    // `count` seconds pass (ticks are delivered only while the seconds timer runs).
    void advanceSeconds(int count)
    {
        for (int i = 0; i < count && secondsRunning; ++i)
            emit secondElapsed();
    }
    // The settle wait after the dial command runs out.
    void endSettle()
    {
        if (settling) {
            settling = false;
            emit settleEnded();
        }
    }

    bool secondsRunning = false;
    bool settling = false;
};

}  // namespace kvtest
