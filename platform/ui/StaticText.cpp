#include "StaticText.h"

#include "DrawBuffer.h"

#include <algorithm>

namespace ui {

namespace {

// Static text palette into the dialog: 1 text.
constexpr char staticTextPalette[] = {6};

constexpr char centreMark = '\x03';

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Measures the characters of a paragraph whose host strings are `spans`:
// a byte of program text is one character of one cell, a host string's
// characters are as hostCharAt gives them.
class CharMeasure {
public:
    CharMeasure(std::string_view text, const std::vector<HostSpan>& spans)
        : text_(text), spans_(spans) {}

    // The length of the character at `at`, whose decoding stops at `limit`;
    // its cells in `width`.
    size_t charAt(size_t at, size_t limit, int& width) const {
        width = 1;
        for (const HostSpan& span : spans_) {
            if (span.end <= at) continue;
            if (span.begin > at) break;
            const size_t end = std::min(span.end, limit);
            return hostCharAt(text_.substr(span.begin, end - span.begin), at - span.begin, width);
        }
        return 1;
    }
    // The bytes from `at` on, before `limit`, that fit in `columns` cells.
    size_t prefix(size_t at, size_t limit, int columns) const {
        if (columns <= 0) return 0;
        size_t p = at;
        while (p < limit) {
            int w;
            const size_t len = charAt(p, limit, w);
            if (w > columns) break;
            columns -= w;
            p += len;
        }
        return p - at;
    }
    // The cells of the bytes [begin, end).
    int width(size_t begin, size_t end) const {
        int cells = 0;
        for (size_t p = begin; p < end;) {
            int w;
            p += charAt(p, end, w);
            cells += w;
        }
        return cells;
    }

private:
    std::string_view text_;
    const std::vector<HostSpan>& spans_;
};

} // namespace

StaticText::StaticText(const Rect& bounds, std::string_view text) : View(bounds), text_(text) {}

StaticText::StaticText(const Rect& bounds, const MessageText& text)
    : View(bounds), text_(text.text()), hostSpans_(text.hostSpans()) {}

std::string_view StaticText::getPalette() const {
    return {staticTextPalette, sizeof staticTextPalette};
}

void StaticText::setText(std::string_view text) {
    text_ = std::string(text);
    hostSpans_.clear();
    drawView();
}

void StaticText::setText(const MessageText& text) {
    text_ = text.text();
    hostSpans_ = text.hostSpans();
    kind_ = Kind::Program;
    drawView();
}

void StaticText::setKind(Kind kind) {
    kind_ = kind;
    drawView();
}

std::vector<HostSpan> StaticText::drawnSpans() const {
    if (kind_ == Kind::Host) return {HostSpan{0, text_.size()}};
    return hostSpans_;
}

std::vector<std::string> StaticText::layout(std::string_view text, int width, Kind kind) {
    std::vector<HostSpan> spans;
    if (kind == Kind::Host) spans.push_back({0, text.size()});
    return rowTexts(text, layoutRows(text, spans, width));
}

std::vector<std::string> StaticText::layout(const MessageText& text, int width) {
    return rowTexts(text.text(), layoutRows(text.text(), text.hostSpans(), width));
}

std::vector<std::string> StaticText::rowTexts(std::string_view text, const std::vector<Row>& rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back(std::string(static_cast<size_t>(r.indent), ' ') +
                      std::string(text.substr(r.begin, r.end - r.begin)));
    return out;
}

std::vector<StaticText::Row> StaticText::layoutRows(std::string_view text,
                                                    const std::vector<HostSpan>& spans, int width) {
    const CharMeasure measure(text, spans);
    std::vector<Row> rows;
    if (width <= 0) return rows;
    size_t i = 0;
    while (i <= text.size()) {
        // One paragraph: up to the next line break.
        size_t end = i;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        size_t start = i;
        bool centre = start < end && text[start] == centreMark;
        if (centre) ++start;
        // Wrap the paragraph at spaces.
        size_t p = start;
        do {
            size_t left = end - p;
            // Host text is measured in cells and cut between characters.
            size_t take = measure.prefix(p, end, width);
            // A character wider than the view still takes a row of its own.
            if (take == 0 && left > 0) {
                int cells;
                take = measure.charAt(p, end, cells);
            }
            if (take < left) {
                // Break after the last space that fits, if there is one.
                size_t sp = text.substr(p, take + 1).rfind(' ');
                if (sp != std::string_view::npos && sp > 0) take = sp;
            }
            size_t pieceBegin = p;
            size_t pieceEnd = p + take;
            p += take;
            // The spaces at a break belong to neither row.
            while (p < end && text[p] == ' ' && take < left)
                ++p;
            while (pieceEnd > pieceBegin && text[pieceEnd - 1] == ' ' && p < end)
                --pieceEnd;
            const int cells = measure.width(pieceBegin, pieceEnd);
            int indent = centre ? (width - cells) / 2 : 0;
            rows.push_back(Row{std::max(0, indent), pieceBegin, pieceEnd});
        } while (p < end);
        if (end >= text.size()) break;
        // CR LF is one break.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        i = end + 1;
    }
    return rows;
}

void StaticText::draw() {
    uint8_t color = mapColor(1);
    const std::vector<HostSpan> spans = drawnSpans();
    std::vector<Row> rows = layoutRows(text_, spans, width());
    DrawBuffer b;
    for (int y = 0; y < height(); ++y) {
        b.moveChar(0, ' ', color, width());
        if (y < static_cast<int>(rows.size())) {
            const Row& r = rows[y];
            int x = r.indent;
            // The row's program text byte by byte, its host strings by character.
            size_t at = r.begin;
            for (const HostSpan& span : spans) {
                if (at >= r.end) break;
                if (span.end <= at) continue;
                const size_t hostBegin = std::min(std::max(span.begin, at), r.end);
                x += b.moveStr(x, std::string_view(text_).substr(at, hostBegin - at), color);
                const size_t hostEnd = std::min(span.end, r.end);
                if (hostEnd > hostBegin)
                    x += b.moveHostStr(
                        x, std::string_view(text_).substr(hostBegin, hostEnd - hostBegin), color);
                at = std::max(at, hostEnd);
            }
            if (at < r.end) b.moveStr(x, std::string_view(text_).substr(at, r.end - at), color);
        }
        writeLine(0, y, width(), 1, b);
    }
}

} // namespace ui
