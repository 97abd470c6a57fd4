#pragma once
// Sizes given in twips, the unit the program's layouts were drawn in: 15 twips make one pixel.
//
// Usage: list->setColumnWidth(0, kv::twips(3000));   // 200 px
//        const int stored = kv::toTwips(list->columnWidth(0));
namespace kv {

inline constexpr int kTwipsPerPixel = 15;

// Pixels of `value` twips (rounded down, as the layouts always were).
constexpr int twips(int value) { return value / kTwipsPerPixel; }
// Twips of `pixels`.
constexpr int toTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace kv
