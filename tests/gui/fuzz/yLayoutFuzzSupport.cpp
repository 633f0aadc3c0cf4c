#include "yLayoutFuzzSupport.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"
#include "gui/CGuiTextLine.h"
#include "text/yFontEntry.h"
#include "text/yFontSystem_SDL.h"
#include "text/yTextHooks.h"
#include "yFakeGfx.h"

namespace layoutfuzz {

namespace {

[[noreturn]] void Fail() { std::abort(); }

// ---- the measuring world -----------------------------------------------------------

// A surface with a size and nothing else: every pixel operation does nothing.
class SizeOnlySurface : public ySurface {
public:
    SizeOnlySurface() : ySurface(YSURFACE_SDL) {}
    void Free() override { width = height = 0; }
    bool Init(uint16_t w, uint16_t h, uint32_t) override {
        Free();
        if (w == 0 || h == 0) return false;
        width = w;
        height = h;
        bitsPerPixel = 32;
        bytesPerPixel = 4;
        hasAlpha = true;
        return true;
    }
    bool Lock(int mode) override {
        if (width == 0) return false;
        locked = true;
        lockMode = mode;
        return true;
    }
    bool Unlock() override {
        locked = false;
        return true;
    }
    void SetPixel24(int16_t, int16_t, const uint8_t*) override {}
    void GetPixel24(int16_t, int16_t, uint8_t* rgb) override { rgb[0] = rgb[1] = rgb[2] = 0; }
    void BlendPixel24(int16_t, int16_t, uint8_t*) override {}
    void DrawRect(const yRect&, const uint8_t*) override {}
    void Fill(const uint8_t*) override {}
    bool Load(const char*) override { return false; }
    bool Clone(ySurface*) override { return false; }
    void SetColorKey(yPackedColor key) override {
        colorKeySet = true;
        colorKey[0] = uint8_t(key & 0xFF);
        colorKey[1] = uint8_t((key >> 8) & 0xFF);
        colorKey[2] = uint8_t((key >> 16) & 0xFF);
    }
    void BlendPixels24(ySurface_Software*) override {}
    void Brighten(float) override {}
    void Darken(float) override {}
    bool SaveBitmap(const char*, bool) override { return false; }
    bool WriteBitmap(std::FILE*) override { return false; }
    bool WriteFrameBGR24(const uint8_t*, size_t, yRowOrder) override { return false; }
};

// Surfaces without storage; a blit into anything but the screen only checks that what
// the element asks to copy lies inside both surfaces, and draws on the screen are not
// kept.
class LayoutGfx : public yFakeGfx {
public:
    using yFakeGfx::yFakeGfx;
    ySurface* CreateSurface() override { return new SizeOnlySurface; }
    bool DrawSurface(ySurface* s, int16_t x, int16_t y) override {
        const bool drawn = yFakeGfx::DrawSurface(s, x, y);
        draws.clear();
        return drawn;
    }
    bool Blit(ySurface* source, yRect* sourceRect, ySurface* destination, yRect* destinationPos) override {
        if (destination == GetScreenSurface()) return yFakeGfx::Blit(source, sourceRect, destination, destinationPos);
        if (!source || !destination || !sourceRect || !destinationPos) Fail();
        const yRect& s = *sourceRect;
        const yRect& d = *destinationPos;
        if (s.w <= 0 || s.h <= 0) return true;
        const bool inSource = s.x >= 0 && s.y >= 0 && int64_t(s.x) + s.w <= source->width &&
                              int64_t(s.y) + s.h <= source->height;
        const bool inDestination = d.x >= 0 && d.y >= 0 && int64_t(d.x) + s.w <= destination->width &&
                                   int64_t(d.y) + s.h <= destination->height;
        if (!inSource || !inDestination) Fail();
        return true;
    }
};

// The real font system's measures; a rendering is a surface of the measured size, as
// SDL_ttf's would be, without glyphs in it.
class MeasuringFontSystem : public yFontSystem_SDL {
public:
    using yFontSystem_SDL::yFontSystem_SDL;
    int32_t RenderText(const yString* text) override {
        if (!text || text->Length() == 0) return -1;
        const yRect r = Measure(text);
        return Sized(r.w, r.h);
    }
    int32_t RenderTextJustified(int32_t width, const yString* text) override {
        if (!text || text->Length() == 0) return -1;
        const yRect r = Measure(text);
        return width >= 1 && width <= UINT16_MAX ? Sized(width, r.h) : RenderText(text);
    }

private:
    // GetTextRect, once for the renderings of one line in its colours one after another.
    yRect Measure(const yString* text) {
        const yFontEntry* entry = FontEntry(CurrentFontId());
        const void* size = entry ? entry->currentSize : nullptr;
        const std::u16string units(reinterpret_cast<const char16_t*>(text->WStr()), text->Length());
        if (size != m_lastSize || CurrentStyle() != m_lastStyle || units != m_lastText) {
            m_lastRect = GetTextRect(text);
            m_lastSize = size;
            m_lastStyle = CurrentStyle();
            m_lastText = units;
        }
        return m_lastRect;
    }

