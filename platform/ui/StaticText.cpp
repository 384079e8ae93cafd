#include "StaticText.h"

#include "DrawBuffer.h"

namespace ui {

namespace {

// Static text palette into the dialog: 1 text.
constexpr char staticTextPalette[] = {6};

constexpr char centreMark = '\x03';

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

StaticText::StaticText(const Rect& bounds, std::string_view text) : View(bounds), text_(text) {}

std::string_view StaticText::getPalette() const {
    return {staticTextPalette, sizeof staticTextPalette};
}

void StaticText::setText(std::string_view text) {
    text_ = std::string(text);
    drawView();
}

void StaticText::setKind(Kind kind) {
    kind_ = kind;
    drawView();
}

std::vector<std::string> StaticText::layout(std::string_view text, int width, Kind kind) {
    const bool host = kind == Kind::Host;
    std::vector<std::string> rows;
    if (width <= 0) return rows;
    size_t i = 0;
    while (i <= text.size()) {
        // One paragraph: up to the next line break.
        size_t end = i;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        std::string_view para = text.substr(i, end - i);
        bool centre = !para.empty() && para.front() == centreMark;
        if (centre) para.remove_prefix(1);
        // Wrap the paragraph at spaces.
        size_t p = 0;
        do {
            size_t left = para.size() - p;
            // Host text is measured in cells and cut between characters.
            size_t take = host ? hostStrPrefix(para.substr(p), width)
                               : std::min<size_t>(left, static_cast<size_t>(width));
            // A character wider than the view still takes a row of its own.
            if (take == 0 && left > 0) {
                int cells;
                take = host ? hostCharAt(para, p, cells) : 1;
            }
            if (take < left) {
                // Break after the last space that fits, if there is one.
                size_t sp = para.substr(p, take + 1).rfind(' ');
                if (sp != std::string_view::npos && sp > 0) take = sp;
            }
            std::string_view piece = para.substr(p, take);
            p += take;
            // The spaces at a break belong to neither row.
            while (p < para.size() && para[p] == ' ' && take < left)
                ++p;
            while (!piece.empty() && piece.back() == ' ' && p < para.size())
                piece.remove_suffix(1);
            const int cells = host ? hostStrWidth(piece) : static_cast<int>(piece.size());
            int indent = centre ? (width - cells) / 2 : 0;
            rows.push_back(std::string(static_cast<size_t>(std::max(0, indent)), ' ') +
                           std::string(piece));
        } while (p < para.size());
        if (end >= text.size()) break;
        // CR LF is one break.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        i = end + 1;
    }
    return rows;
}

void StaticText::draw() {
    uint8_t color = mapColor(1);
    std::vector<std::string> rows = layout(text_, width(), kind_);
    DrawBuffer b;
    for (int y = 0; y < height(); ++y) {
        b.moveChar(0, ' ', color, width());
        if (y < static_cast<int>(rows.size())) {
            if (kind_ == Kind::Host)
                b.moveHostStr(0, rows[y], color);
            else
                b.moveStr(0, rows[y], color);
        }
        writeLine(0, y, width(), 1, b);
    }
}

} // namespace ui
