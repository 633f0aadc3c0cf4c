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
// Every way Init fails shows a yMessageBox that tells the user why before Init returns
// false: OpenGL missing (no GL library, no entry point, no usable context), the 16-bit-only
// case, a window SDL cannot make at the asked size and depth, a device that cannot be
// made, no memory.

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
    // A point-sampled draw whose four corners are opaque white takes the texels alone
    // instead of the texels times the corner colour, which is the same value.
    YDRAW_TEXTURE_ALONE = 4u,
    YDRAW_ALL = 7u,
};

class yGLDevice;
class yGLInterface;
class ySurface_DirectX;
class ySurface_SDL;
struct SDL_PixelFormat;
struct yContentShortcuts;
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
    bool MagnifyScreen(const yRect& source, int x, int y, int zoom) override;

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

    // One surface draw as DrawTiles works it out from its arguments and the modifiers.
    struct TileDraw {
        DrawKind kind = DrawKind::Plain;
        yRect* clip = nullptr;          // Clipped: the clip, moved by the position in place
        float x = 0.0f, y = 0.0f;       // where the tiles' origin lands; (0, 0) when the
                                        // view transform places the surface
        float posX = 0.0f, posY = 0.0f; // the position the view transform takes
        float scaleX = 1.0f;            // the scale asked for (by SetScale or the target
        float scaleY = 1.0f;            // rectangle), before the view transform took it
        bool rotated = false;           // a rotation was asked for
        bool altered = false;           // scaled, rotated or fitted to a target rectangle
        bool additive = false;          // added onto the screen instead of blended
        bool repeat = false;            // the texture repeats repeatX x repeatY times
        float repeatX = 0.0f, repeatY = 0.0f;
        bool screenSpace = false;       // drawn in window pixels (an unaltered clipped draw)
        uint32_t colors[4] = {};        // device colours of the corners
        bool oneColor = false;          // the four are the same
    };
    // One quad: its corners on the screen (or before the view transform) and its texture
    // coordinates.
    struct Quad {
        float left, top, right, bottom;
        float u0, v0, u1, v1;
    };

    // ---- Init's steps, in order; each logs its failures.
    // The GL library, its entry point and the device layer's entry object; false (with a
    // message box) when one of them is missing.
    bool LoadDeviceLayer();
    // SDL centres the window it makes; a window that exists already is centred here.
    void CentreWindow(uint16_t w, uint16_t h, bool fullscreen);
    // The video mode and the device on it: a first attempt as asked, a second in a
    // window; each takes the back-buffer format the display's modes offer and then the
    // desktop's.
    bool OpenWindowAndDevice(uint16_t w, uint16_t h, uint8_t bits, bool fullscreen,
                             bool windowFrame);
    // SDL's video mode with flags (SDL_* video flags), the window's handle recorded, the
    // display's size and depth, the screen surface and its alpha channel.
    bool OpenVideoMode(uint16_t w, uint16_t h, uint8_t bits, uint32_t flags);
    // Gives the display format the alpha channel of its depth (kAlphaFormats), which
    // also decides the texture format.
    void SetAlphaFormat(SDL_PixelFormat* format, uint8_t bits);
    // The present parameters of a new device, back-buffer format A8R8G8B8.
    void FillPresentParameters(uint16_t w, uint16_t h, bool fullscreen);
    // The back-buffer format from the display's modes of this size; false (with a
    // message box) when only a 16-bit one is offered.
    bool ChooseBackBufferFormat(uint16_t w, uint16_t h, uint8_t bits);
    // The device with the chosen back-buffer format, else with the desktop's; false
    // with the last failure in *lastError.
    bool CreateDevice(yGLResult* lastError);
    // The window's exposures start counting (Frame_End draws the next frame whole).
    void StartWatchingExposures();
    // The maximum texture size from the device's capabilities.
    void ReadMaxTextureSize();
    // The two rings of vertex buffers; false when one cannot be made.
    bool CreateVertexRings();

    // The draw shared by DrawSurface, DrawSurfaceSmooth and DrawSurfaceClipped.
    bool DrawTiles(ySurface* surface, float x, float y, DrawKind kind, yRect* clip);
    // ---- DrawTiles' steps, in order.
    // A target rectangle replaces position and scale: sets the scale and moves (x, y)
    // so that the surface fills it; false (nothing changed) when there is none.
    bool FitTargetRect(const ySurface_DirectX& s, DrawKind kind, float* x, float* y);
    // Scale and rotation become the view transform (or the identity), the position its
    // translation; d keeps what they were. True when transformed.
    bool SetViewTransform(const ySurface_DirectX& s, float x, float y, TileDraw* d);
    // The corner colours of the draw (the surface's, the tint, the alpha) into both
    // quad templates and d.
    void SetCornerColors(const ySurface_DirectX& s, TileDraw* d);
    // Stage and blend states, every one the draw relies on.
    void SetDrawStates(TileDraw* d);
    // Every tile of the surface, through a shortcut where one gives the same picture;
    // false when a buffer fails.
    bool DrawSurfaceTiles(ySurface_DirectX& s, const TileDraw& d);
    // One tile as one quad (or none when the clip leaves nothing of it).
    bool DrawTileQuad(const ySurface_DirectX& s, const yTextureTile& tile, const TileDraw& d);
    // A clipped draw's quad of one tile kept to the clip; false when nothing is left.
    static bool ClipTileQuad(const yTextureTile& tile, const TileDraw& d, float ox, float oy,
                             Quad* q);
    // End of every draw that succeeded: the templates' texture coordinates back to the
    // corners, the repeat and alpha modifiers consumed.
    void EndDraw();

    // The shortcuts the surface's content allows, decided once for each content of the
    // surface (ySurface_DirectX::Content) and kept with it until the content changes.
    static const yContentShortcuts& ContentShortcuts(ySurface_DirectX& s);
    // Writes one quad into the next buffer of a ring and draws it; false when the
    // buffer cannot be locked.
    bool DrawQuad(bool screenSpace, const Quad& q);
    // Writes q through a template (whose colours the draw set) into the next buffer of
    // a ring, and moves the ring on; the buffer, or null when it cannot be locked.
    template <typename Vertex>
    static yGLVertexBuffer* WriteQuad(const Quad& q, Vertex (&quad)[4],
                                      std::unique_ptr<yGLVertexBuffer> (&ring)[kRingSize],
                                      uint32_t* next);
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
    // Culling, lighting and the depth test off: set after Init made the device and
    // after a reset.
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
