// The device's triangle lists, scissor test and draw counts, read back from the screen.

// GoogleTest before X11: X11's macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/yGLDevice.h"
#include "gfx/yGLTexture.h"
#include "gfx/yGLVertexBuffer.h"
#include "yDisplayFixture.h"

namespace {

const yTestColor kClear{0, 0, 0, 255};
const yTestColor kOrange{255, 128, 0, 255};

// Two triangles covering (x, y)-(x + w, y + h) in window pixels, texture corners 0 to 1,
// every vertex of colour argb.
void PushRect(std::vector<yGLVertex>* v, float x, float y, float w, float h,
              uint32_t argb = 0xFFFFFFFFu) {
    const yGLVertex tl{x, y, 0.5f, argb, 0, 0}, tr{x + w, y, 0.5f, argb, 1, 0};
    const yGLVertex bl{x, y + h, 0.5f, argb, 0, 1}, br{x + w, y + h, 0.5f, argb, 1, 1};
    for (const yGLVertex& p : {tl, tr, bl, tr, bl, br}) v->push_back(p);
}

}  // namespace

class DeviceDraw : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        ASSERT_TRUE(StartGfx());
        device = gfx->GetDevice();
        ASSERT_NE(device, nullptr);
        texture = device->CreateTexture(64, 64, YGLFMT_A8R8G8B8);
        ASSERT_NE(texture, nullptr);
        const std::vector<uint32_t> orange(64 * 64, 0xFFFF8000u);
        ASSERT_EQ(texture->Update(yRect(0, 0, 64, 64), orange.data(), 64 * 4), YGL_OK);
    }
    void TearDown() override {
        texture.reset();
        yDisplayTest::TearDown();
    }

    // One frame: clear to black, draw vertices as a triangle list (count triangles),
    // present; the result of the draw call.
    bool DrawList(const std::vector<yGLVertex>& v, uint32_t triangles) {
        auto buffer = device->CreateVertexBuffer(static_cast<uint32_t>(v.size() * sizeof(yGLVertex)),
                                                 YGLFVF_XYZ_DIFFUSE_TEX1);
        if (!buffer) return false;
        std::memcpy(buffer->Lock(), v.data(), v.size() * sizeof(yGLVertex));
        buffer->Unlock();
        gfx->SetClearColor(0, 0, 0, 1);
        gfx->Frame_Begin();
        device->SetTexture(0, texture.get());
        device->SetStreamSource(buffer.get());
        const bool drawn = device->DrawPrimitive(YGLPT_TRIANGLELIST, 0, triangles);
        device->SetStreamSource(nullptr);
        device->SetTexture(0, nullptr);
        gfx->Frame_End();
        return drawn;
    }

    yGLDevice* device = nullptr;
    std::unique_ptr<yGLTexture> texture;
};

TEST_F(DeviceDraw, ATriangleListDrawsEachOfItsRectangles) {
    std::vector<yGLVertex> v;
    PushRect(&v, 10, 20, 30, 40);
    PushRect(&v, 100, 50, 20, 10);
    const yGLDrawCounts before = device->Counts();
    ASSERT_TRUE(DrawList(v, 4));
    EXPECT_EQ(device->Counts().draws - before.draws, 1u);
    EXPECT_EQ(device->Counts().triangles - before.triangles, 4u);
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 10, 20, 30, 40, [](int, int) { return kOrange; }), "");
    EXPECT_EQ(CompareArea(p, 100, 50, 20, 10, [](int, int) { return kOrange; }), "");
    EXPECT_EQ(CompareArea(p, 40, 20, 60, 40, [](int, int) { return kClear; }), "") << "between the two";
    EXPECT_EQ(CompareArea(p, 100, 60, 20, 5, [](int, int) { return kClear; }), "") << "below the second";
    // A list needs three vertices a triangle: five triangles run past twelve vertices.
    EXPECT_FALSE(DrawList(v, 5));
}

