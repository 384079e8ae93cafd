#pragma once
// Points and rectangles in cell coordinates. A rectangle runs from its
// top-left corner `a` to `b`, the corner one past its bottom-right cell.

#include <algorithm>
#include <cstdint>

namespace ui {

struct Point {
    int16_t x = 0;
    int16_t y = 0;

    constexpr Point() = default;
    constexpr Point(int x_, int y_) : x(static_cast<int16_t>(x_)), y(static_cast<int16_t>(y_)) {}
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const Point&) const = default;
};

struct Rect {
    Point a;
    Point b;

    constexpr Rect() = default;
    constexpr Rect(int ax, int ay, int bx, int by) : a(ax, ay), b(bx, by) {}
    constexpr Rect(Point a_, Point b_) : a(a_), b(b_) {}

    constexpr int width() const { return b.x - a.x; }
    constexpr int height() const { return b.y - a.y; }
    constexpr bool isEmpty() const { return a.x >= b.x || a.y >= b.y; }
    constexpr bool contains(Point p) const {
        return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
    }
    constexpr bool operator==(const Rect&) const = default;

    // Moves the rectangle by (dx, dy).
    constexpr Rect& move(int dx, int dy) {
        a = {a.x + dx, a.y + dy};
        b = {b.x + dx, b.y + dy};
        return *this;
    }
    // Moves the left and top edges by (-dx, -dy) and the others by (dx, dy).
    constexpr Rect& grow(int dx, int dy) {
        a = {a.x - dx, a.y - dy};
        b = {b.x + dx, b.y + dy};
        return *this;
    }
    // Shrinks to the common part of both rectangles (may become empty).
    constexpr Rect& intersect(const Rect& r) {
        a = {std::max(a.x, r.a.x), std::max(a.y, r.a.y)};
        b = {std::min(b.x, r.b.x), std::min(b.y, r.b.y)};
        return *this;
    }
    // Grows to the smallest rectangle holding both.
    constexpr Rect& unite(const Rect& r) {
        a = {std::min(a.x, r.a.x), std::min(a.y, r.a.y)};
        b = {std::max(b.x, r.b.x), std::max(b.y, r.b.y)};
        return *this;
    }
};

} // namespace ui
