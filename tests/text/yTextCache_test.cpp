// The text output cache: when it renders, what it keeps, and where it draws.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem_SDL.h"
#include "text/yTextCache.h"
#include "text/yTextHooks.h"
#include "yFontTestSupport.h"
#include "yTextTestGfx.h"

namespace {

// The real font system, counting the renderings asked of it and noting the drawing state
// each one ran with.
class CountingFontSystem : public yFontSystem_SDL {
public:
    // One call to the font system. It is noted after the base class has run, so font is the id
    // current at that point, and a call that produced no rendering is noted as well.
    struct Render {
        bool shadowed;
        int32_t font;
        uint16_t dx, dy;
        std::string text;
        int32_t id;
    };
    explicit CountingFontSystem(yGfx* owner) : yFontSystem_SDL(owner) {}
    // The base class does the real work and its id goes back unchanged, so the cache behaves as it
    // would without the counting. A null text is noted as "".
    int32_t RenderText(const yString* text) override {
        const int32_t id = yFontSystem_SDL::RenderText(text);
        renders.push_back({false, CurrentFontId(), 0, 0, text && text->CStr() ? text->CStr() : "", id});
        return id;
    }
    int32_t RenderTextShadowed(uint16_t dx, uint16_t dy, const yString* text) override {
        const int32_t id = yFontSystem_SDL::RenderTextShadowed(dx, dy, text);
        renders.push_back({true, CurrentFontId(), dx, dy, text && text->CStr() ? text->CStr() : "", id});
        return id;
    }
    std::vector<Render> renders;
};

// Only the creation of the font system differs from the real hooks: the cache's own create and
// destroy functions are taken over from yTextHooks(), so the cache under test is the real one. The
// table is static, so the returned pointer stays valid after the call.
const yGfxTextHooks* CountingHooks() {
    static const yGfxTextHooks hooks = {
        []() -> yFontSystem* {
            yFontSystem* f = new CountingFontSystem(yGfx::Instance());
            f->SetColorRGB(255, 255, 255);
            f->SetBackgroundColorRGB(0, 0, 0);
            return f;
        },
        [](yFontSystem* f) { delete f; },
        yTextHooks()->createTextCache,
        yTextHooks()->destroyTextCache,
    };
    return &hooks;
}

const yPackedColor kWhite = yPackColor(255, 255, 255);

class TextCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks go in before the graphics object is made, so that its font system comes from
        // the counting factory. The unchecked static_cast below relies on this.
        yGfx::SetTextHooks(CountingHooks());
        gfx.reset(new yTextTestGfx);
        ASSERT_TRUE(gfx->Init(800, 600, 32, false, true));
        fonts = static_cast<CountingFontSystem*>(gfx->GetFontSystem());
        cache = gfx->GetTextCache();
        manager = gfx->GetSurfaceManager();
        ASSERT_NE(fonts, nullptr);
        ASSERT_NE(cache, nullptr);
        // The order of registration fixes the ids the tests use: Arial is font 0, Liberation Mono
        // is font 1.
        ASSERT_EQ(fonts->AddSystemFont("Arial", 18, true), 0);
        ASSERT_EQ(fonts->AddFont(pgtest::MatchFontFile("Liberation Mono:style=Regular").c_str(), 18), 1);
    }
    void TearDown() override {
        // The graphics object goes first, while the hooks that made its font system are still
        // installed. fonts, cache and manager dangle from here on.
        gfx.reset();
        yGfx::SetTextHooks(nullptr);
    }
    // One frame's print of the text with the given arguments.
    void Print(int32_t& id, const char* text, int16_t x, int16_t y, int32_t size, uint16_t dx = 1,
               uint16_t dy = 1, yPackedColor color = kWhite, int32_t font = -1) {
        // The string lives only for this call, so a later match on the text cannot rest on the
        // caller's pointer. A null text is passed on as null, which is a case of its own: the
        // entry keeps the text it has.
        if (text) {
            const yString s(text);
            cache->Print(id, &s, x, y, size, dx, dy, color, font);
        } else {
            cache->Print(id, nullptr, x, y, size, dx, dy, color, font);
        }
    }
    size_t Renders() const { return fonts->renders.size(); }

    std::unique_ptr<yTextTestGfx> gfx;
    // These three are borrowed from gfx and must not be deleted here.
    CountingFontSystem* fonts = nullptr;
    yTextCache* cache = nullptr;
    ySurfaceManager* manager = nullptr;
};

