#pragma once
// The terminal writer's model of what the terminal shows: the cells of each
// row, whether a row's contents are known at all, the frame row version a
// row holds, a cached hash of each row, and the terminal's state (cursor,
// attribute, character set, pending wrap, cursor visibility and shape).
//
// Invariants, after every flush:
// - cells() equal what the terminal shows, in every row that is not stale;
//   a stale row's cells mean nothing. A wide character's half without the
//   other half is a blank here, as on the terminal.
// - sentVersion(y) is the frame row version that row y shows, or 0 (which
//   no frame row has) where that is not known; it may be trusted only while
//   the rows have not moved with a scroll, which moveBand() takes care of.
// - Where hashKnown, the hash equals rowHash of the row's cells.
// - glyphs(y) is NoWide only where row y holds no wide character or tail.
// - state describes the terminal: a field that is not known is -1 (cursor,
//   attribute), and a glyph written next goes where state says.

#include "platform/term/CellLayout.h"
#include "platform/ui/Cell.h"

#include <cstdint>
#include <vector>

namespace term {

// The terminal's state as far as it is known.
struct TermState {
    int x = -1; // cursor column; -1: unknown
    int y = -1;
    bool pendingWrap = false;  // wrote the last column; the next glyph wraps
    int attr = -1;             // PC attribute in effect; -1: unknown
    bool alternate = false;    // alternate character set on
    unsigned styleChanges = 0; // attribute and character set changes sent
};

class ShownScreen {
public:
    // Sets the size in cells: every cell a blank, every row stale.
    void resize(int width, int height);
    // Forgets what the terminal shows: every row stale, the versions, the
    // state and the cursor's visibility and shape unknown.
    void invalidate();
    int width() const { return width_; }
    int height() const { return height_; }

    ui::Cell* row(int y) { return &cells_[static_cast<size_t>(y) * width_]; }
    const ui::Cell* row(int y) const { return &cells_[static_cast<size_t>(y) * width_]; }
    bool stale(int y) const { return stale_[y] != 0; }
    void setStale(int y, bool stale) { stale_[y] = stale ? 1 : 0; }
    RowGlyphs glyphs(int y) const { return glyphs_[y]; }
    void setGlyphs(int y, RowGlyphs g) { glyphs_[y] = g; }
    const uint64_t* sentVersions() const { return sentVersion_.data(); }
    void setSentVersion(int y, uint64_t v) { sentVersion_[y] = v; }

    // The hash of row y, measured once after each change.
    uint64_t hash(int y) {
        if (!hashKnown_[y]) {
            hash_[y] = rowHash(row(y), width_);
            hashKnown_[y] = 1;
        }
        return hash_[y];
    }
    // Records the hash of row y, where it is known (`known`), or forgets it.
    void setHash(int y, bool known, uint64_t h) {
        hashKnown_[y] = known ? 1 : 0;
        if (known) hash_[y] = h;
    }

    // Keeps a copy of the cells, flags and hashes for a trial that may be
    // undone; swapBackup() exchanges the copy and the model.
    void backup();
    void swapBackup();
    // The copy's row y and whether it is stale.
    const ui::Cell* backupRow(int y) const {
        return &cellsBackup_[static_cast<size_t>(y) * width_];
    }
    bool backupStale(int y) const { return staleBackup_[y] != 0; }

    // Moves the rows [top, bottom] up by `shift` (negative: down), as a
    // scroll of that band does; the rows it uncovers become blanks in
    // attribute `blank`, or stale where that is -1.
    void moveBand(int top, int bottom, int shift, int blank);

    // Turns the cells of row y that the terminal shows as blanks - a wide
    // character's half without the other - into blanks. `n`: the cells the
    // frame covers; `corner`: a column whose wide character is kept blank,
    // or -1.
    void blankOrphans(int y, int n, int corner);

    TermState state;
    int cursorVisible = -1; // -1: unknown
    int cursorShape = -1;   // -1: unknown
    // Motion may rewrite unchanged cells only while the cells describe the
    // row the terminal has; inserting or deleting characters ends that.
    bool allowRewrite = true;

private:
    int width_ = 0;
    int height_ = 0;
    ui::CellVector cells_;          // width_ x height_
    std::vector<RowGlyphs> glyphs_; // per row: may hold wide characters or tails
    std::vector<uint8_t> stale_;    // per row: contents unknown
    std::vector<uint64_t> sentVersion_;
    std::vector<uint64_t> hash_;
    std::vector<uint8_t> hashKnown_;
    ui::CellVector cellsBackup_;
    std::vector<RowGlyphs> glyphsBackup_;
    std::vector<uint8_t> staleBackup_, hashKnownBackup_;
    std::vector<uint64_t> hashBackup_;
};

} // namespace term
