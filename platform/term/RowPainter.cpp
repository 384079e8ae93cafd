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
    for (int x = first; x <= last;) {
        if (out.size() > limit) return false;
        const ui::Cell& c = row[x];
        // A tail the frame keeps while the cell to its left changed lost its
        // head, and the terminal blanked it in whatever colours: it is
        // written as a blank of its own.
        if (old != nullptr && sameCell(old[x], c) &&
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
            writeUnicodeCell(x - 1, y, row, st, out);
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
            x += writeUnicodeCell(x, y, row, st, out);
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
        int length = glyphs_.narrowBytes(row[x], bytes, alternate);
        motion_.setAttr(row[x].attr, st, out);
        motion_.setAlternate(alternate, st, out);
        out.append(bytes, static_cast<size_t>(length));
        if (!caps_.cub1.empty())
            out += caps_.cub1;
        else
            codes_.appendCup(x - k, y, out);
        codes_.appendInsert(k, out);
        if (k == 2)
            length = glyphs_.unicodeBytes(row[x - 2].ch, bytes, alternate);
        else
            length = glyphs_.narrowBytes(row[x - 1], bytes, alternate);
        motion_.setAttr(row[x - k].attr, st, out);
        motion_.setAlternate(alternate, st, out);
        out.append(bytes, static_cast<size_t>(length));
        st.x = x;
        st.y = y;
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

int RowPainter::writeUnicodeCell(int x, int y, const ui::Cell* row, TermState& st,
                                 Bytes& out) const {
    const ui::Cell& c = row[x];
    char bytes[GlyphCodes::maxGlyphBytes];
    bool alternate = false;
    int columns = 1;
    int length;
    if (widePairAt(row, x, y)) {
        length = glyphs_.unicodeBytes(c.ch, bytes, alternate);
        columns = 2;
    } else {
        length = glyphs_.narrowBytes(c, bytes, alternate);
    }
    motion_.setAttr(c.attr, st, out);
    motion_.setAlternate(alternate, st, out);
    out.append(bytes, static_cast<size_t>(length));
    advancePast(x + columns - 1, y, st);
    return columns;
}

} // namespace term
