#pragma once

// The surface kind the display draws: an SDL surface (exactly as ySurface_SDL) mirrored
// into one or more power-of-two textures on the display's device. Every surface of the
// surface manager is of this kind.
//
// Pixels are always changed in the SDL surface. The textures are refreshed from it
// lazily, just before the surface is drawn (Prepare), whenever something changed it:
// an Unlock after Lock(YLOCK_WRITE), or a whole-surface operation. All changes since the
// last draw go up in one upload. A surface larger than the device's maximum texture size
// is split into tiles, each with its own texture, each drawn as one quad.
//
// Four corner colours (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) tint and
// fade the surface when it is drawn.
//
// What the surface needs of the display that made it (the device its textures are made
// on, the surface manager's lock, the tile layout's texture size, the texture format,
// whether to learn what the tiles hold) it is given at creation, as a record the
// display keeps up to date (yTextureSurfaceHost).
//
// Threads: the capture thread writes a surface's pixels between Lock and Unlock while
// holding the surface manager's lock; Prepare holds the same lock while it reads the
// pixels, so a refresh never sees half a frame.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/yColor.h"
#include "gfx/yGLTexture.h"
#include "gfx/yGLTypes.h"
#include "gfx/ySurface_SDL.h"

class yGLDevice;
class ySurfaceManager;

// What texture surfaces need of the display that makes them (yGfx_SDL_DirectX): kept by
// the display, which changes it as its device, surface manager and settings come and
// go, and shared with each surface it makes. A surface may outlive the display; the
// display empties the record (no device, no manager) as it goes. Main thread only.
struct yTextureSurfaceHost {
    yGLDevice* device = nullptr;                // makes the tiles' textures; null: none
    ySurfaceManager* surfaceManager = nullptr;  // its lock guards a refresh; null: none
    uint32_t maxTextureSize = 256;              // tiles are laid out for it; a power of two
    yGLFormat textureFormat = YGLFMT_A1R5G5B5;  // of new textures: A8R8G8B8 on a display
                                                // with 8 alpha bits
    bool learnContent = false;                  // a draw shortcut reads what tiles hold:
                                                // learn it at each upload (yTileContent)
};

// What a tile's texels hold, learnt cell by cell (squares of kCell texels from the
// tile's top-left corner) each time they are uploaded. Every texel outside the
// rectangles listed is transparent (alpha 0), the area beyond the used part included.
// Rectangles are in texels of the tile, clipped to its used part; neighbouring cells
// of one class are joined along rows and then down, so a surface of one class in every
// cell is one rectangle.
struct yTileContent {
    static constexpr int32_t kCell = 16;  // cell size in texels

    bool known = false;         // learnt from the texels the texture holds now
    bool allOpaque = false;     // every used texel is opaque (alpha 255, or the alpha bit)
    std::vector<yRect> opaque;  // cells whose texels are all opaque
    std::vector<yRect> mixed;   // the other cells that hold a texel that is not transparent

    // Learns w x h texels of format (YGLFMT_A8R8G8B8: alpha in bits 24-31;
    // YGLFMT_A1R5G5B5: alpha in bit 15), rows pitch bytes apart. Other formats, or no
    // texels, leave the content unknown. Keeps the lists' storage.
    void Learn(const uint8_t* texels, size_t pitch, int32_t w, int32_t h, yGLFormat format);
    // Unknown, lists emptied (their storage kept).
    void Forget();
    // Known without reading texels: every texel of the w x h used part is opaque, as
    // Learn finds for such texels (one opaque rectangle). Nothing known for an empty part.
    void SetAllOpaque(int32_t w, int32_t h);

private:
    // Per cell of the row of cells being learnt: its class, 0 transparent, 1 mixed,
    // 2 opaque.
    std::vector<uint8_t> m_rowClass;
    // The rectangles of the previous row of cells, as indices into opaque and mixed, that
    // the next row may extend downward.
    std::vector<size_t> m_openOpaque, m_openMixed, m_nextOpaque, m_nextMixed;
};

// One texture of a surface and the part of the surface it holds.
struct yTextureTile {
    int32_t x = 0;                        // column of the tile's top-left pixel in the surface
    int32_t y = 0;                        // row of the tile's top-left pixel in the surface
    int32_t textureWidth = 0;             // texture size, a power of two, at least 64
    int32_t textureHeight = 0;
    std::unique_ptr<yGLTexture> texture;  // owned; null until created
    int32_t usedWidth = 0;                // part of the texture holding surface pixels,
    int32_t usedHeight = 0;               // from its top-left corner
    yTileContent content;                 // what the texture's texels hold
};

