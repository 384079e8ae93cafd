#pragma once
// The frame of a window: a box around the window's edge with the title, the
// window number, a close box and a zoom box in its top line. It draws double
// lines while its window is active, single lines while it is inactive, and
// single lines in the icon colour while the window is being dragged. It also
// turns mouse presses on its boxes, its top line and its bottom-right corner
// into closing, zooming, moving and resizing.

#include "View.h"

namespace ui {

class Window;

class Frame : public View {
public:
    // Columns of the boxes in the top line (frame-relative; the zoom box is
    // counted from the right edge).
    static constexpr int closeBoxX = 2;        // "[■]" at columns 2..4
    static constexpr int zoomBoxFromRight = 5; // "[↑]" at width-5 .. width-3
    static constexpr int numberFromRight = 7;  // the digit at width-7 (width-3 without a zoom box)

    explicit Frame(const Rect& bounds);

    // The window the frame belongs to (its owner), or nullptr.
    Window* window() const;

    void draw() override;
    void handleEvent(Event& ev) override;
    // Redraws when the window's active or dragging state changes.
    void setState(uint16_t flag, bool enable) override;
};

} // namespace ui
