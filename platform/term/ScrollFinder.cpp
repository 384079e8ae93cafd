#include "platform/term/ScrollFinder.h"

#include "platform/term/CellLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace term {

bool ScrollFinder::find(const ui::ScreenBuffer& frame, const std::vector<int>& rows,
                        ShownScreen& shown, bool canUp, bool canDown, Scroll& sc) {
    const int w = shown.width();
    const int h = std::min(shown.height(), frame.height());
    // The shown rows' hashes come from the model's cache; of the frame's
    // rows only the changed ones are hashed, the others hash as shown.
    changed_.assign(static_cast<size_t>(h), 0);
    for (int y : rows)
        changed_[y] = 1;
    newHash_.resize(static_cast<size_t>(h));
    oldHash_.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        oldHash_[y] = shown.stale(y) ? 0 : shown.hash(y);
        newHash_[y] = changed_[y] ? rowHash(frame.row(y), w) : oldHash_[y];
    }
    framesHashed_ = true;
    auto changed = [&](int y) { return changed_[y] != 0; };
    auto moved = [&](int y, int src) {
        return !shown.stale(src) && newHash_[y] == oldHash_[src] &&
               std::memcmp(frame.row(y), shown.row(src), sizeof(ui::Cell) * w) == 0;
    };

    // For each shift (index shift + h), how many changed rows it may bring
    // back to what the terminal shows, by their hashes: no run of the shift
    // saves more, so a shift that cannot beat the best so far is not
    // scored, and one that matches no changed row at all never is.
    // The shown rows by hash: an open-addressed table of the first row of
    // each hash, the others chained from it.
    size_t slots = 16;
    while (slots < static_cast<size_t>(2 * h))
        slots *= 2;
    hashSlot_.assign(slots, -1);
    sameHashNext_.assign(static_cast<size_t>(h), -1);
    for (int src = 0; src < h; ++src) {
        if (shown.stale(src)) continue;
        size_t at = oldHash_[src] & (slots - 1);
        while (hashSlot_[at] >= 0 && oldHash_[hashSlot_[at]] != oldHash_[src])
            at = (at + 1) & (slots - 1);
        if (hashSlot_[at] < 0) {
            hashSlot_[at] = src;
        } else {
            sameHashNext_[src] = sameHashNext_[hashSlot_[at]];
            sameHashNext_[hashSlot_[at]] = src;
        }
    }
    shiftMatches_.assign(static_cast<size_t>(2 * h + 1), 0);
    shifts_.clear();
    int mostMatches = 0;
    for (int y : rows) {
        size_t at = newHash_[y] & (slots - 1);
        while (hashSlot_[at] >= 0 && oldHash_[hashSlot_[at]] != newHash_[y])
            at = (at + 1) & (slots - 1);
        for (int src = hashSlot_[at]; src >= 0; src = sameHashNext_[src]) {
            int& m = shiftMatches_[static_cast<size_t>(src - y + h)];
            if (m++ == 0) shifts_.push_back(src - y);
            mostMatches = std::max(mostMatches, m);
        }
    }
    if (mostMatches < minMatchedRows) return false;
    // The shifts in the order they are scored: the smaller first, up before
    // down.
    std::sort(shifts_.begin(), shifts_.end(), [](int a, int b) {
        return std::abs(a) != std::abs(b) ? std::abs(a) < std::abs(b) : a > b;
    });

    // For each shift, the longest run of rows that the shift makes equal to
    // what the terminal shows; a run counts the rows it would save, the
    // changed ones. The smallest shift wins a tie.
    int bestScore = 0, bestFirst = 0, bestLast = -1, bestShift = 0;
    for (int shift : shifts_) {
        if (shift == 0 || std::abs(shift) > h - 2) continue;
        if (shift > 0 ? !canUp : !canDown) continue;
        if (shiftMatches_[static_cast<size_t>(shift + h)] <= bestScore) continue;
        const int from = std::max(0, -shift);
        const int to = std::min(h - 1, h - 1 - shift);
        int first = -1, score = 0;
        for (int y = from; y <= to + 1; ++y) {
            if (y <= to && moved(y, y + shift)) {
                if (first < 0) {
                    first = y;
                    score = 0;
                }
                score += changed(y) ? 1 : 0;
                continue;
            }
            if (first >= 0 && score > bestScore) {
                bestScore = score;
                bestFirst = first;
                bestLast = y - 1;
                bestShift = shift;
            }
            first = -1;
        }
    }
    if (bestScore < minMatchedRows) return false;
    // Rows next to the run that the shift brings closer to the frame (a
    // scroll bar's arrow, the row with the thumb) go along.
    auto closer = [&](int y) {
        const int src = y + bestShift;
        if (y < 0 || y >= h || src < 0 || src >= h || shown.stale(src)) return false;
        int afterShift = differingCells(frame.row(y), shown.row(src), w);
        int inPlace = shown.stale(y) ? w : differingCells(frame.row(y), shown.row(y), w);
        return afterShift < inPlace && afterShift * 2 <= w;
    };
    while (closer(bestFirst - 1))
        --bestFirst;
    while (closer(bestLast + 1))
        ++bestLast;

    if (bestShift > 0) {
        sc.top = bestFirst;
        sc.bottom = bestLast + bestShift;
    } else {
        sc.top = bestFirst + bestShift;
        sc.bottom = bestLast;
    }
    sc.shift = bestShift;
    // Line feed and reverse index scroll the whole screen only by accident;
    // the menu bar and the status line keep such a band from happening in
    // the editor, so it is left to plain writing.
    return !(sc.top == 0 && sc.bottom == shown.height() - 1);
}

} // namespace term
