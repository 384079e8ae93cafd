// The row strategies of the screen writer: plain writing of the changed
// cells, or shifting the row's tail with character insertion and deletion
// when a text moved sideways by a few cells.

#include "platform/term/ScreenWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace term {

namespace {

// Shifts of more cells than this are written plainly.
constexpr int maxShift = 4;
// Changed spans shorter than this are always written plainly.
constexpr int minShiftSpan = 4;

} // namespace

void ScreenWriter::emitRow(int y, const ui::Cell* row, int first, int last, bool fullWidth,
                           State& st, std::string& out) {
    // Inserting or deleting characters moves the whole terminal row, so it
    // needs a row the frame covers completely and whose contents are known.
    bool canShift =
        fullWidth && !stale_[y] && last - first + 1 >= minShiftSpan && (canInsert() || canDelete());
    if (!canShift) {
        emitRowPlain(y, row, first, last, st, out);
        return;
    }
    // The shifted trials come first, so that the plain writing, which wins
    // ties, stops as soon as it is longer than the best of them.
    scratchBest_.clear();
    haveShift_ = false;
    State best = st;

    const int w = width_;
    const ui::Cell* old = &shown_[static_cast<size_t>(y) * width_];
    for (int k = 1; k <= maxShift; ++k) {
        // k cells inserted at `first`: the tail moved right by k.
        if (canInsert() && first + k <= last) {
            bool ok = true;
            for (int j = first + k; j <= last && ok; ++j)
                ok = row[j] == old[j - k];
            if (ok) {
                int reach = last;
                while (reach + 1 < w && row[reach + 1] == old[reach + 1 - k])
                    ++reach;
                int lo = std::max(first, last - k + 1);
                int hi = reach - k + 1;
                tryShift(y, row, first, last, k, lo, st, best);
                if (hi != lo) tryShift(y, row, first, last, k, hi, st, best);
            }
        }
        // k cells deleted at `first`: the tail moved left by k.
        if (canDelete() && first + k <= last) {
            bool ok = true;
            for (int j = first; j <= last - k && ok; ++j)
                ok = row[j] == old[j + k];
            if (ok) {
                int reach = last - k;
                while (reach + 1 <= w - 1 - k && row[reach + 1] == old[reach + 1 + k])
                    ++reach;
                int lo = std::max(first, last - k + 1);
                int hi = std::min(reach + 1, w - k);
                if (lo <= hi) {
                    tryShift(y, row, first, last, -k, lo, st, best);
                    if (hi != lo) tryShift(y, row, first, last, -k, hi, st, best);
                }
            }
        }
    }
    // Every changed cell but a blank (which may be erased) costs plain
    // writing at least a byte; where that alone is longer than the best
    // shifted trial, plain writing cannot win and is not built.
    if (haveShift_ && plainLowerBound(y, row, old, first, last) > scratchBest_.size()) {
        out += scratchBest_;
        st = best;
        return;
    }
    scratchRow_.clear();
    State plain = st;
    const size_t limit = haveShift_ ? scratchBest_.size() : static_cast<size_t>(-1);
    if (emitRowPlain(y, row, first, last, plain, scratchRow_, limit) &&
        scratchRow_.size() <= limit) {
        out += scratchRow_;
        st = plain;
    } else {
        out += scratchBest_;
        st = best;
    }
}

size_t ScreenWriter::plainLowerBound(int y, const ui::Cell* row, const ui::Cell* old, int first,
                                     int last) const {
    // The bottom-right cell may be left out where it cannot be written.
    if (y == height_ - 1 && last == width_ - 1) --last;
    size_t n = 0;
    for (int x = first; x <= last; ++x)
        n += static_cast<size_t>(!(row[x] == old[x]) & (row[x].ch != ' '));
    return n;
}

void ScreenWriter::tryShift(int y, const ui::Cell* row, int first, int last, int shift, int pos,
                            const State& st, State& bestState) {
    // The insertion and deletion alone cost this much; a trial that cannot
    // beat the best so far is not built.
    const int k = std::abs(shift);
    const bool both = pos < width_ - k;
    size_t bound = shift > 0 ? insertLength(k) + (both ? deleteLength(k) : 0)
                             : deleteLength(k) + (both ? insertLength(k) : 0);
    if (haveShift_ && bound >= scratchBest_.size()) return;
    scratchShift_.clear();
    State s = st;
    if (!emitRowShifted(y, row, first, last, shift, pos, s, scratchShift_)) return;
    if (!haveShift_ || scratchShift_.size() < scratchBest_.size()) {
        haveShift_ = true;
        std::swap(scratchShift_, scratchBest_);
        bestState = s;
    }
}

