/*
 * Holds the state that graphics back-ends share and does the work that needs no hardware: it makes
 * and destroys the surface table and text objects, stores settings for later draws, and composes
 * one surface into another pixel by pixel. Blits aimed at the screen surface go to the back-end's
 * virtual DrawSurface, while others run in memory under surface locks. Text hooks must be
 * registered before a back-end calls CreateTextObjects, because they are read at that moment.
 */
#include "gfx/yGfx.h"

#include <SDL.h>

#include <new>

#include "core/yLog.h"
#include "gfx/ySurface.h"

namespace {
yGfx* gInstance = nullptr;                     // the process-wide graphics system
const yGfxTextHooks* gTextHooks = nullptr;     // the text layer's factories
}  // namespace

yGfx* yGfx::Instance() { return gInstance; }
void yGfx::SetInstance(yGfx* gfx) { gInstance = gfx; }
void yGfx::SetTextHooks(const yGfxTextHooks* hooks) { gTextHooks = hooks; }
const yGfxTextHooks* yGfx::TextHooks() { return gTextHooks; }

yGfx::yGfx() = default;

yGfx::~yGfx() { ReleaseOwned(); }

void yGfx::ReleaseOwned() {
    // Uses the hooks remembered at creation, not gTextHooks, which may have been replaced since.
    // Each pointer is nulled after its destruction, so the base destructor can run this again
    // after a back-end already has.
    const yGfxTextHooks* hooks = m_textObjectHooks;
    if (m_textCache) {
        if (hooks && hooks->destroyTextCache) hooks->destroyTextCache(m_textCache);
        m_textCache = nullptr;
    }
    if (m_fontSystem) {
        if (hooks && hooks->destroyFontSystem) hooks->destroyFontSystem(m_fontSystem);
        m_fontSystem = nullptr;
    }
    m_surfaceManager.reset();
}

void yGfx::CreateTextObjects() {
    const yGfxTextHooks* hooks = gTextHooks;
    if (!hooks) return;
    m_textObjectHooks = hooks;
    if (!m_fontSystem && hooks->createFontSystem) m_fontSystem = hooks->createFontSystem();
    if (!m_textCache && hooks->createTextCache) m_textCache = hooks->createTextCache();
}

bool yGfx::Init(uint16_t, uint16_t, uint8_t, bool, bool) {
    yLog("yGfx:Init, initializing yGfx System v%d.%d", 0, 2);
    // The nothrow form turns a failed allocation into a null manager and a false result. An
    // existing manager is kept, with its surfaces. The display arguments are unused here, so size
    // and depth fields stay at their defaults until a back-end fills them.
    if (!m_surfaceManager) m_surfaceManager.reset(new (std::nothrow) ySurfaceManager(this));
    return m_surfaceManager != nullptr;
}

void yGfx::SetClearColor(float r, float g, float b, float a) {
    m_clearColor[0] = r;
    m_clearColor[1] = g;
    m_clearColor[2] = b;
    m_clearColor[3] = a;
}

void yGfx::SetViewport(int x, int y, int w, int h) { m_viewport.Set(x, y, w, h); }

bool yGfx::Blit(ySurface* source, yRect* sourceRect, ySurface* destination, yRect* destinationPos) {
    // The null test keeps a null destination from matching a null screen surface; it goes on to
    // BlitToSurface, which refuses it.
    if (destination && destination == GetScreenSurface()) {
        const int16_t x = destinationPos ? int16_t(destinationPos->x) : 0;
        const int16_t y = destinationPos ? int16_t(destinationPos->y) : 0;
        return DrawSurface(source, x, y);
    }
    return BlitToSurface(source, sourceRect, destination, destinationPos);
}

