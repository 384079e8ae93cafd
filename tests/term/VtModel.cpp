/*
 * Turns a byte stream into a grid of cells plus a cursor, so that a picture can be read back after
 * the bytes are fed. The feed loop splits the input into control bytes, characters and escape
 * sequences; characters go to put and parsed CSI sequences to csi, and both change the same
 * cursor, pen, scrolling region and cells. Row moves go through scrollRows, and writes that may
 * split a wide character end in repairRow. State carries over from one feed to the next, but an
 * escape sequence has to arrive whole within one call.
 */
#include "VtModel.h"

#include "platform/host/Unicode.h"

#include <algorithm>
#include <cstddef>

namespace termtest {

// Cells are stored row after row, so column x of row y is at y * width + x. The scrolling region
// starts as the whole screen.
VtModel::VtModel(int width, int height, bool newlineGlitch, bool bce)
    : width_(width), height_(height), newlineGlitch_(newlineGlitch), bce_(bce),
      cells_(static_cast<size_t>(width) * height), bottom_(height - 1) {}

// Keeps the first message, since later ones are often consequences of it. Recording does not stop
// anything: the caller has to return or break itself.
void VtModel::fail(const std::string& what) {
    if (error_.empty()) error_ = what;
}

// The flags name the coordinates the caller relies on: a line feed asks for the row alone, a glyph
// for both. On false the caller must give up its step, because x_ or y_ holds a stale value.
bool VtModel::needPosition(bool x, bool y, const char* what) {
    if ((x && xLost_) || (y && yLost_)) {
        fail(std::string(what) + " with the cursor position lost");
        return false;
    }
    return true;
}

// With bce the blank takes over the pen's bold and reverse too, not just its colours.
VtModel::Cell VtModel::blank() const {
    Cell c;
    if (bce_) {
        c = pen_;
        c.ch = ' ';
        c.alternate = false;
    }
    return c;
}

// For example, with rows 2 to 5 and n = 1, rows 3 to 5 move to 2 to 4 and row 5 is blanked; with n
// = -1, rows 2 to 4 move to 3 to 5 and row 2 is blanked.
void VtModel::scrollRows(int top, int bottom, int n) {
    ++scrolls_;
    const Cell blank = this->blank();
    const int rows = bottom - top + 1;
    // A count beyond the region's height would index outside it. Clamped to the height, nothing is
    // moved and the whole region is blanked.
    n = std::clamp(n, -rows, rows);
    auto row = [&](int y) { return cells_.begin() + static_cast<std::ptrdiff_t>(y) * width_; };
    if (n > 0) {
        std::move(row(top + n), row(bottom + 1), row(top));
        std::fill(row(bottom + 1 - n), row(bottom + 1), blank);
    } else if (n < 0) {
        // Source and target overlap with the target further down, so the copy must run from the
        // end or it would overwrite rows not yet moved.
        std::move_backward(row(top), row(bottom + 1 + n), row(bottom + 1));
        std::fill(row(top), row(top - n), blank);
    }
}

// Scans from the left and steps over intact pairs, so a tail met on its own has lost its left
// half. An orphaned half becomes a space but keeps its colours: writing a narrow character over
// the left half in column 4 leaves a tail in column 5, which is blanked here.
void VtModel::repairRow(int y, bool shifted) {
    Cell* row = &cells_[static_cast<size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) {
        const bool wide = !row[x].tail && width(row[x].ch) == 2;
        if (wide && x + 1 < width_ && row[x + 1].tail) {
            ++x;
        } else if (row[x].tail || wide) {
            row[x].ch = ' ';
            row[x].marks.clear();
            row[x].tail = false;
            row[x].cut = shifted;
        }
    }
}

// The first match wins, so an override set earlier for the same code point hides a later one.
int VtModel::width(char32_t cp) const {
    for (const auto& [point, columns] : widths_)
        if (point == cp) return columns;
    return host::charWidth(cp);
}

void VtModel::put(char32_t ch) {
    if (!needPosition(true, true, "glyph")) return;
    // ASCII is kept out of this branch, so it takes a cell even if an override gives it width 0.
    if (width(ch) == 0 && ch >= 0x80) {
        // A zero-width code point joins the character written last, if
        // nothing came between.
        if (lastX_ < 0) {
            fail("zero-width code point with no character before it");
            return;
        }
        // For a wide character lastX_ is its left cell, so marks gather there and not on the tail.
        cells_[static_cast<size_t>(lastY_) * width_ + lastX_].marks.push_back(ch);
        return;
    }
    const bool wide = width(ch) == 2;
    // With a wrap pending the character goes to the next row, where it has room; without one its
    // right half would fall off the row.
    if (wide && x_ == width_ - 1 && !pendingWrap_) {
        fail("wide character in the last column");
        return;
    }
    // Carries out the wrap put off when the last column was written. On the bottom row of the
    // screen or region it would scroll, so the glyph is dropped after the error.
    if (pendingWrap_) {
        pendingWrap_ = false;
        x_ = 0;
        if (y_ == height_ - 1 || y_ == bottom_) {
            fail("scrolled by auto-wrap");
            return;
        }
        ++y_;
    }
    Cell c = pen_;
    c.ch = ch;
    c.alternate = shiftOut_ || g0Graphics_;
    Cell* row = &cells_[static_cast<size_t>(y_) * width_];
    row[x_] = c;
    lastX_ = x_;
    lastY_ = y_;
    // Moving x_ onto the tail lets the advance below work for both widths: a wide character at
    // column 10 fills 10 and 11 and leaves the cursor at 12.
    if (wide) {
        Cell tail = pen_;
        tail.tail = true;
        row[++x_] = tail;
    }
    // The cells just overwritten may have held one half of an older wide character, whose other
    // half is still in the row.
    repairRow(y_);
    if (x_ < width_ - 1) {
        ++x_;
    } else if (newlineGlitch_) {
        pendingWrap_ = true;
    } else {
        // Without the glitch the cursor wraps at once.
        x_ = 0;
        if (y_ == height_ - 1 || y_ == bottom_)
            fail("scrolled by auto-wrap");
        else
            ++y_;
    }
}

void VtModel::feed(const std::string& bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative where char is signed.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Anything but a character ends the one that marks could join.
        if (c < 0x80 && (c < 0x20 || c == 0x7F)) lastX_ = -1;
        if (c == 0x1B) {
            if (i + 1 >= n) {
                fail("lone ESC");
                return;
            }
            const char k = bytes[i + 1];
            if (k == '(' || k == ')') {
                // Character set designation: G0 as DEC graphics or ASCII.
                if (k == '(' && i + 2 < n) g0Graphics_ = bytes[i + 2] == '0';
                // The sequence is three bytes long. Designating G1 with ')' is skipped without
                // effect.
                i += 3;
                continue;
            }
            if (k == 'M') {
                // Reverse index: up one row; at the region's top the region
                // scrolls down.
                pendingWrap_ = false;
                if (!needPosition(false, true, "reverse index")) return;
                // Away from the region's top the cursor just goes up, also when it is above the
                // region, and stops at row 0.
                if (y_ == top_) {
                    if (top_ == 0 && bottom_ == height_ - 1)
                        fail("scrolled the screen by reverse index");
                    else
                        scrollRows(top_, bottom_, -1);
                } else if (y_ > 0) {
                    --y_;
                }
                i += 2;
                continue;
            }
            if (k != '[') {
                fail(std::string("ESC ") + k);
                return;
            }
            size_t j = i + 2;
            char prefix = 0;
            if (j < n && bytes[j] >= 0x3C && bytes[j] <= 0x3F) prefix = bytes[j++];
            // An omitted parameter is stored as -1: "5;10" gives {5, 10}, ";7" gives {-1, 7}, "5;"
            // gives {5, -1}, and no digits or semicolons at all give an empty list.
            std::vector<int> params;
            int value = -1;
            bool any = false;
            while (j < n && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
                any = true;
                if (bytes[j] == ';') {
                    params.push_back(value);
                    value = -1;
                } else {
                    value = (value < 0 ? 0 : value) * 10 + (bytes[j] - '0');
                }
                ++j;
            }
            if (any) params.push_back(value);
            char intermediate = 0;
            if (j < n && bytes[j] >= 0x20 && bytes[j] <= 0x2F) intermediate = bytes[j++];
            if (j >= n) {
                fail("incomplete CSI");
                return;
            }
            csi(prefix, params, intermediate, bytes[j]);
            i = j + 1;
            continue;
        }
        // A carriage return makes a lost column known again, but a lost row stays lost.
        if (c == '\r') {
            x_ = 0;
            xLost_ = false;
            pendingWrap_ = false;
        } else if (c == '\n') {
            // Line feed (no output processing): down one row; at the
            // region's bottom the region scrolls up.
            pendingWrap_ = false;
            if (!needPosition(false, true, "line feed")) return;
            // The column is kept. Below the region the cursor moves down without scrolling and
            // stops at the last row.
            if (y_ == bottom_) {
                if (top_ == 0 && bottom_ == height_ - 1)
                    fail("scrolled the screen by LF");
                else
                    scrollRows(top_, bottom_, 1);
            } else if (y_ < height_ - 1) {
                ++y_;
            }
        } else if (c == '\b') {
            if (!needPosition(true, false, "backspace")) return;
            pendingWrap_ = false;
            if (x_ > 0) --x_;
        } else if (c == 0x0E) {
            shiftOut_ = true;
        } else if (c == 0x0F) {
            shiftOut_ = false;
        } else if (c < 0x20 || c == 0x7F) {
            fail("control byte " + std::to_string(c));
        } else if (c < 0x80) {
            put(c);
        } else {
            // The first byte gives the length and the top bits, and each further byte adds six: E2
            // 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC.
            int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (int k = 1; k < len && i + k < n; ++k)
                cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            put(cp);
            i += len;
            continue;
        }
        ++i;
    }
}

