#pragma once
// The row painter: writes the changed cells of a row as they are - runs of
// glyphs in one attribute, erasing runs of blanks where that is shorter,
// wide characters as one with their tails, halves without the other half
// as blanks, and the bottom-right cell without scrolling the screen.
//
// Invariants: after each write the TermState says where the terminal's
// cursor is (or that it is unknown) and which attribute and character set
// are in effect; a wide character is sent only with its tail on the
// terminal's next cell, within the frame's width; nothing written makes the
// terminal scroll. Owns no state but the frame's width during a flush
// (FlushedFrame).

#include "platform/term/CellLayout.h"
#include "platform/term/GlyphCodes.h"
#include "platform/term/MotionPlanner.h"
#include "platform/term/ShownScreen.h"
#include "platform/term/TermCodes.h"

#include <cstddef>

namespace term {

class RowPainter {
public:
    RowPainter(const TermCodes& codes, const GlyphCodes& glyphs, const ShownScreen& shown,
               const MotionPlanner& motion, const FlushedFrame& frame)
        : caps_(codes.caps()), codes_(codes), glyphs_(glyphs), shown_(shown), motion_(motion),
          frame_(frame) {}

    // Writes the changed cells [first, last] of frame row `row` at row y as
    // they are; gives up and returns false once `out` holds more than
    // `limit` bytes.
    bool emitRowPlain(int y, const ui::Cell* row, int first, int last, TermState& st, Bytes& out,
                      size_t limit = static_cast<size_t>(-1)) const;
    // Whether plain writing of the changed cells of a known row takes more
    // than `limit` bytes, by the fewest it can take.
    bool plainLongerThan(int y, const ui::Cell* row, const ui::Cell* old, int first, int last,
                         size_t limit) const;

    // Writes cell x of row y with the cursor there (the bottom-right one by
    // inserting it from the left).
    void writeCell(int x, int y, const ui::Cell* row, TermState& st, Bytes& out) const;
    // Writes the cell at `x` whose glyph is no code page 437 byte (a Unicode
    // character, a cluster or a wide tail), with the cursor there; answers
    // the columns it covered: 2 for a wide character with its tail. `reach`,
    // where given, becomes the cell after the last one a terminal may have
    // drawn it over: beyond those columns for a disputed character.
    int writeUnicodeCell(int x, int y, const ui::Cell* row, TermState& st, Bytes& out,
                         int* reach = nullptr) const;
    // Whether the cells x and x + 1 of row `y` are a wide character that the
    // terminal is sent as one.
    bool widePairAt(const ui::Cell* row, int x, int y) const;
    // A wide character in the bottom-right corner of a terminal that wraps
    // at once cannot be written without scrolling the screen; it stays
    // blank.
    bool cornerKeepsBlank(int x, int y) const {
        return y == shown_.height() - 1 && x + 2 == shown_.width() && caps_.autoMargins &&
               !caps_.newlineGlitch;
    }
    // The columns writeCell covers at `x`: 2 for such a wide character.
    int cellColumns(const ui::Cell* row, int x, int y) const {
        return row[x].ch >= 256 && widePairAt(row, x, y) ? 2 : 1;
    }

private:
    // Which blanks of a row may be erased rather than written.
    struct RowErase {
        const ui::Cell* row;
        int last;
        bool erase;  // erasing can be used at all
        int minimum; // the shortest run that can be cheaper erased
        bool mayErase(int x) const {
            if (!erase || x + minimum - 1 > last) return false;
            for (int i = x + 1; i < x + minimum; ++i)
                if (!(row[i] == row[x])) return false;
            return row[x].ch == ' ';
        }
    };
    RowErase rowErase(const ui::Cell* row, int last) const {
        // The ANSI erase costs three bytes or more, so that only a run of
        // four blanks or more can be cheaper erased than written.
        return RowErase{row, last, codes_.ech().available() && caps_.backColorErase,
                        codes_.ech().ansi ? 4 : 1};
    }
    // The fewest bytes plain writing of the changed cells of a known row
    // can take.
    size_t plainLowerBound(int y, const ui::Cell* row, const ui::Cell* old, int first,
                           int last) const;
    // Writes the run of cells from `x` (the cursor there, in `attr` and that
    // character set) that need nothing but their glyphs, up to `runEnd`;
    // returns the cell after it.
    int writeRun(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                 const RowErase& erase, int attr, bool alternate, Bytes& out) const;
    // writeRun for a row whose shown cells are `known` (`old`) or not, on a
    // terminal where glyphs may need the alternate character set or not.
    template <bool known, bool sets>
    int writeRunOf(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                   const RowErase& erase, int attr, bool alternate, Bytes& out) const;
    // Erases the run of equal blanks at x where that is shorter than writing
    // them; answers the cells erased (0: none).
    int eraseRun(int x, int y, const ui::Cell* row, int last, TermState& st, Bytes& out) const;
    // Writes the disputed character `c` at x of row y in `columns`, whose
    // bytes are given, without relying on the width the terminal gives it:
    // its cells cleared first (where they may show anything but blanks),
    // the cursor's column unknown after it. Answers the cell after the last
    // one a terminal may have drawn it over.
    int writeDisputed(int x, int y, const ui::Cell& c, const char* bytes, int length, int columns,
                      TermState& st, Bytes& out) const;
    // Moves the cursor state past a glyph written up to column `x`.
    void advancePast(int x, int y, TermState& st) const;

    const TermCaps& caps_;
    const TermCodes& codes_;
    const GlyphCodes& glyphs_;
    const ShownScreen& shown_;
    const MotionPlanner& motion_;
    const FlushedFrame& frame_;
};

} // namespace term
