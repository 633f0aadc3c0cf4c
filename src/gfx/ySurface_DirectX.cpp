#include "gfx/ySurface_DirectX.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "core/yLog.h"
#include "gfx/yGLDevice.h"
#include "gfx/yGLTexture.h"
#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/ySurfaceManager.h"

namespace {

// The display back-end, when the process-wide graphics system is one.
yGfx_SDL_DirectX* Backend() {
    return dynamic_cast<yGfx_SDL_DirectX*>(yGfx::Instance());
}

// The maximum texture size tiles are laid out for: the back-end's, or its initial 256
// while there is none.
uint32_t MaxTextureSize() {
    const yGfx_SDL_DirectX* gfx = Backend();
    const int32_t m = gfx ? gfx->GetMaxTextureSize() : 256;
    return m > 0 ? static_cast<uint32_t>(m) : 256u;
}

// A texture extent: the next power of two, at least 64.
int32_t TextureExtent(int32_t used) {
    const uint32_t p = NextPowerOfTwo(static_cast<uint32_t>(std::max(used, 1)));
    return static_cast<int32_t>(std::max<uint32_t>(p, 64));
}

// Number of tiles along one side: ChooseTileSize calls until one covers, or one call
// when a single texture is wanted.
uint32_t CountTiles(uint32_t extent, uint32_t maxSize, bool one) {
    uint32_t count = 0;
    int64_t rest = extent;
    for (;;) {
        const yTileSize t = ySurface_DirectX::ChooseTileSize(static_cast<uint32_t>(rest), maxSize);
        ++count;
        if (one || t.covers) break;
        rest -= t.size;
        if (rest <= 0) break;  // cannot happen for sizes that do not cover; kept as a stop
    }
    return count;
}

// The 32-bit layout that goes to an A8R8G8B8 texture unchanged.
bool IsArgb32(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Amask == 0xFF000000u && f->Rmask == 0x00FF0000u &&
           f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
}

uint32_t Fetch(const uint8_t* row, int x, int bytes) {
    switch (bytes) {
        case 2: {
            uint16_t v;
            std::memcpy(&v, row + static_cast<size_t>(x) * 2, 2);
            return v;
        }
        case 3: {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16);
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
            return v;
        }
        default: return 0;
    }
}

}  // namespace

ySurface_DirectX::ySurface_DirectX() : ySurface_SDL(YSURFACE_DIRECTX) {}

ySurface_DirectX::~ySurface_DirectX() {
    DiscardTiles();
}

void ySurface_DirectX::DiscardTiles() {
    tiles.clear();
    tiles.shrink_to_fit();
    tileCount = 0;
}

void ySurface_DirectX::Free() {
    ySurface_SDL::Free();
    DiscardTiles();
}

bool ySurface_DirectX::Init(uint16_t w, uint16_t h, uint32_t option) {
    ySurfaceManagerLock lock(Backend() ? Backend()->GetSurfaceManager() : nullptr);
    DiscardTiles();
    const bool ok = ySurface_SDL::Init(w, h, option);
    // The textures are built from the pixels as they are now.
    changed = false;
    if (ok) Refresh((option & 1u) != 0);
    return ok;
}

void ySurface_DirectX::Attach(SDL_Surface* s, bool freePrevious) {
    ySurface_SDL::Attach(s, freePrevious);
    DiscardTiles();
    if (s) changed = true;
}

void ySurface_DirectX::Prepare() {
    yGfx_SDL_DirectX* gfx = Backend();
    ySurfaceManagerLock lock(gfx ? gfx->GetSurfaceManager() : nullptr);
    if (!changed) return;
    changed = false;
    Refresh(false);
}

bool ySurface_DirectX::Unlock() {
    const bool wasWriting = locked && lockMode == YLOCK_WRITE;
    const bool result = ySurface_SDL::Unlock();
    if (wasWriting) changed = true;
    return result;
}

void ySurface_DirectX::Fill(const uint8_t* rgb) {
    ySurface_SDL::Fill(rgb);
    if (rgb && SameRGB(rgb, colorKey)) DiscardTiles();
    changed = true;
}

void ySurface_DirectX::ClearTransparent(uint32_t unused) {
    ySurface_SDL::ClearTransparent(unused);
    changed = true;
}

bool ySurface_DirectX::Load(const char* fileName) {
    const bool ok = ySurface_SDL::Load(fileName);
    changed = true;
    return ok;
}

bool ySurface_DirectX::Clone(ySurface* src) {
    const bool ok = ySurface_SDL::Clone(src);
    changed = true;
    return ok;
}

