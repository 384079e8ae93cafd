#pragma once
// The small button (3 x 1 cells) beside an input line that offers the texts
// entered before in every input line with the same history number. A click
// on it, or Down while its input line has the focus, opens the list; the
// text chosen there is copied into the line. The line's text is recorded
// in the history when the owner broadcasts cmdRecordHistory (a dialog does
// so when it ends with any command other than cmdCancel).

#include "View.h"

#include <cstdint>

namespace ui {

class InputLine;

class History : public View {
public:
    History(const Rect& bounds, InputLine* link, uint8_t historyId);

    InputLine* link() const { return link_; }
    uint8_t historyId() const { return historyId_; }

    // Opens the list of earlier texts below the input line and copies the
    // chosen one into the line.
    void openList();

    void draw() override;
    void handleEvent(Event& ev) override;
    std::string_view getPalette() const override;

private:
    InputLine* link_;
    uint8_t historyId_;
};

} // namespace ui
