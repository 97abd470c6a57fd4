#pragma once
// The hourglass pointer of slow handlers.
//
// In a handler, a BusyGuard for the length of the slow part (messages show a normal pointer by
// themselves, see vl::MsgBox):
//   kv::BusyGuard busy;
// BusyPointer/NormalPointer are the start-up's pair that spans several handlers: any number of
// BusyPointer calls are undone by one NormalPointer, which also ends every guard's hourglass.
namespace kv {

void BusyPointer();
void NormalPointer();

// Shows the hourglass for the life of the guard and, on every way out, the pointer shown before
// it. Guards nest: an inner guard ending leaves the outer guard's hourglass in place.
class BusyGuard
{
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};

}  // namespace kv
