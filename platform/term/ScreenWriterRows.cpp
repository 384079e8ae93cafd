// The row strategies of the screen writer: plain writing of the changed
// cells, or shifting the row's tail with character insertion and deletion
// when a text moved sideways by a few cells.

#include "platform/term/ScreenWriter.h"

#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace term {

namespace {

// Shifts of more cells than this are written plainly.
constexpr int maxShift = 4;
static_assert(maxShift <= 4, "the lengths of insertion and deletion are kept for four cells");
// Changed spans shorter than this are always written plainly.
constexpr int minShiftSpan = 4;

bool sameCell(const ui::Cell& a, const ui::Cell& b) {
    static_assert(sizeof(ui::Cell) == 4);
    uint32_t u, v;
    std::memcpy(&u, &a, 4);
    std::memcpy(&v, &b, 4);
    return u == v;
}

} // namespace

void ScreenWriter::emitRow(int y, const ui::Cell* row, int first, int last, bool fullWidth,
                           State& st, Bytes& out) {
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

    const ui::Cell* old = &shown_[static_cast<size_t>(y) * width_];
    Candidate candidates[2 * maxShift];
    // Rows without wide characters or tails have none to keep whole.
    const int count =
        charset_ == Charset::Utf8 && (shownGlyphs_[y] == RowGlyphs::WideToo ||
                                      frameRowGlyphs(*flushedFrame_, y) == RowGlyphs::WideToo)
            ? shiftCandidates<true>(row, old, first, last, candidates)
            : shiftCandidates<false>(row, old, first, last, candidates);
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        if (c.shift > 0) {
            tryInsertion(y, row, first, last, c.shift, c.lo, c.hi, st, best);
        } else {
            tryDeletion(y, row, first, -c.shift, c.lo, c.hi, c.lead, st, best);
        }
    }
    // Every changed cell but a blank (which may be erased) costs plain
    // writing at least a byte; where that alone is longer than the best
    // shifted trial, plain writing cannot win and is not built.
    if (haveShift_ && plainLongerThan(y, row, old, first, last, scratchBest_.size())) {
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

template <bool wide>
int ScreenWriter::shiftCandidates(const ui::Cell* row, const ui::Cell* old, int first, int last,
                                  Candidate* candidates) const {
    const int w = width_;
    // The shifts that bring the rest of the row back, in the order they are
    // tried: k cells inserted at `first` (the tail moved right by k), then k
    // deleted there (moved left), for each k.
    int count = 0;
    // A place of the row where the terminal cuts it (a shift's end) or the
    // writing of new cells begins must not fall inside a wide character:
    // the terminal would blank the half left behind.
    auto cutsWide = [](const ui::Cell* cells, int x) {
        return wide && cells[x].ch == ui::wideTail;
    };
    // Of the two places a candidate tries, those that cut no wide character;
    // false where neither is left.
    auto keepWhole = [](Candidate& c, bool loCuts, bool hiCuts) {
        if (loCuts) c.lo = c.hi;
        if (hiCuts) c.hi = c.lo;
        return !(loCuts && hiCuts);
    };
    // Both kinds cut the shown row at `first` and write from there or move
    // the cell at first + k there.
    const bool startCuts = cutsWide(old, first) || cutsWide(row, first);
    for (int k = 1; k <= maxShift; ++k) {
        if (canInsert() && first + k <= last && sameCell(row[first + k], old[first]) &&
            !startCuts) {
            const int n = last - first - k + 1;
            if (leadingSame(row + first + k, old + first, n) == n) {
                const int reach =
                    last + leadingSame(row + last + 1, old + last + 1 - k, w - 1 - last);
                Candidate c{k, std::max(first, last - k + 1), reach - k + 1};
                // The deletion at pos cuts at pos and pos + k; without one
                // the insertion pushes the cells from w - k out.
                auto cuts = [&](int pos) {
                    return pos < w - k ? cutsWide(old, pos) || cutsWide(old, pos + k)
                                       : cutsWide(old, w - k);
                };
                if (keepWhole(c, cuts(c.lo), cuts(c.hi))) candidates[count++] = c;
            }
        }
        // A deletion that cuts a wide character at first + k leaves its
        // tail at `first` as a blank in the terminal's colours; that is
        // taken where the frame has another cell there (a view moved
        // sideways by half of a wide character), written after the
        // deletion.
        const bool lead = cutsWide(old, first + k);
        if (canDelete() && first + k <= last && !startCuts &&
            (lead || sameCell(row[first], old[first + k]))) {
            const int n = last - k - first + 1;
            const int from = lead ? 1 : 0;
            if (leadingSame(row + first + from, old + first + k + from, n - from) == n - from) {
                const int reach =
                    last - k + leadingSame(row + last - k + 1, old + last + 1, w - 1 - last);
                const int lo = std::max(first, last - k + 1);
                const int hi = std::min(reach + 1, w - k);
                // The insertion at pos cuts where the cell at pos + k came
                // from; the new cells are written from pos.
                auto cuts = [&](int pos) {
                    return cutsWide(row, pos) || (pos < w - k && cutsWide(old, pos + k));
                };
                Candidate c{-k, lo, hi, lead};
                if (lo <= hi && keepWhole(c, cuts(lo), cuts(hi))) candidates[count++] = c;
            }
        }
    }
    return count;
}

bool ScreenWriter::plainLongerThan(int y, const ui::Cell* row, const ui::Cell* old, int first,
                                   int last, size_t limit) const {
    // A long row's first cells often decide it already.
    constexpr int block = 32;
    if (last - first + 1 > block && plainLowerBound(y, row, old, first, first + block - 1) > limit)
        return true;
    return plainLowerBound(y, row, old, first, last) > limit;
}

size_t ScreenWriter::plainLowerBound(int y, const ui::Cell* row, const ui::Cell* old, int first,
                                     int last) const {
    // The bottom-right cell may be left out where it cannot be written.
    if (y == height_ - 1 && last == width_ - 1) --last;
    // Compared as 32-bit words, which vectorises; the glyph is the word's
    // low three bytes.
    static_assert(std::endian::native == std::endian::little,
                  "cells are read as little-endian words");
    unsigned n = 0;
    for (int x = first; x <= last; ++x) {
        uint32_t u, v;
        std::memcpy(&u, row + x, 4);
        std::memcpy(&v, old + x, 4);
        n += static_cast<unsigned>(u != v) & static_cast<unsigned>((u & 0xFFFFFF) != ' ');
    }
    return n;
}

void ScreenWriter::tryInsertion(int y, const ui::Cell* row, int first, int last, int k, int lo,
                                int hi, const State& st, State& bestState) {
    // Where both trials' lengths are known beforehand - the motion to the
    // deletion, and a closing simple enough to measure - only the shorter
    // is built (the first wins a tie), and only if it beats the best. (A
    // trial that needs no deletion moves to `first` straight away.)
    if (hi != lo && hi < width_ - k) {
        int known[2];
        Motion motion[2];
        for (int trial = 0; trial < 2; ++trial) {
            const int pos = trial == 0 ? lo : hi;
            known[trial] = -1;
            const int closing = closingCost(y, row, first, k, pos, st);
            if (closing < 0) break;
            Motion& m = motion[trial];
            if (st.x == pos && st.y == y && !st.pendingWrap) {
                m = Motion{};
            } else {
                m = planMotion(pos, y, row, false, st);
                // Rewriting on the way may take on another attribute.
                if (m.fromPendingWrap || m.horizontal == Motion::hRewrite) break;
            }
            known[trial] = m.cost + closing;
        }
        if (known[0] >= 0 && known[1] >= 0) {
            const int trial = known[1] < known[0] ? 1 : 0;
            const int pos = trial == 0 ? lo : hi;
            if (haveShift_ && static_cast<size_t>(known[trial]) >= scratchBest_.size()) return;
            scratchShift_.clear();
            State s = st;
            if (st.x != pos || st.y != y || st.pendingWrap)
                applyMotion(motion[trial], pos, y, row, s, scratchShift_);
            emitClosing(y, row, first, k, pos, s, scratchShift_);
            assert(scratchShift_.size() == static_cast<size_t>(known[trial]));
            haveShift_ = true;
            std::swap(scratchShift_, scratchBest_);
            bestState = s;
            return;
        }
    }
    tryShift(y, row, first, last, k, lo, st, bestState);
    if (hi != lo) tryShift(y, row, first, last, k, hi, st, bestState);
}

int ScreenWriter::closingCost(int y, const ui::Cell* row, int first, int k, int pos,
                              const State& st) const {
    // After the motion to `pos`: the deletion there, the motion back along
    // the row (rewriting is off once characters moved), the insertion, and
    // glyphs that need neither another attribute nor the other character
    // set nor the last column.
    if (pos >= width_ - k || first + k > width_ - 1 || !canInsert() || !canDelete() || st.attr < 0)
        return -1;
    int cost = static_cast<int>(insertLength(k) + deleteLength(k));
    for (int i = first; i < first + k; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return -1;
        const Glyph& g = glyphs_[c.ch];
        if (c.attr != st.attr || g.alternate != st.alternate) return -1;
        cost += g.length;
    }
    if (pos != first) cost += backMotion(y, pos, first).cost;
    return cost;
}

ScreenWriter::Motion ScreenWriter::backMotion(int y, int from, int x) const {
    // moveAlongRow's choice to the left without rewriting: cup, the motion
    // along the row, or a carriage return and the motion from the margin.
    Motion m;
    m.absolute = true;
    m.cost = cupLength(x, y);
    int along = leftCost_[from - x].cost;
    Motion::Horizontal how = leftCost_[from - x].param ? Motion::hParam : Motion::hSteps;
    if (hpaCost_[x].cost < along) {
        along = hpaCost_[x].cost;
        how = Motion::hAbsolute;
    }
    if (along < m.cost) {
        m = Motion{};
        m.cost = along;
        m.horizontal = how;
    }
    if (crLength_ > 0 && crLength_ < m.cost) {
        int fromLeft = 0;
        how = Motion::hNone;
        if (x > 0) {
            fromLeft = rightCost_[x].cost;
            how = rightCost_[x].param ? Motion::hParam : Motion::hSteps;
            if (hpaCost_[x].cost < fromLeft) {
                fromLeft = hpaCost_[x].cost;
                how = Motion::hAbsolute;
            }
        }
        if (crLength_ + fromLeft < m.cost) {
            m = Motion{};
            m.cost = crLength_ + fromLeft;
            m.carriageReturn = true;
            m.horizontal = how;
        }
    }
    return m;
}

void ScreenWriter::emitClosing(int y, const ui::Cell* row, int first, int k, int pos, State& st,
                               Bytes& out) {
    // What emitRowShifted writes after the motion to `pos` where
    // closingCost measured it.
    appendDelete(k, out);
    if (pos != first) {
        const Motion m = backMotion(y, pos, first);
        if (m.absolute) {
            appendCup(first, y, out);
            st.x = first;
        } else {
            if (m.carriageReturn) {
                out += caps_.cr;
                st.x = 0;
            }
            emitHorizontal(m.horizontal, first, row, st, out);
        }
    }
    appendInsert(k, out);
    for (int i = first; i < first + k; ++i) {
        const Glyph& g = glyphs_[row[i].ch];
        out.append(g.bytes, g.length);
    }
    st.x = first + k;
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
                                Bytes& out, size_t limit) {
    // The common cells - changed, not the last column, in the attribute and
    // character set in effect, the cursor on the first - are written as a
    // run; the rest goes through moveTo, setAttr and writeCell.
    const ui::Cell* old = stale_[y] ? nullptr : &shown_[static_cast<size_t>(y) * width_];
    const RowErase erase = rowErase(row, last);
    const int runEnd = std::min(last, width_ - 2);
    for (int x = first; x <= last;) {
        if (out.size() > limit) return false;
        const ui::Cell& c = row[x];
        // A tail the frame keeps while the cell to its left changed lost its
        // head, and the terminal blanked it in whatever colours: it is
        // written as a blank of its own.
        if (old != nullptr && sameCell(old[x], c) &&
            (c.ch != ui::wideTail || x == 0 || charset_ != Charset::Utf8 ||
             widePairAt(row, x - 1, y))) {
            // Longer stretches of unchanged cells are skipped four at a time.
            if (++x <= last && sameCell(old[x], row[x]))
                x += leadingSame(old + x, row + x, last + 1 - x);
            continue;
        }
        if (charset_ == Charset::Utf8 && old != nullptr && old[x].ch == ui::wideTail && x > 0 &&
            sameCell(old[x - 1], row[x - 1])) {
            // Writing over the tail of the wide character shown here blanks
            // its head, which the frame keeps, in whatever colours: the head
            // is written first, as the blank it is now.
            moveTo(x - 1, y, row, true, st, out);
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
            if (old == nullptr || !rewriteGap(y, row, x, st, out)) moveTo(x, y, row, true, st, out);
        }
        if (x >= width_ - 1) {
            writeCell(x, y, row, st, out);
            ++x;
            continue;
        }
        if (row[x].ch >= 256) {
            x += writeUnicodeCell(x, y, row, st, out);
            continue;
        }
        const Glyph& g = glyphs_[c.ch];
        if (st.attr != c.attr) setAttr(c.attr, st, out);
        if (st.alternate != g.alternate) setAlternate(g.alternate, st, out);
        x = writeRun(y, row, old, x, runEnd, erase, st.attr, st.alternate, out);
        st.pendingWrap = false;
        st.x = x;
        st.y = y;
    }
    return true;
}

int ScreenWriter::writeRun(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                           const RowErase& erase, int attr, bool alternate, Bytes& out) const {
    if (alternateGlyphs_)
        return old != nullptr
                   ? writeRunOf<true, true>(y, row, old, x, runEnd, erase, attr, alternate, out)
                   : writeRunOf<false, true>(y, row, old, x, runEnd, erase, attr, alternate, out);
    // Without the alternate set every glyph is in the set in effect.
    return old != nullptr
               ? writeRunOf<true, false>(y, row, old, x, runEnd, erase, attr, alternate, out)
               : writeRunOf<false, false>(y, row, old, x, runEnd, erase, attr, alternate, out);
}

template <bool known, bool sets>
int ScreenWriter::writeRunOf(int y, const ui::Cell* row, const ui::Cell* old, int x, int runEnd,
                             const RowErase& rowErase, int attr, bool alternate, Bytes& out) const {
    // Room for the rest of the row, four bytes a cell at most.
    char* at = out.room(4 * static_cast<size_t>(runEnd - x + 2));
    // A copy: the glyphs' bytes are stored through a char pointer, after
    // which the compiler would otherwise read a referenced one again.
    const RowErase erase = rowErase;
    const Glyph* glyphs = glyphs_;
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
                rewriteLength(y, row, x, to, attr, alternate) < 0)
                break;
            for (; x < to; ++x) {
                const Glyph& same = glyphs[row[x].ch];
                std::memcpy(at, same.bytes, sizeof(same.bytes));
                at += same.length;
            }
        }
        // One comparison finds both another attribute and a glyph that is
        // no code page 437 byte: the attribute is the word's high byte.
        uint32_t bits;
        std::memcpy(&bits, row + x, 4);
        const uint32_t glyph = bits ^ static_cast<uint32_t>(attr) << 24;
        if (glyph >= 256) break;
        run = &glyphs[glyph];
        if ((sets && run->alternate != alternate) || (glyph == ' ' && erase.mayErase(x))) break;
    }
    out.grown(at);
    return x;
}

