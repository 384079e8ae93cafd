#pragma once
// The rows an editor painted while nothing was selected, kept by line
// number, so that a scroll or an edit of one line formats only the lines it
// brings into view or changed.
//
// Contract: the cache has one slot per row of the view; line n lives in
// slot n % that height, and a slot holds at most one line. The editor fits
// the cache to its height and colours before painting (fit()), takes a
// line's slot to fill or extend it (rowFor()), and tells it of every edit:
// a line whose bytes changed is forgotten (forget()), or, after an
// insertion that left its start alone, cut back to what stayed
// (keepUpTo()); a reset of the text or new character widths clear() it.
//
// Invariants of a slot that holds a line (line >= 0):
//   - cells[0 .. columns) are that line's columns as the formatter makes
//     them from the current text in the cache's colours;
//   - complete: the line ended inside those columns, and blanks in the
//     normal colour follow it;
//   - bytes is the distance from the line's start to the next line's start
//     (or to the end of the text), whether or not the row is complete;
//   - resumeColumn <= columns, and the character resumeBytes after the line
//     start begins at column resumeColumn: formatting may go on from there.

#include "platform/ui/Cell.h"

#include <cstdint>
#include <vector>

namespace engine {

class RowCache {
public:
    // A row holds this many cells; text columns from here on are never shown.
    static constexpr int cellsPerRow = 256;

    struct Row {
        int line = -1;         // the text line held; -1: none
        int16_t columns = 0;   // cells[0 .. columns) hold its columns
        bool complete = false; // it ended inside them: blanks follow
        uint16_t bytes = 0;    // from its start to the next line's start
        // Formatting may go on from the character `resumeBytes` after the
        // line start, which begins at column resumeColumn <= columns.
        int16_t resumeColumn = 0;
        uint16_t resumeBytes = 0;
        ui::Cell cells[cellsPerRow];
    };

    // Which rows an edit of a line makes stale.
    enum class Reach { Line, LineAndAfter };

    // Forgets every row.
    void clear() { rows.clear(); }
    // Makes the cache `height` slots (height > 0) of rows in `colours`;
    // forgets every row when either differs from before.
    void fit(int height, uint16_t colours);
    // The slot of `line` (line >= 0, the cache fitted), emptied for it
    // (nothing formatted) when it held another line.
    Row& rowFor(int line);
    // The kept row of `line`, or nullptr.
    const Row* find(int line) const;
    // Forgets the kept row of `line` alone, or of it and all lines after.
    void forget(int line, Reach reach);
    // After `count` bytes without a line end were inserted into `line`, whose
    // characters before the one `anchorBytes` after the line start, at column
    // anchorColumn, stayed as they were: its kept row keeps those columns.
    void keepUpTo(int line, uint16_t anchorBytes, int anchorColumn, uint16_t count);

private:
    std::vector<Row> rows;
    uint16_t colours = 0; // the colour pair the cells were made in
};

} // namespace engine
