#include "platform/term/RowShifter.h"

#include "platform/ui/Glyphs.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace term {

void RowShifter::emitRow(int y, const ui::Cell* row, int first, int last, bool fullWidth,
                         TermState& st, Bytes& out) {
    // Inserting or deleting characters moves the whole terminal row, so it
    // needs a row the frame covers completely and whose contents are known.
    bool canShift = fullWidth && !shown_.stale(y) && last - first + 1 >= minShiftSpan &&
                    (codes_.canInsert() || codes_.canDelete());
    if (!canShift) {
        painter_.emitRowPlain(y, row, first, last, st, out);
        return;
    }
    // The shifted trials come first, so that the plain writing, which wins
    // ties, stops as soon as it is longer than the best of them.
    best_.clear();
    haveShift_ = false;
    TermState best = st;

    const ui::Cell* old = shown_.row(y);
    Candidate candidates[2 * maxShift];
    // Rows without wide characters or tails have none to keep whole.
    const int count = glyphs_.utf8() && (shown_.glyphs(y) == RowGlyphs::WideToo ||
                                         frame_.rowGlyphs(y) == RowGlyphs::WideToo)
                          ? shiftCandidates<true>(row, old, first, last, candidates)
                          : shiftCandidates<false>(row, old, first, last, candidates);
    // A shift writes its new cells where relative motions follow: one that
    // would write a disputed character there is not tried.
    auto writesDisputed = [&](int from, int k) {
        for (int i = from; i < from + k; ++i)
            if (glyphs_.disputed(row[i].ch)) return true;
        return false;
    };
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        const int k = std::abs(c.shift);
        if (c.shift > 0 ? writesDisputed(first, k)
                        : writesDisputed(c.lo, k) || writesDisputed(c.hi, k) ||
                              (c.lead && writesDisputed(first, 1)))
            continue;
        if (c.shift > 0) {
            tryInsertion(y, row, first, c.shift, c.lo, c.hi, st, best);
        } else {
            tryDeletion(y, row, first, -c.shift, c.lo, c.hi, c.lead, st, best);
        }
    }
    // Every changed cell but a blank (which may be erased) costs plain
    // writing at least a byte; where that alone is longer than the best
    // shifted trial, plain writing cannot win and is not built.
    if (haveShift_ && painter_.plainLongerThan(y, row, old, first, last, best_.size())) {
        out += best_;
        st = best;
        return;
    }
    plain_.clear();
    TermState plain = st;
    const size_t limit = haveShift_ ? best_.size() : static_cast<size_t>(-1);
    if (painter_.emitRowPlain(y, row, first, last, plain, plain_, limit) &&
        plain_.size() <= limit) {
        out += plain_;
        st = plain;
    } else {
        out += best_;
        st = best;
    }
}

