#pragma once
// The time the reminder side goes by. Everything that asks "what day is it" (today's window, the
// upcoming days, the reminders announced while the program runs, the follow-up of a business
// record) asks Clock::current(), so a test can set the time, move it past midnight and watch
// what happens, without waiting for the computer's clock.
//
// Usage:
//   const QDate today = kv::Clock::current().today();
//   // in a test:
//   kv::ManualClock clock(QDateTime(QDate(2024, 2, 28), QTime(23, 59)));  // in use until destroyed
//   clock.advance(120);  // two minutes later: 29 February
#include <QDateTime>

namespace kv {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

    // The clock in use: the computer's, unless a test put another in place.
    static const Clock &current();

protected:
    // A clock that puts itself in place while it exists (ManualClock).
    static void install(const Clock *clock);
};

// A clock that stands still until told to move; in use from construction to destruction.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start) : m_now(start) { install(this); }
    ~ManualClock() override { install(nullptr); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

}  // namespace kv
