#include "text/yFontSystem_SDL.h"

#include <SDL_ttf.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "resources/yFile.h"
#include "text/yFontEntry.h"

namespace {

const char* const kLoadFailed = "yFontSystem_SDL:SetSizeSetSize, failed to load font: '%s'";

// Colour of the shadow under RenderTextShadowed's text: near black, so that a black
// colour key does not cut it out.
const SDL_Color kShadowColor = {10, 10, 10, 0};
const SDL_Color kBlack = {0, 0, 0, 0};

int16_t Clamp16(int v) {
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(v);
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t BigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

constexpr uint32_t Tag(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// The sfnt table directory at offset: every table it lists lies inside the data.
bool TablesComplete(const uint8_t* data, uint32_t length, uint32_t offset) {
    if (offset > length || length - offset < 12) return false;
    const uint32_t numTables = BigEndian16(data + offset + 4);
    if (numTables == 0) return false;
    const uint64_t directoryEnd = uint64_t(offset) + 12 + uint64_t(numTables) * 16;
    if (directoryEnd > length) return false;
    for (uint32_t i = 0; i < numTables; ++i) {
        const uint8_t* record = data + offset + 12 + i * 16;
        const uint64_t tableOffset = BigEndian32(record + 8);
        const uint64_t tableLength = BigEndian32(record + 12);
        if (tableOffset + tableLength > length) return false;
    }
    return true;
}

// FreeType reads the tables of a font lazily, so a TrueType file cut short opens and even
// renders the glyphs that happen to lie before the cut. A file that announces itself as
// TrueType or OpenType (or a collection of them) is therefore accepted only when every
// table of its first face is present. Data of any other kind is left to FreeType to judge.
bool CompleteIfTrueType(const uint8_t* data, uint32_t length) {
    if (length < 4) return false;
    const uint32_t tag = BigEndian32(data);
    if (tag == Tag('t', 't', 'c', 'f')) {
        // A collection: SDL_ttf opens its first face.
        if (length < 16 || BigEndian32(data + 8) == 0) return false;
        return TablesComplete(data, length, BigEndian32(data + 12));
    }
    if (tag == 0x00010000u || tag == Tag('t', 'r', 'u', 'e') || tag == Tag('O', 'T', 'T', 'O') ||
        tag == Tag('t', 'y', 'p', '1'))
        return TablesComplete(data, length, 0);
    return true;
}

// The words of a text (runs of non-space characters, only character 32 separating).
std::vector<yString> SplitWords(const yString& text) {
    std::vector<yString> words;
    const yWChar* w = text.WStr();
    const uint32_t n = text.Length();
    uint32_t i = 0;
    while (w && i < n) {
        while (i < n && w[i] == ' ') ++i;
        const uint32_t start = i;
        while (i < n && w[i] != ' ') ++i;
        if (i > start) {
            words.emplace_back();
            words.back().AssignSubW(w, start, i - start);
        }
    }
    return words;
}

bool HasText(const yString* text) { return text && text->Length() > 0 && text->WStr(); }

}  // namespace

yFontSystem_SDL::yFontSystem_SDL(yGfx* owner)
    : m_narrow(new char[kScratchChars]()), m_wide(new yWChar[kScratchChars]()), m_owner(owner) {
    // SDL_ttf counts its starts; each font system stops it once in its destructor.
    m_ttfStarted = TTF_Init() == 0;
}

yFontSystem_SDL::~yFontSystem_SDL() {
    CloseFonts();
    if (m_ttfStarted) TTF_Quit();
}

void yFontSystem_SDL::CloseFonts() {
    for (uint32_t id = 0; id < m_fonts.Capacity(); ++id) {
        yFontEntry* entry = static_cast<yFontEntry*>(m_fonts.Get(int32_t(id)));
        if (!entry) continue;
        for (uint32_t s = 0; s < entry->sizes.Capacity(); ++s) {
            yFontSizeEntry* size = static_cast<yFontSizeEntry*>(entry->sizes.Get(int32_t(s)));
            if (!size) continue;
            // Handles are closed before the file data they read from goes with the entry.
            if (size->font) TTF_CloseFont(size->font);
            delete size;
        }
        entry->sizes.Clear();
        entry->currentSize = nullptr;
        delete entry;
    }
    m_fonts.Clear();
    // The table is empty: no font can be current, and the next one registered becomes it.
    m_currentFont = -1;
}

int32_t yFontSystem_SDL::AddFont(const char* fileName, int32_t pointSize) {
    if (!fileName) return -1;
    const int32_t known = GetFontId(fileName);
    if (known != -1) return known;
    if (!yFile::Exists(fileName, YF_READ)) return -1;

    yFontEntry* entry = new yFontEntry;
    const int32_t id = m_fonts.Add(entry);
    if (id == -1) {
        delete entry;
        return -1;
    }
    entry->name.Assign(fileName);
    SetSize(id, pointSize);
    if (m_currentFont == -1) SelectFont(id);
    return id;
}

int32_t yFontSystem_SDL::GetFontId(const char* fileName) {
    if (!fileName) return -1;
    // Ids are handed out in ascending order and never freed: id order is table order.
    for (uint32_t id = 0; id < m_fonts.Capacity(); ++id) {
        const yFontEntry* entry = static_cast<const yFontEntry*>(m_fonts.Get(int32_t(id)));
        if (entry && entry->name.EqualsNoCase(fileName)) return int32_t(id);
    }
    return -1;
}

yFontEntry* yFontSystem_SDL::FontEntry(int32_t fontId) const {
    return static_cast<yFontEntry*>(m_fonts.Get(fontId));
}

void yFontSystem_SDL::SetSize(int32_t fontId, int32_t pointSize) {
    yFontEntry* entry = FontEntry(fontId);
    if (!entry) return;
    yFontSizeEntry* current = entry->currentSize;
    if (current && current->pointSize == pointSize && current->appliedStyle == m_style) return;

    // A size opened before: make it current and bring its style up to date.
    for (uint32_t i = 0; i < entry->sizes.Capacity(); ++i) {
        yFontSizeEntry* size = static_cast<yFontSizeEntry*>(entry->sizes.Get(int32_t(i)));
        if (!size || size->pointSize != pointSize) continue;
        entry->currentSize = size;
        if (size->appliedStyle != m_style) {
            TTF_SetFontStyle(size->font, m_style);
            size->appliedStyle = m_style;
        }
        return;
    }

    const char* name = entry->name.CStr() ? entry->name.CStr() : "";

    // First size of this font: read the whole file into memory, where it stays.
    if (!entry->data) {
        yFile file(entry->name, YF_READ);
        uint32_t length = 0;
        uint8_t* data = file.IsOpen() ? file.ReadAll(length, false) : nullptr;
        if (!data || length == 0) {
            delete[] data;
            yLog(kLoadFailed, name);
            return;
        }
        entry->data.reset(data);
        entry->dataLength = length;
    }

    // SDL's memory streams take an int length; SDL_ttf must be running to open anything.
    if (!m_ttfStarted || entry->dataLength > uint32_t(INT_MAX) ||
        !CompleteIfTrueType(entry->data.get(), entry->dataLength)) {
        yLog(kLoadFailed, name);
        return;
    }
    SDL_RWops* stream = SDL_RWFromMem(entry->data.get(), int(entry->dataLength));
    if (!stream) {
        yLog(kLoadFailed, name);
        return;
    }
    // The stream goes with the font (freesrc 1); the data stays with the entry.
    TTF_Font* font = TTF_OpenFontRW(stream, 1, pointSize);
    if (!font) {
        yLog(kLoadFailed, name);
        return;
    }

    yFontSizeEntry* size = new yFontSizeEntry;
    size->font = font;
    size->pointSize = pointSize;
    size->appliedStyle = 0;
    if (entry->sizes.Add(size) == -1) {
        TTF_CloseFont(font);
        delete size;
        return;
    }
    entry->currentSize = size;
    if (m_style != 0) {
        TTF_SetFontStyle(font, m_style);
        size->appliedStyle = m_style;
    }
}

void yFontSystem_SDL::SetCurrentSize(int32_t pointSize) { SetSize(m_currentFont, pointSize); }

void yFontSystem_SDL::SetStyle(int32_t style) {
    m_style = style;
    const yFontEntry* entry = FontEntry(m_currentFont);
    if (entry && entry->currentSize && entry->currentSize->appliedStyle != style)
        SetCurrentSize(entry->currentSize->pointSize);
}

void yFontSystem_SDL::SetColor(yPackedColor color) {
    SetColorRGB(uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF));
}

void yFontSystem_SDL::SetColorRGB(uint8_t r, uint8_t g, uint8_t b) {
    m_textColor[0] = r;
    m_textColor[1] = g;
    m_textColor[2] = b;
    m_sdlTextColor.r = r;
    m_sdlTextColor.g = g;
    m_sdlTextColor.b = b;
    m_sdlTextColor.unused = 0;
}

void yFontSystem_SDL::SetBackgroundColor(yPackedColor color) {
    SetBackgroundColorRGB(uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF));
}

