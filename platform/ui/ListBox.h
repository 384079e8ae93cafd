#pragma once
// A list viewer over a vector of texts.

#include "ListViewer.h"

#include <string>
#include <vector>

namespace ui {

class ListBox : public ListViewer {
public:
    ListBox(const Rect& bounds, ScrollBar* scrollBar) : ListViewer(bounds, scrollBar) {}

    // Replaces the items; the focus goes to the first one.
    void setItems(std::vector<std::string> items);
    const std::vector<std::string>& items() const { return items_; }

    std::string getText(int item, int maxChars) const override;
    // The items as file names: from byte hostStarts[i] on, item i is a host
    // string, shown as DrawBuffer::moveHostStr shows it (before that,
    // program text). Without starts every item is program text.
    void setHostStarts(std::vector<size_t> hostStarts) { hostStarts_ = std::move(hostStarts); }

protected:
    void drawText(DrawBuffer& b, int x, int item, int cells, uint8_t color) const override;

private:
    std::vector<size_t> hostStarts_;
    std::vector<std::string> items_;
};

} // namespace ui
