#pragma once

// A surface whose pixels live in an SDL surface. It loads images (BMP, TGA, PNG through
// SDL_image, read through the file access layer so that they come from the resource
// archive or from disk), converts them to the display's format, honours a colour key
// and writes BMP files, screenshots of the display included. It is the kind of the
// screen surface (wrapping SDL's video surface, which SDL owns: the owner detaches it
// with Attach(nullptr, false) before destroying the wrapper) and the base of the
// texture surface.
//
// Pixels of 2 and 4 bytes are read and written, 3-byte pixels too; palette surfaces
// (1 byte) are readable only. Colours are packed and unpacked with the surface's own
// SDL pixel format (gfx/yColor.h).

#include <cstdio>
#include <string>

#include "gfx/ySurface.h"

class ySurface_SDL : public ySurface {
public:
    ySurface_SDL();
    ~ySurface_SDL() override;

    void Free() override;
    // A software SDL surface of w x h, 32 bits, masks red 0x00FF0000, green 0x0000FF00,
    // blue 0x000000FF, alpha 0xFF000000, every pixel transparent white; has alpha set.
    // Bits and bytes per pixel are recorded as the display's.
    bool Init(uint16_t w, uint16_t h, uint32_t option) override;
    SDL_Surface* GetSDLSurface() override;
    void Attach(SDL_Surface* s, bool freePrevious) override;
    bool Lock(int mode) override;
    bool Unlock() override;
    void WritePixels32(const uint8_t* rgba) override;
    void WritePixels24(const uint8_t* rgb) override;
    void SetPixel32(int16_t x, int16_t y, const uint8_t* rgba) override;
    void SetPixel24(int16_t x, int16_t y, const uint8_t* rgb) override;
    void ReadPixels32(uint8_t* rgba) override;
    void ReadPixels24(uint8_t* rgb) override;
    void GetPixel32(int16_t x, int16_t y, uint8_t* rgba) override;
    void GetPixel24(int16_t x, int16_t y, uint8_t* rgb) override;
    void BlendPixel24(int16_t x, int16_t y, uint8_t* rgb) override;
    // A direct row fill of the pixels the base operation would set.
    void DrawHLine(int16_t x1, int16_t y, int16_t x2, const uint8_t* rgb) override;
    void Fill(const uint8_t* rgb) override;
    void ClearTransparent(uint32_t unused) override;
    // Decodes by the file ending, in any letter case: ".bmp", ".tga", ".png"; with any
    // other ending (or none) the data's signature picks BMP or PNG. Only these formats
    // reach a decoder, and only after their header, size and length checks; everything
    // else (other formats, broken or truncated files) is refused with the log line. The
    // image is converted to the display's format (or, without a display, to the 32-bit
    // layout of Init).
    bool Load(const char* fileName) override;
    // src must hold an SDL surface; the copy has its size, depth and masks.
    bool Clone(ySurface* src) override;
    void SetColorKey(yPackedColor key) override;
    void BlendPixels24(ySurface_Software* other) override;
    void Brighten(float amount) override;
    void Darken(float amount) override;
    // Writes a BMP with SDL's writer. The graphics system's screen surface saves a
    // capture of the picture last shown (yGfx::ReadScreen); when that cannot be read it
    // logs "ySurface_SDL:SaveBitmap, could not read the screen!", writes nothing and
    // returns false. numbered: the first of "<base>0000.bmp" .. "<base>0999.bmp" that
    // does not exist, base being the name without its ending.
    bool SaveBitmap(const char* fileName, bool numbered) override;
    // The same picture as SaveBitmap (a capture for the screen surface, with the same
    // log line when it cannot be read) into out; a failed write logs
    // "ySurface_SDL:WriteBitmap, failed to write the picture!".
    bool WriteBitmap(std::FILE* out) override;
    // Rows of words for 32-bit storage in Init's layout without a colour key (true when
    // it has the alpha byte too), else pixel by pixel in the storage's format (false).
    bool WriteFrameBGR24(const uint8_t* frame, size_t stride, yRowOrder order) override;
    // Rows of words with the alpha byte set for 32-bit storage in Init's layout without
    // a colour key (true when it has the alpha byte too): the frame's words already hold
    // blue, green and red where that layout keeps them. Else as the base does (false).
    bool WriteFrameBGRX32(const uint8_t* frame, size_t stride, yRowOrder order) override;

    // The name SaveBitmap writes for fileName: fileName itself, or with numbered the
    // first free numbered name (fileName itself when all 1000 exist).
    static std::string BitmapFileName(const char* fileName, bool numbered);

protected:
    // For the kinds built on this storage (the texture surface): their kind value.
    explicit ySurface_SDL(int32_t surfaceKind) : ySurface(surfaceKind) {}

    // Pixel value at (x, y) of the SDL surface (2, 3 or 4 bytes, or a palette index).
    uint32_t FetchPixel(int x, int y) const;
    // Stores a pixel value at (x, y) (2, 3 or 4 bytes; palette surfaces are not written).
    void StorePixel(int x, int y, uint32_t value);
    // The value SetPixel24 writes for rgb: opaque, or transparent for the key colour.
    uint32_t PackPixel24(const uint8_t* rgb) const;
    // Reads the pixel at (x, y) as 8-bit channels (palette surfaces through the palette).
    void ReadRGBA(int x, int y, uint8_t* rgba) const;
    // The SDL surface a save writes: for the graphics system's screen surface a new
    // capture of the picture last shown (*captured set: the caller frees it; null, with
    // "<operation>, could not read the screen!" logged, when it cannot be read), else the
    // storage (null while empty).
    SDL_Surface* PictureToSave(const char* operation, bool* captured);
    // Whether the per-pixel operations may run: locked and holding an SDL surface.
    bool Ready() const { return locked && m_surface != nullptr && pixels != nullptr; }

    SDL_Surface* m_surface = nullptr;  // the storage; owned (except SDL's video surface)
    bool m_sdlLocked = false;          // SDL_LockSurface was called for the current Lock
};
