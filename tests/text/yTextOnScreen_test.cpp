// Text on the screen through the display back-end (OpenGL under Xvfb), pixels read back:
// where the text output cache puts its renderings, and what the font system's renderings
// look like once drawn.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"
#include "text/yTextHooks.h"

namespace {

// The picture last presented, read back through the graphics system.
class Screen {
public:
    explicit Screen(yGfx& gfx) {
        m_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, gfx.GetWidth(), gfx.GetHeight(), 32, 0x000000FF, 0x0000FF00,
                                  0x00FF0000, 0);
        m_ok = m_surface && gfx.ReadScreen(m_surface);
    }
    ~Screen() {
        if (m_surface) SDL_FreeSurface(m_surface);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool Ok() const { return m_ok; }
    // Red, green, blue of a pixel; black outside the screen.
    yRGB At(int x, int y) const {
        yRGB c;
        if (!m_surface || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return c;
        const uint8_t* p = static_cast<const uint8_t*>(m_surface->pixels) + size_t(y) * m_surface->pitch + size_t(x) * 4;
        c.r = p[0];
        c.g = p[1];
        c.b = p[2];
        return c;
    }

private:
    SDL_Surface* m_surface = nullptr;
    bool m_ok = false;
};

// The alpha of each pixel of a rendering.
std::vector<uint8_t> Alphas(ySurface* s) {
    std::vector<uint8_t> a;
    if (!s || !s->Lock(YLOCK_READ)) return a;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            yRGBA c;
            s->GetPixel32(int16_t(x), int16_t(y), c.Bytes());
            a.push_back(c.a);
        }
    s->Unlock();
    return a;
}

// White text blended onto the black screen shows each pixel at its alpha. Compares the
// screen around (x, y) with the rendering's alphas (and black all around it); "" when it
// matches, else the first differences.
std::string Compare(const Screen& screen, int x, int y, int w, int h, const std::vector<uint8_t>& alpha) {
    std::ostringstream out;
    int bad = 0;
    for (int j = -3; j < h + 3; ++j)
        for (int i = -3; i < w + 3; ++i) {
            const bool inside = i >= 0 && j >= 0 && i < w && j < h;
            const int expected = inside ? alpha[size_t(j) * w + i] : 0;
            const yRGB got = screen.At(x + i, y + j);
            if (std::abs(int(got.r) - expected) > 2 || std::abs(int(got.g) - expected) > 2 ||
                std::abs(int(got.b) - expected) > 2) {
                if (bad++ < 5)
                    out << "pixel (" << x + i << ", " << y + j << "): expected " << expected << ", got "
                        << int(got.r) << "," << int(got.g) << "," << int(got.b) << "\n";
            }
        }
    if (bad) out << bad << " pixels differ";
    return out.str();
}

class TextOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL stays up for the process: the back-end loads the GL library through it,
        // and it is unloaded only by SDL_Quit.
        setenv("PITCHGAUGE_MESSAGEBOX", "stderr", 1);
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO) ? 0 : SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void SetUp() override {
        yGfx::SetTextHooks(yTextHooks());
        gfx.reset(new yGfx_SDL_DirectX);
        yGfx::SetInstance(gfx.get());
        ASSERT_TRUE(gfx->Init(800, 600, 32, false, true));
        fonts = gfx->GetFontSystem();
        cache = gfx->GetTextCache();
        manager = gfx->GetSurfaceManager();
        ASSERT_NE(fonts, nullptr);
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(fonts->AddSystemFont("Arial", 18, true), 0);
        ASSERT_EQ(fonts->AddSystemFont("Courier", 18, true), 0);
    }
    void TearDown() override {
        gfx.reset();
        yGfx::SetInstance(nullptr);
        yGfx::SetTextHooks(nullptr);
    }
    void Frame(const std::function<void()>& draw) {
        gfx->SetClearColor(0, 0, 0, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        draw();
        ASSERT_EQ(gfx->Frame_End(), 0);
    }

    std::unique_ptr<yGfx_SDL_DirectX> gfx;
    yFontSystem* fonts = nullptr;
    yTextCache* cache = nullptr;
    ySurfaceManager* manager = nullptr;
};

TEST_F(TextOnScreen, CachePlacesAHundredPixelTextByItsPositionCodes) {
    // A text that renders exactly 100 pixels wide with the application's font.
    const char* const candidates[] = {"Mouse Controls", "Camera", "Pitch Gauge", "LEFT: move lines", "Controls"};
    yString text;
    int32_t size = 0;
    for (int32_t s = 8; s <= 40 && size == 0; ++s)
        for (const char* c : candidates) {
            const yString t(c);
            fonts->SelectFont(0);
            fonts->SetCurrentSize(s);
            fonts->SetStyle(0);
            if (fonts->GetTextWidth(&t) == 100) {
                text.Assign(c);
                size = s;
                break;
            }
        }
    ASSERT_NE(size, 0) << "no candidate text is 100 pixels wide";
    const int h = fonts->GetTextHeight(&text);

    struct Case {
        int16_t codeX, codeY;
        int x, y;
    };
    const Case cases[] = {
        {-2, 10, 695, 10},                  // far edge, 5 pixels in
        {-1, -1, 350, 300 - h / 2},         // centred
        {-300, -2, 250, 600 - h - 5},       // centred on 300; 5 pixels above the bottom
    };
    int32_t id = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE("codes " + std::to_string(c.codeX) + ", " + std::to_string(c.codeY));
        Frame([&] { cache->Print(id, &text, c.codeX, c.codeY, size, 0, 0, yPackColor(255, 255, 255), -1); });
        ySurface* s = manager->Get(cache->SurfaceId(id));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->width, 100);
        const Screen screen(*gfx);
        ASSERT_TRUE(screen.Ok());
        EXPECT_EQ(Compare(screen, c.x, c.y, s->width, s->height, Alphas(s)), "");
    }
}