void ySurface_DirectX::SetColorKey(yPackedColor key) {
    ySurface_SDL::SetColorKey(key);
    DiscardTiles();
    changed = true;
}

void ySurface_DirectX::BlendPixels24(ySurface_Software* other) {
    ySurface_SDL::BlendPixels24(other);
    changed = true;
}

void ySurface_DirectX::Brighten(float amount) {
    ySurface_SDL::Brighten(amount);
    changed = true;
}

void ySurface_DirectX::Darken(float amount) {
    ySurface_SDL::Darken(amount);
    changed = true;
}

void ySurface_DirectX::SetVertexAlpha(float alpha) {
    for (yFloatColor& c : corners) c.a = alpha;
}

void ySurface_DirectX::SetCornerColor(float r, float g, float b, float a, uint16_t corner) {
    if (corner > 4) return;
    for (uint16_t i = 0; i < 4; ++i) {
        if (corner == 4 || corner == i) corners[i] = {r, g, b, a};
    }
}

void ySurface_DirectX::SetCornerColorRGB(float r, float g, float b, uint16_t corner) {
    if (corner > 4) return;
    for (uint16_t i = 0; i < 4; ++i) {
        if (corner == 4 || corner == i) corners[i] = {r, g, b, corners[i].a};
    }
}

// ---- tile layout ---------------------------------------------------------------------

yTileSize ySurface_DirectX::ChooseTileSize(uint32_t n, uint32_t m) {
    if (n >= m) return {m, n == m};
    if (m < 64) return {64, true};
    for (;;) {
        if (n < 64) return {64, true};
        if (m - n < 64) return {m, true};
        m /= 2;
        if (m <= n) return {m, m == n};
        if (m < 64) return {64, true};
    }
}

std::vector<yTextureTile> ySurface_DirectX::LayoutTiles(uint32_t width, uint32_t height,
                                                        uint32_t maxSize, bool preferOne) {
    std::vector<yTextureTile> out;
    if (width == 0 || height == 0) return out;
    const bool one = preferOne && maxSize >= width && maxSize >= height;
    const uint32_t columns = CountTiles(width, maxSize, one);
    const uint32_t rows = CountTiles(height, maxSize, one);
    out.resize(static_cast<size_t>(columns) * rows);

    if (out.size() == 1) {
        yTextureTile& t = out[0];
        t.textureWidth = TextureExtent(static_cast<int32_t>(width));
        t.textureHeight = TextureExtent(static_cast<int32_t>(height));
        t.usedWidth = static_cast<int32_t>(width);
        t.usedHeight = static_cast<int32_t>(height);
        return out;
    }

    // Row by row, each row column by column. The rests are signed: a covering size may
    // exceed what is left.
    int64_t restHeight = height;
    int32_t y = 0;
    size_t index = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        const int32_t th = static_cast<int32_t>(
            ChooseTileSize(static_cast<uint32_t>(std::max<int64_t>(restHeight, 0)), maxSize).size);
        int64_t restWidth = width;
        int32_t x = 0;
        for (uint32_t c = 0; c < columns; ++c, ++index) {
            const int32_t tw = static_cast<int32_t>(
                ChooseTileSize(static_cast<uint32_t>(std::max<int64_t>(restWidth, 0)), maxSize).size);
            yTextureTile& t = out[index];
            t.x = x;
            t.y = y;
            t.usedWidth = static_cast<int32_t>(std::min<int64_t>(restWidth, tw));
            t.usedHeight = static_cast<int32_t>(std::min<int64_t>(restHeight, th));
            t.textureWidth = TextureExtent(t.usedWidth);
            t.textureHeight = TextureExtent(t.usedHeight);
            x += tw;
            restWidth -= tw;
        }
        y += th;
        restHeight -= th;
    }
    return out;
}

// ---- refresh -------------------------------------------------------------------------

void ySurface_DirectX::Refresh(bool preferOne) {
    if (!m_surface) {
        DiscardTiles();
        return;
    }
    if (tiles.empty()) {
        tiles = LayoutTiles(static_cast<uint32_t>(m_surface->w), static_cast<uint32_t>(m_surface->h),
                            MaxTextureSize(), preferOne);
        tileCount = static_cast<uint16_t>(std::min<size_t>(tiles.size(), 0xFFFF));
    }
    Upload();
}

