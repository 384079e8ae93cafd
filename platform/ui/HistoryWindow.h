#pragma once
// The pop-up list of a history button: a framed window holding the earlier
// texts of one history number, newest first. Enter, Space or a double
// click chooses the focused text (cmdOk); Esc, the close box or a click
// outside the window cancel.

#include "ListBox.h"
#include "Window.h"

#include <cstdint>
#include <string>

namespace ui {

// The list inside a history window.
class HistoryViewer : public ListBox {
public:
    HistoryViewer(const Rect& bounds, ScrollBar* scrollBar, uint8_t historyId);

    void selectItem(int item) override;
    void handleEvent(Event& ev) override;
    std::string_view getPalette() const override;
};

class HistoryWindow : public Window {
public:
    HistoryWindow(const Rect& bounds, uint8_t historyId);

    // Whether there is a text to choose, and the focused one.
    bool hasSelection() const;
    std::string selection() const;
    HistoryViewer* viewer() const { return viewer_; }

    void handleEvent(Event& ev) override;
    std::string_view getPalette() const override;

private:
    HistoryViewer* viewer_ = nullptr;
};

} // namespace ui
