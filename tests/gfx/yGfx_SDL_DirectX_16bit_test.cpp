// The display back-end on a 16-bit X server: the 32-bit check against the display's
// modes, and drawing with A1R5G5B5 textures where a 16-bit picture is allowed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gfx/yGLInterface.h"
#include "gfx/ySurfaceManager.h"
#include "yDisplayFixture.h"
#include "yTestDisplay.h"
#include "yTestLog.h"

namespace {

// One 16-bit server of 800 x 600 for the whole binary.
class SixteenBitServer : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(server.Start("800x600x16"));
        server.Export();
    }
    void TearDown() override { server.Stop(); }
    yTestDisplay server;
};

const ::testing::Environment* const kServer =
    ::testing::AddGlobalTestEnvironment(new SixteenBitServer);

const char k32BitText[] =
    "This Program requires a 32Bit colordepth compatible graphic card.\n"
    "Dieses Programm ben\xC3\xB6tigt eine mit 32Bit Farbtiefe kompatible Grafikkarte.";

}  // namespace

using SixteenBitDisplay = yDisplayTest;

TEST_F(SixteenBitDisplay, TheDisplayListsItsModes) {
    ASSERT_TRUE(yGLInterface::LoadLibrary());
    auto gl = yGLInterface::Create();
    ASSERT_NE(gl, nullptr);
    bool r5g6b5 = false;
    for (uint32_t i = 0; i < gl->GetAdapterModeCount(); ++i) {
        yGLDisplayMode m;
        ASSERT_TRUE(gl->EnumAdapterModes(i, &m));
        EXPECT_EQ(m.width, 800u);
        EXPECT_EQ(m.height, 600u);
        r5g6b5 = r5g6b5 || m.format == YGLFMT_R5G6B5;
    }
    EXPECT_TRUE(r5g6b5) << "the 16-bit root visual is a mode";
    yGLDisplayMode desktop;
    ASSERT_TRUE(gl->GetAdapterDisplayMode(&desktop));
    EXPECT_EQ(desktop.format, YGLFMT_R5G6B5);
}

TEST_F(SixteenBitDisplay, A16BitModeOfTheSizeAskedForIsRefused) {
    yTestLog log;
    testing::internal::CaptureStderr();
    const bool ok = gfx->Init(800, 600, 16, false, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Has("yGfx_SDL_DirectX:Init, no compatible 32Bit color mode was found!")) << log.Dump();
    EXPECT_NE(err.find(std::string("Initialisation Error\n") + k32BitText), std::string::npos) << err;
}

TEST_F(SixteenBitDisplay, WithoutSuchAModeTheDisplayComesUpWithOneAlphaBit) {
    yTestLog log;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartGfx(640, 480, 16)) << log.Dump();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Initialisation Error"), std::string::npos) << err;
    EXPECT_EQ(gfx->GetAlphaBits(), 1);
    EXPECT_TRUE(log.Has("yGfx_SDL_DirectX:Init, Created Display Mode: 640x480 @ 16 Bit (5,6,5, 1)"))
        << log.Dump();

    // A1R5G5B5 textures: colours in 5 bits, the colour key and alpha below 255 transparent.
    const yTestColor magenta{255, 0, 255, 255};
    ySurface_DirectX* s = MakeSurface(64, 32, [&](int x, int) {
        if (x < 16) return magenta;
        if (x < 32) return yTestColor{200, 100, 40, 255};
        if (x < 48) return yTestColor{255, 255, 255, 128};
        return yTestColor{0, 255, 0, 255};
    });
    ASSERT_NE(s, nullptr);
    s->SetColorKey(0xFF00FF);
    gfx->SetClearColor(0, 0, 1, 1);
    ASSERT_TRUE(gfx->Frame_Begin());
    EXPECT_TRUE(gfx->DrawSurface(s, 0, 0));
    ASSERT_EQ(gfx->Frame_End(), 0);
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    struct Case {
        const char* name;
        int x;
        yTestColor expected;
    };
    // 5-bit channels expand by repeating their top bits: 200 -> 25 -> 206, 100 -> 12 -> 99,
    // 40 -> 5 -> 41. The picture is read from a 16-bit window, so allow its 6-bit green
    // and 5-bit red and blue.
    const Case cases[] = {
        {"key colour shows the clear colour", 5, {0, 0, 255, 255}},
        {"opaque colour in 5 bits", 20, {206, 99, 41, 255}},
        {"alpha below 255 is transparent", 40, {0, 0, 255, 255}},
        {"green", 55, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        const yTestColor got = p.At(c.x, 10);
        EXPECT_LE(std::abs(got.r - c.expected.r) + std::abs(got.g - c.expected.g) + std::abs(got.b - c.expected.b), 16)
            << c.name << ": expected " << ToString(c.expected) << ", got " << ToString(got);
    }
    // During the next frame the capture is the 16-bit window's own picture.
    gfx->SetClearColor(1, 0, 0, 1);
    ASSERT_TRUE(gfx->Frame_Begin());
    yScreenPicture during(*gfx);
    ASSERT_TRUE(during.Valid());
    for (const Case& c : cases) {
        const yTestColor got = during.At(c.x, 10);
        EXPECT_LE(std::abs(got.r - c.expected.r) + std::abs(got.g - c.expected.g) + std::abs(got.b - c.expected.b), 16)
            << c.name << " during a frame: expected " << ToString(c.expected) << ", got " << ToString(got);
    }
    ASSERT_EQ(gfx->Frame_End(), 0);
}