void yFontSystem_SDL::SetBackgroundColorRGB(uint8_t r, uint8_t g, uint8_t b) {
    m_backColor[0] = r;
    m_backColor[1] = g;
    m_backColor[2] = b;
    m_sdlBackColor.r = r;
    m_sdlBackColor.g = g;
    m_sdlBackColor.b = b;
    m_sdlBackColor.unused = 0;
}

yFontEntry* yFontSystem_SDL::SelectFont(int32_t fontId) {
    if (yFontEntry* entry = FontEntry(fontId)) {
        m_currentFont = fontId;
        return entry;
    }
    if (yFontEntry* first = FontEntry(0)) {
        m_currentFont = 0;
        return first;
    }
    m_currentFont = -1;
    return nullptr;
}

// ---- rendering ---------------------------------------------------------------------

_TTF_Font* yFontSystem_SDL::CurrentHandle() const {
    const yFontEntry* entry = FontEntry(m_currentFont);
    return entry && entry->currentSize ? entry->currentSize->font : nullptr;
}

bool yFontSystem_SDL::BackgroundIsBlack() const {
    return m_backColor[0] == 0 && m_backColor[1] == 0 && m_backColor[2] == 0;
}

int yFontSystem_SDL::DisplayBits() const { return m_owner ? m_owner->GetBitsPerPixel() : 0; }

