#pragma once

// The font system turns text into pixels.
//
// It keeps a table of TrueType fonts, each opened at one or more point sizes, and a
// current drawing state: current font, style, text colour and background colour. From
// that state it renders a text into a new surface that it registers with the surface
// manager (the caller receives the id and releases it there), directly into a given
// surface, or onto the screen. It also measures texts.
//
// Every rendering and measuring operation acts on the current font at its current size;
// the caller sets font, size, style and colours first. Fonts come either as font files,
// read through the file access layer (so that they may come from the resource archive),
// or as face names resolved to the file of the face's regular TrueType style.
//
// Ids: a font id is an index into the font table, -1 for none. Colours are three bytes
// r, g, b; a packed colour holds r in bits 0-7, g in 8-15, b in 16-23 (the top byte is
// ignored). Texts are yString values; rendering and most measuring use their UTF-16 form.
//
// Failures are results: -1 for ids, null for entries, 0 for measurements, nothing drawn.
// Main thread only.

#include <cstdint>

#include "core/yString.h"
#include "gfx/yColor.h"
#include "gfx/yRect.h"

class ySurface;
struct yFontEntry;

// SDL_ttf style bits, as SetStyle takes them.
enum : int32_t {
    YFONT_STYLE_NORMAL = 0,
    YFONT_STYLE_BOLD = 1,
    YFONT_STYLE_ITALIC = 2,
    YFONT_STYLE_UNDERLINE = 4,
};

class yFontSystem {
public:
    yFontSystem() = default;
    yFontSystem(const yFontSystem&) = delete;
    yFontSystem& operator=(const yFontSystem&) = delete;

    // Virtual operations, in slot order.

    // Closes all fonts.
    virtual ~yFontSystem();
    // Closes every opened size of every font and empties the font table.
    virtual void CloseFonts() = 0;
    // Registers a font file (a disk path or an archive name) and opens it at pointSize.
    // A name already registered (compared without letter case) returns its id and
    // leaves its sizes alone. The first font registered becomes the current font.
    // -1 for a null name or a file that does not exist. A file that is not a font stays
    // registered without any size (its message is logged), and renders nothing.
    virtual int32_t AddFont(const char* fileName, int32_t pointSize) = 0;
    // Resolves a face name to the file of its regular TrueType style
    // (System_GetFontFilenameClosestMatch) and registers that file with AddFont. When the
    // face has no such file and fallBackToArial is set, "Arial" is resolved instead.
    // -1 when nothing is found.
    virtual int32_t AddSystemFont(const char* faceName, int32_t pointSize, bool fallBackToArial);
    // Id of the first registered file whose name equals fileName without regard to
    // letter case; -1 when none does.
    virtual int32_t GetFontId(const char* fileName) = 0;
    // Makes pointSize the current size of font fontId, opening it when needed, and
    // applies the current style to it. An unknown id does nothing.
    virtual void SetSize(int32_t fontId, int32_t pointSize) = 0;
    // SetSize with the current font.
    virtual void SetCurrentSize(int32_t pointSize) = 0;
    // Stores the style bits and re-applies them to the current font's current size.
    virtual void SetStyle(int32_t style) = 0;
    // Text colour, packed.
    virtual void SetColor(yPackedColor color) = 0;
    virtual void SetColorRGB(uint8_t r, uint8_t g, uint8_t b) = 0;
    // Background colour, packed. Black selects blended rendering on a 32-bit display.
    virtual void SetBackgroundColor(yPackedColor color) = 0;
    virtual void SetBackgroundColorRGB(uint8_t r, uint8_t g, uint8_t b) = 0;
    // Makes fontId current and returns its entry; an unknown id selects font 0 instead;
    // with no font 0 the current font becomes -1 and null is returned.
    virtual yFontEntry* SelectFont(int32_t fontId) = 0;
    // Renders text and draws it on the screen with its top-left corner at (x, y).
    virtual void DrawText(int16_t x, int16_t y, const yString* text) = 0;
    // Renders text and copies it into target at (x, y).
    virtual void DrawTextToSurface(ySurface* target, int16_t x, int16_t y, const yString* text) = 0;
    // Renders the words of text spread over width pixels; a text whose words would stand
    // further apart than two spaces is rendered as RenderText does. Surface id or -1.
    virtual int32_t RenderTextJustified(int32_t width, const yString* text) = 0;
    // Renders text into a new registered surface, the background colour keyed out.
    // Surface id or -1.
    virtual int32_t RenderText(const yString* text) = 0;
    // Renders text over its shadow in (10, 10, 10), offset by (dx, dy); the surface is
    // (text width + dx) x (text height + dy). Surface id or -1.
    virtual int32_t RenderTextShadowed(uint16_t dx, uint16_t dy, const yString* text) = 0;
    // (0, 0, width, height) of text; an empty rectangle when it cannot be measured.
    virtual yRect GetTextRect(const yString* text) = 0;
    virtual int16_t GetTextWidth(const yString* text) = 0;
    // Width of a printf-formatted byte text.
    Y_PRINTF_MEMBER(2, 3) virtual int16_t GetTextWidthF(const char* format, ...) = 0;
    virtual int16_t GetTextHeight(const yString* text) = 0;
    // Height of a printf-formatted byte text.
    Y_PRINTF_MEMBER(2, 3) virtual int16_t GetTextHeightF(const char* format, ...) = 0;
    // Width of one byte character.
    virtual int16_t GetCharWidth(char c) = 0;
    // Width of one UTF-16 character.
    virtual int16_t GetCharWidthW(yWChar c) = 0;
    // Height of one byte character.
    virtual int16_t GetCharHeight(char c) = 0;
    // The drawing state as last set, for callers that save it and put it back around
    // rendering of their own: the current font id (-1 for none) and the style bits.
    virtual int32_t CurrentFontId() const = 0;
    virtual int32_t CurrentStyle() const = 0;

    // The path of the regular TrueType style (font format "TrueType", neither bold nor
    // italic) of the face faceName, or of a family that the font configuration's own
    // rules put in its place as an equal (Liberation Sans for Arial); null when no such
    // file exists. Families that the configuration only suggests as a weaker default
    // (a monospace face for Courier) do not count.
    //
    // The name is taken literally, as one family name of any length and content: it is
    // never parsed as a font pattern. The result stays valid until the next lookup on
    // this font system.
    const char* System_GetFontFilenameClosestMatch(const char* faceName);

private:
    yString m_lookupResult;  // path chosen by the last System_GetFontFilenameClosestMatch
};
