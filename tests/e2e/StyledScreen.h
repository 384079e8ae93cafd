#pragma once
// A terminal picture with its colours: the output of `tmux capture-pane -p
// -e` taken apart into cells, so that a test can ask which glyph stands at a
// column and row and whether two cells are drawn alike (a highlighted hot
// letter, a selected match, a disabled status key).

#include <ostream>
#include <string>
#include <vector>

class StyledScreen {
public:
    // How a cell is drawn: the colours as SGR numbers (-1 = the terminal's
    // default; 0-15 the 16 colours, 16-255 the indexed ones, above that a
    // direct colour) and the other SGR attributes as bits.
    struct Style {
        int foreground = -1;
        int background = -1;
        unsigned attributes = 0;
        bool operator==(const Style&) const = default;
    };
    struct Cell {
        std::string glyph; // one character, UTF-8
        Style style;
    };
    // A rectangle of cells, 0-based, both corners included; all -1 when
    // empty.
    struct Rect {
        int left = -1, top = -1, right = -1, bottom = -1;
        bool operator==(const Rect&) const = default;
    };

    // Takes apart `text`, the lines of `capture-pane -p -e` (SGR sequences
    // between the characters, attributes carried from cell to cell).
    static StyledScreen parse(const std::string& text);

    // The number of rows read.
    int height() const { return static_cast<int>(rows_.size()); }
    // The number of cells in `row` (trailing blanks are not captured).
    int width(int row) const;
    // The cell at 0-based `column` and `row`; null beyond the captured cells.
    const Cell* cell(int column, int row) const;
    // The glyph at `column` and `row`; empty beyond the captured cells.
    std::string glyph(int column, int row) const;
    // The glyphs of `row` from `column` on, `count` cells (or to the end).
    std::string text(int row, int column = 0, int count = -1) const;
    // The column of the first occurrence of `needle` in `row` at or after
    // `from`, counted in cells; -1 when it is not there.
    int find(int row, const std::string& needle, int from = 0) const;
    // True when the cells at (c1, r1) and (c2, r2) both exist and are drawn
    // with the same style.
    bool sameStyle(int c1, int r1, int c2, int r2) const;
    // The double-line frame with " title " on its top line (an active
    // window or dialog), corners included; empty when there is none.
    Rect frame(const std::string& title) const;

private:
    std::vector<std::vector<Cell>> rows_;
};

std::ostream& operator<<(std::ostream& out, const StyledScreen::Rect& r);
