#pragma once
// The desktop's background: a view that fills its whole area with one
// character in the desktop colour and grows with its owner on the right and
// at the bottom.

#include "View.h"

namespace ui {

class Background : public View {
public:
    Background(const Rect& bounds, uint8_t fill);

    // The character every cell shows (code page 437).
    uint8_t fill;

    void draw() override;
    // Entry 1 is the application palette's desktop colour.
    std::string_view getPalette() const override;
};

} // namespace ui
