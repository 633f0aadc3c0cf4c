#include "app/CGaugeScale.h"

#include <cmath>
#include <cstdlib>

#include "app/CGaugeModel.h"
#include "app/yLine.h"
#include "core/yString.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem.h"

namespace {

constexpr yPackedColor kWhite = 0x00FFFFFF;
constexpr int32_t kLabelSize = 16;     // point size of the labels
constexpr int16_t kLeftEnd = -100;     // x of a line's left end at 0 degrees
constexpr int16_t kRightEnd = 770;     // x of its right end
constexpr int16_t kEdgeReach = 200;    // the edges' segments reach this far above and below

// Rotates (x, y) about the origin by a degrees; a positive angle turns the right-hand
// part of a line downward on the screen.
yPoint Rotate(int16_t x, int16_t y, float a) {
    const float degree = 0.017453292f;
    double t = static_cast<double>(a) * static_cast<double>(degree);
    yPoint r;
    r.x = yToCoordinate(x * std::cos(t) - y * std::sin(t));
    r.y = yToCoordinate(x * std::sin(t) + y * std::cos(t));
    return r;
}

yPoint Offset(const yPoint& p, const yPoint& d) {
    yPoint r;
    r.x = static_cast<int16_t>(p.x + d.x);
    r.y = static_cast<int16_t>(p.y + d.y);
    return r;
}

// Draws one label, white, at the right end e of its line. Non-negative labels are
// shifted right by the width of a minus sign so that the digits line up.
void DrawLabel(yFontSystem* fonts, ySurface* surface, float a, const yPoint& e) {
    yString text;
    text.Format("%.f", static_cast<double>(a));
    fonts->SelectFont(0);
    fonts->SetColor(kWhite);
    fonts->SetSize(0, kLabelSize);
    int16_t d = 0;
    if (a >= 0) {
        yString negated;
        negated.Format("%.f", static_cast<double>(-a));
        int16_t w1 = fonts->GetTextWidth(&negated);
        int16_t w2 = fonts->GetTextWidth(&text);
        if (w1 > w2) d = static_cast<int16_t>(w1 - w2);
    }
    fonts->DrawTextToSurface(surface, static_cast<int16_t>(e.x + d + 10), static_cast<int16_t>(e.y - 10), &text);
}

}  // namespace

yPoint CGaugeScale::LimitPivot(int x, int y, int w, int h, PivotMove move) {
    if (y < kPivotTop) y = kPivotTop;
    if (y > h - kPivotBottomGap) y = h - kPivotBottomGap;
    if (move == PivotMove::kByKeys) {
        if (x > w - 1) x = w - 1;
        if (x < 0) x = 0;
    }
    yPoint p;
    p.x = int16_t(x);
    p.y = int16_t(y);
    return p;
}

ySurface* CGaugeScale::Surface() {
    yGfx* gfx = yGfx::Instance();
    ySurfaceManager* surfaces = gfx ? gfx->GetSurfaceManager() : nullptr;
    if (!surfaces) return nullptr;
    if (ySurface* surface = surfaces->Get(m_surfaceId)) return surface;
    m_surfaceId = surfaces->Create(kSize, kSize);
    return surfaces->Get(m_surfaceId);
}

void CGaugeScale::Release() {
    yGfx* gfx = yGfx::Instance();
    if (gfx && gfx->GetSurfaceManager()) gfx->GetSurfaceManager()->Release(m_surfaceId);
}

void CGaugeScale::Draw() {
    ySurface* surface = Surface();
    if (!surface) return;
    // Every pixel transparent. ClearTransparent writes every pixel, so a black Fill
    // before it would change nothing but cost as much again, and on a texture surface
    // it would also throw the textures away (black is the surface's key colour) and make
    // the next draw create them anew.
    surface->ClearTransparent(255);
    const yGfx* gfx = yGfx::Instance();
    DrawFan(surface, static_cast<int16_t>(gfx->GetWidth()), static_cast<int16_t>(gfx->GetHeight()));
    DrawMeasuringLine(surface);
}

void CGaugeScale::DrawFan(ySurface* surface, int16_t w, int16_t h) {
    const yLine leftEdge(0, -kEdgeReach, 0, static_cast<int16_t>(h + kEdgeReach));
    const yLine rightEdge(w, -kEdgeReach, w, static_cast<int16_t>(h + kEdgeReach));
    yFontSystem* fonts = yGfx::Instance()->GetFontSystem();
    yPoint pivot;
    pivot.x = m_model.pivotX;
    pivot.y = m_model.pivotY;

    // Ten lines from -10 to +8 degrees. With a zero reference the fan turns by it;
    // without one every angle is its label's.
    const float zero = static_cast<float>(m_model.zero);
    float a = -10.0f;
    for (int i = 0; i < 10; ++i, a += 2.0f) {
        const float turned = m_model.zeroSet ? a + zero : a;
        // The ends: 100 pixels left of the screen and x 770 at 0 degrees.
        yPoint start = Offset(pivot, Rotate(static_cast<int16_t>(kLeftEnd - m_model.pivotX), 0, turned));
        yPoint end = Offset(pivot, Rotate(static_cast<int16_t>(kRightEnd - m_model.pivotX), 0, turned));
        // Clipped at the display's edges; both tests use the unclipped ends.
        const yLine line(start.x, start.y, end.x, end.y);
        yPoint left = start, right = end, crossing;
        if (line.Intersect(leftEdge, &crossing)) left = crossing;
        if (line.Intersect(rightEdge, &crossing)) right = crossing;
        // The line, only the pixels inside the surface.
        if (surface->Lock(0)) {
            surface->DrawLineInside(left.x, left.y, right.x, right.y, m_model.lineColour);
            surface->Unlock();
        }
        // The label at the unclipped right end.
        if (fonts) DrawLabel(fonts, surface, a, end);
    }
}

void CGaugeScale::DrawMeasuringLine(ySurface* surface) {
    if (!m_model.lineShown || !surface->Lock(0)) return;
    const yPoint& p = m_model.line.start;
    const yPoint& q = m_model.line.end;
    // Two pixels wide across its run: the line once more one row lower (one column
    // further right when it runs more up than across), with a row of outline on either
    // side, the outline drawn first and the colour over it.
    const bool flat = std::abs(q.x - p.x) >= std::abs(q.y - p.y);
    auto along = [&](int offset, const uint8_t* rgb) {
        const int16_t dx = flat ? 0 : int16_t(offset), dy = flat ? int16_t(offset) : 0;
        surface->DrawLineInside(int16_t(p.x + dx), int16_t(p.y + dy), int16_t(q.x + dx), int16_t(q.y + dy), rgb);
    };
    along(-1, kMeasureOutline);
    along(2, kMeasureOutline);
    along(0, kMeasureColour);
    along(1, kMeasureColour);
    // A square at each end over the line's ends (which straight lines may leave out):
    // the colour with a pixel of outline round it.
    for (const yPoint* e : {&p, &q}) {
        for (int dy = -kEndMarkReach - 1; dy <= kEndMarkReach + 1; ++dy)
            for (int dx = -kEndMarkReach - 1; dx <= kEndMarkReach + 1; ++dx) {
                const int x = e->x + dx, y = e->y + dy;
                if (!surface->Inside(x, y)) continue;
                const bool edge = std::abs(dx) > kEndMarkReach || std::abs(dy) > kEndMarkReach;
                surface->SetPixel24(int16_t(x), int16_t(y), edge ? kMeasureOutline : kMeasureColour);
            }
    }
    surface->Unlock();
}
