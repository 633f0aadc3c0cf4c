#pragma once

// The abstract graphics system: one object that owns the display, the table of surfaces
// (ySurfaceManager), the font system and the text output cache, and through which every
// picture reaches the screen. The framework creates exactly one, of the back-end kind
// yGfx_SDL_DirectX, makes it the process-wide instance (SetInstance) and calls Init.
// Everything is drawn between Frame_Begin and Frame_End.
//
// The base class holds the state shared by every back-end and implements what needs no
// hardware: the surface table, the creation of the text objects, the in-memory Blit,
// DrawSurfaceById and the pending draw modifiers.
//
// Draw modifiers (SetRotation .. SetRepeat) are no lasting state: each sets a modifier
// for the next surface draw only (DrawSurface, DrawSurfaceSmooth, DrawSurfaceClipped,
// DrawSurfaceById, or Blit to the screen), and that draw puts it back to its default.
// A draw that is refused (null surface, wrong kind, unknown id, empty clip) leaves the
// modifiers set for the next draw. The base class keeps them in `m_modifiers`; a back-end
// reads them in its draw and resets each one as it consumes it.
//
// Coordinates of the drawing operations are screen pixels, x to the right and y downward,
// (0, 0) the top-left corner.

#include <cstdint>
#include <memory>

#include "gfx/yColor.h"
#include "gfx/yGfxTextHooks.h"
#include "gfx/yRect.h"
#include "gfx/ySurfaceManager.h"

struct SDL_Surface;
class ySurface;
class yFontSystem;
class yTextCache;

// The modifiers of the next surface draw, with their defaults.
struct yDrawModifiers {
    float rotation = 0.0f;      // degrees, positive turns clockwise about the surface centre
    float scaleX = 1.0f;        // horizontal scale about the surface centre
    float scaleY = 1.0f;        // vertical scale about the surface centre
    yRect target;               // fill this rectangle instead of position and scale; w 0 = none
    float alpha = 1.0f;         // when not 1, replaces the alpha of all four corners
    float tintR = 1.0f;         // tint red; (1, 1, 1) = no tint
    float tintG = 1.0f;         // tint green
    float tintB = 1.0f;         // tint blue
    bool additive = false;      // add onto the screen instead of blending over it
    uint16_t repeatX = 0;       // texture repeats across when either count is above 1
    uint16_t repeatY = 0;       // texture repeats down

    bool HasTarget() const { return target.w != 0; }
    bool HasTint() const { return tintR != 1.0f || tintG != 1.0f || tintB != 1.0f; }
    bool HasTransform() const { return scaleX != 1.0f || scaleY != 1.0f || rotation != 0.0f; }
    bool HasRepeat() const { return repeatX > 1 || repeatY > 1; }
    void Reset() { *this = yDrawModifiers(); }
};

class yGfx {
public:
    yGfx();
    yGfx(const yGfx&) = delete;
    yGfx& operator=(const yGfx&) = delete;

    // The process-wide graphics system; null while none. The framework sets it before
    // Init (surfaces created during Init ask it for the screen's format) and clears it
    // before destroying the graphics system.
    static yGfx* Instance();
    static void SetInstance(yGfx* gfx);

    // The text layer's factories for the font system and the text output cache. Init of
    // a back-end creates the two through them (null objects while no hooks are set); the
    // destructor destroys them through the hooks that created them. The pointer is kept.
    static void SetTextHooks(const yGfxTextHooks* hooks);
    static const yGfxTextHooks* TextHooks();

    // Virtual operations, in slot order.

    // Releases the text output cache, the font system and the surface manager with every
    // surface still registered (ReleaseOwned).
    virtual ~yGfx();
    // Base part, called by every back-end first: logs the version and creates the surface
    // manager; true when it exists.
    virtual bool Init(uint16_t width, uint16_t height, uint8_t bitsPerPixel, bool fullscreen,
                      bool windowFrame);
    // The display as a surface (a ySurface_SDL around SDL's video surface).
    virtual ySurface* GetScreenSurface() = 0;
    // The colour Frame_Begin clears to (the screen is always cleared opaque).
    virtual void SetClearColor(float r, float g, float b, float a);
    // Base: records the rectangle in `viewport` only; the back-end sets the projection.
    virtual void SetViewport(int x, int y, int w, int h);
    // Composes source into destination. Destination = the screen surface: DrawSurface of
    // the source at the position's x and y ((0, 0) without position), the source
    // rectangle ignored; the result is DrawSurface's. Any other destination: the
    // in-memory composition of BlitToSurface.
    virtual bool Blit(ySurface* source, yRect* sourceRect, ySurface* destination,
                      yRect* destinationPos);
    // Only the part of the surface inside clip (surface coordinates) is drawn; clip is
    // moved by (x, y) in place. Refused: null surface or clip, wrong kind, empty clip.
    virtual bool DrawSurfaceClipped(ySurface* surface, yRect* clip, int16_t x, int16_t y) = 0;
    // Looks the id up in the surface manager and calls DrawSurface; an unknown id draws
    // nothing and gives false (the modifiers stay).
    virtual bool DrawSurfaceById(int id, int16_t x, int16_t y);
    // As DrawSurface with a fractional position and always bilinear filtering.
    virtual bool DrawSurfaceSmooth(ySurface* surface, float x, float y) = 0;
    // The whole surface with its top-left corner at (x, y), blended by its alpha. Only
    // texture surfaces; others and null are refused with false.
    virtual bool DrawSurface(ySurface* surface, int16_t x, int16_t y) = 0;
    virtual void SetRotation(float degrees);
    // Width 0 means no target rectangle.
    virtual void SetTargetRect(int x, int y, int w, int h);
    virtual void SetScale(float sx, float sy);
    virtual void SetScaleUniform(float s);
    virtual void SetAlpha(float alpha);
    virtual void SetTintColor(float r, float g, float b);
    virtual void SetAdditiveBlend(bool additive);
    virtual void SetRepeat(uint16_t nx, uint16_t ny);
    // A new, uninitialised surface of the back-end's kind (the caller calls Init), or null.
    virtual ySurface* CreateSurface() = 0;
    // Prepares the frame and clears the screen; false when it cannot be drawn this frame.
    virtual bool Frame_Begin();
    // Shows the frame; 0 when it was shown, else the back-end's error code.
    virtual int Frame_End();
    // Returns false; nothing calls it.
    virtual bool Reserved(uint32_t value);

