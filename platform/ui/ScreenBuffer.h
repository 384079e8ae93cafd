#pragma once
// The frame: the picture the views draw into, one Cell per screen position,
// plus the text cursor the focused view asks for. The terminal layer compares
// it with what it sent last and writes only the difference.

#include "Cell.h"
#include "Geometry.h"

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
        cells_.assign(static_cast<size_t>(width_) * height_, Cell{});
    }

    int width() const { return width_; }
    int height() const { return height_; }
    Cell* row(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
    const Cell* row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
    Cell& at(int x, int y) { return cells_[static_cast<size_t>(y) * width_ + x]; }
    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
    const std::vector<Cell>& cells() const { return cells_; }

    // The text cursor, in screen coordinates.
    Point cursor;
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::Underline;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
};

} // namespace ui
