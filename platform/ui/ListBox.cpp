/*
 * Supplies the list viewer with texts from a stored vector and draws an item in two parts, program
 * text followed by a host string, when a split position is known for it.
 */
#include "ListBox.h"

#include "DrawBuffer.h"

namespace ui {

void ListBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    setRange(static_cast<int>(items_.size()));
}

std::string ListBox::getText(int item, int maxChars) const {
    if (item < 0 || item >= static_cast<int>(items_.size()) || maxChars <= 0) return {};
    return items_[static_cast<size_t>(item)].substr(0, static_cast<size_t>(maxChars));
}

// Items without a start fall back to plain drawing. With a start of 4 and 10 cells, program text
// fills 4 cells and the host part may use the remaining 6.
void ListBox::drawText(DrawBuffer& b, int x, int item, int cells, uint8_t color) const {
    const size_t i = static_cast<size_t>(item);
    if (i >= hostStarts_.size() || i >= items_.size()) {
        ListViewer::drawText(b, x, item, cells, color);
        return;
    }
    const std::string_view text = items_[i];
    const std::string_view program = text.substr(0, std::min(hostStarts_[i], text.size()));
    const std::string_view name = text.substr(program.size());
    const int used = std::min(static_cast<int>(program.size()), cells);
    b.moveStr(x, program.substr(0, static_cast<size_t>(used)), color);
    b.moveHostStr(x + used, name.substr(0, hostStrPrefix(name, cells - used)), color);
}

} // namespace ui
