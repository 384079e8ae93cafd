#pragma once
// Check boxes: item i stands for bit i of the 16-bit value. Pressing an
// item toggles its own bit; every other bit keeps the value it was given.

#include "Cluster.h"

namespace ui {

class CheckBoxes : public Cluster {
public:
    // At most 16 items.
    CheckBoxes(const Rect& bounds, std::vector<std::string> items);

    bool mark(int item) const override;
    void press(int item) override;
    void draw() override;
};

} // namespace ui