bool ScreenWriter::rewriteGap(int y, const ui::Cell* row, int x, State& st, Bytes& out) const {
    if (st.pendingWrap || st.y != y || st.x < 0 || st.x >= x || st.attr < 0 || !allowRewrite_)
        return false;
    // The motion planMotion compares the rewriting with: the cheaper of the
    // relative and the absolute one along the row, and cup.
    int limit = std::min(rightCost_[x - st.x].cost, hpaCost_[x].cost);
    const ui::Cell* old = &shown_[static_cast<size_t>(y) * width_];
    const Pen& pen = pens_[st.attr];
    int cost = 0;
    for (int i = st.x; i < x; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return false;
        const Glyph& g = glyphs_[c.ch];
        if (!sameCell(old[i], c) || (c.attr != st.attr && !(pens_[c.attr] == pen)) ||
            g.alternate != st.alternate)
            return false;
        cost += g.length;
        if (cost >= limit) return false;
    }
    if (cost >= cupLength(x, y)) return false;
    char* at = out.room(4 * static_cast<size_t>(x - st.x));
    for (int i = st.x; i < x; ++i) {
        const Glyph& g = glyphs_[row[i].ch];
        std::memcpy(at, g.bytes, sizeof(g.bytes));
        at += g.length;
    }
    out.grown(at);
    // Writing a cell of the same rendition takes on its attribute.
    st.attr = row[x - 1].attr;
    st.x = x;
    return true;
}

