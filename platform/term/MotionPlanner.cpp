#include "platform/term/MotionPlanner.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace term {

void MotionPlanner::moveTo(int x, int y, const ui::Cell* row, bool thenWrite, TermState& st,
                           Bytes& out) const {
    if (st.x == x && st.y == y && !st.pendingWrap) return;
    if (st.y == y && st.x >= 0 && !st.pendingWrap) {
        moveAlongRow(x, y, row, st, out);
        return;
    }
    apply(plan(x, y, row, thenWrite, st), x, y, row, st, out);
}

void MotionPlanner::apply(const Motion& m, int x, int y, const ui::Cell* row, TermState& st,
                          Bytes& out) const {
    if (m.absolute) {
        codes_.appendCup(x, y, out);
        st.x = x;
        st.y = y;
        st.pendingWrap = false;
        return;
    }
    if (m.fromPendingWrap) {
        // The glyphs written next continue at the start of the next row.
        rewriteCells(0, x, y, row, st, out);
        return;
    }
    if (m.carriageReturn) {
        out += codes_.cr();
        st.x = 0;
        st.pendingWrap = false;
    }
    switch (m.vertical) {
    case Motion::vNone:
        break;
    case Motion::vSteps:
    case Motion::vParam:
        codes_.appendVertical(y > st.y, std::abs(y - st.y), m.vertical == Motion::vParam, out);
        break;
    case Motion::vAbsolute:
        codes_.appendLine(y, out);
        break;
    }
    st.y = y;
    emitHorizontal(m.horizontal, x, row, st, out);
}

void MotionPlanner::emitHorizontal(Motion::Horizontal how, int x, const ui::Cell* row,
                                   TermState& st, Bytes& out) const {
    switch (how) {
    case Motion::hNone:
        break;
    case Motion::hSteps:
    case Motion::hParam:
        codes_.appendHorizontal(x > st.x, std::abs(x - st.x), how == Motion::hParam, out);
        break;
    case Motion::hAbsolute:
        codes_.appendColumn(x, out);
        break;
    case Motion::hRewrite:
        rewriteCells(st.x, x, st.y, row, st, out);
        break;
    }
    st.x = x;
}

void MotionPlanner::rewriteCells(int from, int to, int y, const ui::Cell* row, TermState& st,
                                 Bytes& out) const {
    // What writing each cell would do: the cells need no other pen and no
    // other character set, so only their glyphs are sent, and the cursor
    // stays inside the row.
    assert(to <= shown_.width() - 1);
    for (int i = from; i < to; ++i) {
        const Glyph& g = glyphs_[row[i].ch];
        st.attr = row[i].attr;
        out.append(g.bytes, g.length);
        st.pendingWrap = false;
        st.x = i + 1;
        st.y = y;
    }
}

void MotionPlanner::moveAlongRow(int x, int y, const ui::Cell* row, TermState& st,
                                 Bytes& out) const {
    // On the same row with no wrap pending, plan()'s choice is the first of
    // these that is shorter than those before: cup, the motion along the
    // row (or rewriting the cells between, to the right), and a carriage
    // return with the motion from the left margin (to the left).
    int best = codes_.cupLength(x, y);
    bool absolute = true, carriageReturn = false;
    Motion::Horizontal how = Motion::hNone;
    auto along = [&](int from, int limit, Motion::Horizontal& kind) {
        kind = Motion::hNone;
        if (from == x) return 0;
        const StepCost& rel = x > from ? codes_.right(x - from) : codes_.left(from - x);
        int cost = rel.cost;
        if (cost < unreachable) kind = rel.param ? Motion::hParam : Motion::hSteps;
        if (codes_.column(x).cost < cost) {
            cost = codes_.column(x).cost;
            kind = Motion::hAbsolute;
        }
        const int below = std::min(cost, limit);
        if (x > from && x - from < below && row != nullptr && shown_.allowRewrite) {
            int c = rewriteCost(from, x, y, row, st, below);
            if (c < below) {
                cost = c;
                kind = Motion::hRewrite;
            }
        }
        return cost;
    };
    Motion::Horizontal kind;
    int cost = along(st.x, best, kind);
    if (cost < best) {
        best = cost;
        absolute = false;
        how = kind;
    }
    const int crLength = codes_.crLength();
    if (x < st.x && crLength > 0 && crLength < best) {
        cost = crLength + along(0, best - crLength, kind);
        if (cost < best) {
            absolute = false;
            carriageReturn = true;
            how = kind;
        }
    }
    if (absolute) {
        codes_.appendCup(x, y, out);
        st.x = x;
        return;
    }
    if (carriageReturn) {
        out += codes_.cr();
        st.x = 0;
    }
    emitHorizontal(how, x, row, st, out);
}

