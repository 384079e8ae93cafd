#include "platform/term/RowPainter.h"

#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace term {

bool RowPainter::emitRowPlain(int y, const ui::Cell* row, int first, int last, TermState& st,
                              Bytes& out, size_t limit) const {
    // The common cells - changed, not the last column, in the attribute and
    // character set in effect, the cursor on the first - are written as a
    // run; the rest goes through moveTo, setAttr and writeCell.
    const int width = shown_.width();
    const bool utf8 = glyphs_.utf8();
    const ui::Cell* old = shown_.stale(y) ? nullptr : shown_.row(y);
    const RowErase erase = rowErase(row, last);
    const int runEnd = std::min(last, width - 2);
    // The cells before `forced` are written even where unchanged: a
    // terminal may have drawn a disputed character over them.
    int forced = 0;
    auto reached = [&](int reach) { forced = std::max(forced, std::min(reach, frame_.width())); };
    for (int x = first; x <= last || x < forced;) {
        if (out.size() > limit) return false;
        const ui::Cell& c = row[x];
        // A tail the frame keeps while the cell to its left changed lost its
        // head, and the terminal blanked it in whatever colours: it is
        // written as a blank of its own.
        if (old != nullptr && x >= forced && sameCell(old[x], c) &&
            (c.ch != ui::wideTail || x == 0 || !utf8 || widePairAt(row, x - 1, y))) {
            // Longer stretches of unchanged cells are skipped four at a time.
            if (++x <= last && sameCell(old[x], row[x]))
                x += leadingSame(old + x, row + x, last + 1 - x);
            continue;
        }
        if (utf8 && old != nullptr && old[x].ch == ui::wideTail && x > 0 &&
            sameCell(old[x - 1], row[x - 1])) {
            // Writing over the tail of the wide character shown here blanks
            // its head, which the frame keeps, in whatever colours: the head
            // is written first, as the blank it is now.
            motion_.moveTo(x - 1, y, row, true, st, out);
            int reach;
            writeUnicodeCell(x - 1, y, row, st, out, &reach);
            reached(reach);
        }
        if (erase.mayErase(x)) {
            int n = eraseRun(x, y, row, last, st, out);
            if (n > 0) {
                x += n;
                continue;
            }
        }
        // A wide character whose tail alone changed (its attribute) is
        // written again whole.
        if (c.ch == ui::wideTail && x > 0 && widePairAt(row, x - 1, y)) --x;
        if (st.x != x || st.y != y || st.pendingWrap) {
            // A few unchanged cells to the right are usually cheapest written
            // again; that case, as moveTo would choose it, is taken here.
            if (old == nullptr || !motion_.rewriteGap(y, row, x, st, out))
                motion_.moveTo(x, y, row, true, st, out);
        }
        if (x >= width - 1) {
            writeCell(x, y, row, st, out);
            ++x;
            continue;
        }
        if (row[x].ch >= 256) {
            int reach;
            x += writeUnicodeCell(x, y, row, st, out, &reach);
            reached(reach);
            continue;
        }
        const Glyph& g = glyphs_[c.ch];
        if (st.attr != c.attr) motion_.setAttr(c.attr, st, out);
        if (st.alternate != g.alternate) motion_.setAlternate(g.alternate, st, out);
        x = writeRun(y, row, old, x, runEnd, erase, st.attr, st.alternate, out);
        st.pendingWrap = false;
        st.x = x;
        st.y = y;
    }
    return true;
}

bool RowPainter::plainLongerThan(int y, const ui::Cell* row, const ui::Cell* old, int first,
                                 int last, size_t limit) const {
    // A long row's first cells often decide it already.
    constexpr int block = 32;
    if (last - first + 1 > block && plainLowerBound(y, row, old, first, first + block - 1) > limit)
        return true;
    return plainLowerBound(y, row, old, first, last) > limit;
}

size_t RowPainter::plainLowerBound(int y, const ui::Cell* row, const ui::Cell* old, int first,
                                   int last) const {
    // The bottom-right cell may be left out where it cannot be written.
    if (y == shown_.height() - 1 && last == shown_.width() - 1) --last;
    // Every changed cell but a blank (which may be erased) costs a byte or
    // more. Compared as words, which vectorises.
    unsigned n = 0;
    for (int x = first; x <= last; ++x) {
        const uint32_t u = cellWord(row[x]), v = cellWord(old[x]);
        n += static_cast<unsigned>(u != v) &
             static_cast<unsigned>((u & cellLayout::glyphMask) != ' ');
    }
    return n;
}

int RowPainter::writeRun(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                         const RowErase& erase, int attr, bool alternate, Bytes& out) const {
    if (glyphs_.anyAlternate())
        return old != nullptr
                   ? writeRunOf<true, true>(y, row, old, x, runEnd, erase, attr, alternate, out)
                   : writeRunOf<false, true>(y, row, old, x, runEnd, erase, attr, alternate, out);
    // Without the alternate set every glyph is in the set in effect.
    return old != nullptr
               ? writeRunOf<true, false>(y, row, old, x, runEnd, erase, attr, alternate, out)
               : writeRunOf<false, false>(y, row, old, x, runEnd, erase, attr, alternate, out);
}

