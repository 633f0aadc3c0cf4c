/*
 * Builds lines, outlines, fills, scaling and shading out of the few operations a concrete surface
 * supplies, chiefly Lock, Unlock, SetPixel24 and GetPixel24. Lines split into horizontal and
 * vertical loops and one stepping template for slanted ones; rectangles, quads, triangles and
 * fills end in those same routines, while circles set their pixels directly. The line and outline
 * primitives rely on a lock the caller holds, whereas the fills, Resize and ShadeInterior take and
 * drop their own. Operations that a kind may lack have empty bodies here, so calling them on such
 * a kind changes nothing.
 */
#include "gfx/ySurface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "gfx/yGfx.h"
#include "gfx/ySurface_Software.h"

bool ySurfacePixelBytes(uint32_t width, uint32_t height, uint32_t bytesPerPixel, size_t* out) {
    // One picture's storage must stay addressable with SDL's signed 32-bit sizes.
    const uint64_t limit = uint64_t(INT32_MAX);
    const uint64_t n = uint64_t(width) * uint64_t(height);  // at most 2^64 - 2^33 + 1: fits
    // Dividing the limit instead of multiplying n keeps the test itself from overflowing. For
    // 65535 x 65535 at 3 bytes, n is 4294836225, above 2147483647 / 3 = 715827882, so the size is
    // refused. A pixel size of 0 skips the division and yields 0 bytes.
    if (bytesPerPixel != 0 && n > limit / bytesPerPixel) return false;
    const uint64_t bytes = n * bytesPerPixel;
    if (bytes > limit || bytes > SIZE_MAX) return false;
    if (out) *out = size_t(bytes);
    return true;
}

ySurface::~ySurface() = default;

SDL_Surface* ySurface::GetSDLSurface() { return nullptr; }
void ySurface::Attach(SDL_Surface*, bool) {}
void ySurface::Prepare() {}
void ySurface::WritePixels32(const uint8_t*) {}
void ySurface::WritePixels24(const uint8_t*) {}
void ySurface::SetPixel32(int16_t, int16_t, const uint8_t*) {}
void ySurface::ReadPixels32(uint8_t*) {}
void ySurface::ReadPixels24(uint8_t*) {}
void ySurface::GetPixel32(int16_t, int16_t, uint8_t*) {}
void ySurface::ClearTransparent(uint32_t) {}

bool ySurface::WriteFrameBGRX32(const uint8_t* frame, size_t stride, yRowOrder order) {
    if (!frame) return false;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = frame + size_t(r) * stride;
        const int16_t y = int16_t(FrameRowTarget(r, order));
        for (int32_t c = 0; c < width; ++c, src += 4) {
            // The frame stores blue first and SetPixel24 takes red first, so the bytes are
            // swapped; the fourth byte is skipped by the step of 4.
            const uint8_t rgb[3] = {src[2], src[1], src[0]};
            SetPixel24(int16_t(c), y, rgb);
        }
    }
    return false;
}
void ySurface::SetVertexAlpha(float) {}
void ySurface::SetCornerColor(float, float, float, float, uint16_t) {}
void ySurface::SetCornerColorRGB(float, float, float, uint16_t) {}
void ySurface::DeclareOpaque() {}

yRect ySurface::ClipBounds() const {
    if (const yGfx* gfx = yGfx::Instance()) return gfx->GetScreenRect();
    return yRect(0, 0, width, height);
}

void ySurface::DrawHLine(int16_t x1, int16_t y, int16_t x2, const uint8_t* rgb) {
    // Sorting the ends makes the direction irrelevant, and equal ends draw no pixel at all.
    const int16_t from = std::min(x1, x2), to = std::max(x1, x2);
    for (int x = from; x < to; ++x) SetPixel24(int16_t(x), y, rgb);
}

void ySurface::DrawVLine(int16_t x, int16_t y1, int16_t y2, const uint8_t* rgb) {
    const int16_t from = std::min(y1, y2), to = std::max(y1, y2);
    for (int y = from; y < to; ++y) SetPixel24(x, int16_t(y), rgb);
}

namespace {

// The stepping of a slanted line (x1 != x2 and y1 != y2), with 16-bit differences: an
// error term on each axis, n + 2 passes along the longer one, so that the first pixel is
// visited twice and the last one visited is (x2, y2).
template <typename Visit>
void StepLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Visit visit) {
    const int16_t dx = int16_t(x2 - x1), dy = int16_t(y2 - y1);
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const int a = std::abs(int(dx)), b = std::abs(int(dy)), n = std::max(a, b);
    int ex = 0, ey = 0;
    int16_t x = x1, y = y1;
    // From (0, 0) to (4, 2), n is 4 and the six passes visit (0, 0), (0, 0), (1, 0), (2, 1), (3,
    // 1), (4, 2). The first pass only brings ex up to n, which the strict comparison below does
    // not count as a step; that is why two extra passes are needed to reach the end point.
    for (int k = 0; k < n + 2; ++k) {
        visit(x, y);
        ex += a;
        ey += b;
        if (ex > n) {
            ex -= n;
            x = int16_t(x + sx);
        }
        if (ey > n) {
            ey -= n;
            y = int16_t(y + sy);
        }
    }
}

}  // namespace

