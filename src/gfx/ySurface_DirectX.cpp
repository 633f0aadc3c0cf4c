#include "gfx/ySurface_DirectX.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include <utility>

#include "core/yLog.h"
#include "gfx/yGLDevice.h"
#include "gfx/yGLTexture.h"
#include "gfx/ySurfaceManager.h"

namespace {

// The record of a surface made by no display: no device, no lock, no learning.
const yTextureSurfaceHost kNoHost;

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

ySurface_DirectX::ySurface_DirectX(std::shared_ptr<const yTextureSurfaceHost> host)
    : ySurface_SDL(YSURFACE_DIRECTX), m_host(std::move(host)) {}

const yTextureSurfaceHost& ySurface_DirectX::Host() const {
    return m_host ? *m_host : kNoHost;
}

ySurface_DirectX::~ySurface_DirectX() {
    DiscardTiles();
}

void ySurface_DirectX::DiscardTiles() {
    ++m_content;
    tiles.clear();
    tiles.shrink_to_fit();
    tileCount = 0;
}

void ySurface_DirectX::Free() {
    ySurface_SDL::Free();
    DiscardTiles();
    m_declaredOpaque = false;
}

bool ySurface_DirectX::Init(uint16_t w, uint16_t h, uint32_t option) {
    ySurfaceManagerLock lock(Host().surfaceManager);
    DiscardTiles();
    const bool ok = ySurface_SDL::Init(w, h, option);
    // The textures are built from the pixels as they are now.
    changed = false;
    m_declaredOpaque = false;
    if (ok) Refresh((option & 1u) != 0);
    return ok;
}

void ySurface_DirectX::Attach(SDL_Surface* s, bool freePrevious) {
    ySurface_SDL::Attach(s, freePrevious);
    DiscardTiles();
    if (s) MarkChanged();
}

void ySurface_DirectX::Prepare() {
    ySurfaceManagerLock lock(Host().surfaceManager);
    if (!changed) return;
    changed = false;
    Refresh(false);
}

bool ySurface_DirectX::Unlock() {
    const bool wasWriting = locked && lockMode == YLOCK_WRITE;
    const bool result = ySurface_SDL::Unlock();
    if (wasWriting) MarkChanged();
    return result;
}

void ySurface_DirectX::MarkChanged() {
    changed = true;
    m_declaredOpaque = false;
}

void ySurface_DirectX::DeclareOpaque() {
    if (!colorKeySet) m_declaredOpaque = true;
}

void ySurface_DirectX::Fill(const uint8_t* rgb) {
    ySurface_SDL::Fill(rgb);
    if (rgb && SameRGB(rgb, colorKey)) DiscardTiles();
    MarkChanged();
}

void ySurface_DirectX::ClearTransparent(uint32_t unused) {
    ySurface_SDL::ClearTransparent(unused);
    MarkChanged();
}

bool ySurface_DirectX::Load(const char* fileName) {
    const bool ok = ySurface_SDL::Load(fileName);
    MarkChanged();
    return ok;
}

bool ySurface_DirectX::Clone(ySurface* src) {
    const bool ok = ySurface_SDL::Clone(src);
    MarkChanged();
    return ok;
}

void ySurface_DirectX::SetColorKey(yPackedColor key) {
    ySurface_SDL::SetColorKey(key);
    DiscardTiles();
    MarkChanged();
}

void ySurface_DirectX::BlendPixels24(ySurface_Software* other) {
    ySurface_SDL::BlendPixels24(other);
    MarkChanged();
}

void ySurface_DirectX::Brighten(float amount) {
    ySurface_SDL::Brighten(amount);
    MarkChanged();
}

void ySurface_DirectX::Darken(float amount) {
    ySurface_SDL::Darken(amount);
    MarkChanged();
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

// ---- content ---------------------------------------------------------------------------

void yTileContent::Forget() {
    known = false;
    allOpaque = false;
    opaque.clear();
    mixed.clear();
}

void yTileContent::SetAllOpaque(int32_t w, int32_t h) {
    Forget();
    if (w <= 0 || h <= 0) return;
    allOpaque = true;
    opaque.push_back(yRect(0, 0, w, h));
    known = true;
}

namespace {

// Sixteen bytes of texels, OR-ed and AND-ed two words at a time.
typedef uint64_t yTexelLanes __attribute__((vector_size(16)));

// The OR and the AND of the texels of n bytes at p (n a multiple of the texel size),
// each as one 64-bit word in which every texel-sized lane has been folded in.
struct Reduction {
    uint64_t any = 0;    // OR
    uint64_t all = ~0ull;  // AND

    void Add(const uint8_t* p, size_t n, int texelBytes) {
        yTexelLanes o = {0, 0}, a = {~0ull, ~0ull};
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            yTexelLanes v;
            std::memcpy(&v, p + i, 16);
            o |= v;
            a &= v;
        }
        uint64_t o64 = o[0] | o[1], a64 = a[0] & a[1];
        // The rest texel by texel, repeated over the word like the vector lanes.
        for (; i < n; i += static_cast<size_t>(texelBytes)) {
            uint64_t v = 0;
            std::memcpy(&v, p + i, static_cast<size_t>(texelBytes));
            if (texelBytes == 2) v |= v << 16;
            v |= v << 32;
            o64 |= v;
            a64 &= v;
        }
        any |= o64;
        all &= a64;
    }
};

// The alpha of a texel format: where it lies in a texel folded from a 64-bit word.
struct AlphaLayout {
    int bytes;      // bytes a texel
    uint32_t mask;  // alpha bits of a texel

    uint32_t Fold(uint64_t v, bool orFold) const {
        uint64_t r = orFold ? (v | (v >> 32)) : (v & (v >> 32));
        if (bytes == 2) r = orFold ? (r | (r >> 16)) : (r & (r >> 16));
        return static_cast<uint32_t>(r);
    }
    // 0 transparent, 1 mixed, 2 opaque.
    uint8_t ClassOf(const Reduction& r) const {
        const bool any = (Fold(r.any, true) & mask) != 0;
        const bool all = (Fold(r.all, false) & mask) == mask;
        return !any ? 0 : (all ? 2 : 1);
    }
};

}  // namespace

void yTileContent::Learn(const uint8_t* texels, size_t pitch, int32_t w, int32_t h, yGLFormat format) {
    Forget();
    if (!texels || w <= 0 || h <= 0) return;
    AlphaLayout alpha;
    if (format == YGLFMT_A8R8G8B8) {
        alpha = {4, 0xFF000000u};
    } else if (format == YGLFMT_A1R5G5B5) {
        alpha = {2, 0x8000u};
    } else {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(alpha.bytes);

    // 1. The whole tile first, row by row until it is known to hold both: a tile of
    //    one class (an opaque picture, an empty one) needs no cells.
    Reduction whole;
    uint8_t wholeClass = 0;
    int32_t rowsSeen = 0;
    for (; rowsSeen < h; ++rowsSeen) {
        whole.Add(texels + static_cast<size_t>(rowsSeen) * pitch, rowBytes, alpha.bytes);
        wholeClass = alpha.ClassOf(whole);
        if (wholeClass == 1) break;
    }
    if (wholeClass != 1) {
        allOpaque = wholeClass == 2;
        if (allOpaque) opaque.push_back(yRect(0, 0, w, h));
        known = true;
        return;
    }

    // 2. Cell by cell.
    const int32_t cols = (w + kCell - 1) / kCell;
    const size_t cellBytes = static_cast<size_t>(kCell) * static_cast<size_t>(alpha.bytes);
    m_rowClass.resize(static_cast<size_t>(cols));
    m_openOpaque.clear();
    m_openMixed.clear();
    for (int32_t y0 = 0; y0 < h; y0 += kCell) {
        const int32_t rows = std::min(kCell, h - y0);
        // 2.1 OR and AND of every cell of this row of cells.
        for (int32_t c = 0; c < cols; ++c) {
            Reduction r;
            const size_t offset = static_cast<size_t>(c) * cellBytes;
            const size_t bytes = std::min(cellBytes, rowBytes - offset);
            for (int32_t i = 0; i < rows; ++i)
                r.Add(texels + static_cast<size_t>(y0 + i) * pitch + offset, bytes, alpha.bytes);
            m_rowClass[c] = alpha.ClassOf(r);
        }
        // 2.2 Runs of one class, each extending the rectangle of the row above when that
        //     one has the same columns, else a rectangle of its own.
        m_nextOpaque.clear();
        m_nextMixed.clear();
        size_t aboveOpaque = 0, aboveMixed = 0;  // next candidates in the open lists
        for (int32_t c = 0; c < cols;) {
            const uint8_t cls = m_rowClass[c];
            int32_t end = c + 1;
            while (end < cols && m_rowClass[end] == cls) ++end;
            if (cls != 0) {
                const int32_t x = c * kCell;
                const int32_t rw = std::min(end * kCell, w) - x;
                std::vector<yRect>& list = cls == 2 ? opaque : mixed;
                const std::vector<size_t>& open = cls == 2 ? m_openOpaque : m_openMixed;
                size_t& above = cls == 2 ? aboveOpaque : aboveMixed;
                while (above < open.size() && list[open[above]].x < x) ++above;
                size_t index;
                if (above < open.size() && list[open[above]].x == x && list[open[above]].w == rw) {
                    index = open[above];
                    list[index].h += rows;
                } else {
                    index = list.size();
                    list.push_back(yRect(x, y0, rw, rows));
                }
                (cls == 2 ? m_nextOpaque : m_nextMixed).push_back(index);
            }
            c = end;
        }
        m_openOpaque.swap(m_nextOpaque);
        m_openMixed.swap(m_nextMixed);
    }
    allOpaque = false;
    known = true;
}

// ---- refresh -------------------------------------------------------------------------

void ySurface_DirectX::Refresh(bool preferOne) {
    if (!m_surface) {
        DiscardTiles();
        return;
    }
    if (tiles.empty()) {
        const uint32_t maxSize = Host().maxTextureSize > 0 ? Host().maxTextureSize : 256u;
        tiles = LayoutTiles(static_cast<uint32_t>(m_surface->w), static_cast<uint32_t>(m_surface->h),
                            maxSize, preferOne);
        tileCount = static_cast<uint16_t>(std::min<size_t>(tiles.size(), 0xFFFF));
    }
    Upload();
}

void ySurface_DirectX::Upload() {
    ++m_content;
    const yTextureSurfaceHost& host = Host();
    const bool mustLock = SDL_MUSTLOCK(m_surface);
    if (mustLock && SDL_LockSurface(m_surface) != 0) return;
    for (yTextureTile& tile : tiles) {
        if (!UploadTile(tile, host)) {
            yLog("failed to lock the texture");
            break;
        }
    }
    if (mustLock) SDL_UnlockSurface(m_surface);
}

bool ySurface_DirectX::UploadTile(yTextureTile& tile, const yTextureSurfaceHost& host) {
    if (!tile.texture && host.device) {
        tile.texture = host.device->CreateTexture(static_cast<uint32_t>(tile.textureWidth),
                                                  static_cast<uint32_t>(tile.textureHeight),
                                                  host.textureFormat);
    }
    if (!tile.texture) return false;
    // What the texels hold is learnt anew from what goes up, for the draws that use it.
    tile.content.Forget();
    const bool learn = host.learnContent;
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
        const uint8_t* rows = first + static_cast<size_t>(tile.x) * 4;
        if (tile.texture->Update(area, rows, static_cast<uint32_t>(srcPitch)) != YGL_OK) return false;
        // Pixels declared opaque need no reading: the tile is one opaque rectangle.
        if (learn && m_declaredOpaque) {
            tile.content.SetAllOpaque(tile.usedWidth, tile.usedHeight);
        } else if (learn) {
            tile.content.Learn(rows, srcPitch, tile.usedWidth, tile.usedHeight, YGLFMT_A8R8G8B8);
        }
        return true;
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
        return FinishLockedUpload(tile, locked, learn);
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
    return FinishLockedUpload(tile, locked, learn);
}

bool ySurface_DirectX::FinishLockedUpload(yTextureTile& tile, const yGLLockedRect& locked, bool learn) {
    if (learn) {
        tile.content.Learn(static_cast<const uint8_t*>(locked.bits), static_cast<size_t>(locked.pitch),
                           tile.usedWidth, tile.usedHeight, locked.format);
    }
    if (tile.texture->UnlockRect() == YGL_OK) return true;
    tile.content.Forget();
    return false;
}