    static int32_t Sized(int32_t w, int32_t h) {
        yGfx* gfx = yGfx::Instance();
        ySurfaceManager* manager = gfx ? gfx->GetSurfaceManager() : nullptr;
        if (!manager || w <= 0 || h <= 0 || w > UINT16_MAX || h > UINT16_MAX) return -1;
        ySurface* s = gfx->CreateSurface();
        s->Init(uint16_t(w), uint16_t(h), 0);
        return manager->Add(s);
    }

    const void* m_lastSize = nullptr;  // the font size entry of the last measure
    int32_t m_lastStyle = 0;           // its style bits
    std::u16string m_lastText;         // its text
    yRect m_lastRect;                  // its result
};

yFontSystem* CreateFonts() { return new MeasuringFontSystem(yGfx::Instance()); }
void DestroyFonts(yFontSystem* fonts) { delete fonts; }

const yGfxTextHooks* MeasuringHooks() {
    static const yGfxTextHooks hooks = {CreateFonts, DestroyFonts, yTextHooks()->createTextCache,
                                        yTextHooks()->destroyTextCache};
    return &hooks;
}

}  // namespace

yGfx* MakeGfx() {
    yGfx::SetTextHooks(MeasuringHooks());
    auto* gfx = new LayoutGfx(1024, 768, 32);
    gfx->CreateTextObjects();
    if (!gfx->GetFontSystem() || gfx->GetFontSystem()->AddSystemFont("Arial", 18, true) != 0) Fail();
    return gfx;
}

namespace {

// ---- the plain layouts -------------------------------------------------------------

// The SDL_ttf handle the elements measure with, straight from the font table: the plain
// layouts measure through SDL_ttf themselves, without the strings and copies of the
// elements' own measuring.
class Ruler {
public:
    Ruler(yFontSystem* fonts, const CGuiStyle& style) {
        auto* sdl = static_cast<yFontSystem_SDL*>(fonts);
        sdl->SelectFont(style.fontId);
        sdl->SetCurrentSize(style.fontSize);
        sdl->SetStyle(style.fontStyle);
        const yFontEntry* entry = sdl->FontEntry(sdl->CurrentFontId());
        m_font = entry && entry->currentSize ? entry->currentSize->font : nullptr;
        if (!m_font) Fail();
    }
    // Width of count UTF-16 units, as the font system's GetTextWidth gives it.
    int32_t Wide(const char16_t* text, size_t count) {
        if (count == 0) return 0;
        m_wide.resize(count + 1);
        std::memcpy(m_wide.data(), text, count * sizeof(char16_t));
        m_wide[count] = 0;
        int w = 0, h = 0;
        return TTF_SizeUNICODE(m_font, m_wide.data(), &w, &h) == 0 ? Clamp(w) : 0;
    }
    // Width of count bytes, as the font system's GetTextWidthF("%s", ...) gives it.
    int32_t Bytes(const char* text, size_t count) {
        if (count == 0) return 0;
        m_bytes.resize(count + 1);
        std::memcpy(m_bytes.data(), text, count);
        m_bytes[count] = 0;
        int w = 0, h = 0;
        return TTF_SizeText(m_font, m_bytes.data(), &w, &h) == 0 ? Clamp(w) : 0;
    }

private:
    static int32_t Clamp(int v) { return std::min(std::max(v, int(INT16_MIN)), int(INT16_MAX)); }

