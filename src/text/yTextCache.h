#pragma once

// The text output cache: prints a text on the screen every frame without rendering it
// every frame.
//
// Each text a caller prints has an entry holding the text, its point size, its font and
// the surface id of its last rendering. A print renders again only when the text, the
// size or the font changed, then draws the cached surface at a position given as
// coordinates or as a position code (below). Colour and shadow offsets take effect only
// when the text is rendered; changing them alone keeps the old rendering.
//
// Position codes, applied to x against the screen width and to y against the screen
// height (extent = screen width or height, size = the rendering's width or height):
//   -1            centred: extent / 2 - size / 2
//   -2            far edge: (extent - size) taken as an unsigned 16-bit value, minus 5
//   -3, -4, -5    used as coordinates
//   below -5      centred on the negated value: -value - size / 2
//   0 and above   used as coordinates
//
// The cache sets the font system's colours, font, size and style when it renders, and
// leaves them so. Main thread only.

#include <cstdint>

#include "core/yArray.h"
#include "core/yString.h"
#include "gfx/yColor.h"

class yGfx;
class ySurface;

class yTextCache {
public:
    // Point size and font of a new entry.
    static constexpr int32_t kDefaultPointSize = 20;
    static constexpr int32_t kDefaultFont = 0;

    // owner is the graphics system that draws (not owned); with a null owner every
    // Print returns at once.
    explicit yTextCache(yGfx* owner);
    // Releases every entry's rendering and deletes the entries.
    ~yTextCache();
    yTextCache(const yTextCache&) = delete;
    yTextCache& operator=(const yTextCache&) = delete;

    // Prints text at (x, y) (coordinates or position codes).
    //   textId    the caller's variable for this text, -1 before the first print; the new
    //             entry's id is stored into it. The caller keeps it for the text's life.
    //   text      the text; null keeps the entry's text.
    //   pointSize the size to render at.
    //   shadowDx, shadowDy  shadow offsets; both 0 renders without a shadow.
    //   color     packed text colour (r | g << 8 | b << 16).
    //   fontId    the font; -1 keeps the entry's font (font 0 for a new entry).
    // Nothing is drawn when the text cannot be rendered (no font, empty text).
    void Print(int32_t& textId, const yString* text, int16_t x, int16_t y, int32_t pointSize,
               uint16_t shadowDx, uint16_t shadowDy, yPackedColor color, int32_t fontId);

    // Print without the drawing: the entry made or rendered anew as Print would, for a
    // caller that needs the rendering's size before it prints (a box behind the text).
    // The rendering, null when there is none (no font, empty text, null owner). A Print
    // with the same arguments right after it renders nothing.
    const ySurface* Prepare(int32_t& textId, const yString* text, int32_t pointSize, uint16_t shadowDx,
                            uint16_t shadowDy, yPackedColor color, int32_t fontId);

    // The position a code or coordinate gives for a rendering of size pixels on an
    // extent of extent pixels (see the table above).
    static int16_t Place(int16_t value, uint16_t extent, uint16_t size);

    // Surface id of the entry's current rendering, -1 when none or no such entry.
    int32_t SurfaceId(int32_t textId) const;

private:
    // The entry of textId made, or rendered anew when its text, size or font changed
    // (Print's rule); its rendering, null when there is none.
    ySurface* Render(int32_t& textId, const yString* text, int32_t pointSize, uint16_t shadowDx,
                     uint16_t shadowDy, yPackedColor color, int32_t fontId);

    // One printed text.
    struct Entry {
        yString text;                        // the text last rendered; initially empty
        int32_t surfaceId = -1;              // surface holding the rendering, -1 = none
        int32_t pointSize = kDefaultPointSize;  // size it was rendered at
        int32_t fontId = kDefaultFont;       // font it was rendered with
    };

    yArray m_entries;          // text id -> Entry*, entries owned
    yGfx* m_owner = nullptr;   // graphics system, not owned; nothing happens while null
};