void VtModel::csi(char prefix, const std::vector<int>& params, char intermediate, char final) {
    // Absent, omitted and zero parameters all give the default, so a cursor motion by 0 moves by
    // 1.
    auto p = [&](size_t k, int def) {
        return k < params.size() && params[k] > 0 ? params[k] : def;
    };
    // Private sequences are accepted whatever they set; mode 25, the cursor's visibility, is the
    // one with an effect here.
    if (prefix == '?') {
        for (int m : params)
            if (m == 25) cursorVisible_ = final == 'h';
        return;
    }
    if (intermediate == ' ' && final == 'q') {
        cursorStyle_ = p(0, 0);
        return;
    }
    if (prefix == 0 && intermediate == 0 && (final == 'h' || final == 'l')) return; // modes
    if (prefix != 0 || intermediate != 0) {
        fail(std::string("CSI with ") + (prefix ? prefix : intermediate));
        return;
    }
    // A colour change between the last column and the next character must not cancel the pending
    // wrap, or that character would overwrite the last column. Insert and delete cancel it in
    // their own cases.
    const bool moves = final != 'm' && final != '@' && final != 'P' && final != 'X';
    if (moves) pendingWrap_ = false;
    // H, G and d place the cursor absolutely and so work while it is lost; they are the way to
    // find it again.
    const bool needsX =
        final == 'C' || final == 'D' || final == '@' || final == 'P' || final == 'X';
    const bool needsY = final == 'A' || final == 'B' || final == '@' || final == 'P' ||
                        final == 'X' || final == 'L' || final == 'M';
    if ((needsX || needsY) && !needPosition(needsX, needsY, "CSI with a relative position")) return;
    switch (final) {
    // Parameters count from 1 and are clamped to the screen: 5;10 gives y_ = 4 and x_ = 9.
    case 'H':
        y_ = std::min(p(0, 1), height_) - 1;
        x_ = std::min(p(1, 1), width_) - 1;
        xLost_ = yLost_ = false;
        break;
    // Vertical motion stops at the edges of the screen, not at those of the scrolling region.
    case 'A':
        y_ = std::max(0, y_ - p(0, 1));
        break;
    case 'B':
        y_ = std::min(height_ - 1, y_ + p(0, 1));
        break;
    case 'C':
        x_ = std::min(width_ - 1, x_ + p(0, 1));
        break;
    case 'D':
        x_ = std::max(0, x_ - p(0, 1));
        break;
    case 'G':
        x_ = std::min(p(0, 1), width_) - 1;
        xLost_ = false;
        break;
    case 'd':
        y_ = std::min(p(0, 1), height_) - 1;
        yLost_ = false;
        break;
    case 'r': {
        // The scrolling region; a real terminal homes the cursor, which the
        // writer must not count on.
        int top = p(0, 1) - 1, bottom = std::min(p(1, height_), height_) - 1;
        // A region needs at least two rows; on failure the old one stays. With 24 rows, 3;10 gives
        // top 2 and bottom 9, and no parameters give the whole screen.
        if (top >= bottom) {
            fail("empty scrolling region");
            break;
        }
        top_ = top;
        bottom_ = bottom;
        x_ = y_ = 0;
        xLost_ = yLost_ = true;
        break;
    }
    case 'S':
        scrollRows(top_, bottom_, p(0, 1));
        break;
    case 'T':
        // In xterm the form with several parameters starts mouse highlight tracking and is no
        // scroll.
        if (params.size() > 1) {
            fail("CSI T with several parameters");
            break;
        }
        scrollRows(top_, bottom_, -p(0, 1));
        break;
    case 'L':
    case 'M':
        // Lines inserted or deleted at the cursor's row move the rows below
        // it inside the region; the cursor's column is left undefined.
        if (y_ < top_ || y_ > bottom_) {
            fail("insert or delete line outside the scrolling region");
            break;
        }
        // Deleting pulls the rows below up, inserting pushes them down: deleting one line at row 3
        // of a region ending at 9 moves rows 4 to 9 to 3 to 8 and blanks row 9. The cursor's row
        // stays known.
        scrollRows(y_, bottom_, final == 'M' ? p(0, 1) : -p(0, 1));
        xLost_ = true;
        break;
    case 'X': {
        // Erase characters: the cursor stays.
        int k = std::min(p(0, 1), width_ - x_);
        Cell* row = &cells_[static_cast<size_t>(y_) * width_];
        std::fill(row + x_, row + x_ + k, blank());
        // Either end of the erased stretch may have cut a wide character in two.
        repairRow(y_);
        break;
    }
    case '@': {
        pendingWrap_ = false;
        int k = std::min(p(0, 1), width_ - x_);
        Cell* row = &cells_[static_cast<size_t>(y_) * width_];
        // Cells pushed past the right edge are lost. With width 80, x_ = 10 and k = 3, columns 10
        // to 76 move to 13 to 79, copied from the end because the ranges overlap.
        std::move_backward(row + x_, row + width_ - k, row + width_);
        std::fill(row + x_, row + x_ + k, Cell{});
        repairRow(y_, true);
        break;
    }
    case 'P': {
        pendingWrap_ = false;
        int k = std::min(p(0, 1), width_ - x_);
        Cell* row = &cells_[static_cast<size_t>(y_) * width_];
        // The reverse of inserting: with the same numbers, columns 13 to 79 move to 10 to 76 and
        // 77 to 79 become blanks.
        std::move(row + x_ + k, row + width_, row + x_);
        std::fill(row + width_ - k, row + width_, Cell{});
        repairRow(y_, true);
        break;
    }
    case 'm': {
        // No parameters mean a reset, as does an omitted one, stored as -1. Codes apply in order,
        // so 1;91 adds bold and then sets foreground 9, and a 0 in the list drops what came before
        // it.
        std::vector<int> ps = params.empty() ? std::vector<int>{0} : params;
        for (int v : ps) {
            if (v <= 0)
                pen_ = Cell{};
            else if (v == 1)
                pen_.bold = true;
            else if (v == 22)
                pen_.bold = false;
            else if (v == 7)
                pen_.reverse = true;
            else if (v == 27)
                pen_.reverse = false;
            else if (v >= 30 && v <= 37)
                pen_.fg = v - 30;
            else if (v == 39)
                pen_.fg = -1;
            else if (v >= 40 && v <= 47)
                pen_.bg = v - 40;
            else if (v == 49)
                pen_.bg = -1;
            else if (v >= 90 && v <= 97)
                pen_.fg = v - 90 + 8;
            else if (v >= 100 && v <= 107)
                pen_.bg = v - 100 + 8;
            else
                fail("SGR " + std::to_string(v));
        }
        break;
    }
    default:
        // Sequences not modelled above, such as the erasing J and K, end up here as errors.
        fail(std::string("CSI ") + final);
    }
}

} // namespace termtest
