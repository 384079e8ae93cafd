// Vertical scrolling for the screen writer: finding a band of rows whose
// contents moved up or down together since the last frame (a window that
// scrolled), and moving them on the terminal - with a scrolling region and
// index, reverse index or scrolling by n rows, or with line insertion and
// deletion - so that only the rows it uncovers and the cells that still
// differ are written. A scroll is only sent when the whole frame, written
// after it, costs fewer bytes than writing the changed rows as they are.

#include "platform/term/ScreenWriter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace term {

namespace {

// Fewer changed rows than this are written as they are: a typed key or a
// moved cursor changes one or two rows, and they stay as fast as before.
constexpr size_t minChangedRows = 3;
// A shift must bring at least this many changed rows back to what the
// terminal shows to be worth a trial.
constexpr int minMatchedRows = 2;

// A row's hash, in four lanes of two cells at a time; equal hashes are
// confirmed by comparing the cells.
uint64_t rowHash(const ui::Cell* row, int w) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(row);
    const size_t size = sizeof(ui::Cell) * static_cast<size_t>(w);
    uint64_t a = 0x9e3779b97f4a7c15ull, b = 0xc2b2ae3d27d4eb4full;
    uint64_t c = 0x165667b19e3779f9ull, d = 0x27d4eb2f165667c5ull;
    size_t i = 0;
    // Each word is loaded by itself: copied as one block of 32 bytes, the
    // words went through the stack (19 instructions a block instead of 12).
    auto word = [&](size_t at) {
        uint64_t u;
        std::memcpy(&u, bytes + at, 8);
        return u;
    };
    for (; i + 32 <= size; i += 32) {
        a = (a ^ word(i)) * 0xff51afd7ed558ccdull;
        b = (b ^ word(i + 8)) * 0xc4ceb9fe1a85ec53ull;
        c = (c ^ word(i + 16)) * 0xff51afd7ed558ccdull;
        d = (d ^ word(i + 24)) * 0xc4ceb9fe1a85ec53ull;
    }
    for (; i < size; i += 4) {
        uint32_t u;
        std::memcpy(&u, bytes + i, 4);
        a = (a ^ u) * 0x100000001b3ull;
    }
    uint64_t h =
        (a ^ std::rotl(b, 31) ^ std::rotl(c, 17) ^ std::rotl(d, 47)) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

int differingCells(const ui::Cell* a, const ui::Cell* b, int w) {
    // Compared as 32-bit words, which vectorises.
    static_assert(sizeof(ui::Cell) == 4);
    unsigned n = 0;
    for (int x = 0; x < w; ++x) {
        uint32_t u, v;
        std::memcpy(&u, a + x, 4);
        std::memcpy(&v, b + x, 4);
        n += static_cast<unsigned>(u != v);
    }
    return static_cast<int>(n);
}

} // namespace

void ScreenWriter::setupScrolling() {
    indn_ = makeParamCap(caps_.indn, "\033[%p1%dS", 'S', false);
    rin_ = makeParamCap(caps_.rin, "\033[%p1%dT", 'T', false);
    il_ = makeParamCap(caps_.il, "\033[%p1%dL", 'L', false);
    dl_ = makeParamCap(caps_.dl, "\033[%p1%dM", 'M', false);
    ech_ = makeParamCap(caps_.ech, "\033[%p1%dX", 'X', false);
    csrAnsi_ = caps_.csr == "\033[%i%p1%d;%p2%dr";
    const bool region = !caps_.csr.empty();
    const bool insertLine = !caps_.il1.empty() || il_.available();
    const bool deleteLine = !caps_.dl1.empty() || dl_.available();
    // Without a scrolling region, deleting lines above the band and
    // inserting them below it (or the reverse) moves the band alone.
    canScrollUp_ = (region && (!caps_.ind.empty() || indn_.available() || deleteLine)) ||
                   (insertLine && deleteLine);
    canScrollDown_ = (region && (!caps_.ri.empty() || rin_.available() || insertLine)) ||
                     (insertLine && deleteLine);
}