int yFontSystem_SDL::DisplayAlphaBits() const { return m_owner ? m_owner->GetAlphaBits() : 0; }

yFontSystem_SDL::RenderMode yFontSystem_SDL::ChooseMode() const {
    return BackgroundIsBlack() && DisplayAlphaBits() == 8 ? RenderMode::Blended : RenderMode::Shaded;
}

ySurface* yFontSystem_SDL::RenderCore(const yString* text, RenderMode mode, const SDL_Color& fg,
                                      const SDL_Color& bg) {
    if (!HasText(text) || !m_owner) return nullptr;
    TTF_Font* font = CurrentHandle();
    if (!font) return nullptr;
    ySurface* surface = m_owner->CreateSurface();
    if (!surface) return nullptr;
    SDL_Surface* rendered = mode == RenderMode::Blended
                                ? TTF_RenderUNICODE_Blended(font, text->WStr(), fg)
                                : TTF_RenderUNICODE_Shaded(font, text->WStr(), fg, bg);
    surface->Attach(rendered, true);
    if (!surface->GetSDLSurface()) {
        delete surface;
        return nullptr;
    }
    return surface;
}

void yFontSystem_SDL::ConvertToDisplay(ySurface* surface) {
    SDL_Surface* sdl = surface->GetSDLSurface();
    if (!sdl || sdl->format->BitsPerPixel == DisplayBits()) return;
    SDL_Surface* converted = DisplayAlphaBits() != 0 ? SDL_DisplayFormatAlpha(sdl) : SDL_DisplayFormat(sdl);
    // Without a display format to convert to, the rendering is kept as it is.
    if (!converted) return;
    surface->Attach(converted, true);
    // The new SDL surface gets the key the surface already records.
    if (surface->colorKeySet)
        surface->SetColorKey(yPackColor(surface->colorKey[0], surface->colorKey[1], surface->colorKey[2]));
}

int32_t yFontSystem_SDL::Register(ySurface* surface) {
    ConvertToDisplay(surface);
    ySurfaceManager* manager = m_owner->GetSurfaceManager();
    if (!manager) {
        delete surface;
        return -1;
    }
    return manager->Add(surface);
}

