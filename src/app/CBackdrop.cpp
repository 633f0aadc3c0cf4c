#include "app/CBackdrop.h"

#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"

namespace {

// Side of the square: a power of two no smaller than a texture's least extent, so that
// its texture holds the colour alone and its filtered edges stay opaque.
constexpr int kSquareSize = 64;

}  // namespace

CBackdrop::~CBackdrop() { Release(); }

void CBackdrop::Release() {
    yGfx* gfx = yGfx::Instance();
    if (gfx && gfx->GetSurfaceManager()) gfx->GetSurfaceManager()->Release(m_surfaceId);
    m_surfaceId = -1;
    m_failed = false;
}

void CBackdrop::Draw(yGfx& gfx, const yRect& box) {
    if (box.w <= 0 || box.h <= 0) return;
    ySurfaceManager* surfaces = gfx.GetSurfaceManager();
    if (!surfaces) return;
    ySurface* square = surfaces->Get(m_surfaceId);
    if (!square && !m_failed) {
        m_surfaceId = surfaces->Create(kSquareSize, kSquareSize);
        square = surfaces->Get(m_surfaceId);
        if (square) {
            square->Fill(kColour);
        } else {
            yLog("CBackdrop:Draw, no surface for the boxes behind the texts!");
            m_failed = true;
        }
    }
    if (!square) return;
    gfx.SetTargetRect(box.x, box.y, box.w, box.h);
    gfx.DrawSurfaceSmooth(square, float(box.x), float(box.y));
}
