#include "gfx/ySurface_SDL.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/yLog.h"
#include "core/yString.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface_Software.h"
#include "resources/yFile.h"

// ---------------------------------------------------------------------------------------
// Image checks. SDL_image trusts the sizes an image file states and allocates the picture
// before it reads the pixels; these checks run first and refuse files whose header is
// broken, whose stated size exceeds what a surface can hold, or whose data is too short
// for the picture they claim (truncated files, or files that lie about their size).
// ---------------------------------------------------------------------------------------

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]); }

// The picture a file claims must fit the surface fields (16-bit sizes) and a 32-bit
// surface of it must stay within SDL's sizes.
bool PlausibleSize(uint64_t w, uint64_t h) {
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return false;
    return ySurfacePixelBytes(uint32_t(w), uint32_t(h), 4, nullptr);
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, kPngSignature, 8) == 0; }
bool IsBmp(const uint8_t* d, size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }

// PNG: signature, IHDR first, every chunk inside the file up to IEND, and enough
// compressed data for the stated size (deflate expands at most 1032 times).
bool CheckPng(const uint8_t* d, size_t n) {
    if (n < 8 + 12 + 13) return false;
    size_t pos = 8;
    if (Be32(d + pos) != 13 || std::memcmp(d + pos + 4, "IHDR", 4) != 0) return false;
    const uint32_t w = Be32(d + pos + 8), h = Be32(d + pos + 12);
    const uint32_t depth = d[pos + 16], colourType = d[pos + 17];
    if (!PlausibleSize(w, h)) return false;
    static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    if (colourType > 6 || kChannels[colourType] == 0 || depth == 0 || depth > 16) return false;
    uint64_t idat = 0;
    bool end = false;
    while (pos + 12 <= n) {
        const uint64_t len = Be32(d + pos);
        if (len > n - pos - 12) return false;  // chunk runs past the end: truncated
        if (std::memcmp(d + pos + 4, "IDAT", 4) == 0) idat += len;
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) {
            end = true;
            break;
        }
        pos += 12 + size_t(len);
    }
    if (!end || idat == 0) return false;
    const uint64_t rowBytes = (uint64_t(w) * kChannels[colourType] * depth + 7) / 8;
    const uint64_t raw = uint64_t(h) * (rowBytes + 1);
    return raw <= idat * 1032 + 64;
}

// BMP: file and info header, a known depth, and the pixel rows inside the file for
// uncompressed pictures.
bool CheckBmp(const uint8_t* d, size_t n) {
    if (n < 14 + 12) return false;
    const uint32_t offset = Le32(d + 10), infoSize = Le32(d + 14);
    int64_t w = 0, h = 0;
    uint32_t bpp = 0, compression = 0;
    if (infoSize == 12) {
        w = Le16(d + 18);
        h = Le16(d + 20);
        bpp = Le16(d + 24);
    } else if (infoSize >= 40 && n >= 14 + 40) {
        w = int32_t(Le32(d + 18));
        h = int32_t(Le32(d + 22));
        bpp = Le16(d + 28);
        compression = Le32(d + 30);
    } else {
        return false;
    }
    if (h < 0) h = -h;  // top-down rows
    if (w <= 0 || !PlausibleSize(uint64_t(w), uint64_t(h))) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (offset < 14 + infoSize || offset > n) return false;
    if (compression == 0 || compression == 3) {  // plain rows, or rows with bit masks
        const uint64_t rowBytes = ((uint64_t(w) * bpp + 31) / 32) * 4;
        if (rowBytes * uint64_t(h) > n - offset) return false;
    } else if (compression != 1 && compression != 2) {  // only run-length coding besides
        return false;
    }
    return true;
}

