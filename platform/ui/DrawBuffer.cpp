#include "DrawBuffer.h"

#include <algorithm>

namespace ui {

void DrawBuffer::setBlanks(int end) const {
    std::fill(data_ + set_, data_ + end, Cell{});
    set_ = end;
}

void DrawBuffer::moveChar(int indent, uint8_t ch, uint8_t attr, int count) {
    const int begin = std::max(0, indent);
    const int end = std::min(maxWidth, indent + count);
    if (begin >= end) return;
    if (attr) {
        cover(begin);
        std::fill(data_ + begin, data_ + end, Cell{ch, attr});
        extend(end);
    } else {
        cover(end);
        for (int i = begin; i < end; ++i)
            data_[i].ch = ch;
    }
}

int DrawBuffer::moveStr(int indent, std::string_view s, uint8_t attr) {
    if (s.empty()) return 0;
    const long size = static_cast<long>(s.size());
    const int begin = std::max(0, indent);
    const int end = static_cast<int>(std::min<long>(maxWidth, indent + size));
    if (begin < end) {
        const char* from = s.data() + (begin - indent);
        if (attr) {
            cover(begin);
            for (int i = begin; i < end; ++i)
                data_[i] = Cell{static_cast<uint8_t>(from[i - begin]), attr};
            extend(end);
        } else {
            cover(end);
            for (int i = begin; i < end; ++i)
                data_[i].ch = static_cast<uint8_t>(from[i - begin]);
        }
    }
    // A text that runs past the buffer counts up to the first byte that
    // did not fit, as callers have always been told.
    if (indent + size > maxWidth) return std::max(1, maxWidth - indent + 1);
    return static_cast<int>(size);
}

int DrawBuffer::moveCStr(int indent, std::string_view s, uint16_t attrs) {
    cover(std::clamp(indent, 0, maxWidth));
    bool hot = false;
    int n = 0;
    for (char c : s) {
        if (c == '~') {
            hot = !hot;
            continue;
        }
        int i = indent + n++;
        if (i < 0) continue;
        if (i >= maxWidth) break;
        data_[i].ch = static_cast<uint8_t>(c);
        data_[i].attr = hot ? static_cast<uint8_t>(attrs >> 8) : static_cast<uint8_t>(attrs);
        extend(i + 1);
    }
    return n;
}

void DrawBuffer::moveBuf(int indent, const Cell* cells, int count) {
    const int begin = std::max(0, indent);
    const int end = std::min(maxWidth, indent + count);
    if (begin >= end) return;
    cover(begin);
    std::copy(cells + (begin - indent), cells + (end - indent), data_ + begin);
    extend(end);
}

int cstrLen(std::string_view s) {
    return static_cast<int>(s.size() - std::count(s.begin(), s.end(), '~'));
}

char hotKey(std::string_view s) {
    auto p = s.find('~');
    if (p == std::string_view::npos || p + 1 >= s.size()) return 0;
    char c = s[p + 1];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace ui