bool ScreenWriter::paintWithScroll(const ui::ScreenBuffer& frame, std::vector<int>& rows,
                                   bool wantCursor, Bytes& out) {
    if (!canScrollUp_ && !canScrollDown_) return false;
    // A scroll moves whole terminal rows, so the frame must cover them.
    if (rows.size() < minChangedRows || frame.width() < width_ || height_ < 3) return false;
    Scroll sc;
    if (!findScroll(frame, rows, sc)) return false;

    // Copied as bytes into cells the allocator leaves unset.
    shownBackup_.resize(shown_.size());
    std::memcpy(shownBackup_.data(), shown_.data(), sizeof(ui::Cell) * shown_.size());
    staleBackup_ = stale_;
    shownHashBackup_ = shownHash_;
    hashKnownBackup_ = hashKnown_;
    shownGlyphsBackup_ = shownGlyphs_;
    auto swapBackup = [&] {
        std::swap(shown_, shownBackup_);
        std::swap(shownGlyphs_, shownGlyphsBackup_);
        std::swap(stale_, staleBackup_);
        std::swap(shownHash_, shownHashBackup_);
        std::swap(hashKnown_, hashKnownBackup_);
    };
    scratchScroll_.clear();
    State scrolled = state_;
    emitScroll(frame, sc, scrolled, scratchScroll_);
    changedRows(frame, rowsAfterScroll_, false);
    paint(frame, rowsAfterScroll_, wantCursor, scrolled, scratchScroll_);

    // Where the scroll is clearly cheaper - the cells that differ now, which
    // cost about a byte each to write, are more than twice its bytes -
    // writing the rows is not tried. Otherwise the rows are written as they
    // are until that is longer than the scroll, which wins only if shorter.
    const size_t enough = scratchScroll_.size() * 2;
    size_t differing = 0;
    for (size_t i = 0; i < rows.size() && differing <= enough; ++i) {
        const int y = rows[i];
        differing +=
            staleBackup_[y]
                ? static_cast<size_t>(width_)
                : static_cast<size_t>(differingCells(
                      frame.row(y), &shownBackup_[static_cast<size_t>(y) * width_], width_));
    }
    bool scroll = enough < differing;
    State plain = state_;
    if (!scroll) {
        swapBackup();
        scratchPlain_.clear();
        scroll = !paint(frame, rows, wantCursor, plain, scratchPlain_, scratchScroll_.size()) ||
                 scratchScroll_.size() < scratchPlain_.size();
        if (scroll) swapBackup();
    }
    if (scroll) {
        out += scratchScroll_;
        state_ = scrolled;
        rows.swap(rowsAfterScroll_);
    } else {
        out += scratchPlain_;
        state_ = plain;
    }
    return true;
}

uint64_t ScreenWriter::shownHash(int y) {
    if (!hashKnown_[y]) {
        shownHash_[y] = rowHash(&shown_[static_cast<size_t>(y) * width_], width_);
        hashKnown_[y] = 1;
    }
    return shownHash_[y];
}

bool ScreenWriter::findScroll(const ui::ScreenBuffer& frame, const std::vector<int>& rows,
                              Scroll& sc) {
    const int w = width_;
    const int h = std::min(height_, frame.height());
    auto shownRow = [&](int y) { return &shown_[static_cast<size_t>(y) * w]; };
    // The shown rows' hashes come from the cache; of the frame's rows only
    // the changed ones are hashed, the others hash as shown.
    changed_.assign(static_cast<size_t>(h), 0);
    for (int y : rows)
        changed_[y] = 1;
    newHash_.resize(static_cast<size_t>(h));
    oldHash_.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        oldHash_[y] = stale_[y] ? 0 : shownHash(y);
        newHash_[y] = changed_[y] ? rowHash(frame.row(y), w) : oldHash_[y];
    }
    framesHashed_ = true;
    auto changed = [&](int y) { return changed_[y] != 0; };
    auto moved = [&](int y, int src) {
        return !stale_[src] && newHash_[y] == oldHash_[src] &&
               std::memcmp(frame.row(y), shownRow(src), sizeof(ui::Cell) * w) == 0;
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
        if (stale_[src]) continue;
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
        if (shift > 0 ? !canScrollUp_ : !canScrollDown_) continue;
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
        if (y < 0 || y >= h || src < 0 || src >= h || stale_[src]) return false;
        int afterShift = differingCells(frame.row(y), shownRow(src), w);
        int inPlace = stale_[y] ? w : differingCells(frame.row(y), shownRow(y), w);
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
    return !(sc.top == 0 && sc.bottom == height_ - 1);
}

int ScreenWriter::blankAttrFor(const ui::ScreenBuffer& frame, int from, int to) const {
    // The attribute of the most blanks; the lowest of several.
    int count[256] = {};
    int best = -1, most = 0;
    for (int y = from; y <= to; ++y) {
        const ui::Cell* row = frame.row(y);
        for (int x = 0; x < width_; ++x) {
            if (row[x].ch != ' ') continue;
            const int a = row[x].attr;
            const int n = ++count[a];
            if (n > most || (n == most && a < best)) {
                best = a;
                most = n;
            }
        }
    }
    return best;
}