// The cost functions are inlined into plan(), their only caller, which runs
// for every motion.
[[gnu::always_inline]] inline int MotionPlanner::verticalCost(int from, int to,
                                                              Motion::Vertical& how) const {
    how = Motion::vNone;
    if (from == to) return 0;
    const StepCost& rel = to > from ? codes_.down(to - from) : codes_.up(from - to);
    int best = rel.cost;
    if (best < unreachable) how = rel.param ? Motion::vParam : Motion::vSteps;
    if (codes_.line(to).cost < best) {
        best = codes_.line(to).cost;
        how = Motion::vAbsolute;
    }
    return best;
}

[[gnu::always_inline]] inline int MotionPlanner::horizontalCost(int from, int to, int y,
                                                                const ui::Cell* row,
                                                                const TermState& st,
                                                                Motion::Horizontal& how) const {
    how = Motion::hNone;
    if (from == to) return 0;
    const StepCost& rel = to > from ? codes_.right(to - from) : codes_.left(from - to);
    int best = rel.cost;
    if (best < unreachable) how = rel.param ? Motion::hParam : Motion::hSteps;
    if (codes_.column(to).cost < best) {
        best = codes_.column(to).cost;
        how = Motion::hAbsolute;
    }
    // Each cell rewritten costs a byte or more.
    if (to > from && to - from < best && row != nullptr && shown_.allowRewrite) {
        int c = rewriteCost(from, to, y, row, st, best);
        if (c < best) {
            best = c;
            how = Motion::hRewrite;
        }
    }
    return best;
}

Motion MotionPlanner::plan(int x, int y, const ui::Cell* row, bool thenWrite,
                           const TermState& st) const {
    Motion best;
    best.absolute = true;
    best.cost = codes_.cupLength(x, y);
    if (st.y < 0) return best;
    if (st.x < 0) return planFromUnknownColumn(x, y, row, st, best);
    // The vertical part is the same for the motion from the cursor and for
    // the one from the left margin.
    Motion::Vertical v;
    const int vertical = verticalCost(st.y, y, v);
    Motion::Horizontal hz;
    if (st.pendingWrap) {
        if (thenWrite && row != nullptr && y == st.y + 1 && y < shown_.height()) {
            int cost = x == 0 ? 0 : rewriteCost(0, x, y, row, st, best.cost);
            if (cost < best.cost) {
                best = Motion{};
                best.cost = cost;
                best.fromPendingWrap = true;
            }
        }
    } else if (vertical < best.cost) {
        const int cost = vertical + horizontalCost(st.x, x, y, row, st, hz);
        if (cost < best.cost) {
            best = Motion{};
            best.cost = cost;
            best.vertical = v;
            best.horizontal = hz;
        }
    }
    // A carriage return first, then down or up and to the right; rewriting
    // from the margin needs the same attribute as from the cursor.
    if (x < st.x || st.pendingWrap) tryCarriageReturn(x, y, row, st, v, vertical, best);
    return best;
}

Motion MotionPlanner::planFromUnknownColumn(int x, int y, const ui::Cell* row, const TermState& st,
                                            Motion best) const {
    // Only the row is known (after a character whose width terminals
    // dispute): the column is reached absolutely, with cup, with the
    // absolute motion along the row, or with a carriage return first.
    if (y == st.y && codes_.column(x).cost < best.cost) {
        best = Motion{};
        best.cost = codes_.column(x).cost;
        best.horizontal = Motion::hAbsolute;
    }
    if (codes_.crLength() > 0 && codes_.crLength() < best.cost) {
        Motion::Vertical v;
        const int vertical = verticalCost(st.y, y, v);
        tryCarriageReturn(x, y, row, st, v, vertical, best);
    }
    return best;
}

void MotionPlanner::tryCarriageReturn(int x, int y, const ui::Cell* row, const TermState& st,
                                      Motion::Vertical v, int vertical, Motion& best) const {
    const int crLength = codes_.crLength();
    if (crLength <= 0 || crLength + vertical >= best.cost) return;
    Motion::Horizontal hz;
    const int cost = crLength + vertical + horizontalCost(0, x, y, row, st, hz);
    if (cost >= best.cost) return;
    best = Motion{};
    best.cost = cost;
    best.carriageReturn = true;
    best.vertical = v;
    best.horizontal = hz;
}

