/*
 * press() flips one bit with XOR, so item 2 turns a value of 1 into 5 and back; an item number
 * outside 0 to 15 changes nothing.
 */
#include "CheckBoxes.h"

#include <cassert>

namespace ui {

CheckBoxes::CheckBoxes(const Rect& bounds, std::vector<std::string> items)
    : Cluster(bounds, std::move(items)) {
    assert(itemCount() <= 16);
}

bool CheckBoxes::mark(int item) const {
    return item < 16 && (value_ >> item) & 1;
}

void CheckBoxes::press(int item) {
    if (item >= 0 && item < 16) value_ ^= static_cast<uint16_t>(1u << item);
}

void CheckBoxes::draw() {
    drawBox(" [ ] ", 'X');
}

} // namespace ui