void yFontSystem_SDL::DrawText(int16_t x, int16_t y, const yString* text) {
    ySurface* surface = RenderCore(text, ChooseMode(), m_sdlTextColor, m_sdlBackColor);
    if (!surface) return;
    if (BackgroundIsBlack()) surface->SetColorKey(0);
    // Only display-format surfaces reach the screen's textures; a shaded rendering has
    // palette pixels.
    ConvertToDisplay(surface);
    m_owner->DrawSurface(surface, x, y);
    delete surface;
}

void yFontSystem_SDL::DrawTextToSurface(ySurface* target, int16_t x, int16_t y, const yString* text) {
    if (!target) return;
    ySurface* surface = RenderCore(text, ChooseMode(), m_sdlTextColor, m_sdlBackColor);
    if (!surface) return;
    if (BackgroundIsBlack()) surface->SetColorKey(0);
    yRect place(x, y, surface->width, surface->height);
    m_owner->Blit(surface, nullptr, target, &place);
    delete surface;
}

int32_t yFontSystem_SDL::RenderText(const yString* text) {
    ySurface* surface = RenderCore(text, ChooseMode(), m_sdlTextColor, m_sdlBackColor);
    if (!surface) return -1;
    surface->SetColorKey(yPackColor(m_backColor[0], m_backColor[1], m_backColor[2]));
    return Register(surface);
}

int32_t yFontSystem_SDL::RenderTextJustified(int32_t width, const yString* text) {
    if (!HasText(text) || !m_owner || !CurrentHandle()) return -1;

    const std::vector<yString> words = SplitWords(*text);
    const int32_t n = int32_t(words.size());
    // A single word (or none) has no gaps to spread: it is rendered as it stands.
    if (n < 2) return RenderText(text);

    int32_t sum = 0;
    for (const yString& word : words) sum += GetTextWidth(&word);
    int w = 0, h = 0;
    if (!SizeWide(text->WStr(), &w, &h) || h <= 0 || h > UINT16_MAX) return -1;
    // Any int32 width: the difference is taken in 64 bits.
    const float gap = float(int64_t(width) - int64_t(sum)) / float(n - 1);
    // Words further apart than two spaces no longer read as one line.
    if (2.0f * float(GetCharWidth(' ')) < gap) return RenderText(text);

    // Only a spread that is actually drawn needs a surface of that width, and a surface
    // is 1 to 65535 pixels wide; wider requests that fall back above still render.
    if (width < 1 || width > UINT16_MAX) return -1;
    ySurface* surface = m_owner->CreateSurface();
    if (!surface) return -1;
    surface->Init(uint16_t(width), uint16_t(h), 0);
    if (!surface->GetSDLSurface()) {
        delete surface;
        return -1;
    }
    int32_t x = 0;
    float carry = 0.0f;
    for (const yString& word : words) {
        if (x > INT16_MAX) break;  // the rest lies beyond any surface width
        DrawTextToSurface(surface, int16_t(x), 0, &word);
        x += GetTextWidth(&word);
        const float t = gap + carry;
        const int32_t step = int32_t(t);  // truncated toward zero
        x += step;
        carry = t - float(step);
    }
    if (BackgroundIsBlack()) surface->SetColorKey(0);
    return Register(surface);
}

int32_t yFontSystem_SDL::RenderTextShadowed(uint16_t dx, uint16_t dy, const yString* text) {
    if (!HasText(text) || !m_owner || !CurrentHandle()) return -1;

    // The shadow: near black, blended where the display has an alpha channel.
    const RenderMode shadowMode = DisplayAlphaBits() == 8 ? RenderMode::Blended : RenderMode::Shaded;
    std::unique_ptr<ySurface> shadow(RenderCore(text, shadowMode, kShadowColor, kBlack));
    if (!shadow) return -1;
    shadow->SetColorKey(0);
    const uint32_t sw = shadow->width;
    const uint32_t sh = shadow->height;

    std::unique_ptr<ySurface> body(RenderCore(text, ChooseMode(), m_sdlTextColor, m_sdlBackColor));
    if (!body) return -1;
    body->SetColorKey(0);

    const uint32_t rw = sw + dx;
    const uint32_t rh = sh + dy;
    if (rw > UINT16_MAX || rh > UINT16_MAX) return -1;
    std::unique_ptr<ySurface> result(m_owner->CreateSurface());
    if (!result) return -1;
    result->Init(uint16_t(rw), uint16_t(rh), 0);
    if (!result->GetSDLSurface()) return -1;

    yRect shadowPlace(dx, dy, int32_t(sw), int32_t(sh));
    m_owner->Blit(shadow.get(), nullptr, result.get(), &shadowPlace);
    yRect bodyPlace(0, 0, body->width, body->height);
    m_owner->Blit(body.get(), nullptr, result.get(), &bodyPlace);
    shadow.reset();
    body.reset();

    if (BackgroundIsBlack()) result->SetColorKey(0);
    return Register(result.release());
}