TEST_F(TextCache, SameTextRendersOnceAndDrawsEveryFrame) {
    int32_t id = -1;
    // The first pass enters with id -1 and gets a new entry; the other 59 pass that entry's id
    // back in and find the rendering ready.
    for (int frame = 0; frame < 60; ++frame) Print(id, "Mouse Controls", -2, 0, 20);
    EXPECT_NE(id, -1) << "the new entry's id is stored into the caller's variable";
    ASSERT_EQ(Renders(), 1u);
    EXPECT_TRUE(fonts->renders[0].shadowed);
    EXPECT_EQ(fonts->renders[0].text, "Mouse Controls");
    ASSERT_EQ(gfx->draws.size(), 60u) << "drawn on the call that renders as on every later one";
    ySurface* s = manager->Get(cache->SurfaceId(id));
    ASSERT_NE(s, nullptr);
    for (const auto& d : gfx->draws) EXPECT_EQ(d.surface, s);
    EXPECT_EQ(manager->Count(), 1);
}

TEST_F(TextCache, ChangedTextSizeOrFontRendersAgain) {
    int32_t id = -1;
    Print(id, "LEFT: move lines", -2, 25, 15);
    ASSERT_EQ(Renders(), 1u);
    struct Step {
        const char* name;
        const char* text;
        int32_t size;
        int32_t font;
        bool renders;
        int32_t fontUsed;
    };
    // The rows build on each other, each starting from the entry the previous one left. Font 1
    // chosen in the fourth row therefore still holds in the fifth and sixth, where -1 is passed,
    // and the last row renders the kept text because its font changes from 1 to 0.
    const Step steps[] = {
        {"same again", "LEFT: move lines", 15, -1, false, 0},
        {"other text", "LEFT: move the lines", 15, -1, true, 0},
        {"other size", "LEFT: move the lines", 16, -1, true, 0},
        {"other font", "LEFT: move the lines", 16, 1, true, 1},
        {"font -1 keeps font 1", "LEFT: move the lines", 16, -1, false, 1},
        {"new size, font -1 still font 1", "LEFT: move the lines", 22, -1, true, 1},
        {"null text keeps the text", nullptr, 22, -1, false, 1},
        {"font 0 again", nullptr, 22, 0, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Counted per step, so that a row with renders false also proves that nothing was
        // rendered.
        const size_t before = Renders();
        Print(id, s.text, -2, 25, s.size, 1, 1, kWhite, s.font);
        ASSERT_EQ(Renders(), before + (s.renders ? 1 : 0));
        if (s.renders) {
            const auto& r = fonts->renders.back();
            EXPECT_EQ(r.font, s.fontUsed) << "expected font " << s.fontUsed << ", got " << r.font;
            EXPECT_EQ(r.text, "LEFT: move the lines");
        }
        EXPECT_EQ(manager->Count(), 1) << "the old rendering is released";
        ySurface* surface = manager->Get(cache->SurfaceId(id));
        ASSERT_NE(surface, nullptr);
        // GetTextWidth measures with the current font and size, so both are set to what the step
        // should have used before the widths are compared.
        fonts->SelectFont(s.fontUsed);
        fonts->SetCurrentSize(s.size);
        const yString text("LEFT: move the lines");
        const yString first("LEFT: move lines");
        // Only the first row still shows the shorter text. The null rows fall to the longer one,
        // which the entry has kept.
        const yString& shown = (s.text && std::string(s.text) == "LEFT: move lines") ? first : text;
        // The extra pixel is the shadow's offset dx = 1, which widens the rendering beyond the
        // plain text.
        EXPECT_EQ(surface->width, fonts->GetTextWidth(&shown) + 1) << "rendered at size " << s.size;
        EXPECT_EQ(gfx->draws.back().surface, surface);
    }
}

TEST_F(TextCache, ColourOrShadowAloneKeepsTheOldRendering) {
    int32_t id = -1;
    Print(id, "RIGHT: change color", -2, 40, 15, 1, 1, kWhite);
    ySurface* first = manager->Get(cache->SurfaceId(id));
    ASSERT_NE(first, nullptr);
    const uint16_t w = first->width, h = first->height;
    // Three prints that differ from the first only in colour or in shadow offsets; even 0, 0,
    // which asks for no shadow, leaves the shadowed rendering in place.
    Print(id, "RIGHT: change color", -2, 40, 15, 1, 1, yPackColor(255, 0, 0));
    Print(id, "RIGHT: change color", -2, 40, 15, 4, 6, kWhite);
    Print(id, "RIGHT: change color", -2, 40, 15, 0, 0, kWhite);
    EXPECT_EQ(Renders(), 1u);
    EXPECT_EQ(manager->Get(cache->SurfaceId(id)), first);
    EXPECT_EQ(first->width, w) << "still the shadowed rendering with offsets 1, 1";
    EXPECT_EQ(first->height, h);
    // A rendering that does happen uses the colour and offsets of its own call.
    Print(id, "RIGHT: change colour", -2, 40, 15, 4, 6, yPackColor(255, 0, 0));
    ASSERT_EQ(Renders(), 2u);
    EXPECT_TRUE(fonts->renders.back().shadowed);
    EXPECT_EQ(fonts->renders.back().dx, 4);
    EXPECT_EQ(fonts->renders.back().dy, 6);
    // With both offsets 0 a new rendering goes through RenderText instead of RenderTextShadowed.
    Print(id, "RIGHT: no shadow", -2, 40, 15, 0, 0, kWhite);
    ASSERT_EQ(Renders(), 3u);
    EXPECT_FALSE(fonts->renders.back().shadowed);
}

// Prepare renders as Print would and draws nothing, so that a caller can size a box
// behind the text first; the Print that follows draws that very rendering.
TEST_F(TextCache, PrepareRendersWithoutDrawingAndThePrintAfterItRendersNothing) {
    int32_t id = -1;
    const yString text("camera busy: Front");
    const ySurface* prepared = cache->Prepare(id, &text, 15, 1, 1, kWhite, -1);
    ASSERT_NE(prepared, nullptr);
    EXPECT_NE(id, -1);
    EXPECT_EQ(Renders(), 1u);
    EXPECT_TRUE(gfx->draws.empty()) << "Prepare drew";
    EXPECT_EQ(prepared, manager->Get(cache->SurfaceId(id)));
    EXPECT_EQ(prepared->width, fonts->GetTextWidth(&text) + 1);
    // Prepared again and printed: the same rendering, drawn once.
    EXPECT_EQ(cache->Prepare(id, &text, 15, 1, 1, kWhite, -1), prepared);
    cache->Print(id, &text, 5, 570, 15, 1, 1, kWhite, -1);
    EXPECT_EQ(Renders(), 1u);
    ASSERT_EQ(gfx->draws.size(), 1u);
    EXPECT_EQ(gfx->draws[0].surface, prepared);
    // Another text renders anew, as Print would.
    const yString other("camera stopped: Front");
    // The new text replaces the entry's rendering and releases the old surface, so prepared must
    // not be read after this call.
    const ySurface* again = cache->Prepare(id, &other, 15, 1, 1, kWhite, -1);
    EXPECT_EQ(Renders(), 2u);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, fonts->GetTextWidth(&other) + 1);
    EXPECT_EQ(gfx->draws.size(), 1u);
    // Nothing to render: no rendering, and a cache without an owner gives none either.
    int32_t empty = -1;
    const yString none("");
    EXPECT_EQ(cache->Prepare(empty, &none, 15, 1, 1, kWhite, -1), nullptr);
    yTextCache orphan(nullptr);
    int32_t lone = -1;
    EXPECT_EQ(orphan.Prepare(lone, &text, 15, 1, 1, kWhite, -1), nullptr);
    EXPECT_EQ(lone, -1);
}

