#include "DrawBuffer.h"

#include <algorithm>

namespace ui {

void DrawBuffer::moveChar(int indent, uint8_t ch, uint8_t attr, int count) {
    int end = std::min(maxWidth, indent + count);
    for (int i = std::max(0, indent); i < end; ++i) {
        data_[i].ch = ch;
        if (attr) data_[i].attr = attr;
    }
}

int DrawBuffer::moveStr(int indent, std::string_view s, uint8_t attr) {
    int n = 0;
    for (char c : s) {
        int i = indent + n++;
        if (i < 0) continue;
        if (i >= maxWidth) break;
        data_[i].ch = static_cast<uint8_t>(c);
        if (attr) data_[i].attr = attr;
    }
    return n;
}

int DrawBuffer::moveCStr(int indent, std::string_view s, uint16_t attrs) {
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
    }
    return n;
}

void DrawBuffer::moveBuf(int indent, const Cell* cells, int count) {
    for (int k = 0; k < count; ++k) {
        int i = indent + k;
        if (i < 0) continue;
        if (i >= maxWidth) break;
        data_[i] = cells[k];
    }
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
