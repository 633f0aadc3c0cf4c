#pragma once

// Shared pieces of the tests that draw through the display back-end: a fixture that
// brings SDL's video and a yGfx_SDL_DirectX up on the test's X server, surfaces made
// through the surface manager and painted from a function, and the picture read back.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/ySurface_DirectX.h"

// An opaque or translucent colour as tests write and expect it.
struct yTestColor {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const yTestColor& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::string ToString(const yTestColor& c);

// The picture last presented, read with the screen-capture path (yGfx::ReadScreen).
class yScreenPicture {
public:
    // Reads gfx's picture; Valid() is false when the read-back failed.
    explicit yScreenPicture(yGfx& gfx);
    ~yScreenPicture();
    yScreenPicture(const yScreenPicture&) = delete;
    yScreenPicture& operator=(const yScreenPicture&) = delete;

    bool Valid() const { return m_valid; }
    int Width() const { return m_surface ? m_surface->w : 0; }
    int Height() const { return m_surface ? m_surface->h : 0; }
    // Red, green, blue of pixel (x, y); alpha 255.
    yTestColor At(int x, int y) const;

private:
    SDL_Surface* m_surface = nullptr;  // 32-bit, red in the low byte
    bool m_valid = false;
};

// What a device drew between two readings of its counts, and as a text for messages.
yGLDrawCounts Minus(const yGLDrawCounts& later, const yGLDrawCounts& earlier);
std::string ToString(const yGLDrawCounts& c);

class yDisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Initialises the graphics system; false (with a test failure) when Init fails.
    bool StartGfx(uint16_t w = 800, uint16_t h = 600, uint8_t bits = 32);

    // A surface from the surface manager, painted pixel by pixel with paint(x, y).
    ySurface_DirectX* MakeSurface(int w, int h, const std::function<yTestColor(int, int)>& paint,
                                  int* idOut = nullptr);
    // Repaints a surface between Lock(YLOCK_WRITE) and Unlock.
    static void Paint(ySurface* s, const std::function<yTestColor(int, int)>& paint);

    // Frame_Begin with black, draw(), Frame_End.
    void Frame(const std::function<void()>& draw);

    // Draws underlay and then scene in a frame cleared to a colour that is neither black
    // nor white, once with the draw shortcuts `shortcuts` and once with none (the plain
    // draw), and compares the two pictures read back: "" when they are the same pixel
    // for pixel, else the first differences. counts (when given) gets what the scene drew
    // with the shortcuts. All shortcuts are on again afterwards.
    std::string SameAsPlain(uint32_t shortcuts, const std::function<void()>& underlay,
                            const std::function<void()>& scene, yGLDrawCounts* counts = nullptr);

    // Compares the w x h screen area at (sx, sy) with expected(i, j); a message naming
    // the first few differences, or "" when all pixels match.
    static std::string CompareArea(const yScreenPicture& p, int sx, int sy, int w, int h,
                                   const std::function<yTestColor(int, int)>& expected);

    std::unique_ptr<yGfx_SDL_DirectX> gfx;
    bool sdlUp = false;
};

// A texel pattern in which every pixel of a 256 x 256 area differs from its neighbours.
yTestColor Pattern(int x, int y);