template <bool known, bool sets>
int RowPainter::writeRunOf(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                           const RowErase& rowErase, int attr, bool alternate, Bytes& out) const {
    // Room for the rest of the row, four bytes a cell at most.
    char* at = out.room(4 * static_cast<size_t>(runEnd - x + 2));
    // A copy: the glyphs' bytes are stored through a char pointer, after
    // which the compiler would otherwise read a referenced one again.
    const RowErase erase = rowErase;
    const Glyph* glyphs = glyphs_.table();
    const Glyph* run = &glyphs[row[x].ch];
    for (;;) {
        std::memcpy(at, run->bytes, sizeof(run->bytes));
        at += run->length;
        if (++x > runEnd) break;
        if (known && sameCell(old[x], row[x])) {
            // Unchanged cells before the next changed one: written again
            // where moveTo would choose that, and the run goes on.
            int to = x + 1;
            if (to <= runEnd && sameCell(old[to], row[to]))
                to += leadingSame(old + to, row + to, runEnd + 1 - to);
            if (to > runEnd || erase.mayErase(to) ||
                motion_.rewriteLength(y, row, x, to, attr, alternate) < 0)
                break;
            for (; x < to; ++x) {
                const Glyph& same = glyphs[row[x].ch];
                std::memcpy(at, same.bytes, sizeof(same.bytes));
                at += same.length;
            }
        }
        // One comparison finds both another attribute and a glyph that is
        // no code page 437 byte: the attribute is the word's high byte.
        const uint32_t glyph = cellWord(row[x]) ^ static_cast<uint32_t>(attr)
                                                      << cellLayout::attrShift;
        if (glyph >= 256) break;
        run = &glyphs[glyph];
        if ((sets && run->alternate != alternate) || (glyph == ' ' && erase.mayErase(x))) break;
    }
    out.grown(at);
    return x;
}

int RowPainter::eraseRun(int x, int y, const ui::Cell* row, int last, TermState& st,
                         Bytes& out) const {
    // Erased cells take the current background only with back colour
    // erase, and what they show in reverse video is not certain.
    if (!caps_.backColorErase || codes_.pen(row[x].attr).reverse) return 0;
    int n = 1;
    while (x + n <= last && row[x + n] == row[x])
        ++n;
    // Erasing leaves the cursor where it is: the cells after the run need
    // a motion over it that writing the blanks would not.
    int cost = codes_.paramLength(codes_.ech(), n) +
               (x + n <= last ? codes_.paramLength(codes_.cuf(), n) : 0);
    if (!codes_.cuf().available() && x + n <= last) return 0;
    if (cost >= n) return 0;
    motion_.moveTo(x, y, row, false, st, out);
    motion_.setAttr(row[x].attr, st, out);
    codes_.appendParam(codes_.ech(), n, out);
    return n;
}

void RowPainter::writeCell(int x, int y, const ui::Cell* row, TermState& st, Bytes& out) const {
    const int width = shown_.width();
    if (x == width - 1 && y == shown_.height() - 1 && caps_.autoMargins && !caps_.newlineGlitch) {
        // Writing the bottom-right cell would scroll the screen. Write its
        // glyph one cell to the left and push it into place by inserting
        // the left neighbour in front of it (a wide one: both its cells).
        const int k = x >= 2 && widePairAt(row, x - 2, y) ? 2 : 1;
        if (width < 2 || !codes_.canInsert()) return;
        motion_.moveTo(x - k, y, row, true, st, out);
        char bytes[GlyphCodes::maxGlyphBytes];
        bool alternate = false;
        // A disputed character there is drawn only where no terminal can
        // give it more columns than it has (it would reach the last column
        // and scroll), and the cursor is then placed absolutely.
        auto disputed = [&](int at, int columns) {
            const uint32_t g = row[at].ch;
            return (columns == 2 || (g != ui::wideTail && !ui::isWideGlyph(g))) &&
                   glyphs_.disputed(g);
        };
        auto blanks = [&](int columns) {
            std::memset(bytes, ' ', static_cast<size_t>(columns));
            alternate = false;
            return columns;
        };
        const bool cornerDisputed = disputed(x, 1);
        int length = cornerDisputed && glyphs_.widest(row[x].ch, 1) > 1
                         ? blanks(1)
                         : glyphs_.narrowBytes(row[x], bytes, alternate);
        motion_.setAttr(row[x].attr, st, out);
        motion_.setAlternate(alternate, st, out);
        out.append(bytes, static_cast<size_t>(length));
        if (!caps_.cub1.empty() && !cornerDisputed)
            out += caps_.cub1;
        else
            codes_.appendCup(x - k, y, out);
        codes_.appendInsert(k, out);
        const bool pushedDisputed = disputed(x - k, k);
        if (pushedDisputed && glyphs_.widest(row[x - k].ch, k) > k)
            length = blanks(k);
        else if (k == 2)
            length = glyphs_.unicodeBytes(row[x - 2].ch, bytes, alternate);
        else
            length = glyphs_.narrowBytes(row[x - 1], bytes, alternate);
        motion_.setAttr(row[x - k].attr, st, out);
        motion_.setAlternate(alternate, st, out);
        out.append(bytes, static_cast<size_t>(length));
        st.x = pushedDisputed ? -1 : x;
        st.y = pushedDisputed ? -1 : y;
        st.pendingWrap = false;
        return;
    }
    const ui::Cell& c = row[x];
    if (c.ch >= 256) {
        writeUnicodeCell(x, y, row, st, out);
        return;
    }
    const Glyph& g = glyphs_[c.ch];
    motion_.setAttr(c.attr, st, out);
    motion_.setAlternate(g.alternate, st, out);
    out.append(g.bytes, g.length);
    advancePast(x, y, st);
}

