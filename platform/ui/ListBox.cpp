#include "ListBox.h"

namespace ui {

void ListBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    setRange(static_cast<int>(items_.size()));
}

std::string ListBox::getText(int item, int maxChars) const {
    if (item < 0 || item >= static_cast<int>(items_.size()) || maxChars <= 0) return {};
    return items_[static_cast<size_t>(item)].substr(0, static_cast<size_t>(maxChars));
}

} // namespace ui
