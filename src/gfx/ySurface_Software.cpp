/*
 * Keeps an image as one tightly packed heap block of red, green and blue bytes and copies, blends
 * and converts pixels within it. Init and Clone both start with Free and obtain the block through
 * Allocate, so a failure leaves the surface empty. The pixel methods test and address the block
 * itself, while Lock merely publishes its address in pixels until Unlock or Free clears it. Saving
 * goes through DisplayCopy, which moves the pixels into a temporary surface of the display's kind
 * and lets that one write the picture.
 */
#include "gfx/ySurface_Software.h"

#include <cstring>
#include <new>

#include "core/yLog.h"
#include "gfx/yGfx.h"

// The display's depth as the graphics system records it; 32 bits while there is none.
static void DisplayDepth(uint8_t* bits, uint8_t* bytes) {
    // A recorded depth of 0 also counts as no display and gives 32 bits, 4 bytes; a depth of 16
    // gives 2 bytes.
    const yGfx* gfx = yGfx::Instance();
    *bits = (gfx && gfx->GetBitsPerPixel()) ? gfx->GetBitsPerPixel() : 32;
    *bytes = uint8_t(*bits / 8);
}

ySurface_Software::ySurface_Software() : ySurface(YSURFACE_SOFTWARE) {}

ySurface_Software::~ySurface_Software() { Free(); }

// The colour key is not reset here, so it outlives Init and Clone.
void ySurface_Software::Free() {
    m_storage.reset();
    width = height = 0;
    bitsPerPixel = bytesPerPixel = 0;
    pitch = 0;
    pixels = nullptr;
    locked = false;
}

bool ySurface_Software::Allocate(uint16_t w, uint16_t h) {
    size_t bytes = 0;
    if (w == 0 || h == 0 || !ySurfacePixelBytes(w, h, 3, &bytes)) return false;
    // The trailing parentheses zero the block, so a new surface starts black; nothrow turns a lack
    // of memory into null, which the return value reports.
    m_storage.reset(new (std::nothrow) uint8_t[bytes]());
    return m_storage != nullptr;
}

bool ySurface_Software::Init(uint16_t w, uint16_t h, uint32_t) {
    Free();
    if (!Allocate(w, h)) {
        yLog("ySurface_Software:Init, could not create new surface (%dx%d)!", w, h);
        return false;
    }
    width = w;
    height = h;
    DisplayDepth(&bitsPerPixel, &bytesPerPixel);
    pitch = w;
    return true;
}

bool ySurface_Software::Lock(int mode) {
    if (!m_storage) return false;
    // Locks are not counted: a second Lock succeeds but keeps the first lockMode, and a single
    // Unlock ends both.
    if (locked) {
        yLog("ySurface_Software:Lock, surface already locked!");
        return true;
    }
    pixels = m_storage.get();
    locked = true;
    lockMode = mode;
    return true;
}

bool ySurface_Software::Unlock() {
    if (locked) {
        locked = false;
        pixels = nullptr;
    } else {
        yLog("ySurface_Software:Unlock, surface is not locked!");
    }
    return true;
}

void ySurface_Software::WritePixels24(const uint8_t* rgb) {
    if (!rgb || !m_storage) return;
    // The caller's buffer must hold the whole picture without row padding, for example 24 bytes
    // for 4 x 2 pixels.
    std::memcpy(m_storage.get(), rgb, size_t(width) * height * 3);
}