void RowPainter::advancePast(int x, int y, TermState& st) const {
    st.pendingWrap = false;
    if (x < shown_.width() - 1) {
        st.x = x + 1;
        st.y = y;
    } else if (caps_.autoMargins && caps_.newlineGlitch) {
        st.x = x;
        st.y = y;
        st.pendingWrap = true;
    } else if (caps_.autoMargins) {
        st.x = 0;
        st.y = y + 1;
    } else {
        st.x = -1;
        st.y = -1;
    }
}

bool RowPainter::widePairAt(const ui::Cell* row, int x, int y) const {
    // A narrow glyph before a tail is taken as it is: the terminal moves on
    // by the width it knows.
    if (!glyphs_.utf8() || x + 1 >= frame_.width() || row[x + 1].ch != ui::wideTail ||
        !ui::isUnicodeGlyph(row[x].ch) || cornerKeepsBlank(x, y))
        return false;
    return ui::isWideGlyph(row[x].ch);
}

int RowPainter::writeUnicodeCell(int x, int y, const ui::Cell* row, TermState& st, Bytes& out,
                                 int* reach) const {
    const ui::Cell& c = row[x];
    char bytes[GlyphCodes::maxGlyphBytes];
    bool alternate = false;
    int columns = 1;
    int length;
    const bool pair = widePairAt(row, x, y);
    if (pair) {
        length = glyphs_.unicodeBytes(c.ch, bytes, alternate);
        columns = 2;
    } else {
        length = glyphs_.narrowBytes(c, bytes, alternate);
    }
    // The glyph itself is sent for a pair and for a narrow glyph that is no
    // half of a wide one (those are blanks).
    if ((pair || (c.ch != ui::wideTail && !ui::isWideGlyph(c.ch))) && glyphs_.disputed(c.ch)) {
        const int end = writeDisputed(x, y, c, bytes, length, columns, st, out);
        if (reach != nullptr) *reach = end;
        return columns;
    }
    if (reach != nullptr) *reach = x + columns;
    motion_.setAttr(c.attr, st, out);
    motion_.setAlternate(alternate, st, out);
    out.append(bytes, static_cast<size_t>(length));
    advancePast(x + columns - 1, y, st);
    return columns;
}

int RowPainter::writeDisputed(int x, int y, const ui::Cell& c, const char* bytes, int length,
                              int columns, TermState& st, Bytes& out) const {
    const int w = shown_.width();
    const int widest = glyphs_.widest(c.ch, columns);
    // On the last row even the widest drawing must leave the screen where
    // it is; where it might not, the character's cells stay blank.
    const bool draw = y != shown_.height() - 1 || !caps_.autoMargins ||
                      x + widest <= w - (caps_.newlineGlitch ? 0 : 1);
    // Its cells are cleared first, where the terminal may show anything
    // but blanks there, so that a terminal that draws it narrower shows
    // blanks in the rest of them.
    const ui::Cell* old = shown_.stale(y) ? nullptr : shown_.row(y);
    bool clear = !draw || old == nullptr;
    for (int i = x; i < x + columns && !clear; ++i)
        clear = old[i].ch != ' ';
    motion_.setAttr(c.attr, st, out);
    motion_.setAlternate(false, st, out);
    if (clear) {
        // A wrap may be pending, which the glyph would have taken: the
        // erasing needs the cursor on the cell itself.
        if (st.pendingWrap) motion_.moveTo(x, y, nullptr, false, st, out);
        if (codes_.ech().available()) {
            // Erasing leaves the cursor where it is.
            codes_.appendParam(codes_.ech(), columns, out);
        } else {
            for (int i = 0; i < columns; ++i)
                out += ' ';
            advancePast(x + columns - 1, y, st);
            if (draw) motion_.moveTo(x, y, nullptr, false, st, out);
        }
    }
    if (!draw) return x + columns;
    out.append(bytes, static_cast<size_t>(length));
    // Where the terminal's cursor went depends on the width it gave the
    // character: only the row is certain, and only where even the widest
    // drawing ends inside it.
    st.pendingWrap = false;
    st.x = -1;
    st.y = x + widest < w ? y : -1;
    return x + widest;
}

} // namespace term
