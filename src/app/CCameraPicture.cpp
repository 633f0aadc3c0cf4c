#include "app/CCameraPicture.h"

#include "app/CPictureFit.h"
#include "capture/CCaptureRenderer.h"
#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"

namespace {

const yRect kArea(0, 0, CPictureFit::kAreaWidth, CPictureFit::kAreaHeight);
// Side of the bars' black square: a power of two no smaller than a texture's least
// extent, so that its texture holds black alone. A smaller surface would sit in a larger
// texture whose transparent rest, filtered, would thin the bar's far half.
constexpr int kBarSize = 64;
// Degrees the picture of a camera mounted upside down is turned by.
constexpr float kTurn = 180.0f;

ySurfaceManager* Surfaces() {
    yGfx* gfx = yGfx::Instance();
    return gfx ? gfx->GetSurfaceManager() : nullptr;
}

}  // namespace

void CCameraPicture::Init() {
    ySurfaceManager* surfaces = Surfaces();
    ySurface* bar = nullptr;
    if (surfaces && m_barSurfaceId == -1) m_barSurfaceId = surfaces->Create(kBarSize, kBarSize);
    if (surfaces) bar = surfaces->Get(m_barSurfaceId);
    if (!bar) {
        yLog("CCameraPicture:Init, no surface for the bars beside the picture!");
        return;
    }
    const uint8_t black[3] = {0, 0, 0};
    bar->Fill(black);
}

void CCameraPicture::Release() {
    if (ySurfaceManager* surfaces = Surfaces()) surfaces->Release(m_barSurfaceId);
    m_barSurfaceId = -1;
}

yRect CCameraPicture::Placement(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                                bool stretched) {
    if (stretched) return kArea;
    return CPictureFit::Fit(width, height, aspectNum, aspectDen);
}

yRect CCameraPicture::Place(const CCaptureRenderer& renderer, bool stretched) {
    if (renderer.pictureSurfaceId() == -1) return kArea;
    return Placement(renderer.pictureWidth(), renderer.pictureHeight(), renderer.pixelAspectNum(),
                     renderer.pixelAspectDen(), stretched);
}

void CCameraPicture::Draw(yGfx& gfx, const CCaptureRenderer* renderer, bool stretched, bool turned) const {
    const int pictureId = renderer ? renderer->pictureSurfaceId() : -1;
    if (pictureId == -1) return;
    const yRect place = Place(*renderer, stretched);
    // Turned about the centre of the surface as drawn, which is its place's centre.
    if (turned) gfx.SetRotation(kTurn);
    bool drawn = false;
    if (place.w == renderer->frameWidth() && place.h == renderer->frameHeight()) {
        // Its own size, or shrunk to it by the pipeline: unscaled.
        drawn = gfx.DrawSurfaceById(pictureId, int16_t(place.x), int16_t(place.y));
    } else if (place == kArea) {
        // Over the whole area, as a 4:3 picture has always been drawn.
        gfx.SetTargetRect(kArea.x, kArea.y, kArea.w, kArea.h);
        drawn = gfx.DrawSurfaceById(pictureId, 0, 0);
    } else {
        ySurfaceManager* surfaces = gfx.GetSurfaceManager();
        ySurface* picture = surfaces ? surfaces->Get(pictureId) : nullptr;
        if (!picture) {
            if (turned) gfx.SetRotation(0.0f);
            return;
        }
        gfx.SetTargetRect(place.x, place.y, place.w, place.h);
        drawn = gfx.DrawSurfaceSmooth(picture, float(place.x), float(place.y));
    }
    // A draw refused leaves its modifiers for the next one: no turn may reach the bars.
    if (!drawn && turned) gfx.SetRotation(0.0f);
    if (place == kArea) return;
    // The bars: above and below, or left and right of the picture.
    DrawBar(gfx, yRect(0, 0, kArea.w, place.y));
    DrawBar(gfx, yRect(0, place.y + place.h, kArea.w, kArea.h - place.y - place.h));
    DrawBar(gfx, yRect(0, place.y, place.x, place.h));
    DrawBar(gfx, yRect(place.x + place.w, place.y, kArea.w - place.x - place.w, place.h));
}

void CCameraPicture::DrawBar(yGfx& gfx, const yRect& bar) const {
    if (bar.w <= 0 || bar.h <= 0) return;
    ySurfaceManager* surfaces = gfx.GetSurfaceManager();
    ySurface* black = surfaces ? surfaces->Get(m_barSurfaceId) : nullptr;
    if (!black) return;
    // At a fractional position, so that the square covers the bar exactly.
    gfx.SetTargetRect(bar.x, bar.y, bar.w, bar.h);
    gfx.DrawSurfaceSmooth(black, float(bar.x), float(bar.y));
}