void ySurface::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* rgb) {
    // A line whose two ends coincide also takes this branch and draws nothing, since the vertical
    // loop leaves out its far end.
    if (x1 == x2) {
        DrawVLine(x1, y1, y2, rgb);
        return;
    }
    if (y1 == y2) {
        DrawHLine(x1, y1, x2, rgb);
        return;
    }
    StepLine(x1, y1, x2, y2, [&](int16_t x, int16_t y) { SetPixel24(x, y, rgb); });
}

void ySurface::DrawLineInside(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* rgb) {
    // Both ends inside: every pixel of the line lies between them.
    if (Inside(x1, y1) && Inside(x2, y2)) {
        DrawLine(x1, y1, x2, y2, rgb);
        return;
    }
    // Straight lines: the part of the span inside, far end excluded as before.
    if (x1 == x2 || y1 == y2) {
        const bool vertical = x1 == x2;
        const int fixed = vertical ? x1 : y1;
        if (fixed < 0 || fixed >= (vertical ? width : height)) return;
        const int low = vertical ? std::min(y1, y2) : std::min(x1, x2);
        const int high = vertical ? std::max(y1, y2) : std::max(x1, x2);
        // Clipping before drawing keeps the loop as short as the visible part: columns -50 to 200
        // on a surface 100 wide become 0 to 100, which sets 0 to 99. Both bounds stay within 16
        // bits because high comes from a 16-bit coordinate.
        const int from = std::max(0, low), to = std::min(int(vertical ? height : width), high);
        if (from >= to) return;
        if (vertical)
            DrawVLine(x1, int16_t(from), int16_t(to), rgb);
        else
            DrawHLine(int16_t(from), y1, int16_t(to), rgb);
        return;
    }
    // The walk starts at the real first point, not at the edge of the surface, because the error
    // terms depend on every step before; starting later could shift the visible pixels away from
    // those DrawLine sets.
    StepLine(x1, y1, x2, y2, [&](int16_t x, int16_t y) {
        if (Inside(x, y)) SetPixel24(x, y, rgb);
    });
}

void ySurface::DrawRect(const yRect& r, const uint8_t* rgb) {
    yRect c;
    // The outline is that of the clipped rectangle, so a side that was cut off is drawn along the
    // clip edge. With the bounds starting at 0, (-5, 10, 20, 5) becomes (0, 10, 15, 5) and its
    // left side appears in column 0.
    r.Intersect(&c, ClipBounds());
    if (c.w <= 0 || c.h <= 0) return;
    DrawHLine(int16_t(c.x), int16_t(c.y), int16_t(c.x + c.w), rgb);
    DrawHLine(int16_t(c.x), int16_t(c.y + c.h - 1), int16_t(c.x + c.w), rgb);
    DrawVLine(int16_t(c.x), int16_t(c.y), int16_t(c.y + c.h), rgb);
    DrawVLine(int16_t(c.x + c.w - 1), int16_t(c.y), int16_t(c.y + c.h), rgb);
}

void ySurface::DrawQuad(const yQuad& q, const uint8_t* rgb) {
    for (int i = 0; i < 4; ++i) {
        const yPoint& p = q.corners[i];
        // The modulo joins the last corner back to the first, closing the outline.
        const yPoint& n = q.corners[(i + 1) % 4];
        DrawLine(p.x, p.y, n.x, n.y, rgb);
    }
}

void ySurface::DrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                            const uint8_t* rgb) {
    DrawLine(x1, y1, x2, y2, rgb);
    DrawLine(x2, y2, x3, y3, rgb);
    DrawLine(x3, y3, x1, y1, rgb);
}

void ySurface::DrawCircle(const yCircle& c, const uint8_t* rgb) {
    // Midpoint circle with second-order differences.
    const int cx = c.x, cy = c.y;
    // The low half is read as a signed number, so 0x8000 and above turn negative; the loop below
    // then never runs and just the four axis points are set.
    const int r = int16_t(uint16_t(c.radius & 0xFFFF));
    int d = 1 - r, dE = 3, dSE = 5 - 2 * r, i = 0, y = r;
    auto set = [&](int px, int py) { SetPixel24(int16_t(px), int16_t(py), rgb); };
    set(cx, cy - r);
    set(cx + r, cy);
    set(cx, cy + r);
    set(cx - r, cy);
    // One eighth of the circle is computed and mirrored into the other seven. For r = 3, d starts
    // at -2: the first pass keeps y at 3 and plots offset (1, 3), the second finds d = 1, lowers y
    // to 2 and plots (2, 2), where the loop ends.
    while (y > i) {
        if (d < 0) {
            d += dE;
            dE += 2;
            dSE += 2;
        } else {
            d += dSE;
            dE += 2;
            dSE += 4;
            --y;
        }
        ++i;
        set(cx + i, cy - y);
        set(cx + y, cy - i);
        set(cx + y, cy + i);
        set(cx + i, cy + y);
        set(cx - i, cy + y);
        set(cx - y, cy + i);
        set(cx - y, cy - i);
        set(cx - i, cy - y);
    }
}