bool yGfx::BlitToSurface(ySurface* source, yRect* sourceRect, ySurface* destination,
                         yRect* destinationPos) {
    if (!source || !destination) return false;
    SDL_Surface* s = source->GetSDLSurface();
    SDL_Surface* d = destination->GetSDLSurface();
    if (!s || !d || s->w <= 0 || s->h <= 0 || d->w <= 0 || d->h <= 0) return false;

    yRect own(0, 0, s->w, s->h), ownPos(0, 0, d->w, d->h);
    // These references alias the caller's rectangles when given, so the clipping below is visible
    // to the caller; otherwise it changes only the locals.
    yRect& src = sourceRect ? *sourceRect : own;
    yRect& pos = destinationPos ? *destinationPos : ownPos;

    // The source rectangle is first kept inside the source surface (the destination
    // moves along where its left or top edge is cut), then both are clipped against
    // the destination.
    if (src.x < 0) {
        // Subtracting a negative x moves the destination right: x -5, width 20 and position 10
        // become x 0, width 15 and position 15. A width that turns negative is caught by the test
        // after clipping.
        pos.x -= src.x;
        src.w += src.x;
        src.x = 0;
    }
    if (src.y < 0) {
        pos.y -= src.y;
        src.h += src.y;
        src.y = 0;
    }
    if (src.x >= s->w || src.y >= s->h) return true;  // nothing of the source is inside
    if (src.w > s->w - src.x) src.w = s->w - src.x;
    if (src.h > s->h - src.y) src.h = s->h - src.y;

    yRect limits(pos.x, pos.y, d->w, d->h);
    src.ClipForBlit(&limits);
    pos.x = limits.x;
    pos.y = limits.y;
    if (src.w <= 0 || src.h <= 0) return true;  // clipped away: nothing to copy

    const bool same = source == destination;
    // Within one surface, the single write lock serves both reading and writing.
    if (!same && !source->Lock(YLOCK_READ)) return false;
    if (!destination->Lock(YLOCK_WRITE)) {
        // The source lock is already held here and must be given back before failing.
        if (!same) source->Unlock();
        return false;
    }
    for (int g = 0; g < src.h; ++g) {
        for (int i = 0; i < src.w; ++i) {
            uint8_t sp[4] = {0, 0, 0, 0}, dp[4] = {0, 0, 0, 0};
            const int16_t sx = int16_t(src.x + i), sy = int16_t(src.y + g);
            const int16_t dx = int16_t(pos.x + i), dy = int16_t(pos.y + g);
            source->GetPixel32(sx, sy, sp);
            destination->GetPixel32(dx, dy, dp);
            // Blending onto alpha 0 would darken the source: colour 200 with alpha 128 would
            // become 100.
            if (dp[3] == 0) {
                dp[0] = sp[0];
                dp[1] = sp[1];
                dp[2] = sp[2];
                dp[3] = sp[3];
            } else {
                const unsigned m = sp[3];
                // Since o is at most 255 - m, the sums below fit a byte. With m 128 and
                // destination alpha 255, o is 126; source 200 over 100 gives 49 + 100 = 149, and
                // alpha becomes 125 + 64 = 189.
                const unsigned o = ((255u - m) * dp[3]) >> 8;
                for (int c = 0; c < 3; ++c) dp[c] = uint8_t(((dp[c] * o) >> 8) + ((sp[c] * m) >> 8));
                dp[3] = uint8_t(((dp[3] * o) >> 8) + ((m * m) >> 8));
            }
            destination->SetPixel32(dx, dy, dp);
        }
    }
    destination->Unlock();
    if (!same) source->Unlock();
    return true;
}

bool yGfx::DrawSurfaceById(int id, int16_t x, int16_t y) {
    ySurface* s = m_surfaceManager ? m_surfaceManager->Get(id) : nullptr;
    if (!s) return false;
    return DrawSurface(s, x, y);
}

void yGfx::SetRotation(float degrees) { m_modifiers.rotation = degrees; }

void yGfx::SetTargetRect(int x, int y, int w, int h) { m_modifiers.target.Set(x, y, w, h); }

void yGfx::SetScale(float sx, float sy) {
    m_modifiers.scaleX = sx;
    m_modifiers.scaleY = sy;
}

// Goes through the virtual SetScale, so a back-end's override also sees uniform scales.
void yGfx::SetScaleUniform(float s) { SetScale(s, s); }

void yGfx::SetAlpha(float alpha) { m_modifiers.alpha = alpha; }

void yGfx::SetTintColor(float r, float g, float b) {
    m_modifiers.tintR = r;
    m_modifiers.tintG = g;
    m_modifiers.tintB = b;
}

void yGfx::SetAdditiveBlend(bool additive) { m_modifiers.additive = additive; }

void yGfx::SetRepeat(uint16_t nx, uint16_t ny) {
    m_modifiers.repeatX = nx;
    m_modifiers.repeatY = ny;
}

bool yGfx::Frame_Begin() { return true; }
int yGfx::Frame_End() { return 0; }
bool yGfx::Reserved(uint32_t) { return false; }
bool yGfx::ReadScreen(SDL_Surface*) { return false; }

bool yGfx::MagnifyScreen(const yRect&, int, int, int) { return false; }