TEST_F(DeviceDraw, TheScissorTestKeepsOnlyItsRectangle) {
    std::vector<yGLVertex> v;
    PushRect(&v, 0, 0, 800, 600);
    device->SetScissorRect(yRect(200, 100, 50, 30));
    device->SetRenderState(YGLRS_SCISSORTESTENABLE, 1);
    device->SetRenderState(YGLRS_ALPHABLENDENABLE, 1);
    const yGLDrawCounts before = device->Counts();
    ASSERT_TRUE(DrawList(v, 2));
    EXPECT_EQ(device->Counts().scissored - before.scissored, 1u);
    {
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid());
        // The rectangle counts its rows from the top of the window.
        EXPECT_EQ(CompareArea(p, 200, 100, 50, 30, [](int, int) { return kOrange; }), "");
        EXPECT_EQ(CompareArea(p, 190, 90, 70, 10, [](int, int) { return kClear; }), "") << "above";
        EXPECT_EQ(CompareArea(p, 190, 130, 70, 10, [](int, int) { return kClear; }), "") << "below";
        EXPECT_EQ(CompareArea(p, 190, 100, 10, 30, [](int, int) { return kClear; }), "") << "left";
        EXPECT_EQ(CompareArea(p, 250, 100, 10, 30, [](int, int) { return kClear; }), "") << "right";
    }
    // Blending off is counted; a reset puts the scissor test off and its rectangle back
    // to the whole window.
    device->SetRenderState(YGLRS_ALPHABLENDENABLE, 0);
    ASSERT_TRUE(DrawList(v, 2));
    EXPECT_EQ(device->Counts().unblended - before.unblended, 1u);
    ASSERT_EQ(device->Reset(device->PresentParameters()), YGL_OK);
    EXPECT_EQ(device->GetRenderState(YGLRS_SCISSORTESTENABLE), 0u);
    EXPECT_EQ(device->GetScissorRect(), yRect(0, 0, 800, 600));
    gfx->SetViewport(0, 0, 800, 600);  // the projection, as the back-end restores it after a reset
    ASSERT_TRUE(DrawList(v, 2));
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 0, 0, 800, 600, [](int, int) { return kOrange; }), "");
}

// The texture operation is a state of each draw, like the render states: two draws of
// one frame with different operations each show their own, and a frame that differs
// from the one shown only in its operations is drawn and shown, not left as it was.
TEST_F(DeviceDraw, EachDrawKeepsItsTextureOperation) {
    // Cyan vertices: modulated, the orange texture turns green; the texture alone stays
    // orange.
    const uint32_t kCyan = 0xFF00FFFFu;
    const yTestColor kModulated{0, 128, 0, 255};
    std::vector<yGLVertex> v;
    PushRect(&v, 10, 10, 40, 30, kCyan);
    PushRect(&v, 100, 10, 40, 30, kCyan);
    auto buffer = device->CreateVertexBuffer(static_cast<uint32_t>(v.size() * sizeof(yGLVertex)),
                                             YGLFVF_XYZ_DIFFUSE_TEX1);
    ASSERT_NE(buffer, nullptr);
    std::memcpy(buffer->Lock(), v.data(), v.size() * sizeof(yGLVertex));
    buffer->Unlock();

    struct Case {
        const char* name;
        uint32_t left, right;  // the operation of each rectangle's draw
    };
    // Each case differs from the one before it in the operations alone.
    const Case cases[] = {
        {"modulated, then the texture alone", YGLTOP_MODULATE, YGLTOP_SELECTARG1},
        {"the texture alone, then modulated", YGLTOP_SELECTARG1, YGLTOP_MODULATE},
        {"the texture alone for both", YGLTOP_SELECTARG1, YGLTOP_SELECTARG1},
        {"modulated for both", YGLTOP_MODULATE, YGLTOP_MODULATE},
        {"the texture alone for the first", YGLTOP_SELECTARG1, YGLTOP_MODULATE},
    };
    auto colourOf = [&](uint32_t op) { return op == YGLTOP_MODULATE ? kModulated : kOrange; };
    auto frame = [&](const Case& c) {
        gfx->SetClearColor(0, 0, 0, 1);
        ASSERT_TRUE(gfx->Frame_Begin());
        device->SetTexture(0, texture.get());
        device->SetStreamSource(buffer.get());
        const uint32_t ops[2] = {c.left, c.right};
        for (uint32_t i = 0; i < 2; ++i) {
            ASSERT_TRUE(device->SetTextureStageState(0, YGLTSS_COLOROP, ops[i]));
            ASSERT_TRUE(device->SetTextureStageState(0, YGLTSS_ALPHAOP, ops[i]));
            ASSERT_TRUE(device->DrawPrimitive(YGLPT_TRIANGLELIST, i * 6, 2));
        }
        device->SetStreamSource(nullptr);
        device->SetTexture(0, nullptr);
        ASSERT_EQ(gfx->Frame_End(), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const yGLDrawCounts before = device->Counts();
        frame(c);
        const yGLDrawCounts drawn = Minus(device->Counts(), before);
        EXPECT_EQ(drawn.presents, 1u) << ToString(drawn);
        EXPECT_EQ(drawn.executed, 2u) << ToString(drawn);
        yScreenPicture p(*gfx);
        ASSERT_TRUE(p.Valid());
        EXPECT_EQ(CompareArea(p, 10, 10, 40, 30, [&](int, int) { return colourOf(c.left); }), "")
            << "the first draw";
        EXPECT_EQ(CompareArea(p, 100, 10, 40, 30, [&](int, int) { return colourOf(c.right); }), "")
            << "the second draw";
    }
    // The last frame once more is the same: left as it is.
    const yGLDrawCounts before = device->Counts();
    frame(cases[4]);
    const yGLDrawCounts again = Minus(device->Counts(), before);
    EXPECT_EQ(again.presents, 0u) << ToString(again);
    EXPECT_EQ(again.unchanged, 1u) << ToString(again);
}
