#pragma once
// Text that the user cannot change. A carriage return (or a line feed)
// starts a new line; a byte 0x03 at the start of a line centres that line
// (and the lines it wraps into); lines wider than the view wrap at spaces,
// and a word wider than the view is cut into pieces.

#include "MessageText.h"
#include "View.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class StaticText : public View {
public:
    StaticText(const Rect& bounds, std::string_view text);
    // A text of program text and host strings (see MessageText).
    StaticText(const Rect& bounds, const MessageText& text);

    const std::string& text() const { return text_; }
    // Replaces the text with program text (or host text, after
    // setKind(Kind::Host)) and redraws.
    void setText(std::string_view text);
    // Replaces the text with program text and host strings, and redraws.
    void setText(const MessageText& text);

    // Program text, or a text with host strings in it (file names, paths),
    // whose characters DrawBuffer::moveHostStr shows.
    enum class Kind : uint8_t { Program, Host };
    // Makes the whole text program text or host text, and redraws.
    void setKind(Kind kind);

    // The rows the text takes in a view `width` cells wide: each row's
    // bytes, already placed (centred rows start with their indent).
    static std::vector<std::string> layout(std::string_view text, int width,
                                           Kind kind = Kind::Program);
    static std::vector<std::string> layout(const MessageText& text, int width);

    void draw() override;
    std::string_view getPalette() const override;

private:
    // One row: `indent` blanks, then the text's bytes [begin, end).
    struct Row {
        int indent;
        size_t begin;
        size_t end;
    };
    static std::vector<Row> layoutRows(std::string_view text, const std::vector<HostSpan>& spans,
                                       int width);
    static std::vector<std::string> rowTexts(std::string_view text, const std::vector<Row>& rows);
    // The host strings of the text as drawn: all of it for Kind::Host.
    std::vector<HostSpan> drawnSpans() const;

    std::string text_;
    std::vector<HostSpan> hostSpans_;
    Kind kind_ = Kind::Program;
};

} // namespace ui