// TGA (no signature): header, a known image type and depth, and the pixels inside the
// file (uncompressed), or enough packets for the stated size (run-length coded: one
// packet of at most 128 pixels takes at least 2 bytes).
bool CheckTga(const uint8_t* d, size_t n) {
    if (n < 18) return false;
    const uint32_t idLength = d[0], mapType = d[1], type = d[2];
    const uint32_t mapLength = Le16(d + 5), mapDepth = d[7];
    const uint32_t w = Le16(d + 12), h = Le16(d + 14), depth = d[16];
    if (mapType > 1) return false;
    const bool rle = type >= 9;
    const uint32_t base = rle ? type - 8 : type;
    if (base < 1 || base > 3 || (type > 3 && type < 9) || type > 11) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    if (!PlausibleSize(w, h)) return false;
    const uint64_t header = 18 + idLength + (mapType ? uint64_t(mapLength) * ((mapDepth + 7) / 8) : 0);
    if (header > n) return false;
    const uint64_t pixels = uint64_t(w) * h, pixelBytes = (depth + 7) / 8;
    if (!rle) return pixels * pixelBytes <= n - header;
    // Walk the packets: a head byte, then one pixel repeated (bit 7 set) or that many
    // raw pixels, 1..128 each; the file must hold packets for every pixel.
    uint64_t pos = header, count = 0;
    while (count < pixels) {
        if (pos >= n) return false;
        const uint8_t head = d[pos++];
        const uint64_t k = uint64_t(head & 0x7F) + 1;
        pos += (head & 0x80) ? pixelBytes : k * pixelBytes;
        if (pos > n) return false;
        count += k;
    }
    return true;
}

// The decoders a picture may reach, each with the check its data must pass first. These
// are the formats the system ships; every other decoder of SDL_image (GIF, JPEG, PCX,
// PNM, XPM, ICO, ...) stays out of reach, as nothing here vets its data.
struct yImageType {
    const char* ending;  // file ending that chooses the type, any letter case
    const char* type;    // SDL_image type
    bool (*signature)(const uint8_t* d, size_t n);  // data starts like this type; null: none
    bool (*check)(const uint8_t* d, size_t n);      // header, size and truncation checks
};
const yImageType kImageTypes[] = {
    {".bmp", "BMP", IsBmp, CheckBmp},
    {".tga", "TGA", nullptr, CheckTga},
    {".png", "PNG", IsPng, CheckPng},
};

// The type of the data for a file named by name: the type its ending chooses, or for any
// other ending the type whose signature the data carries (a TGA has none, so it needs its
// ending, as with SDL_image's own detection). byEnding tells which of the two it was.
// Null when the data is not a picture of a shipped format that passes its checks: it is
// then refused before any decoder sees it.
const yImageType* ImageTypeOf(const yString& name, const uint8_t* d, size_t n, bool* byEnding) {
    *byEnding = false;
    const yImageType* chosen = nullptr;
    for (const yImageType& t : kImageTypes)
        if (name.EndsWithNoCase(t.ending)) chosen = &t;
    if (chosen) {
        *byEnding = true;
    } else {
        for (const yImageType& t : kImageTypes)
            if (t.signature && t.signature(d, n)) chosen = &t;
    }
    // A typed decode takes only data of that type: SDL_image itself would first try
    // every format whose signature the data carries.
    if (!chosen || (chosen->signature && !chosen->signature(d, n))) return nullptr;
    return chosen->check(d, n) ? chosen : nullptr;
}

// The 32-bit layout of Init: alpha 24-31, red 16-23, green 8-15, blue 0-7.
const uint32_t kRMask = 0x00FF0000, kGMask = 0x0000FF00, kBMask = 0x000000FF, kAMask = 0xFF000000;

// One row of 24-bit BGR bytes into words of the 32-bit layout (red bits 16-23, green
// 8-15, blue 0-7) with the given alpha part: fixed shifts, which the compiler turns into
// vector code.
void CopyRowBgrToArgb(const uint8_t* src, uint32_t* dst, int32_t width, uint32_t alpha) {
    for (int32_t c = 0; c < width; ++c, src += 3)
        dst[c] = alpha | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | uint32_t(src[0]);
}

// One row of 32-bit BGRx words (blue in the lowest byte) into words of the 32-bit layout
// with the given alpha part in place of the top byte: a mask and an OR a word, which the
// compiler turns into vector code. The frame's bytes are read as bytes, so rows need no
// alignment.
void CopyRowBgrxToArgb(const uint8_t* src, uint32_t* dst, int32_t width, uint32_t alpha) {
    for (int32_t c = 0; c < width; ++c, src += 4) {
        uint32_t v;
        std::memcpy(&v, src, 4);
        dst[c] = alpha | (v & 0x00FFFFFFu);
    }
}

// The display's depth; 32 while no graphics system says otherwise.
uint8_t DisplayBits() {
    const yGfx* gfx = yGfx::Instance();
    return (gfx && gfx->GetBitsPerPixel()) ? gfx->GetBitsPerPixel() : 32;
}

bool SameFormat(const SDL_PixelFormat* a, uint8_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
    return a->BitsPerPixel == bits && a->Rmask == r && a->Gmask == g && a->Bmask == b && a->Amask == alpha;
}

