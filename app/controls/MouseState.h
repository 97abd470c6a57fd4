#pragma once
// The hourglass pointer of slow handlers. There is one pointer state, not a stack: any number
// of BusyPointer calls are undone by one NormalPointer.
namespace kv {

void BusyPointer();
void NormalPointer();

// Shows the hourglass for the life of the guard and restores the pointer on every way out.
class BusyGuard
{
public:
    BusyGuard() { BusyPointer(); }
    ~BusyGuard() { NormalPointer(); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};

}  // namespace kv
