#pragma once
// A row of cells that a view builds before writing it. Every move is
// clipped to the buffer's size.

#include "Cell.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ui {

class DrawBuffer {
public:
    static constexpr int maxWidth = 1024;

    // Fills `count` cells from `indent` with `ch` in `attr` (attr 0: keeps
    // the attributes that are there).
    void moveChar(int indent, uint8_t ch, uint8_t attr, int count);
    // Copies the bytes of `s`; answers the number of cells written.
    int moveStr(int indent, std::string_view s, uint8_t attr);
    // Copies a text whose hot parts stand between tildes: the low byte of
    // `attrs` colours the plain parts, the high byte the hot parts. Answers
    // the number of cells written.
    int moveCStr(int indent, std::string_view s, uint16_t attrs);
    void moveBuf(int indent, const Cell* cells, int count);
    void putChar(int indent, uint8_t ch) {
        if (indent >= 0 && indent < maxWidth) data_[indent].ch = ch;
    }
    void putAttribute(int indent, uint8_t attr) {
        if (indent >= 0 && indent < maxWidth) data_[indent].attr = attr;
    }
    const Cell* data() const { return data_.data(); }
    Cell* data() { return data_.data(); }
    Cell& operator[](int i) { return data_[i]; }

private:
    std::array<Cell, maxWidth> data_{};
};

// The length of a text with ~hot~ marks, without the tildes.
int cstrLen(std::string_view s);
// The hot letter of a ~hot~ text, upper-cased, or 0.
char hotKey(std::string_view s);

} // namespace ui