// The image in the display's format (per-pixel alpha kept when keepAlpha), or the image
// itself when it has that format already. Without a display mode the target is the
// 32-bit layout of Init (or 5-6-5 on a 16-bit display). Null when conversion fails; the
// image is then still the caller's.
SDL_Surface* ToDisplayFormat(SDL_Surface* image, bool keepAlpha) {
    const uint8_t bits = DisplayBits();
    const SDL_PixelFormat* f = image->format;
    SDL_Surface* video = SDL_GetVideoSurface();
    if (video && video->format && video->format->BitsPerPixel == bits) {
        const SDL_PixelFormat* v = video->format;
        const bool same = keepAlpha ? SameFormat(f, 32, kRMask, kGMask, kBMask, kAMask)
                                    : (f->BitsPerPixel == bits && f->Rmask == v->Rmask &&
                                       f->Gmask == v->Gmask && f->Bmask == v->Bmask);
        if (same) return image;
        SDL_Surface* out = keepAlpha ? SDL_DisplayFormatAlpha(image) : SDL_DisplayFormat(image);
        if (out) return out;
    }
    const bool sixteen = bits == 16 && !keepAlpha;
    const uint32_t r = sixteen ? 0xF800 : kRMask, g = sixteen ? 0x07E0 : kGMask;
    const uint32_t b = sixteen ? 0x001F : kBMask, a = sixteen ? 0 : kAMask;
    const uint8_t depth = sixteen ? 16 : 32;
    if (SameFormat(f, depth, r, g, b, a)) return image;
    SDL_Surface* model = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, depth, r, g, b, a);
    if (!model) return nullptr;
    // Copy the channels (alpha included) rather than blending the image onto the target.
    const uint32_t savedFlags = image->flags & SDL_SRCALPHA;
    const uint8_t savedAlpha = image->format->alpha;
    if (savedFlags) SDL_SetAlpha(image, 0, 255);
    SDL_Surface* out = SDL_ConvertSurface(image, model->format, SDL_SWSURFACE);
    if (savedFlags) SDL_SetAlpha(image, savedFlags, savedAlpha);
    SDL_FreeSurface(model);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------

ySurface_SDL::ySurface_SDL() : ySurface(YSURFACE_SDL) {}

ySurface_SDL::~ySurface_SDL() { ySurface_SDL::Free(); }

void ySurface_SDL::Free() {
    if (m_surface) {
        if (m_sdlLocked) SDL_UnlockSurface(m_surface);
        SDL_FreeSurface(m_surface);
    }
    m_surface = nullptr;
    m_sdlLocked = false;
    width = height = 0;
    bitsPerPixel = bytesPerPixel = 0;
    pitch = 0;
    pixels = nullptr;
    locked = false;
}

bool ySurface_SDL::Init(uint16_t w, uint16_t h, uint32_t) {
    Free();
    SDL_Surface* s = nullptr;
    if (w != 0 && h != 0 && ySurfacePixelBytes(w, h, 4, nullptr))
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, kRMask, kGMask, kBMask, kAMask);
    if (!s) {
        yLog("ySurface_SDL:Init, could not create new surface (%dx%d)!", w, h);
        return false;
    }
    m_surface = s;
    width = w;
    height = h;
    pitch = uint32_t(s->pitch);
    bitsPerPixel = DisplayBits();
    bytesPerPixel = uint8_t(bitsPerPixel / 8);
    ClearTransparent(0);
    hasAlpha = true;
    return true;
}

SDL_Surface* ySurface_SDL::GetSDLSurface() { return m_surface; }

void ySurface_SDL::Attach(SDL_Surface* s, bool freePrevious) {
    if (m_surface && m_sdlLocked) SDL_UnlockSurface(m_surface);
    m_sdlLocked = false;
    if (freePrevious && m_surface && m_surface != s) SDL_FreeSurface(m_surface);
    m_surface = s;
    width = s ? uint16_t(s->w) : 0;
    height = s ? uint16_t(s->h) : 0;
    pitch = s ? uint32_t(s->pitch) : 0;
    bitsPerPixel = (s && s->format) ? s->format->BitsPerPixel : 0;
    bytesPerPixel = uint8_t(bitsPerPixel / 8);
    locked = false;
    pixels = nullptr;
}

