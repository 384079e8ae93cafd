#pragma once
// A drop-down menu box: the items of a submenu in a single-line box, each
// with its key label right-aligned, separators as lines across the box.
// The bar (or the box) that opens it places it and runs it.

#include "MenuView.h"

namespace ui {

class MenuBox : public MenuView {
public:
    // A box at `origin` (owner coordinates) just large enough for `items`.
    MenuBox(Point origin, const std::vector<MenuItem>* items, MenuView* parent);

    // The size a box needs for `items`: the widest text and label with
    // their margins, one row per entry, plus the frame.
    static Point sizeFor(const std::vector<MenuItem>& items);

    void draw() override;

protected:
    int itemAt(Point p) const override;
    Point submenuOrigin(int index) const override;
    bool isHorizontal() const override { return false; }
};

} // namespace ui
