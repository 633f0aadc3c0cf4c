#pragma once

#include <cstdint>

// A point where rectangle operations take one: two signed 16-bit coordinates.
struct yPoint {
    int16_t x = 0;  // column, 0 = left edge
    int16_t y = 0;  // row, 0 = top edge
};

// An axis-aligned rectangle. The right edge is x + w, the bottom edge y + h.
// A plain value: copied by value, passed by pointer when an operation changes it.
struct yRect {
    int32_t x = 0;  // left edge
    int32_t y = 0;  // top edge
    int32_t w = 0;  // width
    int32_t h = 0;  // height

    yRect() = default;
    yRect(int32_t left, int32_t top, int32_t width, int32_t height) : x(left), y(top), w(width), h(height) {}

    void Set(int32_t left, int32_t top, int32_t width, int32_t height) {
        x = left;
        y = top;
        w = width;
        h = height;
    }
    void Clear() { x = y = w = h = 0; }

    // out = the overlap of this rectangle and other; (0, 0, 0, 0) when they do not
    // overlap (rectangles that only touch do not overlap). out may be this rectangle.
    void Intersect(yRect* out, const yRect& other) const;

    // This rectangle is a source area to be copied to (placement.x, placement.y) in a
    // destination of placement.w x placement.h pixels. Both are clipped in place: the
    // parts that would land left of or above the destination are cut off the source,
    // and the source is shortened so that it ends at the destination's right and
    // bottom edge. A source that ends up with width or height <= 0 copies nothing.
    void ClipForBlit(yRect* placement);

    // Whether p lies in the rectangle, right and bottom edges included.
    bool Contains(const yPoint& p) const;

    bool operator==(const yRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const yRect& o) const { return !(*this == o); }
};
