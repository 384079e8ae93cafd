#pragma once
// The view that an editor tells where its cursor is. The engine knows only
// this interface; the edit window's line:column indicator implements it.

#include "platform/ui/View.h"

namespace engine {

// A place in a text: a display column and a line, both counted from 0. A
// text may have up to 65,521 lines (one more than it has CR bytes) and
// lines wider than 32,767 columns, more than a signed 16-bit number holds,
// so both are plain ints.
struct TextPoint {
    int x = 0;
    int y = 0;

    constexpr TextPoint() = default;
    constexpr TextPoint(int x_, int y_) : x(x_), y(y_) {}
    constexpr bool operator==(const TextPoint&) const = default;
};

class PositionDisplay : public ui::View {
public:
    using ui::View::View;

    // Shows the cursor position (column and line, both counted from 0) and
    // whether the text is modified; redraws only when something changed.
    virtual void showPosition(TextPoint pos, bool modified) = 0;
};

} // namespace engine
