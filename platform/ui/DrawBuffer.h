#pragma once
// A row of cells that a view builds before writing it. Every move is
// clipped to the buffer's size. Cells that no move has reached read as
// blanks in light grey; they are only set when something reaches or reads
// them, so a view that draws a few cells pays for those alone.

#include "Cell.h"

#include <cstdint>
#include <string_view>

namespace ui {

class DrawBuffer {
public:
    static constexpr int maxWidth = 1024;

    // Leaves the cells unset until a move or a read reaches them.
    DrawBuffer() {}

    // Fills `count` cells from `indent` with `ch` in `attr` (attr 0: keeps
    // the attributes that are there).
    void moveChar(int indent, uint8_t ch, uint8_t attr, int count);
    // Copies the bytes of `s`; answers the number of cells written.
    int moveStr(int indent, std::string_view s, uint8_t attr);
    // Copies a text whose hot parts stand between tildes: the low byte of
    // `attrs` colours the plain parts, the high byte the hot parts. Answers
    // the number of cells written.
    int moveCStr(int indent, std::string_view s, uint16_t attrs);
    // Copies the host string `s` (a file name, a path, what a user typed
    // for one): in a UTF-8 locale as its characters - a wide one over two
    // cells, a byte that is not UTF-8 as its code page 437 glyph, a wide
    // one that does not fit whole as a blank - elsewhere as moveStr does.
    // Answers the number of cells written.
    int moveHostStr(int indent, std::string_view s, uint8_t attr);
    void moveBuf(int indent, const Cell* cells, int count);
    void putChar(int indent, uint8_t ch) {
        if (indent >= 0 && indent < maxWidth) {
            cover(indent + 1);
            data_[indent].ch = ch;
        }
    }
    void putAttribute(int indent, uint8_t attr) {
        if (indent >= 0 && indent < maxWidth) {
            cover(indent + 1);
            data_[indent].attr = attr;
        }
    }
    // The first `count` cells (at most maxWidth), for writing.
    const Cell* cells(int count) const {
        cover(count < maxWidth ? count : maxWidth);
        return data_;
    }
    // All maxWidth cells.
    const Cell* data() const { return cells(maxWidth); }
    Cell* data() {
        cover(maxWidth);
        return data_;
    }
    Cell& operator[](int i) {
        cover(i + 1);
        return data_[i];
    }

private:
    // Gives the unset cells below `end` their blank.
    void cover(int end) const {
        if (end > set_) setBlanks(end);
    }
    void setBlanks(int end) const;
    // Records that the cells below `end` hold what a move put there.
    void extend(int end) {
        if (end > set_) set_ = end;
    }

    // Cells from set_ on hold nothing yet; the union keeps them from being
    // initialised with the buffer.
    union {
        mutable Cell data_[maxWidth];
    };
    mutable int set_ = 0;
};

// The cells the host string `s` takes (see moveHostStr).
int hostStrWidth(std::string_view s);
// The bytes of the longest start of the host string `s` that takes at most
// `columns` cells; it ends between characters.
size_t hostStrPrefix(std::string_view s, int columns);
// The bytes of the character of the host string `s` that begins at `at`
// (1 outside a UTF-8 locale), and its cells in `width`.
size_t hostCharAt(std::string_view s, size_t at, int& width);
// The bytes of the character of the host string `s` that ends at `at`.
size_t hostCharBefore(std::string_view s, size_t at);

// The length of a text with ~hot~ marks, without the tildes.
int cstrLen(std::string_view s);
// The hot letter of a ~hot~ text, upper-cased, or 0.
char hotKey(std::string_view s);

} // namespace ui
