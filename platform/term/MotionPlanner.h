#pragma once
// The planner of cursor motions and attribute changes by byte cost: for a
// target cell it weighs cup, the relative and absolute motions along and
// across rows, a carriage return first, continuing from a pending wrap,
// and writing the unchanged cells between again, and writes the cheapest;
// it changes the attribute and the character set only where the terminal
// shows the difference.
//
// Invariants: the TermState passed in describes the terminal and is kept
// describing it; a motion rewrites cells only where the model holds them
// (a row not stale, the model's allowRewrite) and they need neither another
// pen nor the other character set, so rewriting changes nothing on the
// screen. Owns no state of its own.

#include "platform/term/GlyphCodes.h"
#include "platform/term/ShownScreen.h"
#include "platform/term/TermCodes.h"
#include "platform/ui/Cell.h"

#include <cstdint>

namespace term {

// A cursor motion to a target, as chosen by plan().
struct Motion {
    enum Vertical : uint8_t { vNone, vSteps, vParam, vAbsolute };
    enum Horizontal : uint8_t { hNone, hSteps, hParam, hAbsolute, hRewrite };
    int cost = 0;
    bool absolute = false;        // cup
    bool carriageReturn = false;  // cr first
    bool fromPendingWrap = false; // the next glyph continues on the next row
    Vertical vertical = vNone;
    Horizontal horizontal = hNone;
};

class MotionPlanner {
public:
    MotionPlanner(const TermCodes& codes, const GlyphCodes& glyphs, const ShownScreen& shown)
        : codes_(codes), glyphs_(glyphs), shown_(shown) {}

    // Moves the cursor to (x, y) of frame row `row` (nullptr: no rewriting)
    // the cheapest way; `thenWrite`: a glyph is written there next, so a
    // pending wrap may carry the cursor on.
    void moveTo(int x, int y, const ui::Cell* row, bool thenWrite, TermState& st, Bytes& out) const;
    // The cheapest motion to (x, y) from `st`.
    Motion plan(int x, int y, const ui::Cell* row, bool thenWrite, const TermState& st) const;
    // Appends the motion `m` that plan() chose for (x, y).
    void apply(const Motion& m, int x, int y, const ui::Cell* row, TermState& st, Bytes& out) const;
    // Appends the motion along the cursor's row to `x` of the kind chosen.
    void emitHorizontal(Motion::Horizontal how, int x, const ui::Cell* row, TermState& st,
                        Bytes& out) const;
    // The motion along row `y` from `from` back to x < from without rewriting.
    Motion backMotion(int y, int from, int x) const;
    // Moves the cursor from the left on row `y` to `x` by writing the
    // unchanged cells between again, where that is the motion moveTo would
    // choose; returns false otherwise.
    bool rewriteGap(int y, const ui::Cell* row, int x, TermState& st, Bytes& out) const;
    // The bytes of writing the unchanged cells [from, to) of row `y` again
    // with the cursor at `from` in `attr` and that character set, where
    // moveTo would choose that over a motion to `to`; -1 otherwise.
    int rewriteLength(int y, const ui::Cell* row, int from, int to, int attr, bool alternate) const;

    // Sets the attribute (the character set) in effect, where the terminal
    // would show the difference.
    void setAttr(uint8_t attr, TermState& st, Bytes& out) const {
        if (st.attr == attr) return;
        if (st.attr >= 0 && codes_.pen(st.attr) == codes_.pen(attr)) {
            st.attr = attr;
            return;
        }
        changeAttr(attr, st, out);
    }
    void setAlternate(bool on, TermState& st, Bytes& out) const {
        if (st.alternate != on) changeAlternate(on, st, out);
    }

private:
    // setAttr and setAlternate where the terminal shows the change.
    void changeAttr(uint8_t attr, TermState& st, Bytes& out) const;
    void changeAlternate(bool on, TermState& st, Bytes& out) const;
    // plan() where the cursor's row is known and its column is not; `best`
    // is cup.
    Motion planFromUnknownColumn(int x, int y, const ui::Cell* row, const TermState& st,
                                 Motion best) const;
    // Makes `best` a carriage return, then `v` (which costs `vertical`) and
    // the horizontal motion from the margin to x, where that costs less.
    void tryCarriageReturn(int x, int y, const ui::Cell* row, const TermState& st,
                           Motion::Vertical v, int vertical, Motion& best) const;
    // moveTo on the cursor's row, no wrap pending.
    void moveAlongRow(int x, int y, const ui::Cell* row, TermState& st, Bytes& out) const;
    int horizontalCost(int from, int to, int y, const ui::Cell* row, const TermState& st,
                       Motion::Horizontal& how) const;
    int verticalCost(int from, int to, Motion::Vertical& how) const;
    int rewriteCost(int from, int to, int y, const ui::Cell* row, const TermState& st,
                    int limit) const;
    // Writes the cells [from, to) of row y again, which rewriteCost allowed.
    void rewriteCells(int from, int to, int y, const ui::Cell* row, TermState& st,
                      Bytes& out) const;

    const TermCodes& codes_;
    const GlyphCodes& glyphs_;
    const ShownScreen& shown_;
};

} // namespace term
