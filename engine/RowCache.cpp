// The kept rows of an editor's view.

#include "engine/RowCache.h"

namespace engine {

void RowCache::fit(int height, uint16_t newColours) {
    if (rows.size() != static_cast<size_t>(height) || colours != newColours) {
        rows.assign(static_cast<size_t>(height), Row{});
        colours = newColours;
    }
}

RowCache::Row& RowCache::rowFor(int line) {
    Row& c = rows[static_cast<size_t>(line) % rows.size()];
    if (c.line != line) {
        // Made afresh by the caller, whatever the columns needed.
        c.line = line;
        c.columns = -1;
        c.complete = false;
        c.resumeColumn = 0;
        c.resumeBytes = 0;
    }
    return c;
}

const RowCache::Row* RowCache::find(int line) const {
    if (rows.empty() || line < 0) return nullptr;
    const Row& c = rows[static_cast<size_t>(line) % rows.size()];
    return c.line == line ? &c : nullptr;
}

void RowCache::forget(int line, Reach reach) {
    if (rows.empty() || line < 0) return;
    if (reach == Reach::Line) {
        Row& c = rows[static_cast<size_t>(line) % rows.size()];
        if (c.line == line) c.line = -1;
        return;
    }
    for (Row& c : rows)
        if (c.line >= line) c.line = -1;
}

void RowCache::keepUpTo(int line, uint16_t anchorBytes, int anchorColumn, uint16_t count) {
    if (rows.empty() || line < 0) return;
    Row& c = rows[static_cast<size_t>(line) % rows.size()];
    if (c.line != line) return;
    // The columns from the anchor on are formatted again; where the row did
    // not reach that far yet, from where it could go on before.
    if (anchorColumn <= c.columns) {
        c.columns = static_cast<int16_t>(anchorColumn);
        c.resumeColumn = static_cast<int16_t>(anchorColumn);
        c.resumeBytes = anchorBytes;
    } else {
        c.columns = c.resumeColumn;
    }
    c.complete = false;
    c.bytes = static_cast<uint16_t>(c.bytes + count);
}

} // namespace engine