int MotionPlanner::rewriteCost(int from, int to, int y, const ui::Cell* row, const TermState& st,
                               int limit) const {
    assert(from < to);
    if (st.attr < 0 || !shown_.allowRewrite || shown_.stale(y)) return unreachable;
    const ui::Cell* old = shown_.row(y);
    const Pen& pen = codes_.pen(st.attr);
    int cost = 0;
    for (int i = from; i < to; ++i) {
        const ui::Cell& c = row[i];
        // Unicode glyphs are not written again: a wide one covers two cells.
        if (c.ch >= 256) return unreachable;
        const Glyph& g = glyphs_[c.ch];
        if (!(old[i] == c) || (c.attr != st.attr && !(codes_.pen(c.attr) == pen)) ||
            g.alternate != st.alternate)
            return unreachable;
        cost += g.length;
        if (cost >= limit) return unreachable;
    }
    return cost;
}

Motion MotionPlanner::backMotion(int y, int from, int x) const {
    // moveAlongRow's choice to the left without rewriting: cup, the motion
    // along the row, or a carriage return and the motion from the margin.
    Motion m;
    m.absolute = true;
    m.cost = codes_.cupLength(x, y);
    int along = codes_.left(from - x).cost;
    Motion::Horizontal how = codes_.left(from - x).param ? Motion::hParam : Motion::hSteps;
    if (codes_.column(x).cost < along) {
        along = codes_.column(x).cost;
        how = Motion::hAbsolute;
    }
    if (along < m.cost) {
        m = Motion{};
        m.cost = along;
        m.horizontal = how;
    }
    const int crLength = codes_.crLength();
    if (crLength > 0 && crLength < m.cost) {
        int fromLeft = 0;
        how = Motion::hNone;
        if (x > 0) {
            fromLeft = codes_.right(x).cost;
            how = codes_.right(x).param ? Motion::hParam : Motion::hSteps;
            if (codes_.column(x).cost < fromLeft) {
                fromLeft = codes_.column(x).cost;
                how = Motion::hAbsolute;
            }
        }
        if (crLength + fromLeft < m.cost) {
            m = Motion{};
            m.cost = crLength + fromLeft;
            m.carriageReturn = true;
            m.horizontal = how;
        }
    }
    return m;
}

bool MotionPlanner::rewriteGap(int y, const ui::Cell* row, int x, TermState& st, Bytes& out) const {
    if (st.pendingWrap || st.y != y || st.x < 0 || st.x >= x || st.attr < 0 || !shown_.allowRewrite)
        return false;
    // The motion plan() compares the rewriting with: the cheaper of the
    // relative and the absolute one along the row, and cup.
    int limit = std::min(codes_.right(x - st.x).cost, codes_.column(x).cost);
    const ui::Cell* old = shown_.row(y);
    const Pen& pen = codes_.pen(st.attr);
    int cost = 0;
    for (int i = st.x; i < x; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return false;
        const Glyph& g = glyphs_[c.ch];
        if (!sameCell(old[i], c) || (c.attr != st.attr && !(codes_.pen(c.attr) == pen)) ||
            g.alternate != st.alternate)
            return false;
        cost += g.length;
        if (cost >= limit) return false;
    }
    if (cost >= codes_.cupLength(x, y)) return false;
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

int MotionPlanner::rewriteLength(int y, const ui::Cell* row, int from, int to, int attr,
                                 bool alternate) const {
    // The motion plan() compares the rewriting with: the cheaper of the
    // relative and the absolute one along the row, and cup.
    if (!shown_.allowRewrite) return -1;
    int cost = 0;
    for (int i = from; i < to; ++i) {
        const ui::Cell& c = row[i];
        if (c.ch >= 256) return -1;
        const Glyph& g = glyphs_[c.ch];
        if (c.attr != attr || g.alternate != alternate) return -1;
        cost += g.length;
    }
    // Shorter than any motion: no need to measure them.
    if (cost < codes_.shortestMotion()) return cost;
    const int limit = std::min(codes_.right(to - from).cost, codes_.column(to).cost);
    return cost < limit && cost < codes_.cupLength(to, y) ? cost : -1;
}

void MotionPlanner::changeAttr(uint8_t attr, TermState& st, Bytes& out) const {
    ++st.styleChanges;
    if (codes_.appendAttr(st.attr, attr, out)) st.alternate = false;
    st.attr = attr;
}

void MotionPlanner::changeAlternate(bool on, TermState& st, Bytes& out) const {
    ++st.styleChanges;
    out += on ? codes_.caps().smacs : codes_.caps().rmacs;
    st.alternate = on;
}

} // namespace term
