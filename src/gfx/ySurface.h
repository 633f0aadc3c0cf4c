#pragma once

// The abstract picture: a width x height grid of pixels that can be locked, read and
// written pixel by pixel or as a whole, drawn on with lines and rectangles, loaded from
// an image file, copied, filtered and saved.
//
// Kinds: ySurface_Software (3 bytes a pixel in plain memory), ySurface_SDL (an SDL
// surface in the display's format) and ySurface_DirectX (an SDL surface mirrored into
// textures, the only kind the graphics system draws on the screen).
//
// The base class implements the drawing primitives, filled shapes and whole-surface
// filters on top of the per-pixel operations, so a kind only supplies storage, locking
// and pixel access.
//
// Locking contract:
//   - every per-pixel operation (WritePixels32 .. BlendPixel24) and every primitive built
//     on them works only between Lock and Unlock; on an unlocked surface, or one without
//     storage, they do nothing;
//   - Fill, FillRect, Resize, ShadeInterior and the whole-surface operations of the kinds
//     (ClearTransparent, Brighten, Darken, BlendPixels24, Clone's reading of its source,
//     SaveBitmap) lock and unlock by themselves;
//   - DrawLine, DrawHLine, DrawVLine, DrawRect, DrawQuad, DrawCircle and DrawTriangle do
//     not: the caller locks around them;
//   - Lock(YLOCK_WRITE) announces writing (a texture surface refreshes its textures after
//     the matching Unlock); Lock(YLOCK_READ) announces reading only;
//   - locks do not nest: a second Lock logs the kind's "already locked" message and the
//     surface stays locked once.
//
// Coordinates are signed 16-bit, (0, 0) the top-left pixel. Pixels named outside the
// surface are ignored, so a primitive that runs past an edge draws only its inside part.
// DrawRect and FillRect clip their rectangle against the graphics system's screen
// rectangle (against the surface itself while no graphics system exists).
//
// SetPixel24 on a surface with a colour key writes the pixel transparent when the colour
// equals the key (SDL kinds); every primitive draws with SetPixel24 and inherits that.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gfx/yColor.h"
#include "gfx/yRect.h"

struct SDL_Surface;
class ySurface_Software;

// Values of the kind field.
enum ySurfaceKind : int32_t {
    YSURFACE_SOFTWARE = 1,  // ySurface_Software
    YSURFACE_SDL = 2,       // ySurface_SDL
    YSURFACE_DIRECTX = 4,   // ySurface_DirectX, drawable on the screen
};

// Row order of a frame handed to WriteFrameBGR24 and WriteFrameBGRX32: its first row in memory is the
// picture's bottom row (as Windows bitmaps store them) or its top row (as GStreamer's raw
// video comes).
enum class yRowOrder { BottomUp, TopDown };

// Lock modes.
enum : int {
    YLOCK_WRITE = 0,  // the caller changes pixels
    YLOCK_READ = 1,   // the caller only reads
};

// Circle record of DrawCircle: centre and radius (only the low 16 bits of the radius
// are used).
struct yCircle {
    int32_t x = 0;       // centre column
    int32_t y = 0;       // centre row
    int32_t radius = 0;  // radius in pixels, low 16 bits used
};

// Quadrilateral record of DrawQuad: 16 bytes of data the surface does not use, then the
// four corners in drawing order.
struct yQuad {
    uint8_t reserved[16] = {};  // not used by the surface
    yPoint corners[4];          // drawn 0-1, 1-2, 2-3, 3-0
};

class ySurface {
public:
    // Fields shared by every kind. A new surface has every field 0 or null except kind.
    uint16_t width = 0;          // pixels per row; 0 while the surface holds no storage
    uint16_t height = 0;         // rows; 0 while the surface holds no storage
    uint8_t bitsPerPixel = 0;    // colour depth recorded for the surface (see each kind)
    uint8_t bytesPerPixel = 0;   // bitsPerPixel / 8
    bool hasAlpha = false;       // the pixels carry their own alpha
    uint32_t pitch = 0;          // bytes per row of the storage (software: pixels per row)
    uint8_t* pixels = nullptr;   // start of the pixel memory while locked, else null
    bool locked = false;         // between Lock and Unlock
    int32_t lockMode = 0;        // argument of the last Lock: YLOCK_WRITE or YLOCK_READ
    bool colorKeySet = false;    // a colour key was given
    uint8_t colorKey[3] = {};    // the key colour: red, green, blue
    const int32_t kind;          // ySurfaceKind of the concrete class