void ScreenWriter::emitScroll(const ui::ScreenBuffer& frame, const Scroll& sc, State& st,
                              Bytes& out) {
    const int n = std::abs(sc.shift);
    assert(n >= 1 && sc.bottom - sc.top + 1 > n);
    const int uncoveredFrom = sc.shift > 0 ? sc.bottom - n + 1 : sc.top;
    const int uncoveredTo = uncoveredFrom + n - 1;

    // With back colour erase the uncovered rows take the current colours:
    // choose the ones their blanks need, and the writer then knows them.
    int blank = -1;
    if (caps_.backColorErase) {
        int want = blankAttrFor(frame, uncoveredFrom, uncoveredTo);
        if (want >= 0) setAttr(static_cast<uint8_t>(want), st, out);
        if (st.attr >= 0 && !pens_[st.attr].reverse) blank = st.attr;
    }

    appendScrollOp(sc, out);
    // Setting the region homes the cursor on most terminals, and inserting
    // or deleting lines may move it to the left margin: it is unknown now.
    st.x = -1;
    st.y = -1;
    st.pendingWrap = false;

    // The rows' flags and hashes move along with them.
    const auto w = static_cast<std::ptrdiff_t>(width_);
    auto row = [&](int y) { return shown_.begin() + y * w; };
    auto move = [&](auto& v) {
        if (sc.shift > 0)
            std::move(v.begin() + sc.top + n, v.begin() + sc.bottom + 1, v.begin() + sc.top);
        else
            std::move_backward(v.begin() + sc.top, v.begin() + sc.bottom + 1 - n,
                               v.begin() + sc.bottom + 1);
    };
    if (sc.shift > 0)
        std::move(row(sc.top + n), row(sc.bottom + 1), row(sc.top));
    else
        std::move_backward(row(sc.top), row(sc.bottom + 1 - n), row(sc.bottom + 1));
    move(stale_);
    move(shownHash_);
    move(hashKnown_);
    move(shownGlyphs_);
    for (int y = uncoveredFrom; y <= uncoveredTo; ++y) {
        if (blank >= 0) ui::fillCells(&*row(y), width_, ui::Cell{' ', static_cast<uint8_t>(blank)});
        shownGlyphs_[y] = RowGlyphs::NoWide;
        stale_[y] = blank >= 0 ? 0 : 1;
        hashKnown_[y] = 0;
    }
}

void ScreenWriter::appendScrollOp(const Scroll& sc, Bytes& out) {
    const int n = std::abs(sc.shift);
    const bool up = sc.shift > 0;
    Bytes& best = scrollBest_;
    Bytes& candidate = scrollCandidate_;
    best.clear();
    candidate.clear();
    auto consider = [&] {
        if (!candidate.empty() && (best.empty() || candidate.size() < best.size()))
            best.swap(candidate);
        candidate.clear();
    };
    const bool insertLine = !caps_.il1.empty() || il_.available();
    const bool deleteLine = !caps_.dl1.empty() || dl_.available();

    if (!caps_.csr.empty()) {
        // Inside the region: index at its bottom row, reverse index at its
        // top row, or lines deleted or inserted at its top row.
        Bytes& inner = scrollInner_;
        Bytes& option = scrollOption_;
        inner.clear();
        auto innerOption = [&](bool available, int y, auto&& append) {
            if (!available) return;
            option.clear();
            appendCup(0, y, option);
            append(option);
            if (inner.empty() || option.size() < inner.size()) inner.assign(option);
        };
        if (up) {
            innerOption(!caps_.ind.empty(), sc.bottom,
                        [&](Bytes& s) { appendRepeated(caps_.ind, n, s); });
            innerOption(indn_.available(), sc.bottom, [&](Bytes& s) { appendParam(indn_, n, s); });
            innerOption(deleteLine, sc.top, [&](Bytes& s) { appendLines(caps_.dl1, dl_, n, s); });
        } else {
            innerOption(!caps_.ri.empty(), sc.top,
                        [&](Bytes& s) { appendRepeated(caps_.ri, n, s); });
            innerOption(rin_.available(), sc.top, [&](Bytes& s) { appendParam(rin_, n, s); });
            innerOption(insertLine, sc.top, [&](Bytes& s) { appendLines(caps_.il1, il_, n, s); });
        }
        if (!inner.empty()) {
            // The ANSI form is written without terminfo; its parameters
            // default to the whole screen.
            if (csrAnsi_) {
                candidate.clear();
                candidate += "\033[";
                appendNumber(sc.top + 1, candidate);
                candidate += ';';
                appendNumber(sc.bottom + 1, candidate);
                candidate += 'r';
                candidate += inner;
                candidate += "\033[r";
            } else {
                candidate.clear();
                candidate += TermCaps::expand(caps_.csr, sc.top, sc.bottom);
                candidate += inner;
                candidate += TermCaps::expand(caps_.csr, 0, height_ - 1);
            }
            consider();
        }
    }
    // Lines deleted and inserted move the rows below the band for a moment;
    // that is used only where there is no region, or nothing is below.
    if (insertLine && deleteLine && (caps_.csr.empty() || sc.bottom == height_ - 1)) {
        const bool below = sc.bottom < height_ - 1;
        if (up) {
            appendCup(0, sc.top, candidate);
            appendLines(caps_.dl1, dl_, n, candidate);
            if (below) {
                appendCup(0, sc.bottom - n + 1, candidate);
                appendLines(caps_.il1, il_, n, candidate);
            }
        } else {
            if (below) {
                appendCup(0, sc.bottom - n + 1, candidate);
                appendLines(caps_.dl1, dl_, n, candidate);
            }
            appendCup(0, sc.top, candidate);
            appendLines(caps_.il1, il_, n, candidate);
        }
        consider();
    }
    assert(!best.empty());
    out += best;
}

void ScreenWriter::appendLines(const std::string& one, const ParamCap& many, int n,
                               Bytes& out) const {
    if (n == 1 && !one.empty())
        out += one;
    else if (many.available())
        appendParam(many, n, out);
    else
        appendRepeated(one, n, out);
}

} // namespace term
