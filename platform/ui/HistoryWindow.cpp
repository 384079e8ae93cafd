#include "HistoryWindow.h"

#include "Commands.h"
#include "HistoryList.h"
#include "Keys.h"
#include "ScrollBar.h"

namespace ui {

namespace {

// The window maps its entries (frame passive, frame active, frame icons,
// scroll bar page, scroll bar controls, list normal, list focused,
// reserved) into the dialog's input line colours.
constexpr char historyWindowPalette[] = {19, 19, 21, 24, 25, 19, 20, 19};
// The viewer maps its list entries into the window's.
constexpr char historyViewerPalette[] = {6, 7, 7, 6};

} // namespace

HistoryViewer::HistoryViewer(const Rect& bounds, ScrollBar* scrollBar, uint8_t historyId)
    : ListBox(bounds, scrollBar) {
    // The entries are what users typed into input lines: host strings.
    setHostStarts(std::vector<size_t>(HistoryList::entries(historyId).size(), 0));
    setItems(HistoryList::entries(historyId));
}

std::string_view HistoryViewer::getPalette() const {
    return {historyViewerPalette, sizeof historyViewerPalette};
}

void HistoryViewer::selectItem(int) {
    endModal(cmdOk);
}

void HistoryViewer::handleEvent(Event& ev) {
    if (ev.what == evKeyDown) {
        if (ev.keyDown.keyCode == kbEnter) {
            endModal(cmdOk);
            clearEvent(ev);
            return;
        }
        if (ev.keyDown.keyCode == kbEsc) {
            endModal(cmdCancel);
            clearEvent(ev);
            return;
        }
    }
    ListBox::handleEvent(ev);
}

HistoryWindow::HistoryWindow(const Rect& bounds, uint8_t historyId) : Window(bounds, "", 0) {
    flags = wfClose;
    Rect inner = getExtent();
    inner.grow(-1, -1);
    auto* bar = new ScrollBar(Rect(width() - 1, 1, width(), height() - 1));
    insert(bar);
    viewer_ = new HistoryViewer(inner, bar, historyId);
    insert(viewer_);
}

std::string_view HistoryWindow::getPalette() const {
    return {historyWindowPalette, sizeof historyWindowPalette};
}

bool HistoryWindow::hasSelection() const {
    return viewer_ && viewer_->range() > 0;
}

std::string HistoryWindow::selection() const {
    if (!hasSelection()) return {};
    return viewer_->items()[static_cast<size_t>(viewer_->focused())];
}

void HistoryWindow::handleEvent(Event& ev) {
    if (ev.what == evMouseDown && !containsMouse(ev)) {
        endModal(cmdCancel);
        clearEvent(ev);
        return;
    }
    Window::handleEvent(ev);
    if (ev.what == evCommand && (ev.message.command == cmdOk || ev.message.command == cmdCancel)) {
        endModal(ev.message.command);
        clearEvent(ev);
    }
}

} // namespace ui
