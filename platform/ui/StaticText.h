#pragma once
// Text that the user cannot change. A carriage return (or a line feed)
// starts a new line; a byte 0x03 at the start of a line centres that line
// (and the lines it wraps into); lines wider than the view wrap at spaces,
// and a word wider than the view is cut into pieces.

#include "View.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class StaticText : public View {
public:
    StaticText(const Rect& bounds, std::string_view text);

    const std::string& text() const { return text_; }
    // Replaces the text and redraws.
    void setText(std::string_view text);

    // Program text, or a text with host strings in it (file names, paths),
    // whose characters DrawBuffer::moveHostStr shows.
    enum class Kind : uint8_t { Program, Host };
    // Makes the text program text or host text, and redraws.
    void setKind(Kind kind);

    // The rows the text takes in a view `width` cells wide: each row's
    // bytes, already placed (centred rows start with their indent).
    static std::vector<std::string> layout(std::string_view text, int width,
                                           Kind kind = Kind::Program);

    void draw() override;
    std::string_view getPalette() const override;

private:
    std::string text_;
    Kind kind_ = Kind::Program;
};

} // namespace ui
