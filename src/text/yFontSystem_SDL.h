#pragma once

// The font system on SDL_ttf 2.0.
//
// Font files are read whole into memory through the file access layer and every point
// size is opened from that memory (TTF_OpenFontRW), so fonts may come from the resource
// archive. Rendering is blended (anti-aliased onto transparency) when the background
// colour is black and the display has an 8-bit alpha channel, shaded (anti-aliased onto
// the background colour) otherwise. Rendered surfaces are of the display's kind
// (yGfx::CreateSurface), converted to the display's pixel format and registered with
// the surface manager.
//
// Colour keys by operation:
//   RenderText           the background colour, always
//   DrawTextToSurface    black, only when the background colour is black
//   DrawText             black, only when the background colour is black
//   RenderTextJustified  black, only when the background colour is black
//   RenderTextShadowed   black on shadow and text; on the result only when the
//                        background colour is black

#include <SDL.h>

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "core/yArray.h"
#include "text/yFontSystem.h"

class yGfx;
struct _TTF_Font;

class yFontSystem_SDL : public yFontSystem {
public:
    // Size of the narrow scratch buffer in bytes, and of the wide one in UTF-16 units.
    static constexpr uint32_t kScratchChars = 500;

    // owner is the graphics system that draws and registers the rendered surfaces (not
    // owned; may be null for a font system that only registers fonts and measures).
    // Text colour white, background black, no current font, style 0. Starts SDL_ttf.
    explicit yFontSystem_SDL(yGfx* owner);
    // Closes all fonts and stops SDL_ttf (one stop per start).
    ~yFontSystem_SDL() override;

    void CloseFonts() override;
    int32_t AddFont(const char* fileName, int32_t pointSize) override;
    int32_t GetFontId(const char* fileName) override;
    void SetSize(int32_t fontId, int32_t pointSize) override;
    void SetCurrentSize(int32_t pointSize) override;
    void SetStyle(int32_t style) override;
    void SetColor(yPackedColor color) override;
    void SetColorRGB(uint8_t r, uint8_t g, uint8_t b) override;
    void SetBackgroundColor(yPackedColor color) override;
    void SetBackgroundColorRGB(uint8_t r, uint8_t g, uint8_t b) override;
    yFontEntry* SelectFont(int32_t fontId) override;
    void DrawText(int16_t x, int16_t y, const yString* text) override;
    void DrawTextToSurface(ySurface* target, int16_t x, int16_t y, const yString* text) override;
    int32_t RenderTextJustified(int32_t width, const yString* text) override;
    int32_t RenderText(const yString* text) override;
    int32_t RenderTextShadowed(uint16_t dx, uint16_t dy, const yString* text) override;
    yRect GetTextRect(const yString* text) override;
    int16_t GetTextWidth(const yString* text) override;
    Y_PRINTF_MEMBER(2, 3) int16_t GetTextWidthF(const char* format, ...) override;
    int16_t GetTextHeight(const yString* text) override;
    Y_PRINTF_MEMBER(2, 3) int16_t GetTextHeightF(const char* format, ...) override;
    int16_t GetCharWidth(char c) override;
    int16_t GetCharWidthW(yWChar c) override;
    int16_t GetCharHeight(char c) override;
    int32_t CurrentFontId() const override { return m_currentFont; }
    int32_t CurrentStyle() const override { return m_style; }

    // The entry of fontId, or null.
    yFontEntry* FontEntry(int32_t fontId) const;

private:
    // Which SDL_ttf renderer the core step uses.
    enum class RenderMode { Blended, Shaded };

    // The current font's current SDL_ttf handle, or null.
    _TTF_Font* CurrentHandle() const;
    bool BackgroundIsBlack() const;
    int DisplayBits() const;
    int DisplayAlphaBits() const;
    // Blended when the background is black and the display has 8 alpha bits.
    RenderMode ChooseMode() const;
    // The core step: a new surface of the display's kind holding text rendered in fg
    // (shaded onto bg), or null. No colour key is set.
    ySurface* RenderCore(const yString* text, RenderMode mode, const SDL_Color& fg, const SDL_Color& bg);
    // Converts surface to the display's pixel format when its depth differs.
    void ConvertToDisplay(ySurface* surface);
    // Converts and registers surface with the surface manager (which owns it from then
    // on, even when registering fails). Surface id or -1.
    int32_t Register(ySurface* surface);
    // Shared body of GetTextWidthF / GetTextHeightF: the formatted byte text's size.
    bool SizeFormatted(const char* format, va_list args, int* w, int* h);
    // Size of a UTF-16 text with the current font; false when it cannot be measured.
    bool SizeWide(const yWChar* text, int* w, int* h);
    // Size of a byte text with the current font; false when it cannot be measured.
    bool SizeBytes(const char* text, int* w, int* h);

    std::unique_ptr<char[]> m_narrow;    // kScratchChars bytes: formatted text and single characters
    std::unique_ptr<yWChar[]> m_wide;    // kScratchChars UTF-16 units: single characters
    uint8_t m_textColor[3] = {255, 255, 255};  // text colour r, g, b
    uint8_t m_backColor[3] = {0, 0, 0};        // background colour r, g, b
    int32_t m_currentFont = -1;          // current font id, -1 = none
    int32_t m_style = 0;                 // current style bits (YFONT_STYLE_*)
    yArray m_fonts;                      // font table: id -> yFontEntry*, entries owned
    yGfx* m_owner = nullptr;             // graphics system, not owned
    SDL_Color m_sdlTextColor = {255, 255, 255, 0};  // text colour as SDL_ttf takes it
    SDL_Color m_sdlBackColor = {0, 0, 0, 0};        // background colour as SDL_ttf takes it
    bool m_ttfStarted = false;           // TTF_Init succeeded (and TTF_Quit is owed)
};