    explicit ySurface(int32_t surfaceKind) : kind(surfaceKind) {}
    ySurface(const ySurface&) = delete;
    ySurface& operator=(const ySurface&) = delete;

    // Virtual operations, in slot order.

    // Releases the storage (each kind).
    virtual ~ySurface();
    // Releases the storage; width and height become 0.
    virtual void Free() = 0;
    // Releases any previous storage and creates blank storage of width x height. The
    // option is used by texture surfaces only (bit 0: prefer one texture). True when the
    // surface holds storage afterwards; a size of 0 or a failed allocation logs the kind's
    // message and leaves the surface empty.
    virtual bool Init(uint16_t w, uint16_t h, uint32_t option) = 0;
    // The SDL surface behind the storage, or null (software surfaces, empty surfaces).
    virtual SDL_Surface* GetSDLSurface();
    // Adopts an SDL surface (null only detaches); frees the one held before when
    // freePrevious is true. Base: nothing.
    virtual void Attach(SDL_Surface* s, bool freePrevious);
    // Brings derived data (textures) up to date before a draw. Base: nothing.
    virtual void Prepare();
    // YLOCK_WRITE or YLOCK_READ. False only when the surface has no storage.
    virtual bool Lock(int mode) = 0;
    // Always true; unlocking an unlocked surface logs the kind's message.
    virtual bool Unlock() = 0;
    // Every pixel from width x height x 4 bytes rgba. Base: nothing.
    virtual void WritePixels32(const uint8_t* rgba);
    // Every pixel from width x height x 3 bytes rgb. Base: nothing.
    virtual void WritePixels24(const uint8_t* rgb);
    // One pixel from 4 bytes rgba. Base: nothing.
    virtual void SetPixel32(int16_t x, int16_t y, const uint8_t* rgba);
    // One pixel from 3 bytes rgb (colour-key rule above).
    virtual void SetPixel24(int16_t x, int16_t y, const uint8_t* rgb) = 0;
    // Every pixel into width x height x 4 bytes rgba. Base: nothing.
    virtual void ReadPixels32(uint8_t* rgba);
    // Every pixel into width x height x 3 bytes rgb. Base: nothing.
    virtual void ReadPixels24(uint8_t* rgb);
    // One pixel into 4 bytes rgba. Base: nothing.
    virtual void GetPixel32(int16_t x, int16_t y, uint8_t* rgba);
    // One pixel into 3 bytes rgb.
    virtual void GetPixel24(int16_t x, int16_t y, uint8_t* rgb) = 0;
    // Pixel and colour both become their average, channel by channel.
    virtual void BlendPixel24(int16_t x, int16_t y, uint8_t* rgb) = 0;
    // Straight line; slanted lines include both end points, horizontal and vertical
    // lines exclude the far one. Slanted lines step with 16-bit differences x2 - x1 and
    // y2 - y1 along the longer axis.
    virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* rgb);
    // Pixels (x, y) for x from min(x1, x2) up to but not including max(x1, x2).
    virtual void DrawHLine(int16_t x1, int16_t y, int16_t x2, const uint8_t* rgb);
    // Pixels (x, y) for y from min(y1, y2) up to but not including max(y1, y2).
    virtual void DrawVLine(int16_t x, int16_t y1, int16_t y2, const uint8_t* rgb);
    // Outline of r clipped to the screen rectangle.
    virtual void DrawRect(const yRect& r, const uint8_t* rgb);
    // Lines corner 0-1, 1-2, 2-3, 3-0.
    virtual void DrawQuad(const yQuad& q, const uint8_t* rgb);
    // Midpoint circle outline.
    virtual void DrawCircle(const yCircle& c, const uint8_t* rgb);
    // Lines point 1-2, 2-3, 3-1.
    virtual void DrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                              int16_t y3, const uint8_t* rgb);
    // Filled r clipped to the screen rectangle; colour first. Locks by itself.
    virtual void FillRect(const uint8_t* rgb, const yRect& r);
    // Every pixel. Locks by itself.
    virtual void Fill(const uint8_t* rgb);
    // Every pixel transparent white (SDL kinds). The argument is not used. Base: nothing.
    virtual void ClearTransparent(uint32_t unused);
    // Loads an image file through the file access layer. False with a log line when it
    // cannot; the surface is empty then.
    virtual bool Load(const char* fileName) = 0;
    // Becomes a copy of src (null src: stays empty). True when it holds storage after.
    virtual bool Clone(ySurface* src) = 0;
    // Packed colour: red bits 0-7, green 8-15, blue 16-23.
    virtual void SetColorKey(yPackedColor key) = 0;
    // Texture surfaces only: alpha of all four corners. Base: nothing.
    virtual void SetVertexAlpha(float alpha);
    // Texture surfaces only: corner 0..3 (top-left, top-right, bottom-left,
    // bottom-right), 4 = all four; above 4 nothing. Base: nothing.
    virtual void SetCornerColor(float r, float g, float b, float a, uint16_t corner);
    // As SetCornerColor with the alpha unchanged. Base: nothing.
    virtual void SetCornerColorRGB(float r, float g, float b, uint16_t corner);
    // other must be a software surface of the same size: every pixel of both becomes the
    // average of the two.
    virtual void BlendPixels24(ySurface_Software* other) = 0;
    // Outermost rows and columns black, the interior darkened to 7/16.
    virtual void ShadeInterior();
    // Adds trunc(amount x 255) to red, green and blue (at most 255).
    virtual void Brighten(float amount) = 0;
    // Subtracts trunc(amount x 255) from red, green and blue (at least 0).
    virtual void Darken(float amount) = 0;
    // Nearest-neighbour scaling to w x h; nothing when the size is the same or 0.
    virtual void Resize(uint16_t w, uint16_t h);
    // Writes a BMP file; with numbered, the first free "<base>NNNN.bmp". True when written.
    virtual bool SaveBitmap(const char* fileName, bool numbered) = 0;
    // Writes the same BMP into out, a stream open for writing (and seeking), from its
    // position; out is never closed here and stays the caller's. For a file opened once
    // and written without its name being looked up again. True when all of it was
    // written and flushed without an error.
    virtual bool WriteBitmap(std::FILE* out) = 0;
    // Every pixel from a frame of 24-bit BGR rows (blue, green, red bytes a pixel), stride
    // bytes from the start of one row to the next: the bytes at r x stride + 3 x c become
    // pixel (c, height - 1 - r) for BottomUp, pixel (c, r) for TopDown, exactly as
    // SetPixel24 writes their colour (colour-key rule above). frame holds at least
    // stride x (height - 1) + 3 x width bytes; a null frame writes nothing. The lock rule
    // of SetPixel24 applies. Each kind copies by the fastest path for its own storage.
    // True when every pixel now holds its colour at full alpha, so that the writer may
    // declare the surface opaque after its Unlock (DeclareOpaque); false when that is not
    // certain.
    virtual bool WriteFrameBGR24(const uint8_t* frame, size_t stride, yRowOrder order) = 0;
    // The same for a frame of 32-bit BGRx pixels (blue, green, red and a fourth byte that
    // is not used): the bytes at r x stride + 4 x c become the pixel WriteFrameBGR24 makes
    // of the three at r x stride + 3 x c. frame holds at least stride x (height - 1) +
    // 4 x width bytes. Base: pixel by pixel through SetPixel24 (false); kinds whose
    // storage takes such rows as they are override it.
    virtual bool WriteFrameBGRX32(const uint8_t* frame, size_t stride, yRowOrder order);
    // The writer's word, given after its Unlock, that every pixel is opaque as it stands:
    // kinds that draw faster knowing it (texture surfaces) keep it until the pixels next
    // change. Base: nothing.
    virtual void DeclareOpaque();

    // Not a slot of the interface above: the pixels DrawLine(x1, y1, x2, y2) sets that lie
    // inside the surface, and no others, for lines that may leave it (or lie wholly
    // outside). One stepping rule with DrawLine, so the two draw the same inside pixels.
    // The caller locks around it, as for DrawLine.
    void DrawLineInside(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* rgb);

    // Whether (x, y) names a pixel of the storage.
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

protected:
    // The surface row that row frameRow of a frame as high as the surface becomes, for
    // the frame's row order (WriteFrameBGR24).
    int32_t FrameRowTarget(int32_t frameRow, yRowOrder order) const {
        return order == yRowOrder::BottomUp ? int32_t(height) - 1 - frameRow : frameRow;
    }
    // The rectangle DrawRect and FillRect clip against: the graphics system's screen
    // rectangle, or the surface itself while no graphics system exists.
    yRect ClipBounds() const;
};

// Bytes of a width x height buffer of bytesPerPixel-byte pixels; false when the product
// does not fit a size_t (or the 2 GiB that one picture may take).
bool ySurfacePixelBytes(uint32_t width, uint32_t height, uint32_t bytesPerPixel, size_t* out);