bool ySurface_Software::WriteFrameBGR24(const uint8_t* frame, size_t stride, yRowOrder order) {
    if (!frame || !m_storage) return false;
    const size_t rowBytes = size_t(width) * 3;
    for (int32_t r = 0; r < height; ++r) {
        // stride is the distance in bytes between source rows, so the source may be padded while
        // the target rows stay packed.
        const uint8_t* src = frame + size_t(r) * stride;
        uint8_t* dst = m_storage.get() + size_t(FrameRowTarget(r, order)) * rowBytes;
        for (int32_t c = 0; c < width; ++c, src += 3, dst += 3) {
            // Red and blue trade places: source bytes 10, 20, 30 are stored as 30, 20, 10.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return false;
}

void ySurface_Software::ReadPixels24(uint8_t* rgb) {
    if (!rgb || !m_storage) return;
    std::memcpy(rgb, m_storage.get(), size_t(width) * height * 3);
}

void ySurface_Software::SetPixel24(int16_t x, int16_t y, const uint8_t* rgb) {
    if (!rgb || !m_storage || !Inside(x, y)) return;
    uint8_t* p = m_storage.get() + (size_t(y) * width + size_t(x)) * 3;
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
}

void ySurface_Software::GetPixel24(int16_t x, int16_t y, uint8_t* rgb) {
    if (!rgb || !m_storage || !Inside(x, y)) return;
    const uint8_t* p = m_storage.get() + (size_t(y) * width + size_t(x)) * 3;
    rgb[0] = p[0];
    rgb[1] = p[1];
    rgb[2] = p[2];
}

void ySurface_Software::BlendPixel24(int16_t x, int16_t y, uint8_t* rgb) {
    if (!rgb || !m_storage || !Inside(x, y)) return;
    uint8_t* p = m_storage.get() + (size_t(y) * width + size_t(x)) * 3;
    for (int i = 0; i < 3; ++i) {
        // The average rounds down and goes to both the caller's rgb and the storage: 255 over 100
        // gives 355 >> 1 = 177. The sum is formed in unsigned, so it cannot wrap at 255.
        rgb[i] = uint8_t((unsigned(rgb[i]) + p[i]) >> 1);
        p[i] = rgb[i];
    }
}

bool ySurface_Software::Load(const char*) {
    Free();
    return false;
}

bool ySurface_Software::Clone(ySurface* src) {
    Free();
    if (!src) return false;
    if (!Allocate(src->width, src->height)) {
        yLog("ySurface_Software:Clone, could not create new surface (%dx%d)!", src->width,
             src->height);
        return false;
    }
    width = src->width;
    height = src->height;
    bitsPerPixel = src->bitsPerPixel;
    bytesPerPixel = src->bytesPerPixel;
    pitch = width;
    // Pixels are fetched one at a time through GetPixel24, so the source's own storage format does
    // not matter.
    if (src->Lock(YLOCK_READ)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                src->GetPixel24(int16_t(x), int16_t(y),
                                m_storage.get() + (size_t(y) * width + size_t(x)) * 3);
        src->Unlock();
    }
    return true;
}

void ySurface_Software::SetColorKey(yPackedColor key) {
    colorKeySet = true;
    // The lowest byte of the key becomes the first channel: 0x332211 is stored as 0x11, 0x22,
    // 0x33.
    colorKey[0] = uint8_t(key & 0xFF);
    colorKey[1] = uint8_t((key >> 8) & 0xFF);
    colorKey[2] = uint8_t((key >> 16) & 0xFF);
}

void ySurface_Software::BlendPixels24(ySurface_Software*) {}
void ySurface_Software::Brighten(float) {}
void ySurface_Software::Darken(float) {}

std::unique_ptr<ySurface> ySurface_Software::DisplayCopy() const {
    yGfx* gfx = yGfx::Instance();
    if (!gfx || !m_storage) return nullptr;
    std::unique_ptr<ySurface> out(gfx->CreateSurface());
    if (!out || !out->Init(width, height, 0)) return nullptr;
    // The lock must precede the write, because the SDL kind's pixel operations need a locked
    // surface.
    if (!out->Lock(YLOCK_WRITE)) return nullptr;
    out->WritePixels24(m_storage.get());
    out->Unlock();
    return out;
}

bool ySurface_Software::SaveBitmap(const char* fileName, bool numbered) {
    std::unique_ptr<ySurface> out = DisplayCopy();
    // Without a copy the result is false and nothing is written; the temporary surface is
    // destroyed on return.
    return out && out->SaveBitmap(fileName, numbered);
}

bool ySurface_Software::WriteBitmap(std::FILE* stream) {
    std::unique_ptr<ySurface> out = DisplayCopy();
    return out && out->WriteBitmap(stream);
}