bool ySurface_SDL::Lock(int mode) {
    if (!m_surface) return false;
    if (locked) {
        yLog("ySurface_SDL:Lock, surface already locked!");
        return true;
    }
    if (SDL_MUSTLOCK(m_surface)) {
        if (SDL_LockSurface(m_surface) != 0) return false;
        m_sdlLocked = true;
    }
    pixels = static_cast<uint8_t*>(m_surface->pixels);
    locked = true;
    lockMode = mode;
    return true;
}

bool ySurface_SDL::Unlock() {
    if (locked) {
        if (m_sdlLocked && m_surface) SDL_UnlockSurface(m_surface);
        m_sdlLocked = false;
        locked = false;
        pixels = nullptr;
    } else {
        yLog("ySurface_SDL:Unlock, surface is not locked!");
    }
    return true;
}

// --- pixel access ----------------------------------------------------------------------

uint32_t ySurface_SDL::FetchPixel(int x, int y) const {
    const uint8_t* row = static_cast<const uint8_t*>(m_surface->pixels) + size_t(y) * m_surface->pitch;
    switch (m_surface->format->BytesPerPixel) {
        case 1: return row[x];
        case 2: { uint16_t v; std::memcpy(&v, row + size_t(x) * 2, 2); return v; }
        case 3: { const uint8_t* p = row + size_t(x) * 3; return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
        case 4: { uint32_t v; std::memcpy(&v, row + size_t(x) * 4, 4); return v; }
        default: return 0;
    }
}

void ySurface_SDL::StorePixel(int x, int y, uint32_t value) {
    uint8_t* row = static_cast<uint8_t*>(m_surface->pixels) + size_t(y) * m_surface->pitch;
    switch (m_surface->format->BytesPerPixel) {
        case 2: { const uint16_t v = uint16_t(value); std::memcpy(row + size_t(x) * 2, &v, 2); break; }
        case 3: { uint8_t* p = row + size_t(x) * 3; p[0] = uint8_t(value); p[1] = uint8_t(value >> 8); p[2] = uint8_t(value >> 16); break; }
        case 4: std::memcpy(row + size_t(x) * 4, &value, 4); break;
        default: break;  // palette surfaces are not written
    }
}

void ySurface_SDL::ReadRGBA(int x, int y, uint8_t* c) const {
    const uint32_t v = FetchPixel(x, y);
    const SDL_PixelFormat* f = m_surface->format;
    if (f->BytesPerPixel == 1) {
        if (f->palette && f->palette->colors && int(v) < f->palette->ncolors) {
            const SDL_Color& p = f->palette->colors[v];
            c[0] = p.r;
            c[1] = p.g;
            c[2] = p.b;
        } else {
            c[0] = c[1] = c[2] = 0;
        }
        c[3] = (colorKeySet && SameRGB(c, colorKey)) ? 0 : 255;
        return;
    }
    UnpackRGBA(v, f, &c[0], &c[1], &c[2], &c[3]);
}

uint32_t ySurface_SDL::PackPixel24(const uint8_t* rgb) const {
    const SDL_PixelFormat* f = m_surface->format;
    const bool key = colorKeySet && SameRGB(rgb, colorKey);
    return PackRGB(f, rgb[0], rgb[1], rgb[2]) | (key ? 0u : PackAlpha(f, 255));
}

void ySurface_SDL::WritePixels32(const uint8_t* rgba) {
    if (!Ready() || !rgba) return;
    const SDL_PixelFormat* f = m_surface->format;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, rgba += 4)
            StorePixel(x, y, PackRGB(f, rgba[0], rgba[1], rgba[2]) | PackAlpha(f, rgba[3]));
}

void ySurface_SDL::WritePixels24(const uint8_t* rgb) {
    if (!Ready() || !rgb) return;
    const SDL_PixelFormat* f = m_surface->format;
    const uint32_t alpha = f->BytesPerPixel == 2 ? 0u : OpaqueAlpha(f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, rgb += 3) StorePixel(x, y, PackRGB(f, rgb[0], rgb[1], rgb[2]) | alpha);
}

void ySurface_SDL::SetPixel32(int16_t x, int16_t y, const uint8_t* rgba) {
    if (!Ready() || !rgba || !Inside(x, y)) return;
    const SDL_PixelFormat* f = m_surface->format;
    if (f->Ashift == 0) yLog("no alpha surface");
    StorePixel(x, y, PackRGB(f, rgba[0], rgba[1], rgba[2]) | PackAlpha(f, rgba[3]));
}

