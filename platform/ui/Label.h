#pragma once
// The caption of a control. Its ~hot~ letter (with Alt, or alone when the
// focused control takes no text) or a click moves the focus to the bound
// control; the label is highlighted while that control has the focus.

#include "View.h"

#include <string>
#include <string_view>

namespace ui {

class Label : public View {
public:
    // A label showing `text` (~hot~ marks allowed), bound to `link`.
    Label(const Rect& bounds, std::string_view text, View* link);

    const std::string& text() const { return text_; }
    View* link() const { return link_; }
    bool isHighlighted() const { return light_; }

    void draw() override;
    void handleEvent(Event& ev) override;
    std::string_view getPalette() const override;

private:
    void focusLink(Event& ev);

    std::string text_;
    View* link_;
    bool light_ = false;
};

} // namespace ui
