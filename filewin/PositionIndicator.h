#pragma once
// The line:column indicator in the bottom frame line of an edit window. It
// is drawn as a piece of the frame (double line, single line while the
// window is dragged), with the cursor position from 1 and the sun symbol in
// its first cell while the text is modified. The colon always stands in
// cell 7, so the line number grows to the left and the column to the right.

#include "engine/PositionDisplay.h"

namespace filewin {

class PositionIndicator : public engine::PositionDisplay {
public:
    // The cell that holds the colon.
    static constexpr int colonCell = 7;

    // A one-row view whose top and bottom follow the owner's bottom edge.
    explicit PositionIndicator(const ui::Rect& bounds);

    // The cursor position last reported: column and line, counted from 0.
    engine::TextPoint shownPosition;
    // The editor's modified flag last reported.
    bool modified = false;

    // Stores the position and the flag and redraws when either changed.
    void showPosition(engine::TextPoint pos, bool modified) override;

    void draw() override;
    // Colour 1 is the window's active frame, colour 2 its frame icons.
    std::string_view getPalette() const override;
    // Redraws when the dragging state changes.
    void setState(uint16_t flag, bool enable) override;
};

} // namespace filewin
