// The font system's rendering family on a real SDL display (Xvfb): sizes, colour keys,
// blended and shaded rendering, shadowed and justified texts, and the failure paths.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_SDL.h"
#include "text/yFontEntry.h"
#include "text/yFontSystem_SDL.h"
#include "text/yTextHooks.h"
#include "yFontTestSupport.h"
#include "yTestDir.h"
#include "yTestLog.h"
#include "yTextTestGfx.h"

namespace {

// The pixels of a surface, row after row, read through the surface interface.
struct Picture {
    // px holds w * h pixels. A Picture that was never filled stays 0 by 0 with no pixels.
    int w = 0;
    int h = 0;
    std::vector<yRGBA> px;

    // Row-major and unchecked: x must be in [0, w) and y in [0, h). In a picture 200 wide, (10, 5)
    // is element 1010.
    const yRGBA& At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A null surface or a refused lock gives the empty Picture, so a caller sees size 0 and must not
// call At on it. Pixels are copied out under the lock, so the Picture stays valid after the
// surface is released.
Picture Read(ySurface* s) {
    Picture p;
    if (!s || !s->Lock(YLOCK_READ)) return p;
    p.w = s->width;
    p.h = s->height;
    p.px.resize(size_t(p.w) * size_t(p.h));
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) s->GetPixel32(int16_t(x), int16_t(y), p.px[size_t(y) * p.w + x].Bytes());
    s->Unlock();
    return p;
}

// Bounding box of the pixels that satisfy ink; w = 0 when there are none.
template <typename Pred>
yRect InkBox(const Picture& p, Pred ink) {
    // The bounds start inside out, so the first matching pixel sets all four. x1 still at -1 after
    // the loops means that nothing matched.
    int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (ink(p.At(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return yRect();
    // Both ends are inclusive, hence the + 1: ink in columns 3 to 7 gives x 3 and w 5.
    return yRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Equal sizes are established first, which lets one index run over both pixel arrays.
bool SamePixels(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h) return false;
    for (size_t i = 0; i < a.px.size(); ++i) {
        const yRGBA &p = a.px[i], &q = b.px[i];
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
    }
    return true;
}

// Cutting at half alpha drops the faint outer edge pixels, so ink boxes follow the visible body of
// the glyphs.
bool Opaque(const yRGBA& c) { return c.a >= 128; }

// The flag is tested along with the colour, because the colour bytes alone do not tell whether a
// key is in force.
bool KeyIs(const ySurface* s, uint8_t r, uint8_t g, uint8_t b) {
    return s->colorKeySet && s->colorKey[0] == r && s->colorKey[1] == g && s->colorKey[2] == b;
}

// A graphics system on a real SDL display with the text objects made by the text hooks.
class TextDisplay : public ::testing::Test {
protected:
    // The hooks are installed before the graphics system is created and initialised, since its
    // text objects come from them. A failed ASSERT here leaves only Open, with the later pointers
    // still unset.
    void Open(uint8_t bpp) {
        yGfx::SetTextHooks(yTextHooks());
        gfx.reset(new yTextTestGfx);
        ASSERT_TRUE(gfx->Init(800, 600, bpp, false, true));
        fonts = gfx->GetFontSystem();
        ASSERT_NE(fonts, nullptr);
        manager = gfx->GetSurfaceManager();
        ASSERT_EQ(fonts->AddSystemFont("Arial", 18, true), 0);
    }
    void SetUp() override { Open(32); }
    // Runs in the reverse order of Open: the borrowed font pointer is dropped, then its owner is
    // destroyed, and the hooks go last, so they stay installed while the graphics system shuts
    // down.
    void TearDown() override {
        fonts = nullptr;
        gfx.reset();
        yGfx::SetTextHooks(nullptr);
    }
    // The surface of an id, checked.
    ySurface* Surface(int id) {
        // ASSERT cannot be used in a function that returns a value, so a missing surface is
        // recorded as a failure and null is passed on. Callers that dereference the result check
        // it again.
        ySurface* s = manager->Get(id);
        EXPECT_NE(s, nullptr) << "id " << id;
        return s;
    }

    // Owns the display. fonts and manager are plain pointers obtained from it and must not be used
    // after it is reset.
    std::unique_ptr<yTextTestGfx> gfx;
    yFontSystem* fonts = nullptr;
    ySurfaceManager* manager = nullptr;
};

TEST_F(TextDisplay, RenderedSurfacesHaveTheMeasuredSize) {
    // The samples include descenders, a single letter, leading and trailing spaces, and digits
    // with a sign, where measuring and rendering could most easily disagree.
    const char* const texts[] = {"Mouse Controls", "RIGHT: change color", "g", "  spaced  ", "-10"};
    for (const char* t : texts) {
        const yString text(t);
        const yRect r = fonts->GetTextRect(&text);
        int id = fonts->RenderText(&text);
        ASSERT_NE(id, -1) << t;
        ySurface* s = Surface(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, r.w) << "'" << t << "': expected width " << r.w << ", got " << s->width;
        EXPECT_EQ(s->height, r.h) << "'" << t << "': expected height " << r.h << ", got " << s->height;
        EXPECT_EQ(manager->References(id), 1) << "the caller holds the one reference";
        // Release is expected to reset the caller's variable to -1, so the id cannot be used again
        // by mistake.
        manager->Release(id);
        EXPECT_EQ(id, -1);
    }
}

TEST_F(TextDisplay, BlackBackgroundOnA32BitDisplayRendersBlended) {
    const yString text("Mouse Controls");
    fonts->SetColorRGB(255, 255, 255);
    fonts->SetBackgroundColorRGB(0, 0, 0);
    int id = fonts->RenderText(&text);
    ySurface* s = Surface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(KeyIs(s, 0, 0, 0)) << "RenderText keys the background colour";
    EXPECT_EQ(s->GetSDLSurface()->format->BitsPerPixel, 32);
    // Without an alpha mask the alpha values counted below would say nothing about blending.
    ASSERT_NE(s->GetSDLSurface()->format->Amask, 0u);
    // Blended: every visible pixel has the text colour; the edges are soft through alpha.
    const Picture p = Read(s);
    int soft = 0, solid = 0;
    for (const yRGBA& c : p.px) {
        // Fully transparent pixels show no colour, so theirs is not checked.
        if (c.a == 0) continue;
        EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255)
            << "expected white, got " << int(c.r) << "," << int(c.g) << "," << int(c.b) << " alpha " << int(c.a);
        if (c.a == 255) ++solid; else ++soft;
    }
    EXPECT_GT(solid, 0);
    EXPECT_GT(soft, 0) << "anti-aliased edges carry partial alpha";
    manager->Release(id);
}

TEST_F(TextDisplay, NonBlackBackgroundRendersShadedAndKeysTheBackground) {
    const yString text("Mouse Controls");
    // This test goes through the packed-colour setters, where the one above uses the setters with
    // separate components.
    fonts->SetColor(yPackColor(255, 255, 255));
    fonts->SetBackgroundColor(yPackColor(0, 0, 255));
    int id = fonts->RenderText(&text);
    ySurface* s = Surface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(KeyIs(s, 0, 0, 255)) << "RenderText keys the background colour, always";
    EXPECT_EQ(s->GetSDLSurface()->format->BitsPerPixel, 32) << "converted to the display's depth";
    const Picture p = Read(s);
    // Shaded: the background is painted, and the edges blend text and background colours.
    const yRGBA corner = p.At(0, 0);
    EXPECT_TRUE(corner.r == 0 && corner.g == 0 && corner.b == 255)
        << "expected the blue background, got " << int(corner.r) << "," << int(corner.g) << "," << int(corner.b);
    // White over blue leaves blue at 255 while red and green rise together, so an edge pixel
    // covered by half is about (128, 128, 255). Pure blue and pure white are left out by the
    // strict bounds.
    int mixed = 0;
    for (const yRGBA& c : p.px)
        if (c.b == 255 && c.r > 0 && c.r < 255 && c.r == c.g) ++mixed;
    EXPECT_GT(mixed, 0) << "edge pixels between blue and white";
    manager->Release(id);
}

TEST_F(TextDisplay, DrawTextToSurfaceKeepsANonBlackBackgroundAndKeysOutBlack) {
    const yString text("Mouse");
    const yRect r = fonts->GetTextRect(&text);
    const yRGB red = {255, 0, 0};
    struct Case {
        const char* name;
        yRGB background;
        bool backgroundVisible;
    };
    const Case cases[] = {{"blue background", {0, 0, 255}, true}, {"black background", {0, 0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ySurface_SDL target;
        ASSERT_TRUE(target.Init(200, 60, 0));
        // Red differs from the blue background, the black background and the white text, so each
        // pixel tells which layer it came from.
        target.Fill(red.Bytes());
        fonts->SetBackgroundColorRGB(c.background.r, c.background.g, c.background.b);
        fonts->DrawTextToSurface(&target, 10, 5, &text);
        const Picture p = Read(&target);
        // The top-left corner of the text's rectangle holds no ink in either case.
        const yRGBA at = p.At(10, 5);
        // (The in-memory composition rounds 255 down by a step or two.)
        const bool blue = at.r < 8 && at.g < 8 && at.b > 247;
        const bool stillRed = at.r > 247 && at.g < 8 && at.b < 8;
        // Both outcomes are checked in each case. A corner painted black would pass the first
        // check of the black case, being not blue, and fail the second, being not red.
        EXPECT_EQ(blue, c.backgroundVisible) << "got " << int(at.r) << "," << int(at.g) << "," << int(at.b);
        EXPECT_EQ(stillRed, !c.backgroundVisible) << "got " << int(at.r) << "," << int(at.g) << "," << int(at.b);
        // Outside the text's rectangle nothing changed; inside, text was drawn.
        const yRGBA outside = p.At(10 + r.w + 2, 5);
        // Two pixels to the right of the rectangle nothing is composed, so the fill colour must be
        // exact, without the tolerance used above.
        EXPECT_TRUE(outside.r == 255 && outside.g == 0 && outside.b == 0);
        // Of the colours present only the white text has green in it, so green alone separates ink
        // from target and background.
        const yRect ink = InkBox(p, [](const yRGBA& q) { return q.g > 128; });
        EXPECT_GE(ink.x, 10);
        EXPECT_GE(ink.y, 5);
        EXPECT_LE(ink.x + ink.w, 10 + r.w);
        EXPECT_LE(ink.y + ink.h, 5 + r.h);
        // Guards against a drawing that stays inside the rectangle but is cut off or nearly empty.
        EXPECT_GT(ink.w, r.w / 2);
    }
}

TEST_F(TextDisplay, ShadowedTextIsOffsetOverItsShadow) {
    const yString text("Mouse Controls");
    const yRect r = fonts->GetTextRect(&text);
    fonts->SetColorRGB(255, 255, 255);
    fonts->SetBackgroundColorRGB(0, 0, 0);
    // The two offsets differ, so exchanging x and y would show in both the size and the ink
    // checks.
    int id = fonts->RenderTextShadowed(2, 3, &text);
    ySurface* s = Surface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, r.w + 2);
    EXPECT_EQ(s->height, r.h + 3);
    EXPECT_TRUE(KeyIs(s, 0, 0, 0));
    const Picture p = Read(s);
    // Text pixels are white, shadow pixels near black (10, 10, 10; the composition of the
    // text's transparent pixels over them rounds them down a step).
    const yRect textInk = InkBox(p, [](const yRGBA& c) { return Opaque(c) && c.r > 200; });
    // The lower bound of 8 keeps plain black out of the shadow's box, and the upper bound of 10
    // keeps out the brighter edge pixels of the text.
    const yRect shadowInk =
        InkBox(p, [](const yRGBA& c) { return Opaque(c) && c.r >= 8 && c.r <= 10 && c.g == c.r && c.b == c.r; });
    ASSERT_GT(textInk.w, 0);
    ASSERT_GT(shadowInk.w, 0);
    // The text covers the shadow's upper left; its lower right edge shows the offset.
    EXPECT_EQ(shadowInk.x + shadowInk.w, textInk.x + textInk.w + 2);
    // Only the right and bottom edges are compared, each displaced by its own offset: text ink
    // ending at row 15 needs shadow ink ending at row 18.
    EXPECT_EQ(shadowInk.y + shadowInk.h, textInk.y + textInk.h + 3);
    manager->Release(id);
}

TEST_F(TextDisplay, JustifiedTextSpreadsItsWordsOverTheWidth) {
    // The double space checks that a run of spaces separates words once: three words and two gaps,
    // with no empty word between.
    const yString text("one two  three");
    const char* const words[] = {"one", "two", "three"};
    int sum = 0;
    for (const char* w : words) {
        const yString word(w);
        sum += fonts->GetTextWidth(&word);
    }
    // Gaps of one and a half spaces (and a half pixel, so that the carry plays a part).
    const int space = fonts->GetCharWidth(' ');
    const int width = sum + 3 * space + 1;
    // The two gaps share 3 * space + 1 pixels. With a space of 4 that is 13, so each gap is 6.5.
    const float gap = float(width - sum) / 2.0f;
    // A gap of more than two spaces would make the call fall back to RenderText, and the positions
    // computed below would not apply.
    ASSERT_LE(gap, 2.0f * space);

    int id = fonts->RenderTextJustified(width, &text);
    ySurface* s = Surface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, width);
    EXPECT_EQ(s->height, fonts->GetTextHeight(&text));
    const Picture p = Read(s);

    // Each word stands where the spread puts it: its ink starts where the word's own
    // rendering starts its ink, moved by the word's position.
    int x = 0;
    // Positions are whole pixels, so the fraction cut off one gap is added to the next. Gaps of
    // 6.5 advance by 6 with 0.5 carried, then by 7, which together use up the 13 pixels.
    float carry = 0.0f;
    for (const char* w : words) {
        SCOPED_TRACE(w);
        const yString word(w);
        int wordId = fonts->RenderText(&word);
        const Picture alone = Read(Surface(wordId));
        const int wordWidth = fonts->GetTextWidth(&word);
        const yRect aloneInk = InkBox(alone, Opaque);
        // The slice is cut at the word's expected position, so its ink box counts from the word's
        // own start and can be compared directly with the box of the word rendered alone. Columns
        // past the right edge are filled with a default pixel to keep the slice's full size.
        Picture slice;
        slice.w = wordWidth;
        slice.h = p.h;
        for (int yy = 0; yy < p.h; ++yy)
            for (int xx = 0; xx < wordWidth; ++xx)
                slice.px.push_back(x + xx < p.w ? p.At(x + xx, yy) : yRGBA());
        EXPECT_EQ(InkBox(slice, Opaque), aloneInk) << "word at x " << x;
        manager->Release(wordId);
        x += wordWidth;
        const float t = gap + carry;
        x += int(t);
        carry = t - float(int(t));
    }
    const yRect all = InkBox(p, Opaque);
    // A few pixels of tolerance at both ends allow for the blank margin that a glyph may have
    // beside its ink.
    EXPECT_LT(all.x, 3);
    EXPECT_GT(all.x + all.w, width - 5) << "the last word ends at the right edge";
    EXPECT_TRUE(KeyIs(s, 0, 0, 0)) << "keyed black on a black background";
    manager->Release(id);

    // On another background the justified rendering keeps its background colour.
    fonts->SetBackgroundColorRGB(0, 0, 255);
    id = fonts->RenderTextJustified(width, &text);
    s = Surface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->colorKeySet);
    manager->Release(id);
}

TEST_F(TextDisplay, JustifiedTextFallsBackToRenderTextWhenItCannotBeSpread) {
    struct Case {
        const char* name;
        const char* text;
        int width;
    };
    // Two reasons for falling back: a gap wider than two spaces, or a single word, which has no
    // gap to stretch. In both the width asked for plays no part in the result, so 0, -20 and 70000
    // are harmless here.
    const Case cases[] = {
        {"gap wider than two spaces", "a b", 600},
        {"gap wider than two spaces, width beyond any surface", "one two", 70000},
        {"one word", "Camera", 600},
        {"one word between spaces", "  Camera ", 600},
        {"one word, width 0", "Camera", 0},
        {"one word, negative width", "Camera", -20},
        {"one word, width beyond any surface", "Camera", 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const yString text(c.text);
        int plain = fonts->RenderText(&text);
        int justified = fonts->RenderTextJustified(c.width, &text);
        // A -1 ends the test here, before the pixels of the two renderings are compared.
        ASSERT_NE(justified, -1);
        const Picture a = Read(Surface(plain));
        const Picture b = Read(Surface(justified));
        EXPECT_EQ(b.w, a.w);
        EXPECT_EQ(b.h, a.h);
        EXPECT_TRUE(SamePixels(a, b)) << "the same picture as RenderText's";
        manager->Release(plain);
        manager->Release(justified);
    }
}

TEST_F(TextDisplay, JustifiedTextThatNeedsASurfaceNoSurfaceCanHaveGivesNoSurface) {
    // Words that do not fall back to RenderText are spread over a surface of the width
    // asked for; a width of 0 or less, or beyond 65535, gives none.
    const std::string longWord(1800, 'W');
    const yString wide((longWord + " " + longWord + " " + longWord).c_str());
    const yString word(longWord.c_str());
    const int wordWidth = fonts->GetTextWidth(&word);
    // Three words of more than 25000 pixels make over 75000, beyond the limit of 65535.
    ASSERT_GT(wordWidth, 25000) << "three words together are wider than any surface";
    struct Case {
        const char* name;
        const yString* text;
        int32_t width;
    };
    const yString text("one two");
    // None of these may fall back. Widths of 0 or less give a negative gap, which is not wider
    // than two spaces, and INT32_MIN also leaves no room for subtracting the word widths in 32
    // bits. The last width leaves two pixels for two gaps, one each.
    const Case cases[] = {
        {"width 0", &text, 0},
        {"negative width", &text, -20},
        {"smallest width", &text, INT32_MIN},
        {"words wider than any surface, one pixel apart", &wide, 3 * wordWidth + 2},
    };
    const int before = manager->Count();
    for (const Case& c : cases) {
        const int32_t id = fonts->RenderTextJustified(c.width, c.text);
        EXPECT_EQ(id, -1) << c.name << ": expected no surface, got id " << id;
    }
    // An unchanged count shows that the refused calls left no surface registered, including any
    // made on the way.
    EXPECT_EQ(manager->Count(), before);
}

TEST_F(TextDisplay, DrawTextDrawsItsRenderingOnTheScreen) {
    const yString text("RIGHT: change color");
    const yRect r = fonts->GetTextRect(&text);
    const int before = manager->Count();
    // Draws recorded earlier are dropped, so the size check counts this one call.
    gfx->draws.clear();
    fonts->DrawText(120, 45, &text);
    ASSERT_EQ(gfx->draws.size(), 1u);
    EXPECT_EQ(gfx->draws[0].x, 120);
    EXPECT_EQ(gfx->draws[0].y, 45);
    EXPECT_EQ(gfx->draws[0].w, r.w);
    EXPECT_EQ(gfx->draws[0].h, r.h);
    // DrawText hands no id back to its caller, so a surface left in the manager could not be
    // released by anyone.
    EXPECT_EQ(manager->Count(), before) << "the temporary surface is not registered";
}

TEST_F(TextDisplay, NothingToRenderGivesNoSurface) {
    const yString empty;
    const yString text("text");
    const int before = manager->Count();
    gfx->draws.clear();
    EXPECT_EQ(fonts->RenderText(nullptr), -1);
    EXPECT_EQ(fonts->RenderText(&empty), -1);
    EXPECT_EQ(fonts->RenderTextShadowed(1, 1, &empty), -1);
    EXPECT_EQ(fonts->RenderTextJustified(100, &empty), -1);
    fonts->DrawText(0, 0, &empty);
    // A null target must be ignored. Returning from the call is the check, as it is for the empty
    // text above.
    fonts->DrawTextToSurface(nullptr, 0, 0, &text);

    // No current font.
    yFontSystem_SDL noFonts(gfx.get());
    EXPECT_EQ(noFonts.RenderText(&text), -1);
    EXPECT_EQ(noFonts.RenderTextShadowed(1, 1, &text), -1);
    EXPECT_EQ(noFonts.RenderTextJustified(100, &text), -1);
    noFonts.DrawText(0, 0, &text);
    // Covers the DrawText calls of both font systems, since the list was cleared before the first
    // of them.
    EXPECT_TRUE(gfx->draws.empty());
    EXPECT_EQ(manager->Count(), before);
}

TEST_F(TextDisplay, TruncatedFontFileLogsItsMessageAndRendersNothing) {
    const std::string bytes = pgtest::ReadFileBytes(pgtest::MatchFontFile("Liberation Sans:style=Regular"));
    // A font that was not found or not read would give too few bytes, and cutting those in half
    // would test something else.
    ASSERT_GT(bytes.size(), 1000u);
    // Declared before the font system that uses the file, so the folder is removed only after that
    // object is destroyed.
    yTestDir dir;
    ASSERT_TRUE(dir.Write("cut.ttf", bytes.substr(0, bytes.size() / 2)));
    const std::string path = dir.File("cut.ttf");
    // The capture has to begin before AddFont, because the message is written during that call.
    yTestLog log;
    yFontSystem_SDL broken(gfx.get());
    // Adding the font still reports 0. The failure shows in the log and in the renderings, which
    // give -1.
    ASSERT_EQ(broken.AddFont(path.c_str(), 18), 0);
    EXPECT_TRUE(log.Has("yFontSystem_SDL:SetSizeSetSize, failed to load font: '" + path + "'")) << log.Dump();
    const int before = manager->Count();
    const yString text("Hello");
    gfx->draws.clear();
    EXPECT_EQ(broken.RenderText(&text), -1);
    EXPECT_EQ(broken.RenderTextShadowed(1, 1, &text), -1);
    EXPECT_EQ(broken.RenderTextJustified(200, &text), -1);
    broken.DrawText(0, 0, &text);
    EXPECT_TRUE(gfx->draws.empty());
    EXPECT_EQ(manager->Count(), before);
}

// A 16-bit display has no 8-bit alpha channel: every rendering is shaded.
class TextDisplay16 : public TextDisplay {
protected:
    // Replaces the base SetUp instead of extending it, so only the 16-bit display is opened.
    // TearDown is inherited.
    void SetUp() override { Open(16); }
};

TEST_F(TextDisplay16, BlackBackgroundRendersShaded) {
    const yString text("Mouse Controls");
    // The text colour is left as the font system starts with it, and the grey count below relies
    // on its red, green and blue being equal.
    fonts->SetBackgroundColorRGB(0, 0, 0);
    int id = fonts->RenderText(&text);
    ySurface* s = Surface(id);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(KeyIs(s, 0, 0, 0));
    // Shaded: grey edge pixels, text and black background mixed in the colour itself.
    const Picture p = Read(s);
    // The bounds leave out pixels close to the black background or to full white. Half coverage of
    // white on black gives about (128, 128, 128), which counts.
    int grey = 0;
    for (const yRGBA& c : p.px)
        if (c.r > 20 && c.r < 235 && c.r == c.g && c.g == c.b) ++grey;
    EXPECT_GT(grey, 0);
    manager->Release(id);

    int shadowed = fonts->RenderTextShadowed(1, 1, &text);
    ySurface* sh = Surface(shadowed);
    ASSERT_NE(sh, nullptr);
    // An offset of 1 on each axis adds one column and one row to the measured text, as on the
    // 32-bit display.
    EXPECT_EQ(sh->width, fonts->GetTextWidth(&text) + 1);
    EXPECT_EQ(sh->height, fonts->GetTextHeight(&text) + 1);
    manager->Release(shadowed);
}

}  // namespace
