#include "gfx/yRect.h"

#include <algorithm>

// Edges are computed in 64-bit so that rectangles near the limits of int32 cannot
// overflow; every result that is stored fits int32 again.

void yRect::Intersect(yRect* out, const yRect& other) const {
    if (!out) return;
    const int64_t left = std::max<int64_t>(x, other.x);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, int64_t(other.x) + other.w);
    const int64_t top = std::max<int64_t>(y, other.y);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, int64_t(other.y) + other.h);
    if (right - left <= 0 || bottom - top <= 0) {
        out->Clear();
        return;
    }
    out->Set(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
}

// Clips one axis: source start s and length n, placement start p in a destination of
// size limit.
static void ClipAxis(int32_t& s, int32_t& n, int32_t& p, int32_t limit) {
    int64_t src = s, len = n, pos = p;
    if (pos < 0) {
        src -= pos;
        len += pos;
        pos = 0;
    }
    if (len + pos > limit) len = int64_t(limit) - pos;
    s = int32_t(std::clamp<int64_t>(src, INT32_MIN, INT32_MAX));
    n = int32_t(std::clamp<int64_t>(len, INT32_MIN, INT32_MAX));
    p = int32_t(pos);
}

void yRect::ClipForBlit(yRect* placement) {
    if (!placement) return;
    ClipAxis(x, w, placement->x, placement->w);
    ClipAxis(y, h, placement->y, placement->h);
}

bool yRect::Contains(const yPoint& p) const {
    return p.x >= x && int64_t(p.x) <= int64_t(x) + w && p.y >= y && int64_t(p.y) <= int64_t(y) + h;
}
