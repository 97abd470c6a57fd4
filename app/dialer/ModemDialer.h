#pragma once
// Voice dialling through a Hayes-compatible modem on a serial port, without any widget.
//
// A dial writes "ATDT" + number + ";" + CR: the modem dials and returns to command mode, and the
// user talks on the handset. The modem's first result line after the dial command decides: a
// line containing "OK" is success, any other line ("NO DIALTONE", "BUSY", "NO CARRIER", "ERROR")
// is failure. The echo of the command (a line starting with "AT") is not a result. For two
// seconds after the dial command the reply only collects; it is judged when that wait is over.
// Without any result the dial fails after 40 one-second ticks.
//
// The waits come from a DialTimers object, so tests drive them instead of waiting.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace kv {

// The two waits of a dial: a tick every second while the dial runs (the time-out counts them)
// and the settle wait after the dial command.
class DialTimers : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void startSeconds() = 0;
    virtual void stopSeconds() = 0;
    virtual void startSettle() = 0;
    virtual void stopSettle() = 0;

Q_SIGNALS:
    void secondElapsed();
    void settleEnded();
};

// The real clock: a one-second timer ("Timer1") and a two-second single shot.
class RealDialTimers : public DialTimers
{
    Q_OBJECT
public:
    static constexpr int kSecondMs = 1000;
    static constexpr int kSettleMs = 2000;

    explicit RealDialTimers(QObject *parent = nullptr);

    void startSeconds() override { m_seconds.start(); }
    void stopSeconds() override { m_seconds.stop(); }
    void startSettle() override { m_settle.start(); }
    void stopSettle() override { m_settle.stop(); }

private:
    QTimer m_seconds;
    QTimer m_settle;
};

// A serial device the dialer tried and could not open.
struct PortFailure {
    QString device;
    QString reason;  // in Chinese, for the user
    bool missing = false;  // no such device at all
};

class ModemDialer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutTicks = 40;
    // Bytes of unjudged reply kept; a device that chatters without line ends loses the oldest.
    static constexpr int kReplyLimit = 1024;

    enum class State {
        Closed,    // no port
        Idle,      // port open, no dial
        Settling,  // dial command written, the reply collects
        Waiting,   // the reply is judged as it arrives
    };

    explicit ModemDialer(QObject *parent = nullptr);
    ~ModemDialer() override;

    // Replaces the clock (tests); takes ownership. Only while no dial runs.
    void setTimers(DialTimers *timers);
    DialTimers *timers() const { return m_timers; }

    // Opens the first of `devices` that opens (9600 baud, 8 data bits, no parity, 1 stop bit,
    // no handshaking) and returns true; the others are not tried. When none opens, returns
    // false and failures() tells what was tried.
    bool open(const QStringList &devices);
    // Closes the port after sending what is still queued; a running dial is abandoned silently.
    void close();
    bool isOpen() const { return m_state != State::Closed; }
    QString deviceName() const { return m_device; }
    const QList<PortFailure> &failures() const { return m_failures; }

    State state() const { return m_state; }
    bool isDialling() const { return m_state == State::Settling || m_state == State::Waiting; }
    // Seconds since the running dial started; 0 when none runs.
    int ticks() const { return m_ticks; }
    // True once the modem answered "OK" to the last dial.
    bool answered() const { return m_answered; }
    // What the modem sent during the running dial and is not judged yet.
    QByteArray pendingReply() const { return m_reply; }

    // Starts dialling `number` as given (a running dial is replaced). False when no port is
    // open or the port is lost on writing (portLost has then been emitted).
    bool dial(const QString &number);
    // Abandons a running dial and hangs up with "ATH;" CR.
    void cancel();
    // Abandons a running dial and hangs up with "ATH" CR, as before closing.
    void hangUp();

Q_SIGNALS:
    // The settle wait after the dial command is over; replies are judged from now on.
    void settled(const QString &number);
    void succeeded();
    // The modem answered something other than "OK" (its result lines, without the echo).
    void failed(const QString &reply);
    void timedOut();
    // The port stopped working (a USB modem pulled out): it is closed at once, the dial
    // abandoned; the signal follows from the event loop.
    void portLost(const QString &device, const QString &reason);

private:
    void onReadyRead();
    void onSecond();
    void onSettleEnded();
    void onPortError(QSerialPort::SerialPortError error);
    // Judges the collected reply; returns when it holds no complete result line yet.
    void judgeReply();
    // Leaves the dialling state: ticks to 0, timers off, collected reply dropped.
    void stopDial();
    // Writes a command; false (and the port reported lost) when the port refuses it.
    bool send(const QByteArray &command);
    void losePort(const QString &reason);

    QSerialPort m_port;
    DialTimers *m_timers = nullptr;
    State m_state = State::Closed;
    QString m_device;
    QList<PortFailure> m_failures;
    QString m_number;
    QByteArray m_reply;
    int m_ticks = 0;
    bool m_answered = false;
};

}  // namespace kv
