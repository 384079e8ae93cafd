#include "platform/term/ShownScreen.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace term {

void ShownScreen::resize(int width, int height) {
    width_ = width;
    height_ = height;
    // The allocator leaves new cells unset; fillCells sets them four at a time.
    cells_.resize(static_cast<size_t>(width_) * height_);
    ui::fillCells(cells_.data(), static_cast<long>(cells_.size()), ui::Cell{});
    glyphs_.assign(static_cast<size_t>(height_), RowGlyphs::NoWide);
    stale_.assign(static_cast<size_t>(height_), 1);
    sentVersion_.assign(static_cast<size_t>(height_), 0);
    hash_.assign(static_cast<size_t>(height_), 0);
    hashKnown_.assign(static_cast<size_t>(height_), 0);
}

void ShownScreen::invalidate() {
    std::fill(stale_.begin(), stale_.end(), 1);
    std::fill(sentVersion_.begin(), sentVersion_.end(), 0);
    state = TermState{};
    cursorVisible = -1;
    cursorShape = -1;
}

void ShownScreen::backup() {
    // Copied as bytes into cells the allocator leaves unset.
    cellsBackup_.resize(cells_.size());
    std::memcpy(cellsBackup_.data(), cells_.data(), sizeof(ui::Cell) * cells_.size());
    staleBackup_ = stale_;
    hashBackup_ = hash_;
    hashKnownBackup_ = hashKnown_;
    glyphsBackup_ = glyphs_;
}

void ShownScreen::swapBackup() {
    std::swap(cells_, cellsBackup_);
    std::swap(glyphs_, glyphsBackup_);
    std::swap(stale_, staleBackup_);
    std::swap(hash_, hashBackup_);
    std::swap(hashKnown_, hashKnownBackup_);
}

void ShownScreen::moveBand(int top, int bottom, int shift, int blank) {
    const int n = std::abs(shift);
    assert(n >= 1 && bottom - top + 1 > n);
    const int uncoveredFrom = shift > 0 ? bottom - n + 1 : top;
    const int uncoveredTo = uncoveredFrom + n - 1;
    // The rows' flags and hashes move along with them.
    const auto w = static_cast<std::ptrdiff_t>(width_);
    auto rowAt = [&](int y) { return cells_.begin() + y * w; };
    auto move = [&](auto& v) {
        if (shift > 0)
            std::move(v.begin() + top + n, v.begin() + bottom + 1, v.begin() + top);
        else
            std::move_backward(v.begin() + top, v.begin() + bottom + 1 - n, v.begin() + bottom + 1);
    };
    if (shift > 0)
        std::move(rowAt(top + n), rowAt(bottom + 1), rowAt(top));
    else
        std::move_backward(rowAt(top), rowAt(bottom + 1 - n), rowAt(bottom + 1));
    move(stale_);
    move(hash_);
    move(hashKnown_);
    move(glyphs_);
    for (int y = uncoveredFrom; y <= uncoveredTo; ++y) {
        if (blank >= 0)
            ui::fillCells(&*rowAt(y), width_, ui::Cell{' ', static_cast<uint8_t>(blank)});
        glyphs_[y] = RowGlyphs::NoWide;
        stale_[y] = blank >= 0 ? 0 : 1;
        hashKnown_[y] = 0;
    }
}

void ShownScreen::blankOrphans(int y, int n, int corner) {
    // Those are the cells shown as a blank: a tail, and a wide character,
    // without the other half, found eight cells at a time. `carried`: the
    // first cell of the group is the tail of a pair that the group before
    // ends with.
    ui::Cell* cells = row(y);
    unsigned carried = 0;
    for (int base = 0; base < n; base += 8) {
        const int count = std::min(8, n - base);
        const PairCells k = pairCells(cells + base, count);
        if ((k.wide | k.tail) == 0) {
            carried = 0;
            continue;
        }
        const bool tailNext = base + 8 < n && cells[base + 8].ch == ui::wideTail;
        unsigned heads = k.wide & (k.tail >> 1 | (tailNext ? 0x80u : 0u));
        if (corner >= base && corner < base + 8) heads &= ~(1u << (corner - base));
        const unsigned orphans = (k.wide & ~heads) | (k.tail & ~((heads << 1) | carried));
        for (unsigned m = orphans; m != 0; m &= m - 1)
            cells[base + std::countr_zero(m)].ch = ' ';
        carried = heads >> 7;
    }
}

} // namespace term