    TTF_Font* m_font = nullptr;
    static_assert(sizeof(Uint16) == sizeof(char16_t), "SDL_ttf takes UTF-16 units");
    std::vector<Uint16> m_wide;
    std::vector<char> m_bytes;
};

// A button's lines: characters are added one at a time until the line measures at least
// the width or the text ends; a line that ends inside a word goes back to the last space
// after its first character; one leading space is dropped.
std::vector<std::string> PlainButtonLines(Ruler& ruler, const std::string& text, int32_t width) {
    std::vector<std::string> lines;
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n && text[pos] == ' ') ++pos;
    while (pos < n) {
        const size_t start = pos;
        while (pos + 1 < n && ruler.Bytes(text.data() + start, pos - start + 1) < width) ++pos;
        size_t last = pos;
        if (last + 1 < n && text[last + 1] != ' ') {
            for (size_t k = last; k > start; --k)
                if (text[k] == ' ') {
                    last = k;
                    break;
                }
        }
        const size_t from = text[start] == ' ' ? start + 1 : start;
        lines.push_back(text.substr(from, last + 1 - from));
        pos = last + 1;
    }
    return lines;
}

struct PlainLine {
    std::u16string text;
    int32_t alignment;
};

// A label's lines by its rules (tags, the wrap threshold "width + 2 >= available", words
// and then characters moved to the next line), every width measured whole and every
// line grown one character at a time.
class PlainLabel {
public:
    PlainLabel(Ruler& ruler, int32_t width, int32_t alignment) : m_ruler(ruler), m_width(width), m_alignment(alignment) {}

    std::vector<PlainLine> Lay(std::u16string rest) {
        size_t r = 0;
        for (;;) {
            const size_t p = rest.find_first_of(u"~ ", r);
            if (p == std::u16string::npos) break;
            if (p > r) {
                m_pending.append(rest, r, p - r);
                r = p;
                if (rest[r] == u' ') m_pending += rest[r++];
            } else if (rest[r] == u' ') {
                m_pending += rest[r++];
            }
            if (r < rest.size() && rest[r] == u'~') {
                const size_t taken = Tag(rest, r);
                if (taken)
                    r += taken;
                else
                    rest[r] = u'?';
            }
            if (Width(m_pending, m_pending.size()) + 2 >= m_width) Emit();
        }
        m_pending.append(rest, r, std::u16string::npos);
        while (!m_pending.empty()) Emit();
        return m_lines;
    }

private:
    int32_t Width(const std::u16string& s, size_t count, size_t from = 0) { return m_ruler.Wide(s.data() + from, count); }

    static bool Begins(const std::u16string& s, size_t at, const char16_t* tag) {
        return s.compare(at, std::char_traits<char16_t>::length(tag), tag) == 0;
    }

    size_t Tag(const std::u16string& s, size_t at) {
        const size_t count = s.size() - at;
        static const struct {
            const char16_t* tag;
            int32_t alignment;
        } kSimple[] = {{u"~NL~", -1}, {u"~AC~", 2}, {u"~AL~", 0}, {u"~AR~", 1}, {u"~AO~", 5}};
        if (count >= 4)
            for (const auto& t : kSimple) {
                if (!Begins(s, at, t.tag)) continue;
                if (t.alignment >= 0) {
                    m_alignment = t.alignment;
                } else {
                    do Emit();
                    while (!m_pending.empty());
                }
                return 4;
            }
        if (count >= 13 && s[at + 1] == u'C' && s[at + 2] == u'L' && s[at + 12] == u'~') return 13;
        if (count >= 7 && Begins(s, at, u"~CLEAR~")) return 7;
        return 0;
    }

