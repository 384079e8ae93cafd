#pragma once
// The row writer's choice between plain writing and shifting: where a text
// moved sideways by a few cells, deleting k cells at one place of the row
// and inserting k at another moves the rest of it on the terminal, and only
// the k new cells are written. Each shift that brings the rest of the row
// back is tried against plain writing, and the shortest bytes win (plain
// writing wins a tie).
//
// Invariants: a shift is tried only on a row the frame covers whole and the
// model knows; no shift cuts a wide character that the model or the frame
// holds; while characters are inserted or deleted, motions do not rewrite
// cells (the model's allowRewrite is false only inside a trial). Owns the
// scratch bytes of its trials, which live only during one row.

#include "platform/term/CellLayout.h"
#include "platform/term/GlyphCodes.h"
#include "platform/term/MotionPlanner.h"
#include "platform/term/RowPainter.h"
#include "platform/term/ShownScreen.h"
#include "platform/term/TermCodes.h"

namespace term {

class RowShifter {
public:
    RowShifter(const TermCodes& codes, const GlyphCodes& glyphs, ShownScreen& shown,
               const MotionPlanner& motion, const RowPainter& painter, const FlushedFrame& frame)
        : codes_(codes), glyphs_(glyphs), shown_(shown), motion_(motion), painter_(painter),
          frame_(frame) {}

    // Writes the changed cells [first, last] of frame row `row` at row y,
    // plainly or shifted, whichever is shorter. `fullWidth`: the frame
    // covers the whole terminal row.
    void emitRow(int y, const ui::Cell* row, int first, int last, bool fullWidth, TermState& st,
                 Bytes& out);

private:
    // Shifts of more cells than this are written plainly.
    static constexpr int maxShift = 4;
    static_assert(maxShift <= TermCodes::maxShiftCells,
                  "the lengths of insertion and deletion are kept for the shifts tried");
    // Changed spans shorter than this are always written plainly.
    static constexpr int minShiftSpan = 4;

    // A shift emitRow tries: k cells inserted at `first` (shift k), or
    // deleted there (shift -k), and the places lo and hi of the other end.
    struct Candidate {
        int shift;
        int lo, hi;
        bool lead = false; // the deletion's first cell is written after it
    };
    // The shifts that bring the rest of the row (from `first`) back, in the
    // order they are tried, into `candidates` (room for 2 x maxShift);
    // answers their count. With `wide`, those that would cut a wide
    // character are left out.
    template <bool wide>
    int shiftCandidates(const ui::Cell* row, const ui::Cell* old, int first, int last,
                        Candidate* candidates) const;
    // The shifted trials of a row, kept where shorter than the best so far
    // (best_, haveShift_, bestState): k cells deleted at `first` and opened
    // at `lo` or `hi` (tryDeletion; with `lead` the cell at `first` is
    // written after the deletion), or k cells deleted at `lo` or `hi` and
    // inserted at `first` (tryInsertion; tryShift builds one such trial
    // with emitRowShifted).
    void tryDeletion(int y, const ui::Cell* row, int first, int k, int lo, int hi, bool lead,
                     const TermState& st, TermState& bestState);
    void tryInsertion(int y, const ui::Cell* row, int first, int k, int lo, int hi,
                      const TermState& st, TermState& bestState);
    void tryShift(int y, const ui::Cell* row, int first, int shift, int pos, const TermState& st,
                  TermState& bestState);
    bool emitRowShifted(int y, const ui::Cell* row, int first, int shift, int pos, TermState& st,
                        Bytes& out);
    // The bytes of an insertion trial after its motion to the deletion at
    // `pos` from `st`, where that is simple enough to know without writing
    // it; -1 otherwise (and where the trial needs no deletion).
    int closingCost(int y, const ui::Cell* row, int first, int k, int pos,
                    const TermState& st) const;
    // Writes that closing.
    void emitClosing(int y, const ui::Cell* row, int first, int k, int pos, TermState& st,
                     Bytes& out) const;
    // The bytes that open k cells at `pos` and write them after a deletion
    // left the cursor at `first` in state `st`, where that is simple enough
    // to know without writing it; -1 otherwise.
    int openingCost(int y, const ui::Cell* row, int first, int k, int pos,
                    const TermState& st) const;
    // Writes that opening.
    void emitOpening(int y, const ui::Cell* row, int first, int k, int pos, TermState& st,
                     Bytes& out) const;

    const TermCodes& codes_;
    const GlyphCodes& glyphs_;
    ShownScreen& shown_;
    const MotionPlanner& motion_;
    const RowPainter& painter_;
    const FlushedFrame& frame_;
    // The best trial so far (haveShift_: there is one), the trial being
    // built, a deletion shared by two trials, and the plain writing.
    Bytes best_, trial_, prefix_, plain_;
    bool haveShift_ = false;
};

} // namespace term