template <bool wide>
int RowShifter::shiftCandidates(const ui::Cell* row, const ui::Cell* old, int first, int last,
                                Candidate* candidates) const {
    const int w = shown_.width();
    const bool canInsert = codes_.canInsert(), canDelete = codes_.canDelete();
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
        if (canInsert && first + k <= last && sameCell(row[first + k], old[first]) && !startCuts) {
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
        if (canDelete && first + k <= last && !startCuts &&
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

void RowShifter::tryInsertion(int y, const ui::Cell* row, int first, int k, int lo, int hi,
                              const TermState& st, TermState& bestState) {
    // Where both trials' lengths are known beforehand - the motion to the
    // deletion, and a closing simple enough to measure - only the shorter
    // is built (the first wins a tie), and only if it beats the best. (A
    // trial that needs no deletion moves to `first` straight away.)
    if (hi != lo && hi < shown_.width() - k) {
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
                m = motion_.plan(pos, y, row, false, st);
                // Rewriting on the way may take on another attribute.
                if (m.fromPendingWrap || m.horizontal == Motion::hRewrite) break;
            }
            known[trial] = m.cost + closing;
        }
        if (known[0] >= 0 && known[1] >= 0) {
            const int trial = known[1] < known[0] ? 1 : 0;
            const int pos = trial == 0 ? lo : hi;
            if (haveShift_ && static_cast<size_t>(known[trial]) >= best_.size()) return;
            trial_.clear();
            TermState s = st;
            if (st.x != pos || st.y != y || st.pendingWrap)
                motion_.apply(motion[trial], pos, y, row, s, trial_);
            emitClosing(y, row, first, k, pos, s, trial_);
            assert(trial_.size() == static_cast<size_t>(known[trial]));
            haveShift_ = true;
            std::swap(trial_, best_);
            bestState = s;
            return;
        }
    }
    tryShift(y, row, first, k, lo, st, bestState);
    if (hi != lo) tryShift(y, row, first, k, hi, st, bestState);
}

int RowShifter::closingCost(int y, const ui::Cell* row, int first, int k, int pos,
                            const TermState& st) const {
    // After the motion to `pos`: the deletion there, the motion back along
    // the row (rewriting is off once characters moved), the insertion, and
    // glyphs that need neither another attribute nor the other character
    // set nor the last column.
    const int w = shown_.width();
    if (pos >= w - k || first + k > w - 1 || !codes_.canInsert() || !codes_.canDelete() ||
        st.attr < 0)
        return -1;
    int cost = static_cast<int>(codes_.insertLength(k) + codes_.deleteLength(k));
    for (int i = first; i < first + k; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return -1;
        const Glyph& g = glyphs_[c.ch];
        if (c.attr != st.attr || g.alternate != st.alternate) return -1;
        cost += g.length;
    }
    if (pos != first) cost += motion_.backMotion(y, pos, first).cost;
    return cost;
}

void RowShifter::emitClosing(int y, const ui::Cell* row, int first, int k, int pos, TermState& st,
                             Bytes& out) const {
    // What emitRowShifted writes after the motion to `pos` where
    // closingCost measured it.
    codes_.appendDelete(k, out);
    if (pos != first) {
        const Motion m = motion_.backMotion(y, pos, first);
        if (m.absolute) {
            codes_.appendCup(first, y, out);
            st.x = first;
        } else {
            if (m.carriageReturn) {
                out += codes_.cr();
                st.x = 0;
            }
            motion_.emitHorizontal(m.horizontal, first, row, st, out);
        }
    }
    codes_.appendInsert(k, out);
    for (int i = first; i < first + k; ++i) {
        const Glyph& g = glyphs_[row[i].ch];
        out.append(g.bytes, g.length);
    }
    st.x = first + k;
}

void RowShifter::tryShift(int y, const ui::Cell* row, int first, int shift, int pos,
                          const TermState& st, TermState& bestState) {
    // The insertion and deletion alone cost this much; a trial that cannot
    // beat the best so far is not built.
    const int k = std::abs(shift);
    const bool both = pos < shown_.width() - k;
    size_t bound = shift > 0 ? codes_.insertLength(k) + (both ? codes_.deleteLength(k) : 0)
                             : codes_.deleteLength(k) + (both ? codes_.insertLength(k) : 0);
    if (haveShift_ && bound >= best_.size()) return;
    trial_.clear();
    TermState s = st;
    if (!emitRowShifted(y, row, first, shift, pos, s, trial_)) return;
    if (!haveShift_ || trial_.size() < best_.size()) {
        haveShift_ = true;
        std::swap(trial_, best_);
        bestState = s;
    }
}

void RowShifter::tryDeletion(int y, const ui::Cell* row, int first, int k, int lo, int hi,
                             bool lead, const TermState& st, TermState& bestState) {
    // Delete k cells at `first`, then open k cells at `pos` (not needed at
    // the row's end) and write them. The deletion is the same for both
    // places and is written once.
    prefix_.clear();
    TermState afterDelete = st;
    bool havePrefix = false;
    const int trials = hi != lo ? 2 : 1;
    int known[2] = {-1, -1};
    for (int trial = 0; trial < trials; ++trial) {
        const int pos = trial == 0 ? lo : hi;
        const bool needInsert = pos < shown_.width() - k;
        if (needInsert && !codes_.canInsert()) continue;
        // The insertion and deletion alone cost this much; a trial that
        // cannot beat the best so far is not built.
        const size_t bound = (havePrefix ? prefix_.size() : codes_.deleteLength(k)) +
                             (needInsert ? codes_.insertLength(k) : 0);
        if (haveShift_ && bound >= best_.size()) continue;
        if (!havePrefix) {
            motion_.moveTo(first, y, row, false, afterDelete, prefix_);
            codes_.appendDelete(k, prefix_);
            if (lead) painter_.writeCell(first, y, row, afterDelete, prefix_);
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
            prefix_.size() + static_cast<size_t>(known[trial]) >= best_.size())
            continue;
        trial_.assign(prefix_);
        TermState s = afterDelete;
        if (known[trial] >= 0) {
            emitOpening(y, row, first, k, pos, s, trial_);
        } else {
            shown_.allowRewrite = false;
            if (needInsert) {
                motion_.moveTo(pos, y, row, false, s, trial_);
                codes_.appendInsert(k, trial_);
            }
            for (int i = pos; i < pos + k; i += painter_.cellColumns(row, i, y)) {
                motion_.moveTo(i, y, row, true, s, trial_);
                painter_.writeCell(i, y, row, s, trial_);
            }
            shown_.allowRewrite = true;
        }
        assert(known[trial] < 0 ||
               trial_.size() == prefix_.size() + static_cast<size_t>(known[trial]));
        if (!haveShift_ || trial_.size() < best_.size()) {
            haveShift_ = true;
            std::swap(trial_, best_);
            bestState = s;
        }
    }
}

void RowShifter::emitOpening(int y, const ui::Cell* row, int first, int k, int pos, TermState& st,
                             Bytes& out) const {
    // What moveTo, appendInsert and writeCell write where openingCost
    // measured the opening.
    if (pos != first) {
        const StepCost& rel = codes_.right(pos - first);
        Motion::Horizontal how = rel.param ? Motion::hParam : Motion::hSteps;
        int along = rel.cost;
        if (codes_.column(pos).cost < along) {
            along = codes_.column(pos).cost;
            how = Motion::hAbsolute;
        }
        if (along < codes_.cupLength(pos, y)) {
            motion_.emitHorizontal(how, pos, row, st, out);
        } else {
            codes_.appendCup(pos, y, out);
            st.x = pos;
        }
    }
    codes_.appendInsert(k, out);
    for (int i = pos; i < pos + k; ++i) {
        const Glyph& g = glyphs_[row[i].ch];
        out.append(g.bytes, g.length);
    }
    st.x = pos + k;
}

int RowShifter::openingCost(int y, const ui::Cell* row, int first, int k, int pos,
                            const TermState& st) const {
    // From the deletion at `first`: a motion along the row (rewriting is off
    // once characters moved), the insertion, and glyphs that need neither
    // another attribute nor the other character set nor the last column.
    if (pos + k > shown_.width() - 1 || !codes_.canInsert() || st.x != first || st.y != y ||
        st.pendingWrap)
        return -1;
    int cost = static_cast<int>(codes_.insertLength(k));
    for (int i = pos; i < pos + k; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return -1;
        const Glyph& g = glyphs_[c.ch];
        if (c.attr != st.attr || g.alternate != st.alternate) return -1;
        cost += g.length;
    }
    if (pos != first)
        cost += std::min(
            {codes_.right(pos - first).cost, codes_.column(pos).cost, codes_.cupLength(pos, y)});
    return cost;
}

bool RowShifter::emitRowShifted(int y, const ui::Cell* row, int first, int shift, int pos,
                                TermState& st, Bytes& out) {
    // Delete k cells at `pos` so that the row's end stays, then insert k at
    // `first` and write the new cells there. Deleting the last k columns is
    // not needed: the insertion pushes them out.
    assert(shift > 0);
    const int k = shift;
    const bool needDelete = pos < shown_.width() - k;
    if (needDelete && !codes_.canDelete()) return false;
    if (needDelete) {
        motion_.moveTo(pos, y, row, false, st, out);
        codes_.appendDelete(k, out);
        shown_.allowRewrite = false;
    }
    motion_.moveTo(first, y, row, false, st, out);
    codes_.appendInsert(k, out);
    shown_.allowRewrite = false;
    for (int i = first; i < first + k; i += painter_.cellColumns(row, i, y)) {
        motion_.moveTo(i, y, row, true, st, out);
        painter_.writeCell(i, y, row, st, out);
    }
    shown_.allowRewrite = true;
    return true;
}

} // namespace term
