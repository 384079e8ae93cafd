#pragma once
// The frame: the picture the views draw into, one Cell per screen position,
// plus the text cursor the focused view asks for. The terminal layer compares
// it with what it sent last and writes only the difference.

#include "Cell.h"
#include "Geometry.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace ui {

enum class CursorShape : uint8_t { Underline, Block };

class ScreenBuffer {
public:
    ScreenBuffer() = default;
    ScreenBuffer(int width, int height) { resize(width, height); }

    // Sets a new size; every cell becomes a blank in light grey on black.
    void resize(int width, int height) {
        width_ = std::max(0, width);
        height_ = std::max(0, height);
        // The allocator leaves new cells unset; fillCells sets them four at a time.
        cells_.resize(static_cast<size_t>(width_) * height_);
        fillCells(cells_.data(), static_cast<long>(cells_.size()), Cell{});
        versions_.resize(static_cast<size_t>(height_));
        for (auto& v : versions_)
            v = nextVersion();
    }

    int width() const { return width_; }
    int height() const { return height_; }
    // Writing access to a row gives it a new version (see rowVersion).
    Cell* row(int y) {
        versions_[static_cast<size_t>(y)] = nextVersion();
        return cells_.data() + static_cast<size_t>(y) * width_;
    }
    const Cell* row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
    Cell& at(int x, int y) {
        versions_[static_cast<size_t>(y)] = nextVersion();
        return cells_[static_cast<size_t>(y) * width_ + x];
    }
    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
    const CellVector& cells() const { return cells_; }

    // A number that changes whenever row y may have been written. Numbers
    // come from one counter shared by all buffers, so two rows, of this
    // buffer or of a copy, with the same number hold the same cells: whoever
    // compares frames can skip the rows whose number it has seen. The write
    // must follow the writing access at once.
    uint64_t rowVersion(int y) const { return versions_[static_cast<size_t>(y)]; }
    const uint64_t* rowVersions() const { return versions_.data(); }

    // The text cursor, in screen coordinates.
    Point cursor;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::Underline;

private:
    static uint64_t nextVersion() {
        static std::atomic<uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    int width_ = 0;
    int height_ = 0;
    CellVector cells_;
    std::vector<uint64_t> versions_;
};

} // namespace ui