// ---- measuring ---------------------------------------------------------------------

bool yFontSystem_SDL::SizeWide(const yWChar* text, int* w, int* h) {
    *w = 0;
    *h = 0;
    TTF_Font* font = CurrentHandle();
    if (!font || !text || !text[0]) return false;
    if (TTF_SizeUNICODE(font, text, w, h) != 0) {
        *w = 0;
        *h = 0;
        return false;
    }
    return true;
}

bool yFontSystem_SDL::SizeBytes(const char* text, int* w, int* h) {
    *w = 0;
    *h = 0;
    TTF_Font* font = CurrentHandle();
    if (!font || !text || !text[0]) return false;
    if (TTF_SizeText(font, text, w, h) != 0) {
        *w = 0;
        *h = 0;
        return false;
    }
    return true;
}

bool yFontSystem_SDL::SizeFormatted(const char* format, va_list args, int* w, int* h) {
    *w = 0;
    *h = 0;
    if (!format || !CurrentHandle()) return false;
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(m_narrow.get(), kScratchChars, format, args);
    bool ok = false;
    if (n > 0 && uint32_t(n) < kScratchChars) {
        ok = SizeBytes(m_narrow.get(), w, h);
    } else if (n > 0 && n < INT_MAX) {
        // Longer than the scratch buffer: measured whole from a buffer of its own rather
        // than cut short.
        std::unique_ptr<char[]> whole(new char[size_t(n) + 1]);
        std::vsnprintf(whole.get(), size_t(n) + 1, format, again);
        ok = SizeBytes(whole.get(), w, h);
    }
    va_end(again);
    return ok;
}

yRect yFontSystem_SDL::GetTextRect(const yString* text) {
    yRect r;
    int w = 0, h = 0;
    if (text && SizeWide(text->WStr(), &w, &h)) r.Set(0, 0, Clamp16(w), Clamp16(h));
    return r;
}

int16_t yFontSystem_SDL::GetTextWidth(const yString* text) {
    int w = 0, h = 0;
    if (!text || !SizeWide(text->WStr(), &w, &h)) return 0;
    return Clamp16(w);
}

int16_t yFontSystem_SDL::GetTextHeight(const yString* text) {
    int w = 0, h = 0;
    if (!text || !SizeWide(text->WStr(), &w, &h)) return 0;
    return Clamp16(h);
}

int16_t yFontSystem_SDL::GetTextWidthF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int w = 0, h = 0;
    SizeFormatted(format, args, &w, &h);
    va_end(args);
    return Clamp16(w);
}

int16_t yFontSystem_SDL::GetTextHeightF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int w = 0, h = 0;
    SizeFormatted(format, args, &w, &h);
    va_end(args);
    return Clamp16(h);
}

int16_t yFontSystem_SDL::GetCharWidth(char c) {
    m_narrow[0] = c;
    m_narrow[1] = 0;
    int w = 0, h = 0;
    SizeBytes(m_narrow.get(), &w, &h);
    return Clamp16(w);
}

int16_t yFontSystem_SDL::GetCharWidthW(yWChar c) {
    m_wide[0] = c;
    m_wide[1] = 0;
    int w = 0, h = 0;
    SizeWide(m_wide.get(), &w, &h);
    return Clamp16(w);
}

int16_t yFontSystem_SDL::GetCharHeight(char c) {
    m_narrow[0] = c;
    m_narrow[1] = 0;
    int w = 0, h = 0;
    SizeBytes(m_narrow.get(), &w, &h);
    return Clamp16(h);
}
