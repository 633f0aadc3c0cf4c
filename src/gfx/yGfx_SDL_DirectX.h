#pragma once

// The display back-end: the one concrete graphics system. It opens the program window
// through SDL with an OpenGL context (SDL_OPENGL), makes the device layer's device on
// it (yGLInterface, yGLDevice) and draws every surface as textured quads: a texture
// surface (ySurface_DirectX) is a set of tiles, each a power-of-two texture, and each
// tile becomes one quad of two triangles. The per-draw modifiers of yGfx become a view
// matrix, vertex colours, blend factors, filters and texture coordinates.
//
// The draw shortcuts (yDrawShortcut) give the same picture for less of the software
// renderer's work: a mostly transparent surface drawn as the rectangles of its tiles
// that hold content, in one list of triangles a tile, and opaque texels drawn without
// blending (for a scaled draw: the whole quad a few times, each part kept by the
// scissor). SetDrawShortcuts(0) draws every tile as its one quad again.
//
// Pixel placement: OpenGL's pixel centres lie at +0.5, so a quad from x to x + w with
// texture coordinates 0..1 already puts texel i on pixel x + i. An untransformed,
// point-sampled draw therefore puts texel (i, j) exactly on pixel (x + i, y + j) with no
// half-texel shift; the half-texel inset of scaled multi-tile draws (which keeps
// neighbouring tiles from bleeding into each other under bilinear filtering) stays.
//
// A frame in which nothing changed is not drawn: the device (yGLDevice) compares each
// frame with the one shown and leaves the window as it is when they are the same. An
// exposure of the window (SDL's expose, activation and resize events, counted by
// yNativeWindow) makes the next frame draw and show whatever it holds.
//
// Start-up failures where OpenGL is missing (no GL library, no entry point, no usable
// context) and the 16-bit-only case show a yMessageBox before Init returns false.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/yGLMatrix.h"
#include "gfx/yGLTypes.h"
#include "gfx/yGLVertexBuffer.h"
#include "gfx/yGfx.h"

// Shortcuts the back-end's draws take, each giving exactly the picture of the plain
// draw (every tile one whole quad, blended). They rest on what a texture surface learns
// about its texels at each upload (yTileContent).
enum yDrawShortcut : uint32_t {
    // An untransformed draw of one colour on all four corners draws only the cells of
    // each tile that hold a texel that is not transparent: a transparent texel leaves the
    // screen as it is, in normal and additive blending alike.
    YDRAW_CONTENT_CELLS = 1u,
    // Where every texel a pixel is made from is opaque and the colour is opaque, the
    // pixel is drawn without blending (blending with alpha 1 gives the same pixel): the
    // opaque cells of a content-cell draw, and in a scaled, unrotated draw of a surface
    // whose texels are all opaque the inside of each tile, while the edges, where the
    // filter reaches the transparent texels beyond the surface, stay blended.
    YDRAW_UNBLENDED = 2u,
    YDRAW_ALL = 3u,
};

class yGLDevice;
class yGLInterface;
class ySurface_DirectX;
class ySurface_SDL;
struct yTextureSurfaceHost;
struct yTextureTile;

class yGfx_SDL_DirectX : public yGfx {
public:
    // Size of each vertex ring.
    static constexpr uint32_t kRingSize = 10;

    // Sets what SDL's video layer reads when it starts; call it before
    // SDL_Init(SDL_INIT_VIDEO). In a window, SDL 1.2 on SDL2 (sdl12-compat) would
    // otherwise draw the OpenGL picture into a framebuffer of its own and copy it into
    // the window at every present, a second full-window pass that costs the software
    // renderer as much as drawing the picture: the window's own back buffer is used
    // instead (SDL12COMPAT_OPENGL_SCALING=0), unless the environment already chooses.
    // The window shows the same pixels either way. Fullscreen keeps sdl12-compat's
    // scaling, which fits the picture to the desktop instead of switching modes.
    static void PrepareVideo(bool fullscreen);

    yGfx_SDL_DirectX();
    // Screen surface, vertex buffers, text objects and surfaces (with their textures),
    // then the device, in that order.
    ~yGfx_SDL_DirectX() override;

    bool Init(uint16_t width, uint16_t height, uint8_t bitsPerPixel, bool fullscreen,
              bool windowFrame) override;
    ySurface* GetScreenSurface() override;
    // Stores the rectangle and sets the projection: (px, py) lands on
    // ((px + x) * w / width, (py + y) * h / height). A rectangle with w or h of 0 or less
    // is stored but leaves the projection as it was (it has no finite projection).
    void SetViewport(int x, int y, int w, int h) override;
    bool DrawSurfaceClipped(ySurface* surface, yRect* clip, int16_t x, int16_t y) override;
    bool DrawSurfaceSmooth(ySurface* surface, float x, float y) override;
    bool DrawSurface(ySurface* surface, int16_t x, int16_t y) override;
    ySurface* CreateSurface() override;
    bool Frame_Begin() override;
    int Frame_End() override;
    bool Reserved(uint32_t value) override;
    bool ReadScreen(SDL_Surface* target) override;

