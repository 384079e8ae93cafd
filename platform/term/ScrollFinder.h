#pragma once
// The finder of rows that moved together: compares the frame's changed rows
// with the rows the terminal shows, by their hashes, and finds the band of
// whole rows whose contents moved up or down by the same number of rows
// since the last frame (a window that scrolled), so that the terminal can
// move them instead of having them written again.
//
// Invariants: a band found brings at least minMatchedRows changed rows back
// to what the terminal shows, never covers the whole screen (line feed and
// reverse index would scroll it by accident), and moves in a direction the
// terminal can scroll. Owns the hashes of the frame's rows of the last
// search (framesHashed()), and its scratch tables.

#include "platform/term/ShownScreen.h"
#include "platform/ui/ScreenBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace term {

// A band of whole rows [top, bottom] whose contents move up by `shift` rows
// (negative: down); the rows it uncovers become blank.
struct Scroll {
    int top = 0;
    int bottom = -1;
    int shift = 0;
};

class ScrollFinder {
public:
    // Fewer changed rows than this are written as they are: a typed key or
    // a moved cursor changes one or two rows, and they stay as fast as
    // before.
    static constexpr size_t minChangedRows = 3;

    // Finds the band in `frame` whose rows, changed ones among `rows`, the
    // terminal shows shifted (`shown`, whose row hashes it measures); false
    // where none saves enough. `canUp` / `canDown`: the directions the
    // terminal can scroll a band in.
    bool find(const ui::ScreenBuffer& frame, const std::vector<int>& rows, ShownScreen& shown,
              bool canUp, bool canDown, Scroll& sc);
    // Forgets the frame's hashes: a new frame is being flushed.
    void forget() { framesHashed_ = false; }
    // Whether the last find() hashed the frame's rows, and row y's hash.
    bool framesHashed() const { return framesHashed_; }
    uint64_t frameHash(int y) const { return newHash_[y]; }

private:
    // A shift must bring at least this many changed rows back to what the
    // terminal shows to be worth a trial.
    static constexpr int minMatchedRows = 2;

    std::vector<uint64_t> newHash_, oldHash_;
    std::vector<uint8_t> changed_;
    bool framesHashed_ = false;
    std::vector<int> shiftMatches_; // per shift: changed rows it brings back
    std::vector<int> hashSlot_, sameHashNext_;
    std::vector<int> shifts_; // the shifts some changed row matches
};

} // namespace term