    static void TrimRight(std::u16string& s) {
        while (!s.empty() && s.back() == u' ') s.pop_back();
    }

    void Emit() {
        std::u16string& pending = m_pending;
        std::u16string carry;
        const size_t first = pending.find_first_not_of(u' ');
        pending.erase(0, first == std::u16string::npos ? pending.size() : first);
        const bool endedWithSpace = !pending.empty() && pending.back() == u' ';
        TrimRight(pending);
        while (pending.size() > 1 && Width(pending, pending.size()) > m_width) {
            const size_t space = pending.rfind(u' ');
            if (space != std::u16string::npos && Width(pending, pending.size() - space - 1, space + 1) <= m_width) {
                std::u16string word = pending.substr(space + 1);
                if (!carry.empty()) word += u' ';
                carry.insert(0, word);
                pending.erase(space);
            } else {
                if (!carry.empty()) {
                    pending += u' ';
                    pending += carry;
                    carry.clear();
                }
                // The characters that stay are the longest start that is not wider,
                // one at least and all but one at most: grown one character at a time.
                size_t keep = 1;
                while (keep + 1 < pending.size() && Width(pending, keep + 1) <= m_width) ++keep;
                carry = pending.substr(keep);
                pending.erase(keep);
            }
            TrimRight(pending);
        }
        m_lines.push_back({pending, m_alignment});
        pending.swap(carry);
        if (!pending.empty() && endedWithSpace) pending += u' ';
    }

    Ruler& m_ruler;
    int32_t m_width;
    int32_t m_alignment;
    std::u16string m_pending;
    std::vector<PlainLine> m_lines;
};

// The element's lines in order, walked once (a look-up by index walks from the start).
std::vector<const CGuiTextLine*> LinesOf(const yList& list) {
    std::vector<const CGuiTextLine*> lines;
    // The walk moves the list's cursor only; nothing else walks it meanwhile.
    yList& walk = const_cast<yList&>(list);
    for (void* e = walk.First(); e; e = walk.Next()) lines.push_back(static_cast<const CGuiTextLine*>(e));
    return lines;
}

std::u16string Wide(const yString& s) {
    std::u16string out;
    for (uint32_t i = 0; i < s.Length() && s.WStr(); ++i) out += char16_t(s.WStr()[i]);
    return out;
}

}  // namespace

bool PlainLinesMatch(CGuiButton* b, int32_t width) {
    yFontSystem* fonts = yGfx::Instance() ? yGfx::Instance()->GetFontSystem() : nullptr;
    if (!fonts) return false;
    Ruler ruler(fonts, b->GetStyle());
    const yString& text = b->GetText();
    const std::string bytes = text.CStr() ? std::string(text.CStr(), text.Length()) : std::string();
    const std::vector<std::string> plain = PlainButtonLines(ruler, bytes, width);
    const std::vector<const CGuiTextLine*> lines = LinesOf(b->GetLines());
    if (lines.size() != plain.size()) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const yString& t = lines[i]->text;
        const std::string got = t.CStr() ? std::string(t.CStr(), t.Length()) : std::string();
        if (got != plain[i]) return false;
    }
    return true;
}

bool PlainLinesMatch(CGuiLabel* l, int32_t width) {
    yFontSystem* fonts = yGfx::Instance() ? yGfx::Instance()->GetFontSystem() : nullptr;
    if (!fonts) return false;
    Ruler ruler(fonts, l->GetStyle());
    const std::vector<PlainLine> plain = PlainLabel(ruler, width, l->GetStyle().alignment).Lay(Wide(l->GetText()));
    const std::vector<const CGuiTextLine*> lines = LinesOf(l->GetLines());
    if (lines.size() != plain.size()) return false;
    for (size_t i = 0; i < lines.size(); ++i)
        if (Wide(lines[i]->text) != plain[i].text || lines[i]->alignment != plain[i].alignment) return false;
    return true;
}

}  // namespace layoutfuzz