bool ScreenWriter::emitRowPlain(int y, const ui::Cell* row, int first, int last, State& st,
                                std::string& out, size_t limit) {
    // The common cell - not the last column, cursor already on it, the
    // attribute in effect - is collected in `buf` and appended with its
    // neighbours; the rest goes through moveTo, setAttr and writeCell.
    const ui::Cell* old = stale_[y] ? nullptr : &shown_[static_cast<size_t>(y) * width_];
    const bool erase = ech_.available() && caps_.backColorErase;
    // The ANSI erase costs three bytes or more, so that only a run of four
    // blanks or more can be cheaper erased than written.
    const int minErase = ech_.ansi ? 4 : 1;
    char buf[256];
    size_t len = 0;
    auto spill = [&] {
        out.append(buf, len);
        len = 0;
    };
    for (int x = first; x <= last; ++x) {
        if (out.size() + len > limit) return false;
        const ui::Cell& c = row[x];
        if (old != nullptr && old[x] == c) continue;
        if (c.ch == ' ' && erase && x + minErase - 1 <= last &&
            std::all_of(row + x + 1, row + x + minErase,
                        [&](const ui::Cell& b) { return b == c; })) {
            spill();
            int n = eraseRun(x, y, row, last, st, out);
            if (n > 0) {
                x += n - 1;
                continue;
            }
        }
        if (st.x != x || st.y != y || st.pendingWrap) {
            spill();
            moveTo(x, y, row, true, st, out);
        }
        if (x >= width_ - 1) {
            spill();
            writeCell(x, y, row, st, out);
            continue;
        }
        const Glyph& g = glyphs_[c.ch];
        if (st.attr != c.attr || st.alternate != g.alternate) {
            spill();
            if (st.attr != c.attr) setAttr(c.attr, st, out);
            if (st.alternate != g.alternate) setAlternate(g.alternate, st, out);
        }
        if (len + sizeof(g.bytes) > sizeof(buf)) spill();
        std::memcpy(buf + len, g.bytes, sizeof(g.bytes));
        len += g.length;
        st.pendingWrap = false;
        st.x = x + 1;
        st.y = y;
    }
    spill();
    return true;
}

int ScreenWriter::eraseRun(int x, int y, const ui::Cell* row, int last, State& st,
                           std::string& out) {
    // Erased cells take the current background only with back colour
    // erase, and what they show in reverse video is not certain.
    if (!caps_.backColorErase || pens_[row[x].attr].reverse) return 0;
    int n = 1;
    while (x + n <= last && row[x + n] == row[x])
        ++n;
    // Erasing leaves the cursor where it is: the cells after the run need
    // a motion over it that writing the blanks would not.
    int cost = paramLength(ech_, n) + (x + n <= last ? paramLength(cuf_, n) : 0);
    if (!cuf_.available() && x + n <= last) return 0;
    if (cost >= n) return 0;
    moveTo(x, y, row, false, st, out);
    setAttr(row[x].attr, st, out);
    appendParam(ech_, n, out);
    return n;
}

bool ScreenWriter::emitRowShifted(int y, const ui::Cell* row, int first, int /*last*/, int shift,
                                  int pos, State& st, std::string& out) {
    const int w = width_;
    const int k = std::abs(shift);
    if (shift > 0) {
        // Delete k cells at `pos` so that the row's end stays, then insert k
        // at `first` and write the new cells there. Deleting the last k
        // columns is not needed: the insertion pushes them out.
        bool needDelete = pos < w - k;
        if (needDelete && !canDelete()) return false;
        if (needDelete) {
            moveTo(pos, y, row, false, st, out);
            appendDelete(k, out);
            allowRewrite_ = false;
        }
        moveTo(first, y, row, false, st, out);
        appendInsert(k, out);
        allowRewrite_ = false;
        for (int i = first; i < first + k; ++i) {
            moveTo(i, y, row, true, st, out);
            writeCell(i, y, row, st, out);
        }
    } else {
        // Delete k cells at `first`, then open k cells at `pos` (not needed
        // at the row's end) and write them.
        bool needInsert = pos < w - k;
        if (needInsert && !canInsert()) return false;
        moveTo(first, y, row, false, st, out);
        appendDelete(k, out);
        allowRewrite_ = false;
        if (needInsert) {
            moveTo(pos, y, row, false, st, out);
            appendInsert(k, out);
        }
        for (int i = pos; i < pos + k; ++i) {
            moveTo(i, y, row, true, st, out);
            writeCell(i, y, row, st, out);
        }
    }
    allowRewrite_ = true;
    return true;
}

size_t ScreenWriter::insertLength(int n) const {
    if (n == 1 && !caps_.ich1.empty()) return caps_.ich1.size();
    if (ich_.available()) return static_cast<size_t>(paramLength(ich_, n));
    return caps_.ich1.size() * static_cast<size_t>(n);
}

size_t ScreenWriter::deleteLength(int n) const {
    if (n == 1 && !caps_.dch1.empty()) return caps_.dch1.size();
    if (dch_.available()) return static_cast<size_t>(paramLength(dch_, n));
    return caps_.dch1.size() * static_cast<size_t>(n);
}

void ScreenWriter::appendInsert(int n, std::string& out) const {
    if (n == 1 && !caps_.ich1.empty())
        out += caps_.ich1;
    else if (ich_.available())
        appendParam(ich_, n, out);
    else
        appendRepeated(caps_.ich1, n, out);
}

void ScreenWriter::appendDelete(int n, std::string& out) const {
    if (n == 1 && !caps_.dch1.empty())
        out += caps_.dch1;
    else if (dch_.available())
        appendParam(dch_, n, out);
    else
        appendRepeated(caps_.dch1, n, out);
}

} // namespace term