// The draw shortcuts a surface's content allows, as the display decides them for one
// content of the surface (ySurface_DirectX::Content) and keeps them with the surface.
struct yContentShortcuts {
    uint64_t content = 0;    // the content they were decided for; 0: none yet
    bool allOpaque = false;  // there are tiles, and each has a texture whose texels are
                             // known to be all opaque
};

// Result of ChooseTileSize.
struct yTileSize {
    uint32_t size = 0;     // texture extent for the next tile
    bool covers = false;   // the tile reaches the end of the remaining pixels
};

class ySurface_DirectX : public ySurface_SDL {
public:
    // Fields after those of ySurface_SDL, in order.
    yFloatColor corners[4];              // corner colours, all (1, 1, 1, 1) at construction
    std::vector<yTextureTile> tiles;     // empty until the first refresh builds them
    uint16_t tileCount = 0;              // number of tiles
    std::atomic<bool> changed{false};    // the SDL pixels differ from the textures
    yContentShortcuts shortcuts;         // the display's decision for the content; stale
                                         // once Content() has moved on

    // host: the display's record; null for a surface of no display (no textures, tiles
    // laid out for 256 texels).
    explicit ySurface_DirectX(std::shared_ptr<const yTextureSurfaceHost> host = nullptr);
    ~ySurface_DirectX() override;

    void Free() override;
    // The SDL surface's Init, then tiles and textures at once; option bit 0 asks for one
    // texture when the maximum texture size allows.
    bool Init(uint16_t w, uint16_t h, uint32_t option) override;
    void Attach(SDL_Surface* s, bool freePrevious) override;
    // When changed: refresh the textures (building the tiles first when there are none).
    void Prepare() override;
    // As the SDL surface; an Unlock after Lock(YLOCK_WRITE) marks the surface changed.
    bool Unlock() override;
    // The writer's word, given after a change, that every pixel of the surface is opaque
    // as it stands now (alpha 255): the next refresh takes each tile's content as all
    // opaque without reading its texels. Every later change of the pixels (an Unlock
    // after writing, a whole-surface operation) withdraws it; a surface with a colour
    // key never takes it. Call it where the refresh cannot run meanwhile (under the
    // surface manager's lock, as the write before it).
    void DeclareOpaque() override;
    // Whether the pixels are declared opaque (DeclareOpaque, not withdrawn since).
    bool DeclaredOpaque() const { return m_declaredOpaque; }
    // What the tiles hold: a number of the surface, never 0, new at every upload of the
    // tiles and when they are discarded. Main thread only, like the refresh.
    uint64_t Content() const { return m_content; }
    // Filling with the key colour (black while no key was set) also discards the tiles.
    void Fill(const uint8_t* rgb) override;
    void ClearTransparent(uint32_t unused) override;
    bool Load(const char* fileName) override;
    bool Clone(ySurface* src) override;
    void SetColorKey(yPackedColor key) override;
    void SetVertexAlpha(float alpha) override;
    void SetCornerColor(float r, float g, float b, float a, uint16_t corner) override;
    void SetCornerColorRGB(float r, float g, float b, uint16_t corner) override;
    void BlendPixels24(ySurface_Software* other) override;
    void Brighten(float amount) override;
    void Darken(float amount) override;

    // The tile extent for n remaining pixels with m the largest texture size.
    static yTileSize ChooseTileSize(uint32_t n, uint32_t m);
    // The tiles (without textures) of a width x height surface with maximum texture size
    // maxSize; preferOne asks for a single texture when maxSize allows it.
    static std::vector<yTextureTile> LayoutTiles(uint32_t width, uint32_t height,
                                                 uint32_t maxSize, bool preferOne);

private:
    // The display's record, or the one of no display.
    const yTextureSurfaceHost& Host() const;
    // The pixels changed: the textures need a refresh, and a declaration that they are
    // opaque no longer holds.
    void MarkChanged();
    // Releases every tile's texture and the tiles.
    void DiscardTiles();
    // Builds the tiles when there are none, then uploads.
    void Refresh(bool preferOne);
    // Copies the used area of every tile into its texture.
    void Upload();
    // Copies one tile; false when its texture cannot be had or locked. While a draw
    // shortcut of the back-end is on, the tile's content is learnt from what went up;
    // otherwise, and after a failed upload, it is unknown.
    bool UploadTile(yTextureTile& tile, const yTextureSurfaceHost& host);
    // Learns the content of a locked upload from its texels (when learn is set), then
    // uploads it; false (the content unknown) when the upload fails.
    static bool FinishLockedUpload(yTextureTile& tile, const yGLLockedRect& locked, bool learn);

    std::atomic<bool> m_declaredOpaque{false};  // see DeclareOpaque
    std::shared_ptr<const yTextureSurfaceHost> m_host;  // the display's record; may be null
    uint64_t m_content = 1;                     // see Content
};
