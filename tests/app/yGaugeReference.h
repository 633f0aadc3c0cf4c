#pragma once

// The gauge's frame as the tests (and the frame benchmark) draw it themselves from its
// parts, to compare with what the application draws: the help lines, the frame of
// picture, scale, help lines, further texts on their dark boxes and GUI, the presented
// picture read back and
// compared pixel by pixel, and the fan's labels drawn where the scale must have them and
// compared with the scale surface. No test framework: the benchmark uses it too.

#include <SDL.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/CBackdrop.h"
#include "capture/CCaptureRenderer.h"
#include "core/yString.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gui/CGui.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"
#include "yGaugeTexts.h"

namespace gaugetest {

constexpr yPackedColor kTextWhite = 0x00FFFFFF;

// The picture last presented, read back from the display.
struct ScreenShot {
    explicit ScreenShot(yGfx* gfx) {
        surface = SDL_CreateRGBSurface(SDL_SWSURFACE, gfx->GetWidth(), gfx->GetHeight(), 32, 0x000000FF,
                                       0x0000FF00, 0x00FF0000, 0);
        ok = surface && gfx->ReadScreen(surface);
    }
    ~ScreenShot() {
        if (surface) SDL_FreeSurface(surface);
    }
    ScreenShot(const ScreenShot&) = delete;
    ScreenShot& operator=(const ScreenShot&) = delete;
    uint32_t At(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x] & 0x00FFFFFF;
    }
    SDL_Surface* surface = nullptr;
    bool ok = false;
};

// How two pictures of the window differ: the pixels that do, the first of them.
struct FrameComparison {
    int mismatches = 0;
    std::string first;  // "(x,y): expected 0x..., got 0x..."
    // "" when every pixel is the same, else the count and the first difference.
    std::string Text() const {
        return mismatches == 0 ? "" : std::to_string(mismatches) + " pixels differ, first at " + first;
    }
};

// got against want over the gauge's 800 x 600.
inline FrameComparison Compare(const ScreenShot& got, const ScreenShot& want) {
    FrameComparison c;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (got.At(x, y) != want.At(x, y) && c.mismatches++ == 0) {
                std::ostringstream m;
                m << "(" << x << "," << y << "): expected 0x" << std::hex << want.At(x, y) << ", got 0x"
                  << got.At(x, y);
                c.first = m.str();
            }
    return c;
}

// The font system's current font and style, put back at the end of the scope: the
// fan's labels take the style last set, and what a test renders must not change it.
class KeepFonts {
public:
    KeepFonts() : m_fonts(yGfx::Instance()->GetFontSystem()) {
        m_font = m_fonts->CurrentFontId();
        m_style = m_fonts->CurrentStyle();
    }
    ~KeepFonts() {
        if (m_font >= 0) m_fonts->SelectFont(m_font);
        m_fonts->SetStyle(m_style);
    }
    KeepFonts(const KeepFonts&) = delete;
    KeepFonts& operator=(const KeepFonts&) = delete;

private:
    yFontSystem* m_fonts;
    int32_t m_font, m_style;
};

// The three help lines printed through cache as the gauge prints them: white with the
// shadow (1, 1), right-aligned 5 pixels from the edge (x code -2), in the default font.
// ids are their cache entries, -1 before the first print.
inline void PrintHelpLines(yTextCache* cache, int32_t (&ids)[3]) {
    for (int i = 0; i < 3; ++i) {
        const yString text(gaugetext::kHelpLines[i].text);
        cache->Print(ids[i], &text, -2, gaugetext::kHelpLines[i].y, gaugetext::kHelpLines[i].size, 1, 1, kTextWhite,
                     -1);
    }
}

// A further text of the frame: at (x, y) or position codes, in size, white with the
// shadow (1, 1).
struct RefText {
    std::u16string text;
    int16_t x, y;
    int32_t size;
};