    // The device, once Init made it; null before.
    yGLDevice* GetDevice() const { return m_device.get(); }
    // The largest texture extent surfaces lay their tiles out for (a power of two).
    int32_t GetMaxTextureSize() const;
    // Lowers the maximum texture size to limit (rounded up to a power of two, at least 1)
    // for the surfaces laid out from now on; never raises it above the device's. Lets
    // tests draw surfaces of several tiles on a machine whose limit is far larger.
    void LimitMaxTextureSize(int32_t limit);

    // The draw shortcuts in use (yDrawShortcut bits); all of them unless changed. With
    // none every draw is the plain one, the reference the shortcuts are held to. Texture
    // surfaces learn their content at uploads only while a shortcut is on: a surface
    // uploaded without them draws plainly until its next upload.
    void SetDrawShortcuts(uint32_t shortcuts);
    uint32_t GetDrawShortcuts() const { return m_shortcuts; }

private:
    enum class DrawKind { Plain, Smooth, Clipped };
    // The draw shared by DrawSurface, DrawSurfaceSmooth and DrawSurfaceClipped.
    bool DrawTiles(ySurface* surface, float x, float y, DrawKind kind, yRect* clip);
    // Writes one quad into the next buffer of a ring and draws it; false when the
    // buffer cannot be locked.
    bool DrawQuad(bool screenSpace, float left, float top, float right, float bottom,
                  float u0, float v0, float u1, float v1);
    // Draws the rectangles, and those of more unless it is null (texels of a tile whose
    // top-left corner lands on (ox, oy), texture tw x th), as one list of triangles in
    // the transformed template, all of one colour; false when the batch buffer cannot be
    // had or locked.
    bool DrawRects(const std::vector<yRect>& rects, const std::vector<yRect>* more, float ox,
                   float oy, float tw, float th, uint32_t color);
    // The content-cell draw of one tile: its opaque and its mixed cells in one draw, or
    // with unblended set the opaque ones without blending and then the mixed ones.
    bool DrawTileCells(const yTextureTile& tile, float ox, float oy, uint32_t color, bool unblended);
    // The scaled, unrotated draw of a surface whose texels are all opaque: each tile's
    // whole quad, as the plain draw makes it, drawn without blending inside the screen
    // rectangle whose pixels the filter makes from opaque texels only and blended in
    // the strips around it, each part kept by the scissor. (x, y): the quads' origin
    // as the plain draw places them; position, c and scale: where the view transform
    // puts the surface (translation, centre, scale); inset: the quads' texture
    // coordinates are drawn in by half a texel. False when a buffer fails.
    bool DrawOpaqueScaled(const ySurface_DirectX& s, float x, float y, float posX, float posY,
                          float cx, float cy, float scaleX, float scaleY, bool inset);
    // The projection makes positions plain window pixels (the viewport is the screen).
    bool ProjectionIsScreen() const;
    // The render states of Init step 8.
    void SetBaseRenderStates();
    // Destroys the screen surface without freeing SDL's video surface.
    void DestroyScreenSurface();

    // Fields after those of yGfx, in order (the draw modifiers live in yGfx::m_modifiers).
    yGLVertex m_transformedQuad[4];     // template for draws through the view transform:
                                        // z 0.5, uv (0,0) (1,0) (0,1) (1,1) for TL TR BL BR
    std::unique_ptr<yGLVertexBuffer> m_transformedBuffers[kRingSize];  // 96 bytes each
    uint32_t m_transformedRing = 0;     // next buffer to use, 0..9
    yGLScreenVertex m_screenQuad[4];    // template in window pixels: z 0.5, rhw 1, uv as above
    std::unique_ptr<yGLVertexBuffer> m_screenBuffers[kRingSize];       // 112 bytes each
    uint32_t m_screenRing = 0;          // next buffer to use, 0..9
    yGLMatrix m_identity;               // view transform of untransformed draws
    bool m_identitySet = false;         // the device's view transform is the identity
    std::unique_ptr<yGLInterface> m_direct3D;       // the device layer's entry object
    yGLPresentParameters m_presentParameters;       // kept for device resets
    std::unique_ptr<yGLDevice> m_device;            // the drawing device
    std::unique_ptr<ySurface_SDL> m_screenSurface;  // wraps SDL's video surface
    // What the texture surfaces made here need of the display: the device, the surface
    // manager, the maximum texture size (a power of two; 256 until Init reads the
    // device's), the texture format, whether the shortcuts need the tiles' content.
    std::shared_ptr<yTextureSurfaceHost> m_surfaceHost;
    uint32_t m_shortcuts = YDRAW_ALL;   // yDrawShortcut bits in use
    std::unique_ptr<yGLVertexBuffer> m_batch;  // triangle lists of content-cell draws;
                                               // grows to the largest list drawn
    bool m_watchingExposures = false;  // Init started yNativeWindow's exposure count
    uint32_t m_exposuresSeen = 0;      // the count as the last frame was shown
};