void ySurface_SDL::SetPixel24(int16_t x, int16_t y, const uint8_t* rgb) {
    if (!Ready() || !rgb || !Inside(x, y)) return;
    StorePixel(x, y, PackPixel24(rgb));
}

bool ySurface_SDL::WriteFrameBGR24(const uint8_t* frame, size_t stride, yRowOrder order) {
    if (!Ready() || !frame) return false;
    const SDL_PixelFormat* f = m_surface->format;
    uint8_t* base = static_cast<uint8_t*>(m_surface->pixels);
    const size_t rowBytes = size_t(m_surface->pitch);
    // 32-bit pixels with red, green and blue where Init puts them, no key: whole rows of
    // words, the same values PackPixel24 gives.
    if (f->BytesPerPixel == 4 && f->Rmask == kRMask && f->Gmask == kGMask && f->Bmask == kBMask &&
        !colorKeySet) {
        const uint32_t alpha = PackAlpha(f, 255);
        for (int32_t r = 0; r < height; ++r)
            CopyRowBgrToArgb(frame + size_t(r) * stride,
                             reinterpret_cast<uint32_t*>(base + size_t(FrameRowTarget(r, order)) * rowBytes),
                             width, alpha);
        return f->Amask == kAMask && alpha == kAMask;
    }
    // Any other layout (or a colour key): pixel by pixel in the surface's own format.
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = frame + size_t(r) * stride;
        const int32_t y = FrameRowTarget(r, order);
        for (int32_t c = 0; c < width; ++c, src += 3) {
            const uint8_t rgb[3] = {src[2], src[1], src[0]};
            StorePixel(c, y, PackPixel24(rgb));
        }
    }
    return false;
}

bool ySurface_SDL::WriteFrameBGRX32(const uint8_t* frame, size_t stride, yRowOrder order) {
    if (!Ready() || !frame) return false;
    const SDL_PixelFormat* f = m_surface->format;
    if (f->BytesPerPixel != 4 || f->Rmask != kRMask || f->Gmask != kGMask || f->Bmask != kBMask || colorKeySet)
        return ySurface::WriteFrameBGRX32(frame, stride, order);
    // A little-endian word of blue, green, red and the unused byte is red in bits 16-23,
    // green 8-15, blue 0-7, as in Init's layout: each row goes over word for word with
    // the alpha part PackPixel24 gives in place of the unused byte.
    uint8_t* base = static_cast<uint8_t*>(m_surface->pixels);
    const size_t rowBytes = size_t(m_surface->pitch);
    const uint32_t alpha = PackAlpha(f, 255);
    for (int32_t r = 0; r < height; ++r)
        CopyRowBgrxToArgb(frame + size_t(r) * stride,
                          reinterpret_cast<uint32_t*>(base + size_t(FrameRowTarget(r, order)) * rowBytes), width,
                          alpha);
    return f->Amask == kAMask && alpha == kAMask;
}

void ySurface_SDL::ReadPixels32(uint8_t* rgba) {
    if (!Ready() || !rgba) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, rgba += 4) ReadRGBA(x, y, rgba);
}

void ySurface_SDL::ReadPixels24(uint8_t* rgb) {
    if (!Ready() || !rgb) return;
    uint8_t c[4];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, rgb += 3) {
            ReadRGBA(x, y, c);
            rgb[0] = c[0];
            rgb[1] = c[1];
            rgb[2] = c[2];
        }
}

void ySurface_SDL::GetPixel32(int16_t x, int16_t y, uint8_t* rgba) {
    if (!Ready() || !rgba || !Inside(x, y)) return;
    ReadRGBA(x, y, rgba);
}

void ySurface_SDL::GetPixel24(int16_t x, int16_t y, uint8_t* rgb) {
    if (!Ready() || !rgb || !Inside(x, y)) return;
    uint8_t c[4];
    ReadRGBA(x, y, c);
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
}

void ySurface_SDL::BlendPixel24(int16_t x, int16_t y, uint8_t* rgb) {
    if (!Ready() || !rgb || !Inside(x, y)) return;
    uint8_t p[4];
    ReadRGBA(x, y, p);
    for (int i = 0; i < 3; ++i) rgb[i] = uint8_t((unsigned(rgb[i]) + p[i]) >> 1);
    const SDL_PixelFormat* f = m_surface->format;
    StorePixel(x, y, PackRGB(f, rgb[0], rgb[1], rgb[2]) | OpaqueAlpha(f));
}

