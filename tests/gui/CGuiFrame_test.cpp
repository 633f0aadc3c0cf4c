// Frames of a camera menu: what each frame renders, creates and uploads. The steady state
// (nothing changed) renders no text, creates no surface and uploads no texture.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"
#include "yGuiTestSupport.h"

namespace {

class FrameTest : public guitest::GuiScreenTest {
protected:
    // The camera menu as the application builds it: the heading and one button a device.
    void BuildMenu(int devices, int selected) {
        const CGuiStyle style = gui->GetDefaultStyle();
        guitest::StyleAsMenuHeading(new CGuiLabel(nullptr, "label", &style));
        for (int n = 0; n < devices; ++n) {
            char name[32], text[64];
            std::snprintf(name, sizeof name, "ButtonCam%02d", n);
            std::snprintf(text, sizeof text, "  Video Device %d  ", n);
            guitest::StyleAsCameraButton(new CGuiButton(nullptr, name, &style), n, text, n == selected);
        }
    }

    // Renderings, surfaces created and texture uploads of one frame.
    struct Counts {
        int renders, surfaces;
        uint64_t uploads;
    };
    Counts CountedFrame() {
        const int r = Renders(), s = SurfacesCreated();
        const uint64_t u = Uploads();
        GuiFrame();
        return {Renders() - r, SurfacesCreated() - s, Uploads() - u};
    }
};

}  // namespace

TEST_F(FrameTest, AFrameWithNothingChangedRendersCreatesAndUploadsNothing) {
    BuildMenu(3, 0);
    const Counts first = CountedFrame();
    // The heading: its line and the line's shadow; each button: its line three times
    // over (normal, highlight; no shadow in the style renders no third).
    EXPECT_EQ(first.renders, 2 + 3 * 2);
    EXPECT_EQ(first.surfaces, first.renders + 4) << "the renderings and one surface an element";
    EXPECT_GT(first.uploads, 0u);

    // The surface the first drawing made marks the element for one more composition.
    const Counts second = CountedFrame();
    EXPECT_EQ(second.renders, 0);
    EXPECT_EQ(second.surfaces, 0);

    for (int frame = 3; frame <= 10; ++frame) {
        const Counts c = CountedFrame();
        EXPECT_EQ(c.renders, 0) << "frame " << frame;
        EXPECT_EQ(c.surfaces, 0) << "frame " << frame;
        EXPECT_EQ(c.uploads, 0u) << "frame " << frame;
    }
}

TEST_F(FrameTest, AFocusChangeRecomposesTwoButtonsAndRendersNothing) {
    BuildMenu(3, 0);
    for (int frame = 0; frame < 3; ++frame) GuiFrame();
    for (int frame = 0; frame < 6; ++frame) {
        gui->SetFocus(gui->FindObject(frame % 2 ? "ButtonCam01" : "ButtonCam02"));
        const Counts c = CountedFrame();
        EXPECT_EQ(c.renders, 0) << "frame " << frame;
        EXPECT_EQ(c.surfaces, 0) << "frame " << frame;
        // The button that gained the focus and (from the second change on) the one that lost it.
        EXPECT_EQ(c.uploads, frame == 0 ? 1u : 2u) << "frame " << frame;
    }
}

TEST_F(FrameTest, MovingAnElementOnlyDrawsItElsewhere) {
    BuildMenu(2, 0);
    for (int frame = 0; frame < 3; ++frame) GuiFrame();
    CGuiObject* b = gui->FindObject("ButtonCam01");
    for (int frame = 0; frame < 4; ++frame) {
        b->SetPosition(5 + frame, 55);
        const Counts c = CountedFrame();
        EXPECT_EQ(c.renders + c.surfaces, 0) << "frame " << frame;
        EXPECT_EQ(c.uploads, 0u) << "frame " << frame;
    }
}

TEST_F(FrameTest, ANewTextRendersItsLinesIntoTheSameSurface) {
    BuildMenu(1, -1);
    for (int frame = 0; frame < 3; ++frame) GuiFrame();
    auto* b = static_cast<CGuiButton*>(gui->FindObject("ButtonCam00"));
    const int id = b->GetSurfaceId();
    b->SetText("  Another Device  ");
    const Counts c = CountedFrame();
    EXPECT_EQ(c.renders, 2) << "one line, normal and highlight";
    EXPECT_EQ(c.surfaces, 2) << "the renderings only";
    EXPECT_EQ(b->GetSurfaceId(), id);
    const Counts after = CountedFrame();
    EXPECT_EQ(after.renders + after.surfaces, 0);
    EXPECT_EQ(after.uploads, 0u);
}