    // Not a slot of the interface above: copies the picture last shown into target, a
    // 32-bit SDL surface of display width x height with masks red 0x000000FF, green
    // 0x0000FF00, blue 0x00FF0000, whenever it is called: between frames and in the
    // middle of one (the picture last presented, not the frame being drawn). False when
    // that picture cannot be read; target then holds no picture. Used by SaveBitmap of
    // the screen surface. Base: false.
    virtual bool ReadScreen(SDL_Surface* target);

    // Not a slot either: copies the part source of the frame being drawn, as drawn so
    // far, to (x, y) of the screen, each pixel a zoom x zoom square of that very colour:
    // a magnifier that neither filters nor blends. The part of source outside the screen
    // is left out, and so is its place in the copy (what was drawn there stays); source
    // and the copy must not overlap. Draw modifiers neither apply nor are consumed.
    // False when nothing is copied (zoom outside 1 .. 16, no part of source on the
    // screen). Base: false.
    virtual bool MagnifyScreen(const yRect& source, int x, int y, int zoom);

    // The in-memory composition of Blit into a surface that is not the screen. Both
    // surfaces must hold an SDL surface. A null surface, a surface without SDL storage or
    // of zero size gives false and changes nothing. The rectangles are clipped in place
    // where given (the source rectangle against the source, both against the
    // destination); a destination pixel with alpha 0 takes the source pixel unchanged,
    // others are blended by the source alpha.
    bool BlitToSurface(ySurface* source, yRect* sourceRect, ySurface* destination,
                       yRect* destinationPos);

    // Read access for the layers that draw.
    const yRect& GetScreenRect() const { return m_screenRect; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    uint8_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    uint8_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    uint8_t GetAlphaBits() const { return m_alphaBits; }
    const float* GetClearColor() const { return m_clearColor; }
    const yRect& GetViewport() const { return m_viewport; }
    ySurfaceManager* GetSurfaceManager() const { return m_surfaceManager.get(); }
    yFontSystem* GetFontSystem() const { return m_fontSystem; }
    yTextCache* GetTextCache() const { return m_textCache; }
    const yDrawModifiers& GetModifiers() const { return m_modifiers; }

protected:
    // Creates the font system and then the text output cache through the text hooks (both
    // stay null while no hooks are set). A back-end calls it in Init once its display and
    // device exist.
    void CreateTextObjects();
    // Destroys the text output cache, the font system and the surface manager with every
    // surface, in that order. A back-end calls it in its destructor before its device
    // goes; calling it again does nothing.
    void ReleaseOwned();

    // Fields, in order.
    yRect m_screenRect;                                 // (0, 0, width, height) once Init succeeded
    uint16_t m_width = 0;                               // display width in pixels
    uint16_t m_height = 0;                              // display height in pixels
    uint8_t m_bitsPerPixel = 0;                         // colour depth asked for in Init (16 or 32)
    uint8_t m_bytesPerPixel = 0;                        // bitsPerPixel / 8
    uint8_t m_alphaBits = 0;                            // 8 on a 32-bit display, 1 on a 16-bit one
    float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};   // red, green, blue, alpha, 0..1
    std::unique_ptr<ySurfaceManager> m_surfaceManager;  // owned; created by Init
    yFontSystem* m_fontSystem = nullptr;                // owned, through the text hooks
    yTextCache* m_textCache = nullptr;                  // owned, through the text hooks
    yRect m_viewport;                                   // last rectangle given to SetViewport

    yDrawModifiers m_modifiers;                         // pending modifiers of the next surface draw
    const yGfxTextHooks* m_textObjectHooks = nullptr;   // the hooks that made the text objects
};
