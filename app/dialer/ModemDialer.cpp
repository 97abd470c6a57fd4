#include "app/dialer/ModemDialer.h"

#include <QFileInfo>

namespace kv {

namespace {

// Waits at most this long for a hang-up command to leave before the port closes.
constexpr int kFlushMs = 500;

QString reasonOf(QSerialPort::SerialPortError error, const QString &errorText)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("不存在");
    case QSerialPort::PermissionError: return QStringLiteral("无权访问或已被其他程序占用");
    case QSerialPort::OpenError: return QStringLiteral("已打开");
    default: break;
    }
    return errorText;
}

bool isEchoOrBlank(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.toUpper().startsWith("AT");
}

}  // namespace

RealDialTimers::RealDialTimers(QObject *parent) : DialTimers(parent)
{
    m_seconds.setObjectName(QStringLiteral("Timer1"));
    m_seconds.setInterval(kSecondMs);
    m_settle.setInterval(kSettleMs);
    m_settle.setSingleShot(true);
    connect(&m_seconds, &QTimer::timeout, this, &DialTimers::secondElapsed);
    connect(&m_settle, &QTimer::timeout, this, &DialTimers::settleEnded);
}

ModemDialer::ModemDialer(QObject *parent) : QObject(parent)
{
    setTimers(new RealDialTimers);
    m_port.setObjectName(QStringLiteral("MSComm1"));
    m_port.setParent(this);
    connect(&m_port, &QSerialPort::readyRead, this, &ModemDialer::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &ModemDialer::onPortError);
}

ModemDialer::~ModemDialer()
{
    // The port closes with the object; nothing is reported any more.
    disconnect(&m_port, nullptr, this, nullptr);
}

void ModemDialer::setTimers(DialTimers *timers)
{
    Q_ASSERT(!isDialling());
    delete m_timers;
    m_timers = timers;
    m_timers->setParent(this);
    connect(m_timers, &DialTimers::secondElapsed, this, &ModemDialer::onSecond);
    connect(m_timers, &DialTimers::settleEnded, this, &ModemDialer::onSettleEnded);
}

bool ModemDialer::open(const QStringList &devices)
{
    close();
    m_failures.clear();
    for (const QString &device : devices) {
        m_port.setPortName(device);
        m_port.setBaudRate(QSerialPort::Baud9600);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        m_port.setReadBufferSize(kReplyLimit);
        // The state must say "closed" while opening, so errors of the attempt are not taken
        // for a lost port.
        if (m_port.open(QIODevice::ReadWrite)) {
            m_port.clearError();
            m_device = device;
            m_state = State::Idle;
            return true;
        }
        const bool missing = m_port.error() == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(device);
        m_failures.append({device, missing ? QStringLiteral("不存在") : reasonOf(m_port.error(), m_port.errorString()),
                           missing});
        m_port.clearError();
    }
    return false;
}

void ModemDialer::close()
{
    if (m_state == State::Closed)
        return;
    stopDial();
    m_state = State::Closed;
    if (m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(kFlushMs);
    m_port.close();
    m_port.clearError();
}

bool ModemDialer::dial(const QString &number)
{
    if (m_state == State::Closed)
        return false;
    stopDial();
    m_answered = false;
    m_number = number;
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
    m_state = State::Settling;
    m_timers->startSeconds();
    m_timers->startSettle();
    return send("ATDT" + number.toLatin1() + ";\r");
}

void ModemDialer::cancel()
{
    if (m_state == State::Closed)
        return;
    stopDial();
    m_answered = false;
    send("ATH;\r");
}

void ModemDialer::hangUp()
{
    if (m_state == State::Closed)
        return;
    stopDial();
    send("ATH\r");
}

void ModemDialer::stopDial()
{
    m_timers->stopSeconds();
    m_timers->stopSettle();
    m_ticks = 0;
    m_reply.clear();
    if (m_state == State::Settling || m_state == State::Waiting)
        m_state = State::Idle;
}

bool ModemDialer::send(const QByteArray &command)
{
    if (m_port.write(command) == command.size())
        return true;
    losePort(QStringLiteral("写入失败：") + m_port.errorString());
    return false;
}

void ModemDialer::onReadyRead()
{
    const QByteArray data = m_port.readAll();
    // Outside a dial the modem only answers our hang-up commands: nothing to judge.
    if (!isDialling())
        return;
    m_reply += data;
    if (m_reply.size() > kReplyLimit)
        m_reply = m_reply.right(kReplyLimit);
    if (m_state == State::Waiting)
        judgeReply();
}

void ModemDialer::judgeReply()
{
    // Only complete lines count: a result still arriving is judged once its line ends.
    const int end = std::max(m_reply.lastIndexOf('\r'), m_reply.lastIndexOf('\n'));
    if (end < 0)
        return;
    QByteArrayList results;
    for (const QByteArray &line : m_reply.left(end).split('\n')) {
        for (const QByteArray &part : line.split('\r')) {
            if (!isEchoOrBlank(part))
                results << part.trimmed();
        }
    }
    m_reply = m_reply.mid(end + 1);
    if (results.isEmpty())
        return;

    const QByteArray reply = results.join("\n");
    stopDial();
    if (reply.contains("OK")) {
        m_answered = true;
        emit succeeded();
    } else {
        m_answered = false;
        emit failed(QString::fromLatin1(reply));
    }
}

void ModemDialer::onSettleEnded()
{
    if (m_state != State::Settling)
        return;
    m_state = State::Waiting;
    emit settled(m_number);
    // The receiver may have cancelled or closed in the meantime.
    if (m_state == State::Waiting)
        judgeReply();
}

void ModemDialer::onSecond()
{
    if (!isDialling())
        return;
    ++m_ticks;
    if (m_ticks >= kTimeoutTicks && !m_answered) {
        stopDial();
        emit timedOut();
    }
}

void ModemDialer::onPortError(QSerialPort::SerialPortError error)
{
    if (m_state == State::Closed)
        return;
    switch (error) {
    case QSerialPort::ResourceError:
        // The system's text is of no help here (a pulled-out device reports "Resource
        // temporarily unavailable").
        losePort(QStringLiteral("设备已不可用，可能已被拔出"));
        break;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        losePort(QStringLiteral("读写失败：") + m_port.errorString());
        break;
    default:
        break;
    }
}

void ModemDialer::losePort(const QString &reason)
{
    if (m_state == State::Closed)
        return;
    const QString device = m_device;
    stopDial();
    m_answered = false;
    m_state = State::Closed;
    // Pending output cannot leave any more.
    m_port.clear(QSerialPort::Output);
    m_port.close();
    m_port.clearError();
    // Reported from the event loop, not from inside the port's own error handling, so the
    // receiver may show a message box safely.
    QMetaObject::invokeMethod(
        this, [this, device, reason]() { emit portLost(device, reason); }, Qt::QueuedConnection);
}

}  // namespace kv