void ySurface::FillRect(const uint8_t* rgb, const yRect& r) {
    if (!Lock(YLOCK_WRITE)) return;
    yRect c;
    r.Intersect(&c, ClipBounds());
    for (int i = 0; i < c.h; ++i)
        DrawHLine(int16_t(c.x), int16_t(c.y + i), int16_t(c.x + c.w), rgb);
    // Locks do not nest, so this would also end a lock the caller already held; call FillRect and
    // Fill on an unlocked surface.
    Unlock();
}

void ySurface::Fill(const uint8_t* rgb) {
    if (!Lock(YLOCK_WRITE)) return;
    for (int row = 0; row < height; ++row) DrawHLine(0, int16_t(row), int16_t(width), rgb);
    Unlock();
}

void ySurface::Resize(uint16_t w, uint16_t h) {
    if ((w == width && h == height) || w == 0 || h == 0) return;
    const uint16_t oldW = width, oldH = height;
    size_t oldBytes = 0, newBytes = 0;
    // Both sizes are checked before anything is touched, so a refusal here leaves the picture as
    // it was.
    if (!ySurfacePixelBytes(oldW, oldH, 3, &oldBytes) || !ySurfacePixelBytes(w, h, 3, &newBytes))
        return;
    if (!Lock(YLOCK_READ)) return;
    std::unique_ptr<uint8_t[]> old(new (std::nothrow) uint8_t[oldBytes]());
    std::unique_ptr<uint8_t[]> scaled(new (std::nothrow) uint8_t[newBytes]());
    if (!old || !scaled) {
        Unlock();
        return;
    }
    // The pixels must be copied out now, because Init below releases the old storage. Only red,
    // green and blue are carried over, not alpha.
    ReadPixels24(old.get());
    Unlock();

    const float fx = float(oldW) / float(w), fy = float(oldH) / float(h);
    for (uint32_t j = 0; j < h; ++j) {
        // Truncation picks the source row: doubling 2 rows to 4 gives fy = 0.5 and rows 0, 0, 1,
        // 1. The minimum keeps float rounding from reaching past the last row.
        const uint32_t sy = std::min<uint32_t>(uint32_t(fy * float(j)), oldH - 1u);
        for (uint32_t i = 0; i < w; ++i) {
            const uint32_t sx = std::min<uint32_t>(uint32_t(fx * float(i)), oldW - 1u);
            const uint8_t* s = old.get() + (size_t(sy) * oldW + sx) * 3;
            uint8_t* d = scaled.get() + (size_t(j) * w + i) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    // From here on the old picture is gone; if Init fails the surface stays empty.
    if (!Init(w, h, 0)) return;
    if (!Lock(YLOCK_WRITE)) return;
    WritePixels24(scaled.get());
    Unlock();
}

void ySurface::ShadeInterior() {
    // A same-sized black scratch copy receives the darkened interior; the border stays black.
    ySurface_Software copy;
    // Clone locks its source by itself, and Fill locks the copy, so both have to run before the
    // two explicit locks below.
    copy.Clone(this);
    const uint8_t black[3] = {0, 0, 0};
    copy.Fill(black);
    if (!copy.Lock(YLOCK_WRITE)) return;
    if (!Lock(YLOCK_WRITE)) {
        copy.Unlock();
        return;
    }
    // The bounds leave out the outermost rows and columns; a surface under 3 pixels wide or high
    // has no interior and ends up wholly black.
    for (int y = 1; y < int(height) - 1; ++y) {
        for (int x = 1; x < int(width) - 1; ++x) {
            uint8_t c[3] = {0, 0, 0};
            GetPixel24(int16_t(x), int16_t(y), c);
            // Seven sixteenths, rounded down: 200 becomes 1400 >> 4 = 87.
            for (uint8_t& v : c) v = uint8_t((v * 7) >> 4);
            copy.SetPixel24(int16_t(x), int16_t(y), c);
        }
    }
    // This pass covers the border too, which is how the copy's black edge reaches this surface.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t c[3] = {0, 0, 0};
            copy.GetPixel24(int16_t(x), int16_t(y), c);
            SetPixel24(int16_t(x), int16_t(y), c);
        }
    }
    Unlock();
    copy.Unlock();
}