TEST_F(TextCache, PositionCodesPlaceTheRendering) {
    struct Case {
        int16_t value;
        uint16_t extent, size;
        int16_t expected;
    };
    // Worked through: -2 gives 800 - 100 - 5 = 695; -1 gives 800 / 2 - 100 / 2 = 350, and still
    // 350 for size 101, as 101 / 2 is 50. From -6 down the code is the negated centre: -300 gives
    // 300 - 50 = 250, and -6 gives 6 - 50 = -44. The values -3 to -5 lie between the codes and
    // stay coordinates.
    const Case cases[] = {
        {-2, 800, 100, 695},  // far edge, 5 pixels in
        {-1, 800, 100, 350},  // centred
        {-300, 800, 100, 250},  // centred on 300
        {-6, 800, 100, -44},  // the first centring code
        {-3, 800, 100, -3}, {-4, 800, 100, -4}, {-5, 800, 100, -5},  // plain coordinates
        {0, 800, 100, 0}, {123, 800, 100, 123},
        {-1, 800, 101, 350},  // each half truncated
        {-1, 801, 100, 350},
        {-2, 600, 20, 575},   // y: 5 pixels above the bottom edge
        {-2, 800, 900, -105}, // wider than the screen: the 16-bit difference comes back negative
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yTextCache::Place(c.value, c.extent, c.size), c.expected)
            << "code " << c.value << " on " << c.extent << " for " << c.size;
    }

    // Through a real print: the draw lands where the codes put the rendering.
    int32_t id = -1;
    // All three prints share text and size, so s stays the entry's surface throughout; the
    // position takes no part in deciding whether to render.
    Print(id, "Mouse Controls", -2, -2, 20);
    ySurface* s = manager->Get(cache->SurfaceId(id));
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(gfx->draws.empty());
    EXPECT_EQ(gfx->draws.back().x, 800 - s->width - 5);
    EXPECT_EQ(gfx->draws.back().y, 600 - s->height - 5);
    Print(id, "Mouse Controls", -1, -300, 20);
    // Each half is truncated on its own, as in Place, so the expectation also holds for a
    // rendering of odd width or height.
    EXPECT_EQ(gfx->draws.back().x, 400 - s->width / 2);
    EXPECT_EQ(gfx->draws.back().y, 300 - s->height / 2);
    Print(id, "Mouse Controls", 12, 34, 20);
    EXPECT_EQ(gfx->draws.back().x, 12);
    EXPECT_EQ(gfx->draws.back().y, 34);
    EXPECT_EQ(Renders(), 1u);
}