void ySurface_DirectX::Upload() {
    const yGfx_SDL_DirectX* gfx = Backend();
    const yGLFormat format =
        (gfx && gfx->GetAlphaBits() == 8) ? YGLFMT_A8R8G8B8 : YGLFMT_A1R5G5B5;
    const bool mustLock = SDL_MUSTLOCK(m_surface);
    if (mustLock && SDL_LockSurface(m_surface) != 0) return;
    for (yTextureTile& tile : tiles) {
        if (!UploadTile(tile, format)) {
            yLog("failed to lock the texture");
            break;
        }
    }
    if (mustLock) SDL_UnlockSurface(m_surface);
}

bool ySurface_DirectX::UploadTile(yTextureTile& tile, yGLFormat format) {
    if (!tile.texture) {
        yGfx_SDL_DirectX* gfx = Backend();
        yGLDevice* device = gfx ? gfx->GetDevice() : nullptr;
        if (device) {
            tile.texture = device->CreateTexture(static_cast<uint32_t>(tile.textureWidth),
                                                 static_cast<uint32_t>(tile.textureHeight), format);
        }
    }
    if (!tile.texture) return false;
    if (tile.usedWidth <= 0 || tile.usedHeight <= 0) return true;

    const SDL_PixelFormat* f = m_surface->format;
    const int bytes = f->BytesPerPixel;
    const uint8_t* base = static_cast<const uint8_t*>(m_surface->pixels);
    if (!base || bytes < 2) return true;  // nothing readable to copy (palette surfaces)
    const size_t srcPitch = static_cast<size_t>(m_surface->pitch);
    const uint8_t* first = base + static_cast<size_t>(tile.y) * srcPitch;
    const yRect area(0, 0, tile.usedWidth, tile.usedHeight);
    const yGLFormat actual = tile.texture->Format();

    // 32-bit pixels in the texture's own layout, no key: the rows go up as they are.
    if (actual == YGLFMT_A8R8G8B8 && !colorKeySet && IsArgb32(f)) {
        return tile.texture->Update(area, first + static_cast<size_t>(tile.x) * 4,
                                    static_cast<uint32_t>(srcPitch)) == YGL_OK;
    }

    yGLLockedRect locked;
    if (tile.texture->LockRect(&area, &locked) != YGL_OK) return false;
    uint8_t* dstRow = static_cast<uint8_t*>(locked.bits);
    const uint8_t* key = colorKey;

    // 32-bit pixels in the texture's layout with a key: the same rule on whole words,
    // alpha cleared where red, green and blue equal the key.
    if (locked.format == YGLFMT_A8R8G8B8 && IsArgb32(f)) {
        const uint32_t keyRgb = (static_cast<uint32_t>(key[0]) << 16) |
                                (static_cast<uint32_t>(key[1]) << 8) | key[2];
        for (int32_t i = 0; i < tile.usedHeight; ++i, dstRow += locked.pitch) {
            const uint8_t* srcRow = first + static_cast<size_t>(i) * srcPitch +
                                    static_cast<size_t>(tile.x) * 4;
            for (int32_t j = 0; j < tile.usedWidth; ++j) {
                uint32_t v;
                std::memcpy(&v, srcRow + static_cast<size_t>(j) * 4, 4);
                if ((v & 0x00FFFFFFu) == keyRgb) v &= 0x00FFFFFFu;
                std::memcpy(dstRow + static_cast<size_t>(j) * 4, &v, 4);
            }
        }
        return tile.texture->UnlockRect() == YGL_OK;
    }
    for (int32_t i = 0; i < tile.usedHeight; ++i, dstRow += locked.pitch) {
        const uint8_t* srcRow = first + static_cast<size_t>(i) * srcPitch;
        for (int32_t j = 0; j < tile.usedWidth; ++j) {
            uint8_t c[4];
            UnpackRGBA(Fetch(srcRow, tile.x + j, bytes), f, &c[0], &c[1], &c[2], &c[3]);
            const bool isKey = colorKeySet && SameRGB(c, key);
            if (locked.format == YGLFMT_A1R5G5B5) {
                uint16_t v = static_cast<uint16_t>(((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3));
                if ((!hasAlpha || c[3] == 255) && !isKey) v |= 0x8000;
                std::memcpy(dstRow + static_cast<size_t>(j) * 2, &v, 2);
            } else {
                const uint32_t a = isKey ? 0u : c[3];
                const uint32_t v = (a << 24) | (static_cast<uint32_t>(c[0]) << 16) |
                                   (static_cast<uint32_t>(c[1]) << 8) | c[2];
                std::memcpy(dstRow + static_cast<size_t>(j) * 4, &v, 4);
            }
        }
    }
    return tile.texture->UnlockRect() == YGL_OK;
}
