#include "app/CLoupe.h"

#include "app/CGaugeModel.h"
#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"

namespace {

const uint8_t kBlack[3] = {0, 0, 0};
const uint8_t kWhite[3] = {255, 255, 255};
// Side of the black ground's square (as the picture's bars: a texture of black alone).
constexpr int kGroundSize = 64;

// The pointer's square in the box: its first row and column, and one past its last.
constexpr int kMiddle = CLoupe::kFrame + (CLoupe::kSource / 2) * CLoupe::kZoom;
constexpr int kMiddleEnd = kMiddle + CLoupe::kZoom;

// A ring one pixel wide along the inside of r.
void Ring(ySurface* s, const yRect& r, const uint8_t* rgb) {
    s->FillRect(rgb, yRect(r.x, r.y, r.w, 1));
    s->FillRect(rgb, yRect(r.x, r.y + r.h - 1, r.w, 1));
    s->FillRect(rgb, yRect(r.x, r.y, 1, r.h));
    s->FillRect(rgb, yRect(r.x + r.w - 1, r.y, 1, r.h));
}

// One arm of the cross across [from, to) of the box, along a row (across) or a column:
// black at the pointer's square's first and last row (column), white between.
void Arm(ySurface* s, int from, int to, bool across) {
    const int length = to - from;
    for (int band = kMiddle; band < kMiddleEnd; ++band) {
        const uint8_t* rgb = (band == kMiddle || band == kMiddleEnd - 1) ? kBlack : kWhite;
        s->FillRect(rgb, across ? yRect(from, band, length, 1) : yRect(band, from, 1, length));
    }
}

// The cross and the frame on a transparent kBox x kBox surface.
void DrawOverlay(ySurface* s) {
    s->ClearTransparent(255);
    Ring(s, yRect(0, 0, CLoupe::kBox, CLoupe::kBox), kBlack);
    Ring(s, yRect(1, 1, CLoupe::kBox - 2, CLoupe::kBox - 2), kWhite);
    // The arms stop a pixel's square short of the pointer's square.
    const int nearEnd = kMiddle - CLoupe::kZoom;
    const int farStart = kMiddleEnd + CLoupe::kZoom;
    const int edge = CLoupe::kBox - CLoupe::kFrame;
    for (const bool across : {true, false}) {
        Arm(s, CLoupe::kFrame, nearEnd, across);
        Arm(s, farStart, edge, across);
    }
}

}  // namespace

CLoupe::Corner CLoupe::Farthest(int x, int y, int w, int h) {
    const bool right = 2 * x < w;
    const bool bottom = 2 * y < h;
    if (bottom) return right ? Corner::kBottomRight : Corner::kBottomLeft;
    return right ? Corner::kTopRight : Corner::kTopLeft;
}

yRect CLoupe::Box(Corner corner, int w, int h) {
    const bool right = corner == Corner::kTopRight || corner == Corner::kBottomRight;
    const bool bottom = corner == Corner::kBottomLeft || corner == Corner::kBottomRight;
    return yRect(right ? w - kBox : 0, bottom ? h - kBox : 0, kBox, kBox);
}

yRect CLoupe::Source(int x, int y) { return yRect(x - kSource / 2, y - kSource / 2, kSource, kSource); }

CLoupe::Corner CLoupe::Follow(Corner corner, int x, int y, int w, int h, bool buttonHeld) {
    if (buttonHeld) {
        yRect over;
        Box(corner, w, h).Intersect(&over, Source(x, y));
        if (over.w == 0) return corner;
    }
    return Farthest(x, y, w, h);
}

bool CLoupe::Surfaces(yGfx& gfx) {
    ySurfaceManager* surfaces = gfx.GetSurfaceManager();
    if (!surfaces) return false;
    if (surfaces->Get(m_groundId) && surfaces->Get(m_overlayId)) return true;
    if (!surfaces->Get(m_groundId)) {
        m_groundId = surfaces->Create(kGroundSize, kGroundSize);
        if (ySurface* ground = surfaces->Get(m_groundId)) ground->Fill(kBlack);
    }
    if (!surfaces->Get(m_overlayId)) {
        m_overlayId = surfaces->Create(kBox, kBox);
        if (ySurface* overlay = surfaces->Get(m_overlayId)) DrawOverlay(overlay);
    }
    if (surfaces->Get(m_groundId) && surfaces->Get(m_overlayId)) return true;
    yLog("CLoupe:Draw, no surfaces for the loupe!");
    return false;
}

void CLoupe::Draw(yGfx& gfx, int16_t x, int16_t y, bool buttonHeld) {
    if (!m_model.loupeShown) {
        // Shown again, it starts in the farthest corner.
        m_placed = false;
        return;
    }
    if (!Surfaces(gfx)) return;
    const int w = gfx.GetWidth(), h = gfx.GetHeight();
    m_corner = m_placed ? Follow(m_corner, x, y, w, h, buttonHeld) : Farthest(x, y, w, h);
    m_placed = true;
    const yRect box = Box(m_corner, w, h);
    const int insetX = box.x + kFrame, insetY = box.y + kFrame;

    // Black where the pixels enlarged lie beyond the window's edge.
    const yRect source = Source(x, y);
    yRect onScreen;
    source.Intersect(&onScreen, yRect(0, 0, w, h));
    ySurfaceManager* surfaces = gfx.GetSurfaceManager();
    if (onScreen != source) {
        gfx.SetTargetRect(insetX, insetY, kInset, kInset);
        gfx.DrawSurfaceSmooth(surfaces->Get(m_groundId), float(insetX), float(insetY));
    }
    gfx.MagnifyScreen(source, insetX, insetY, kZoom);
    gfx.DrawSurface(surfaces->Get(m_overlayId), int16_t(box.x), int16_t(box.y));
}

void CLoupe::Release() {
    yGfx* gfx = yGfx::Instance();
    ySurfaceManager* surfaces = gfx ? gfx->GetSurfaceManager() : nullptr;
    if (!surfaces) return;
    surfaces->Release(m_groundId);
    surfaces->Release(m_overlayId);
}
