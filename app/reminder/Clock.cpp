/*
 * Gives the reminder side's time: a static system clock, unless install has put another clock's
 * pointer in place; install(nullptr) goes back to the system clock.
 */
#include "app/reminder/Clock.h"

namespace kv {

namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

const Clock *g_installed = nullptr;

}  // namespace

const Clock &Clock::current()
{
    static const SystemClock system;
    return g_installed ? *g_installed : system;
}

void Clock::install(const Clock *clock) { g_installed = clock; }

}  // namespace kv