int ScreenWriter::rewriteLength(int y, const ui::Cell* row, int from, int to, int attr,
                                bool alternate) const {
    // The motion planMotion compares the rewriting with: the cheaper of the
    // relative and the absolute one along the row, and cup.
    if (!allowRewrite_) return -1;
    int cost = 0;
    for (int i = from; i < to; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return -1;
        const Glyph& g = glyphs_[c.ch];
        if (c.attr != attr || g.alternate != alternate) return -1;
        cost += g.length;
    }
    // Shorter than any motion: no need to measure them.
    if (cost < shortestMotion_) return cost;
    const int limit = std::min(rightCost_[to - from].cost, hpaCost_[to].cost);
    return cost < limit && cost < cupLength(to, y) ? cost : -1;
}

int ScreenWriter::eraseRun(int x, int y, const ui::Cell* row, int last, State& st, Bytes& out) {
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

void ScreenWriter::tryDeletion(int y, const ui::Cell* row, int first, int k, int lo, int hi,
                               bool lead, const State& st, State& bestState) {
    // Delete k cells at `first`, then open k cells at `pos` (not needed at
    // the row's end) and write them. The deletion is the same for both
    // places and is written once.
    scratchPrefix_.clear();
    State afterDelete = st;
    bool havePrefix = false;
    const int trials = hi != lo ? 2 : 1;
    int known[2] = {-1, -1};
    for (int trial = 0; trial < trials; ++trial) {
        const int pos = trial == 0 ? lo : hi;
        const bool needInsert = pos < width_ - k;
        if (needInsert && !canInsert()) continue;
        // The insertion and deletion alone cost this much; a trial that
        // cannot beat the best so far is not built.
        const size_t bound = (havePrefix ? scratchPrefix_.size() : deleteLength(k)) +
                             (needInsert ? insertLength(k) : 0);
        if (haveShift_ && bound >= scratchBest_.size()) continue;
        if (!havePrefix) {
            moveTo(first, y, row, false, afterDelete, scratchPrefix_);
            appendDelete(k, scratchPrefix_);
            if (lead) writeCell(first, y, row, afterDelete, scratchPrefix_);
            havePrefix = true;
            known[0] = openingCost(y, row, first, k, lo, afterDelete);
            if (trials == 2) known[1] = openingCost(y, row, first, k, hi, afterDelete);
        }
        // Where both openings' lengths are known, only the shorter is
        // built; the first wins a tie.
        if (trials == 2 && known[0] >= 0 && known[1] >= 0 &&
            (trial == 0 ? known[1] < known[0] : known[1] >= known[0]))
            continue;
        // A trial whose length is known and cannot beat the best is not built.
        if (known[trial] >= 0 && haveShift_ &&
            scratchPrefix_.size() + static_cast<size_t>(known[trial]) >= scratchBest_.size())
            continue;
        scratchShift_.assign(scratchPrefix_);
        State s = afterDelete;
        if (known[trial] >= 0) {
            emitOpening(y, row, first, k, pos, s, scratchShift_);
        } else {
            allowRewrite_ = false;
            if (needInsert) {
                moveTo(pos, y, row, false, s, scratchShift_);
                appendInsert(k, scratchShift_);
            }
            for (int i = pos; i < pos + k; i += cellColumns(row, i, y)) {
                moveTo(i, y, row, true, s, scratchShift_);
                writeCell(i, y, row, s, scratchShift_);
            }
            allowRewrite_ = true;
        }
        assert(known[trial] < 0 ||
               scratchShift_.size() == scratchPrefix_.size() + static_cast<size_t>(known[trial]));
        if (!haveShift_ || scratchShift_.size() < scratchBest_.size()) {
            haveShift_ = true;
            std::swap(scratchShift_, scratchBest_);
            bestState = s;
        }
    }
}

void ScreenWriter::emitOpening(int y, const ui::Cell* row, int first, int k, int pos, State& st,
                               Bytes& out) {
    // What moveTo, appendInsert and writeCell write where openingCost
    // measured the opening.
    if (pos != first) {
        const StepCost& rel = rightCost_[pos - first];
        Motion::Horizontal how = rel.param ? Motion::hParam : Motion::hSteps;
        int along = rel.cost;
        if (hpaCost_[pos].cost < along) {
            along = hpaCost_[pos].cost;
            how = Motion::hAbsolute;
        }
        if (along < cupLength(pos, y)) {
            emitHorizontal(how, pos, row, st, out);
        } else {
            appendCup(pos, y, out);
            st.x = pos;
        }
    }
    appendInsert(k, out);
    for (int i = pos; i < pos + k; ++i) {
        const Glyph& g = glyphs_[row[i].ch];
        out.append(g.bytes, g.length);
    }
    st.x = pos + k;
}

int ScreenWriter::openingCost(int y, const ui::Cell* row, int first, int k, int pos,
                              const State& st) const {
    // From the deletion at `first`: a motion along the row (rewriting is off
    // once characters moved), the insertion, and glyphs that need neither
    // another attribute nor the other character set nor the last column.
    if (pos + k > width_ - 1 || !canInsert() || st.x != first || st.y != y || st.pendingWrap)
        return -1;
    int cost = static_cast<int>(insertLength(k));
    for (int i = pos; i < pos + k; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return -1;
        const Glyph& g = glyphs_[c.ch];
        if (c.attr != st.attr || g.alternate != st.alternate) return -1;
        cost += g.length;
    }
    if (pos != first)
        cost += std::min({rightCost_[pos - first].cost, hpaCost_[pos].cost, cupLength(pos, y)});
    return cost;
}

bool ScreenWriter::emitRowShifted(int y, const ui::Cell* row, int first, int /*last*/, int shift,
                                  int pos, State& st, Bytes& out) {
    // Delete k cells at `pos` so that the row's end stays, then insert k at
    // `first` and write the new cells there. Deleting the last k columns is
    // not needed: the insertion pushes them out.
    assert(shift > 0);
    const int k = shift;
    const bool needDelete = pos < width_ - k;
    if (needDelete && !canDelete()) return false;
    if (needDelete) {
        moveTo(pos, y, row, false, st, out);
        appendDelete(k, out);
        allowRewrite_ = false;
    }
    moveTo(first, y, row, false, st, out);
    appendInsert(k, out);
    allowRewrite_ = false;
    for (int i = first; i < first + k; i += cellColumns(row, i, y)) {
        moveTo(i, y, row, true, st, out);
        writeCell(i, y, row, st, out);
    }
    allowRewrite_ = true;
    return true;
}

size_t ScreenWriter::measureInsert(int n) const {
    if (n == 1 && !caps_.ich1.empty()) return caps_.ich1.size();
    if (ich_.available()) return static_cast<size_t>(paramLength(ich_, n));
    return caps_.ich1.size() * static_cast<size_t>(n);
}

size_t ScreenWriter::measureDelete(int n) const {
    if (n == 1 && !caps_.dch1.empty()) return caps_.dch1.size();
    if (dch_.available()) return static_cast<size_t>(paramLength(dch_, n));
    return caps_.dch1.size() * static_cast<size_t>(n);
}

void ScreenWriter::appendInsert(int n, Bytes& out) const {
    if (n == 1 && !caps_.ich1.empty())
        out += caps_.ich1;
    else if (ich_.available())
        appendParam(ich_, n, out);
    else
        appendRepeated(caps_.ich1, n, out);
}

void ScreenWriter::appendDelete(int n, Bytes& out) const {
    if (n == 1 && !caps_.dch1.empty())
        out += caps_.dch1;
    else if (dch_.available())
        appendParam(dch_, n, out);
    else
        appendRepeated(caps_.dch1, n, out);
}

} // namespace term
