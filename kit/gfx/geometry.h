// Points and rectangles in pixels. A rectangle holds Left..Right-1 by Top..Bottom-1: the
// right and bottom edges are exclusive, so Width = Right - Left and an empty one draws nothing.
#pragma once

#include <algorithm>

namespace kit {

struct Point {
    int X = 0, Y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {X + o.X, Y + o.Y}; }
    Point operator-(Point o) const { return {X - o.X, Y - o.Y}; }
};

struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int left, int top, int right, int bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}
    static constexpr Rect FromSize(int x, int y, int width, int height) {
        return {x, y, x + width, y + height};
    }

    bool operator==(const Rect&) const = default;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    Point TopLeft() const { return {Left, Top}; }
    bool Contains(Point p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }

    // The common part; empty rectangles come out with Right <= Left or Bottom <= Top.
    Rect Intersect(const Rect& o) const {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
                std::min(Bottom, o.Bottom)};
    }
    // The smallest rectangle holding both; an empty one takes no part.
    Rect Union(const Rect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right),
                std::max(Bottom, o.Bottom)};
    }
    Rect Moved(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    // Grows every edge outward by (dx, dy); negative values shrink.
    Rect Grown(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
};

} // namespace kit
