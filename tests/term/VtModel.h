#pragma once
// A small model of an xterm-like terminal for tests: it replays the bytes
// the screen writer sends (cursor motion, insert/delete character, SGR
// colours, UTF-8 with wide characters and zero-width marks, auto-wrap with the pending-wrap state,
// erasing characters, the scrolling region with index, reverse index, scroll up/down and
// insert/delete line) and reports any byte sequence it does not know, so that tests can compare the
// picture a real terminal would show with the frame. It is stricter than a real terminal where the
// writer must not rely on a detail: after setting the scrolling region, and after inserting or
// deleting lines, the cursor counts as lost until it is placed again, and anything that depends on
// where it is counts as an error. A wide character (two columns by
// host::charWidth) is a cell and a tail cell; writing over, inserting or
// deleting or erasing at either half blanks the other, as xterm does, and
// a wide character sent for the last column counts as an error. A half
// blanked by inserting or deleting characters is marked: terminals differ
// in its colours, so the writer must write it again.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace termtest {

class VtModel {
public:
    struct Cell {
        char32_t ch = ' ';
        int fg = -1; // ANSI colour 0-15, -1: default
        int bg = -1;
        bool bold = false;
        bool reverse = false;
        bool alternate = false; // drawn with the alternate character set
        std::u32string marks;   // zero-width code points after `ch`
        bool tail = false;      // the right half of the wide character to the left
        // A blank left of a wide character that inserting or deleting
        // characters cut: its colours differ between terminals.
        bool cut = false;
    };

    // `newlineGlitch`: writing the last column leaves the cursor there until
    // the next character (xenl); otherwise it wraps at once. `bce`: lines
    // scrolled in or inserted take the current colours; otherwise they are
    // blanks in the default colours.
    VtModel(int width, int height, bool newlineGlitch = true, bool bce = false);

    // Makes the model give code point `cp` `width` columns (0, 1 or 2)
    // instead of host::charWidth's, as a terminal with another table does.
    void setWidth(char32_t cp, int width) { widths_.emplace_back(cp, width); }

    // Interprets `bytes`. Unknown sequences are recorded in error().
    void feed(const std::string& bytes);

    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
    int cursorX() const { return x_; }
    int cursorY() const { return y_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorStyle() const { return cursorStyle_; }
    // The first problem met: an unknown sequence, a scroll of the whole
    // screen by a line feed, reverse index or auto-wrap (the writer scrolls
    // only inside a region it set, or by explicit scroll and line commands),
    // or the use of a lost cursor position.
    const std::string& error() const { return error_; }
    // How many scroll, insert-line and delete-line operations were seen.
    int scrolls() const { return scrolls_; }

private:
    void put(char32_t ch);
    // Blanks the halves of wide characters that lost their partner in row y;
    // `shifted`: by inserting or deleting characters.
    void repairRow(int y, bool shifted = false);
    void csi(char prefix, const std::vector<int>& params, char intermediate, char final);
    void fail(const std::string& what);
    // An erased cell: blank, in the current colours with bce.
    Cell blank() const;
    // Moves rows [top, bottom] up by n (negative: down), filling with blanks.
    void scrollRows(int top, int bottom, int n);
    bool needPosition(bool x, bool y, const char* what);
    // The columns the model gives `cp`.
    int width(char32_t cp) const;

    int width_, height_;
    bool newlineGlitch_;
    bool bce_;
    std::vector<Cell> cells_;
    int x_ = 0, y_ = 0;
    bool pendingWrap_ = false;
    int lastX_ = -1, lastY_ = -1; // the cell written last, for zero-width marks
    bool xLost_ = false, yLost_ = false;
    int top_ = 0, bottom_; // the scrolling region
    int scrolls_ = 0;
    Cell pen_;
    bool shiftOut_ = false;
    bool g0Graphics_ = false;
    bool cursorVisible_ = true;
    int cursorStyle_ = 0;
    std::string error_;
    std::vector<std::pair<char32_t, int>> widths_; // setWidth's
};

} // namespace termtest