// The gauge's frame, presented: the camera picture of renderer when it has one
// (stretched over 800 x 600 unless it is that size), the scale surface scaleId, the
// help lines, the dark boxes through backdrop (when given), the texts through cache (new
// entries of its own), then gui on top.
inline void DrawReferenceFrame(yGfx* gfx, yTextCache* cache, const CCaptureRenderer* renderer, int32_t scaleId,
                               const std::vector<RefText>& texts, CGui* gui, const std::vector<yRect>& boxes = {},
                               CBackdrop* backdrop = nullptr) {
    KeepFonts keep;
    int32_t help[3] = {-1, -1, -1};
    std::vector<int32_t> ids(texts.size(), -1);
    gfx->Frame_Begin();
    if (renderer && renderer->pictureSurfaceId() != -1) {
        if (renderer->pictureWidth() != 800 || renderer->pictureHeight() != 600) gfx->SetTargetRect(0, 0, 800, 600);
        gfx->DrawSurfaceById(renderer->pictureSurfaceId(), 0, 0);
    }
    gfx->DrawSurfaceById(scaleId, 0, 0);
    PrintHelpLines(cache, help);
    if (backdrop)
        for (const yRect& box : boxes) backdrop->Draw(*gfx, box);
    for (size_t i = 0; i < texts.size(); ++i) {
        const yString text(texts[i].text.c_str());
        cache->Print(ids[i], &text, texts[i].x, texts[i].y, texts[i].size, 1, 1, kTextWhite, -1);
    }
    if (gui) gui->Draw(gfx->GetScreenSurface());
    gfx->Frame_End();
}

// Width of text in the labels' font: font 0 at 16 points.
inline int16_t LabelWidth(const std::string& text) {
    yFontSystem* fonts = yGfx::Instance()->GetFontSystem();
    fonts->SelectFont(0);
    fonts->SetSize(0, 16);
    const yString s(text.c_str());
    return fonts->GetTextWidth(&s);
}

// A label of the fan: its text and the unclipped right end (ex, ey) of its line.
struct RefLabel {
    std::string text;
    int ex, ey;
};

// How the scale's labels differ from the ones drawn by the test.
struct LabelComparison {
    int mismatches = 0;   // pixels that differ
    int labelPixels = 0;  // visible pixels of the test's labels
    std::string first;    // the first difference
};

// Draws labels as the scale must have them, white, font 0 at 16 points, at
// (ex + d + 10, ey - 10), d the width of a minus sign for a label without one, into a
// transparent 800 x 800 surface of its own, and compares it with the surface scale in
// every column right of 770, where no line reaches: the same alpha everywhere, the same
// colour where visible.
inline LabelComparison CompareLabels(ySurface* scale, const std::vector<RefLabel>& labels) {
    LabelComparison c;
    ySurfaceManager* surfaces = yGfx::Instance()->GetSurfaceManager();
    int referenceId = surfaces->Create(800, 800);
    ySurface* reference = surfaces->Get(referenceId);
    if (!reference || !scale) {
        c.mismatches = -1;
        c.first = "no surface to compare";
        surfaces->Release(referenceId);
        return c;
    }
    reference->ClearTransparent(255);
    yFontSystem* fonts = yGfx::Instance()->GetFontSystem();
    for (const RefLabel& l : labels) {
        const bool negative = !l.text.empty() && l.text[0] == '-';
        const int16_t d = negative ? 0 : static_cast<int16_t>(LabelWidth("-" + l.text) - LabelWidth(l.text));
        fonts->SelectFont(0);
        fonts->SetColor(kTextWhite);
        fonts->SetSize(0, 16);
        const yString text(l.text.c_str());
        fonts->DrawTextToSurface(reference, static_cast<int16_t>(l.ex + d + 10), static_cast<int16_t>(l.ey - 10),
                                 &text);
    }
    const bool scaleLocked = scale->Lock(1);
    const bool referenceLocked = reference->Lock(1);
    if (!scaleLocked || !referenceLocked) {
        c.mismatches = -1;
        c.first = "no lock";
    } else {
        for (int y = 0; y < 800; ++y)
            for (int x = 771; x < 800; ++x) {
                uint8_t got[4], want[4];
                scale->GetPixel32(static_cast<int16_t>(x), static_cast<int16_t>(y), got);
                reference->GetPixel32(static_cast<int16_t>(x), static_cast<int16_t>(y), want);
                if (want[3] != 0) ++c.labelPixels;
                const bool same = got[3] == want[3] &&
                                  (want[3] == 0 || (got[0] == want[0] && got[1] == want[1] && got[2] == want[2]));
                if (!same && c.mismatches++ == 0) {
                    std::ostringstream m;
                    m << "(" << x << "," << y << "): expected (" << int(want[0]) << "," << int(want[1]) << ","
                      << int(want[2]) << "," << int(want[3]) << "), got (" << int(got[0]) << "," << int(got[1])
                      << "," << int(got[2]) << "," << int(got[3]) << ")";
                    c.first = m.str();
                }
            }
    }
    if (referenceLocked) reference->Unlock();
    if (scaleLocked) scale->Unlock();
    surfaces->Release(referenceId);
    return c;
}

}  // namespace gaugetest
