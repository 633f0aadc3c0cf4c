#pragma once

// A surface in plain memory, 3 bytes a pixel (red, green, blue), rows one after another
// without padding: pixel (x, y) at byte (x + y * width) * 3. It needs neither SDL nor the
// display device and cannot be drawn on the screen; it serves as scratch copy
// (ShadeInterior) and hands its pixels to a surface of the display's kind to be saved.
//
// The pitch field holds the width in pixels. Bits and bytes per pixel are the display's
// (or the source's after Clone), although the storage always uses 3 bytes a pixel.
// Its pixel operations work whether or not it is locked (the storage never moves);
// callers lock around them all the same. The colour key plays no part in its pixels.

#include <memory>

#include "gfx/ySurface.h"

class ySurface_Software : public ySurface {
public:
    ySurface_Software();
    ~ySurface_Software() override;

    void Free() override;
    bool Init(uint16_t w, uint16_t h, uint32_t option) override;
    bool Lock(int mode) override;
    bool Unlock() override;
    void WritePixels24(const uint8_t* rgb) override;
    void SetPixel24(int16_t x, int16_t y, const uint8_t* rgb) override;
    void ReadPixels24(uint8_t* rgb) override;
    void GetPixel24(int16_t x, int16_t y, uint8_t* rgb) override;
    void BlendPixel24(int16_t x, int16_t y, uint8_t* rgb) override;
    // Software surfaces are not loaded from files: Free, then false.
    bool Load(const char* fileName) override;
    bool Clone(ySurface* src) override;
    void SetColorKey(yPackedColor key) override;
    // Nothing: the base class leaves BlendPixels24 to the SDL kinds.
    void BlendPixels24(ySurface_Software* other) override;
    void Brighten(float amount) override;  // nothing
    void Darken(float amount) override;    // nothing
    // Both through a surface of the display's kind (the graphics system's CreateSurface).
    bool SaveBitmap(const char* fileName, bool numbered) override;
    bool WriteBitmap(std::FILE* out) override;
    // Straight into the 3-byte storage; false, as the storage holds no alpha to vouch for.
    bool WriteFrameBGR24(const uint8_t* frame, size_t stride, yRowOrder order) override;

    // The 3-byte storage (null while empty); width * height * 3 bytes.
    uint8_t* Data() { return m_storage.get(); }
    const uint8_t* Data() const { return m_storage.get(); }

private:
    // Zeroed storage of w x h pixels; false (storage null) when it cannot be had.
    bool Allocate(uint16_t w, uint16_t h);
    // A surface of the display's kind holding these pixels, for saving; null when there
    // is no graphics system or no storage, or the copy cannot be made.
    std::unique_ptr<ySurface> DisplayCopy() const;

    std::unique_ptr<uint8_t[]> m_storage;  // width * height * 3 bytes, owned
};