void ySurface_SDL::DrawHLine(int16_t x1, int16_t y, int16_t x2, const uint8_t* rgb) {
    if (!Ready() || !rgb || y < 0 || y >= height) return;
    const int from = std::max<int>(0, std::min(x1, x2));
    const int to = std::min<int>(width, std::max(x1, x2));
    const uint32_t v = PackPixel24(rgb);
    for (int x = from; x < to; ++x) StorePixel(x, y, v);
}

// --- whole-surface operations ------------------------------------------------------------

void ySurface_SDL::Fill(const uint8_t* rgb) {
    if (!rgb || !Lock(YLOCK_WRITE)) return;
    if (m_surface->format->BytesPerPixel > 1) {
        const SDL_PixelFormat* f = m_surface->format;
        const uint32_t v = f->BytesPerPixel == 2 ? PackRGB(f, rgb[0], rgb[1], rgb[2]) : PackPixel24(rgb);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) StorePixel(x, y, v);
    }
    Unlock();
}

void ySurface_SDL::ClearTransparent(uint32_t) {
    if (!Lock(YLOCK_WRITE)) return;
    if (m_surface->format->BytesPerPixel == 4)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) StorePixel(x, y, 0x00FFFFFFu);
    Unlock();
}

bool ySurface_SDL::Clone(ySurface* src) {
    Free();
    if (!src) {
        yLog("ySurface_SDL:Clone, invalid surface passed!");
        return false;
    }
    SDL_Surface* from = src->GetSDLSurface();
    if (!from || !from->format) {
        yLog("ySurface_SDL:Clone, invalid surface passed!");
        return false;
    }
    const SDL_PixelFormat* f = from->format;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, from->w, from->h, f->BitsPerPixel, f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask);
    if (!s) {
        yLog("ySurface_SDL:Clone, could not create new surface!");
        return false;
    }
    if (f->palette && s->format->palette)
        SDL_SetColors(s, f->palette->colors, 0, f->palette->ncolors);
    // The rows are copied as they are, so every pixel (alpha included) stays exact.
    if (!src->Lock(YLOCK_READ) || !from->pixels) {
        if (src->locked) src->Unlock();
        SDL_FreeSurface(s);
        yLog("ySurface_SDL:Clone, invalid surface passed!");
        return false;
    }
    const bool lockCopy = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    const size_t rowBytes = size_t(from->w) * f->BytesPerPixel;
    for (int y = 0; y < from->h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch,
                    static_cast<const uint8_t*>(from->pixels) + size_t(y) * from->pitch, rowBytes);
    if (lockCopy) SDL_UnlockSurface(s);
    src->Unlock();
    m_surface = s;
    width = src->width;
    height = src->height;
    bitsPerPixel = src->bitsPerPixel;
    bytesPerPixel = src->bytesPerPixel;
    pitch = uint32_t(s->pitch);
    return true;
}

void ySurface_SDL::SetColorKey(yPackedColor key) {
    colorKeySet = true;
    colorKey[0] = uint8_t(key & 0xFF);
    colorKey[1] = uint8_t((key >> 8) & 0xFF);
    colorKey[2] = uint8_t((key >> 16) & 0xFF);
    if (!m_surface || !m_surface->format) return;
    const SDL_PixelFormat* f = m_surface->format;
    if (f->BytesPerPixel == 1) {
        // A palette pixel is an index: the key is the entry holding exactly the key colour
        // (the same equality GetPixel32 keys by). Without such an entry no pixel has the
        // key colour, and SDL keys nothing.
        const SDL_Palette* palette = f->palette;
        const int n = (palette && palette->colors) ? palette->ncolors : 0;
        for (int i = 0; i < n; ++i) {
            const SDL_Color& c = palette->colors[i];
            if (c.r == colorKey[0] && c.g == colorKey[1] && c.b == colorKey[2]) {
                SDL_SetColorKey(m_surface, SDL_SRCCOLORKEY, Uint32(i));
                return;
            }
        }
        SDL_SetColorKey(m_surface, 0, 0);
        return;
    }
    SDL_SetColorKey(m_surface, SDL_SRCCOLORKEY,
                    PackRGB(f, colorKey[0], colorKey[1], colorKey[2]) | OpaqueAlpha(f));
}