TEST_F(TextOnScreen, CacheDrawsItsRenderingEveryFrame) {
    int32_t id = -1;
    const yString text("Mouse Controls");
    for (int frame = 0; frame < 3; ++frame) {
        Frame([&] { cache->Print(id, &text, 40, 30, 20, 0, 0, yPackColor(255, 255, 255), -1); });
        ySurface* s = manager->Get(cache->SurfaceId(id));
        ASSERT_NE(s, nullptr);
        const Screen screen(*gfx);
        EXPECT_EQ(Compare(screen, 40, 30, s->width, s->height, Alphas(s)), "") << "frame " << frame;
    }
}

TEST_F(TextOnScreen, DrawTextShowsTheRenderingAtItsPosition) {
    const yString text("RIGHT: change color");
    fonts->SelectFont(0);
    fonts->SetCurrentSize(15);
    fonts->SetColorRGB(255, 255, 255);
    fonts->SetBackgroundColorRGB(0, 0, 0);
    int id = fonts->RenderText(&text);
    ySurface* reference = manager->Get(id);
    ASSERT_NE(reference, nullptr);
    Frame([&] { fonts->DrawText(123, 77, &text); });
    const Screen screen(*gfx);
    ASSERT_TRUE(screen.Ok());
    EXPECT_EQ(Compare(screen, 123, 77, reference->width, reference->height, Alphas(reference)), "");
    manager->Release(id);
}

TEST_F(TextOnScreen, ShadedRenderingsReachTheScreenWithTheirBackground) {
    // A non-black background renders shaded (palette pixels): DrawText keeps the
    // background, RenderText keys it out.
    const yString text("Camera");
    fonts->SelectFont(0);
    fonts->SetCurrentSize(20);
    fonts->SetColorRGB(255, 255, 255);
    fonts->SetBackgroundColorRGB(0, 0, 255);
    const yRect r = fonts->GetTextRect(&text);
    int id = fonts->RenderText(&text);
    ASSERT_NE(id, -1);
    Frame([&] {
        fonts->DrawText(10, 10, &text);
        gfx->DrawSurfaceById(id, 10, 200);
    });
    const Screen screen(*gfx);
    ASSERT_TRUE(screen.Ok());
    const yRGB drawnCorner = screen.At(10, 10);
    EXPECT_TRUE(drawnCorner.r == 0 && drawnCorner.g == 0 && drawnCorner.b == 255)
        << "DrawText keeps the background: got " << int(drawnCorner.r) << "," << int(drawnCorner.g) << ","
        << int(drawnCorner.b);
    const yRGB keyedCorner = screen.At(10, 200);
    EXPECT_TRUE(keyedCorner.r == 0 && keyedCorner.g == 0 && keyedCorner.b == 0)
        << "RenderText keys the background out: got " << int(keyedCorner.r) << "," << int(keyedCorner.g)
        << "," << int(keyedCorner.b);
    // The text itself is on the screen in both places.
    int lit = 0, litKeyed = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            if (screen.At(10 + x, 10 + y).r > 200) ++lit;
            if (screen.At(10 + x, 200 + y).r > 200) ++litKeyed;
        }
    EXPECT_GT(lit, 20);
    EXPECT_GT(litKeyed, 20);
    manager->Release(id);
}

}  // namespace

namespace {

// A 16-bit display has a 1-bit alpha channel: texts render shaded, and the black
// background of the cache's renderings is keyed out.
class TextOnScreen16 : public TextOnScreen {
protected:
    void SetUp() override {
        yGfx::SetTextHooks(yTextHooks());
        gfx.reset(new yGfx_SDL_DirectX);
        yGfx::SetInstance(gfx.get());
        ASSERT_TRUE(gfx->Init(800, 600, 16, false, true));
        ASSERT_EQ(gfx->GetAlphaBits(), 1);
        fonts = gfx->GetFontSystem();
        cache = gfx->GetTextCache();
        manager = gfx->GetSurfaceManager();
        ASSERT_EQ(fonts->AddSystemFont("Arial", 18, true), 0);
    }
};

TEST_F(TextOnScreen16, CacheRenderingsAreShadedAndKeyed) {
    int32_t id = -1;
    const yString text("Mouse Controls");
    Frame([&] { cache->Print(id, &text, 40, 30, 20, 0, 0, yPackColor(255, 255, 255), -1); });
    ySurface* s = manager->Get(cache->SurfaceId(id));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Lock(YLOCK_READ));
    int grey = 0;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            yRGBA c;
            s->GetPixel32(int16_t(x), int16_t(y), c.Bytes());
            if (c.a == 255 && c.r > 20 && c.r < 235 && c.r == c.g && c.g == c.b) ++grey;
        }
    s->Unlock();
    EXPECT_GT(grey, 0) << "shaded: edge pixels mix text and background in their colour";
    const Screen screen(*gfx);
    ASSERT_TRUE(screen.Ok());
    int lit = 0;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (screen.At(40 + x, 30 + y).r > 200) ++lit;
    EXPECT_GT(lit, 20);
}

}  // namespace
