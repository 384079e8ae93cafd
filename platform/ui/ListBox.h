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

private:
    std::vector<std::string> items_;
};

} // namespace ui
