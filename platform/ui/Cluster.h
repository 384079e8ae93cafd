#pragma once
// A group of items shown in columns, one item per row, filled top to
// bottom and then left to right. One item is current; arrows move it,
// Space presses it, an item's ~hot~ letter (with Alt, or alone when the
// focused control takes no text) or a click focuses the cluster and presses
// the item. Derived classes say what an item shows and what pressing does.
// The value is one 16-bit word (see DataControl: two bytes, aligned to two).

#include "DataControl.h"
#include "View.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class Cluster : public View, public DataControl {
public:
    Cluster(const Rect& bounds, std::vector<std::string> items);

    uint16_t value() const { return value_; }
    void setValue(uint16_t value);
    int itemCount() const { return static_cast<int>(items_.size()); }
    const std::string& item(int i) const { return items_[static_cast<size_t>(i)]; }
    // The current item.
    int current() const { return sel_; }

    // Whether item `item` shows its mark.
    virtual bool mark(int item) const = 0;
    // What the user does to an item: check boxes toggle it.
    virtual void press(int item) = 0;

    size_t dataSize() const override { return sizeof(uint16_t); }
    size_t dataAlign() const override { return alignof(uint16_t); }
    void getData(void* rec) const override;
    void setData(const void* rec) override;

    void handleEvent(Event& ev) override;
    void setState(uint16_t flag, bool enable) override;
    std::string_view getPalette() const override;

protected:
    // Paints every item as `icon` with its mark put at offset 2 of the icon
    // (`marker` when marked, the icon's own character there otherwise).
    void drawBox(std::string_view icon, char marker);
    // The view column where item `item`'s column starts.
    int column(int item) const;
    int row(int item) const { return height() > 0 ? item % height() : 0; }
    // The item under a view-relative point, or -1.
    int itemAt(Point p) const;
    // Moves the current item and redraws.
    void moveTo(int item);

    uint16_t value_ = 0;

private:
    std::vector<std::string> items_;
    int sel_ = 0;
};

} // namespace ui