void ySurface_SDL::BlendPixels24(ySurface_Software* other) {
    if (!other || other->width != width || other->height != height) return;
    if (!Lock(YLOCK_WRITE)) return;
    if (!other->Lock(YLOCK_WRITE)) {
        Unlock();
        return;
    }
    const SDL_PixelFormat* f = m_surface->format;
    uint8_t* q = other->Data();
    if (q && f->BytesPerPixel > 1) {
        uint8_t p[4];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, q += 3) {
                ReadRGBA(x, y, p);
                for (int i = 0; i < 3; ++i) q[i] = p[i] = uint8_t((unsigned(p[i]) + q[i]) >> 1);
                StorePixel(x, y, PackRGB(f, p[0], p[1], p[2]) | OpaqueAlpha(f));
            }
    }
    other->Unlock();
    Unlock();
}

// Adds delta (-255..255) to red, green and blue of every 2- or 4-byte pixel, clamped.
static void ShiftChannels(ySurface_SDL* s, SDL_Surface* sdl, int delta);

// trunc(amount * 255); amounts beyond -1..1 count as -1 or 1 (no channel can move
// further), and an amount that is not a number as 0.
static int ChannelStep(float amount) {
    if (!(amount == amount)) return 0;
    if (amount >= 1.0f) return 255;
    if (amount <= -1.0f) return -255;
    return int(amount * 255.0f);
}

void ySurface_SDL::Brighten(float amount) { ShiftChannels(this, m_surface, ChannelStep(amount)); }
void ySurface_SDL::Darken(float amount) { ShiftChannels(this, m_surface, -ChannelStep(amount)); }

static void ShiftChannels(ySurface_SDL* s, SDL_Surface* sdl, int delta) {
    if (!s->Lock(YLOCK_WRITE)) return;
    const SDL_PixelFormat* f = sdl->format;
    if (f->BytesPerPixel == 2 || f->BytesPerPixel == 4) {
        for (int y = 0; y < sdl->h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(sdl->pixels) + size_t(y) * sdl->pitch;
            for (int x = 0; x < sdl->w; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, row + size_t(x) * f->BytesPerPixel, f->BytesPerPixel);
                uint8_t c[3];
                UnpackRGB(v, f, &c[0], &c[1], &c[2]);
                for (uint8_t& ch : c) ch = uint8_t(std::clamp(int(ch) + delta, 0, 255));
                v = PackRGB(f, c[0], c[1], c[2]) | OpaqueAlpha(f);
                std::memcpy(row + size_t(x) * f->BytesPerPixel, &v, f->BytesPerPixel);
            }
        }
    }
    s->Unlock();
}

// --- files -------------------------------------------------------------------------------

bool ySurface_SDL::Load(const char* fileName) {
    Free();
    hasAlpha = false;
    yFile file(fileName, YF_READ);
    if (!fileName || !file.IsOpen()) {
        yLog("ySurface_SDL:Load, failed to open '%s'", fileName ? fileName : "");
        return false;
    }
    uint32_t size = 0;
    const uint8_t* data = file.ReadAll(size, true);

    // Only data of a shipped format that passes its checks reaches a decoder, and always
    // with its type named: SDL_image's own detection is never asked.
    const yString name(fileName);
    bool byEnding = false;
    const yImageType* type = nullptr;
    if (data && size > 0 && size <= uint32_t(INT32_MAX)) type = ImageTypeOf(name, data, size, &byEnding);
    SDL_Surface* image = nullptr;
    if (type) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
        if (rw) image = IMG_LoadTyped_RW(rw, 1, const_cast<char*>(type->type));
    }
    if (!image || !image->format || !PlausibleSize(uint32_t(image->w), uint32_t(image->h))) {
        if (image) SDL_FreeSurface(image);
        yLog("ySurface_SDL:Load, failed to create surface '%s'", fileName);
        return false;
    }
    if (byEnding && image->format->Amask != 0) hasAlpha = true;

    // Without an 8-bit alpha channel on the display, transparency survives as a magenta
    // colour key.
    if (hasAlpha && DisplayBits() == 16 && image->format->BytesPerPixel == 4) {
        const bool mustLock = SDL_MUSTLOCK(image) && SDL_LockSurface(image) == 0;
        const SDL_PixelFormat* f = image->format;
        for (int y = 0; y < image->h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(image->pixels) + size_t(y) * image->pitch;
            for (int x = 0; x < image->w; ++x) {
                uint32_t v;
                std::memcpy(&v, row + size_t(x) * 4, 4);
                if ((v & f->Amask) == 0) {
                    v = 0xFFFF00FFu;
                    std::memcpy(row + size_t(x) * 4, &v, 4);
                }
            }
        }
        if (mustLock) SDL_UnlockSurface(image);
        hasAlpha = false;
        m_surface = image;  // SetColorKey keys the SDL surface too
        SetColorKey(yCOLOR_KEY_MAGENTA);
        m_surface = nullptr;
    }

    SDL_Surface* converted = ToDisplayFormat(image, hasAlpha);
    if (!converted) {
        SDL_FreeSurface(image);
        yLog("ySurface_SDL:Load, failed to create surface '%s'", fileName);
        return false;
    }
    if (converted != image) SDL_FreeSurface(image);
    m_surface = converted;
    if (colorKeySet)  // the conversion does not carry SDL's key over
        SetColorKey(yPackColor(colorKey[0], colorKey[1], colorKey[2]));
    width = uint16_t(converted->w);
    height = uint16_t(converted->h);
    pitch = uint32_t(converted->pitch);
    bitsPerPixel = converted->format->BitsPerPixel;
    bytesPerPixel = uint8_t(bitsPerPixel / 8);
    file.Close();
    return true;
}