TEST_F(TextCache, EmptyTextRendersNothingAndTriesAgainWithEveryText) {
    int32_t id = -1;
    Print(id, "", 10, 10, 20);
    // An entry is made even for an empty text; it just has no surface, which SurfaceId reports as
    // -1.
    EXPECT_NE(id, -1);
    EXPECT_EQ(cache->SurfaceId(id), -1);
    EXPECT_TRUE(gfx->draws.empty());
    Print(id, "", 10, 10, 20);
    Print(id, nullptr, 10, 10, 20);
    EXPECT_TRUE(gfx->draws.empty());
    // How many attempts the empty prints cost is left open; what counts is that the first real
    // text adds exactly one and is drawn at once.
    const size_t tries = Renders();
    Print(id, "now", 10, 10, 20);
    EXPECT_EQ(Renders(), tries + 1);
    EXPECT_EQ(gfx->draws.size(), 1u);
}

TEST_F(TextCache, FailedRenderingIsNotRetriedForTheSameText) {
    // No font registered: nothing can be rendered.
    yFontSystem_SDL* real = fonts;
    // This drops the two fonts registered in SetUp, so the print below has nothing to render with.
    real->CloseFonts();
    int32_t id = -1;
    Print(id, "Mouse Controls", 0, 0, 20);
    EXPECT_EQ(cache->SurfaceId(id), -1);
    // Failed calls are noted too, so a second attempt at the same text would raise this count.
    const size_t tries = Renders();
    Print(id, "Mouse Controls", 0, 0, 20);
    EXPECT_EQ(Renders(), tries);
    EXPECT_TRUE(gfx->draws.empty());
}

TEST_F(TextCache, EachTextIdKeepsItsOwnEntry) {
    int32_t a = -1, b = -1, c = -1;
    // The prints alternate, so an entry shared between the ids would render again in every frame.
    // Separate entries give 3 renderings and 3 * 5 = 15 draws.
    for (int frame = 0; frame < 5; ++frame) {
        Print(a, "Mouse Controls", -2, 0, 20);
        Print(b, "LEFT: move lines", -2, 25, 15);
        Print(c, "RIGHT: change color", -2, 40, 15);
    }
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(Renders(), 3u);
    EXPECT_EQ(gfx->draws.size(), 15u);
    EXPECT_EQ(manager->Count(), 3);
}

TEST_F(TextCache, DestructionReleasesTheRenderings) {
    // Counts are compared with this start value because the second cache puts its surfaces into
    // the same manager as the fixture's cache.
    const int before = manager->Count();
    {
        yTextCache own(gfx.get());
        int32_t a = -1, b = -1;
        const yString one("one"), two("two");
        // One plain and one shadowed rendering, so that the release covers both kinds. The inner
        // scope ends the cache while gfx and its manager are still alive.
        own.Print(a, &one, 0, 0, 20, 0, 0, kWhite, -1);
        own.Print(b, &two, 0, 0, 20, 1, 1, kWhite, -1);
        EXPECT_EQ(manager->Count(), before + 2);
    }
    EXPECT_EQ(manager->Count(), before);
}

TEST_F(TextCache, CacheWithoutOwnerDoesNothing) {
    yTextCache orphan(nullptr);
    int32_t id = -1;
    const yString text("text");
    orphan.Print(id, &text, 0, 0, 20, 1, 1, kWhite, -1);
    // The caller's id stays -1, which shows that no entry was made for it.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(gfx->draws.empty());
}

}  // namespace
