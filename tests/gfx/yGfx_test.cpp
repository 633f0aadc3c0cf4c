/*
 * Exercises the graphics system through yFakeGfx, which lets the tests read back each accepted
 * draw from its draws list together with the modifiers it received. Most of the state is local to
 * a test, but the text hooks are set on the yGfx class and the journal is global, so both carry
 * over between tests. The tests that depend on them therefore set them first. The hook functions
 * and the journalling surface write to that one journal, which turns the order of creation and
 * destruction into a plain list to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/yGfx.h"
#include "gfx/ySurface_SDL.h"
#include "yFakeGfx.h"
#include "yTestLog.h"

// The text layer's objects as the graphics system sees them: opaque, created and
// destroyed through the hooks. Here they record their life in a journal.
class yFontSystem {};
class yTextCache {};

namespace {

// Survives from one test to the next, so a test that compares the whole list must clear it first.
std::vector<std::string> gJournal;

yFontSystem* MakeFonts() {
    gJournal.push_back("create fonts");
    return new yFontSystem;
}
void DropFonts(yFontSystem* f) {
    gJournal.push_back("destroy fonts");
    delete f;
}
yTextCache* MakeCache() {
    gJournal.push_back("create cache");
    return new yTextCache;
}
void DropCache(yTextCache* c) {
    gJournal.push_back("destroy cache");
    delete c;
}
// Filled by position: make and drop for the fonts, then make and drop for the cache.
const yGfxTextHooks kHooks = {MakeFonts, DropFonts, MakeCache, DropCache};

class yJournalSurface : public ySurface_SDL {
public:
    ~yJournalSurface() override { gJournal.push_back("destroy surface"); }
};

TEST(yGfx, InitLogsTheVersionAndCreatesTheSurfaceTable) {
    // The log must exist before the gfx, since construction alone is expected to produce the
    // message.
    yTestLog log;
    yFakeGfx gfx;
    EXPECT_TRUE(log.Has("yGfx:Init, initializing yGfx System v0.2")) << log.Dump();
    ASSERT_NE(gfx.GetSurfaceManager(), nullptr);
    EXPECT_EQ(yGfx::Instance(), &gfx);
    const float* clear = gfx.GetClearColor();
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    gfx.SetClearColor(1, 0, 0, 0);
    EXPECT_EQ(gfx.GetClearColor()[0], 1.0f);
    EXPECT_FALSE(gfx.Reserved(5));
}

// The setters keep their values for the next draw, which receives them. That a back-end's
// draw applies them once and then draws plainly again is shown with real pixels in the
// display tests (DisplayBackend.EveryModifierLastsOneDraw).
TEST(yGfx, SettersKeepTheModifiersForTheNextDraw) {
    yFakeGfx gfx;
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(8, 8, 0));
    gfx.SetRotation(90);
    gfx.SetScaleUniform(2);
    gfx.SetAlpha(0.5f);
    gfx.SetTintColor(1, 0, 0);
    gfx.SetAdditiveBlend(true);
    gfx.SetRepeat(3, 1);
    // Refers to the live modifiers, not a snapshot: the later SetScale shows through m without
    // fetching it again.
    const yDrawModifiers& m = gfx.GetModifiers();
    EXPECT_EQ(m.rotation, 90.0f);
    EXPECT_EQ(m.scaleX, 2.0f);
    EXPECT_EQ(m.scaleY, 2.0f);
    EXPECT_EQ(m.alpha, 0.5f);
    EXPECT_EQ(m.tintG, 0.0f);
    EXPECT_TRUE(m.additive);
    EXPECT_EQ(m.repeatX, 3);
    EXPECT_EQ(m.repeatY, 1);
    EXPECT_TRUE(m.HasTransform());
    EXPECT_TRUE(m.HasTint());
    EXPECT_TRUE(m.HasRepeat());
    gfx.SetScale(1, 3);
    EXPECT_EQ(m.scaleX, 1.0f) << "the later setting counts";
    EXPECT_EQ(m.scaleY, 3.0f);
    EXPECT_TRUE(gfx.DrawSurface(&s, 1, 2));
    // Points into the draws list, so another draw before the last check could leave it dangling.
    const yDrawModifiers& drawn = gfx.draws.back().modifiers;
    EXPECT_EQ(drawn.rotation, 90.0f);
    EXPECT_EQ(drawn.scaleY, 3.0f);
    EXPECT_EQ(drawn.alpha, 0.5f);
    EXPECT_EQ(drawn.repeatX, 3);
}

TEST(yGfx, TargetRectangleWidthZeroMeansNone) {
    yFakeGfx gfx;
    // A height of 50 doesn't help: with width 0 there is still no target.
    gfx.SetTargetRect(0, 0, 0, 50);
    EXPECT_FALSE(gfx.GetModifiers().HasTarget());
    gfx.SetTargetRect(0, 0, 800, 600);
    EXPECT_TRUE(gfx.GetModifiers().HasTarget());
}

TEST(yGfx, DrawById) {
    yFakeGfx gfx;
    ySurfaceManager* table = gfx.GetSurfaceManager();
    const int id = table->Create(320, 240);
    gfx.SetTargetRect(0, 0, 800, 600);
    EXPECT_FALSE(gfx.DrawSurfaceById(-1, 5, 5));
    // The table is new and holds one surface, so the next id is surely unused.
    EXPECT_FALSE(gfx.DrawSurfaceById(id + 1, 5, 5)) << "an id without surface";
    EXPECT_TRUE(gfx.draws.empty());
    EXPECT_TRUE(gfx.GetModifiers().HasTarget()) << "a refused draw leaves the modifiers for the next one";
    EXPECT_TRUE(gfx.DrawSurfaceById(id, 5, 5));
    ASSERT_EQ(gfx.draws.size(), 1u);
    EXPECT_EQ(gfx.draws[0].surface, table->Get(id));
    EXPECT_EQ(gfx.draws[0].modifiers.target, yRect(0, 0, 800, 600));
    EXPECT_FALSE(gfx.GetModifiers().HasTarget());
}

TEST(yGfx, WithoutTextHooksTheTextObjectsStayNull) {
    // The hooks outlast a gfx object, so they are reset here to keep the result independent of
    // test order.
    yGfx::SetTextHooks(nullptr);
    yFakeGfx gfx;
    gfx.CreateTextObjects();
    EXPECT_EQ(gfx.GetFontSystem(), nullptr);
    EXPECT_EQ(gfx.GetTextCache(), nullptr);
}

TEST(yGfx, TextObjectsComeFromTheHooksAndGoBeforeTheSurfaces) {
    gJournal.clear();
    yGfx::SetTextHooks(&kHooks);
    {
        yFakeGfx gfx;
        gfx.CreateTextObjects();
        gfx.CreateTextObjects();  // a second call makes no second set
        EXPECT_NE(gfx.GetFontSystem(), nullptr);
        EXPECT_NE(gfx.GetTextCache(), nullptr);
        // The surface is not deleted here; the gfx teardown is expected to do it and so add the
        // last journal entry.
        gfx.GetSurfaceManager()->Add(new yJournalSurface);
        yGfx::SetTextHooks(nullptr);  // the hooks that made them still destroy them
    }
    // Compared after the inner scope has closed, because the destroy entries are written only when
    // gfx goes away.
    EXPECT_EQ(gJournal, std::vector<std::string>({"create fonts", "create cache", "destroy cache", "destroy fonts",
                                                  "destroy surface"}));
}

}  // namespace