std::string ySurface_SDL::BitmapFileName(const char* fileName, bool numbered) {
    const std::string name = fileName ? fileName : "";
    if (!numbered) return name;
    // The base is the name without its ending: the last "." of the file name part, when
    // it is not the first character.
    std::string base = name;
    const size_t dot = name.find_last_of('.');
    const size_t sep = name.find_last_of("/\\");
    if (dot != std::string::npos && dot != 0 && (sep == std::string::npos || dot > sep))
        base = name.substr(0, dot);
    char number[16];
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(number, sizeof number, "%04d.bmp", i);
        const std::string candidate = base + number;
        // Any name on disk is taken, a FIFO or a dangling link as much as a file: the
        // save must neither wait on it nor write through it.
        struct stat info;
        if (lstat(candidate.c_str(), &info) != 0 && !yFile::Exists(candidate.c_str(), YF_READ)) return candidate;
    }
    return name;
}

SDL_Surface* ySurface_SDL::PictureToSave(const char* operation, bool* captured) {
    *captured = false;
    yGfx* gfx = yGfx::Instance();
    if (!gfx || gfx->GetScreenSurface() != this) return m_surface;
    // The screen: a capture of the picture last shown instead of the video surface. A
    // picture that cannot be read is not saved.
    SDL_Surface* shot = SDL_CreateRGBSurface(SDL_SWSURFACE, gfx->GetWidth(), gfx->GetHeight(), 32, 0x000000FF,
                                             0x0000FF00, 0x00FF0000, 0);
    if (!shot || !gfx->ReadScreen(shot)) {
        if (shot) SDL_FreeSurface(shot);
        yLog("%s, could not read the screen!", operation);
        return nullptr;
    }
    *captured = true;
    return shot;
}

namespace {

// SDL's BMP writer into out from its position; out stays open. True when every byte
// reached the stream's file: a full disk or a file size limit often shows only when the
// stream's buffer is flushed.
bool WriteBmp(SDL_Surface* picture, std::FILE* out) {
    SDL_RWops* rw = SDL_RWFromFP(out, 0);
    if (!rw) return false;
    const bool written = SDL_SaveBMP_RW(picture, rw, 1) == 0;
    return std::fflush(out) == 0 && written && !std::ferror(out);
}

}  // namespace

bool ySurface_SDL::SaveBitmap(const char* fileName, bool numbered) {
    if (!fileName) return false;
    bool captured = false;
    SDL_Surface* picture = PictureToSave("ySurface_SDL:SaveBitmap", &captured);
    if (!picture) return false;
    const std::string target = BitmapFileName(fileName, numbered);
    std::FILE* out = std::fopen(target.c_str(), "wb");
    bool written = out && WriteBmp(picture, out);
    if (out && std::fclose(out) != 0) written = false;
    if (!written) yLog("ySurface_SDL:SaveBitmap, failed to write '%s'", target.c_str());
    if (captured) SDL_FreeSurface(picture);
    return written;
}

bool ySurface_SDL::WriteBitmap(std::FILE* out) {
    if (!out) return false;
    bool captured = false;
    SDL_Surface* picture = PictureToSave("ySurface_SDL:WriteBitmap", &captured);
    if (!picture) return false;
    const bool written = WriteBmp(picture, out);
    if (!written) yLog("ySurface_SDL:WriteBitmap, failed to write the picture!");
    if (captured) SDL_FreeSurface(picture);
    return written;
}
