/*
 * Checks software and SDL surfaces by drawing into small ones and comparing the resulting pixels
 * with expected ones. The first group runs on both kinds and mostly turns a surface into the set
 * of coordinates that hold one ink colour, so a shape is compared as a set. Later groups cover
 * what differs: the software kind stores three bytes per pixel without alpha, the SDL kind has
 * alpha, palettes and foreign pixel formats. The last group writes whole frames and compares raw
 * storage with a twin surface filled pixel by pixel. Locked drawing is followed by Unlock before
 * the reading helpers run, because they take the lock themselves and locks do not nest.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gfx/ySurface_SDL.h"
#include "gfx/ySurface_Software.h"
#include "yFakeGfx.h"
#include "yTestLog.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Differs from both starting states, the black of a new software surface and the transparent white
// of a new SDL one, so an untouched pixel never counts as drawn. The three channels differ too, so
// swapped channels do not match.
const uint8_t kInk[3] = {10, 200, 30};

// Lists the pixels for failure messages. The set orders pairs by x and then y, so the text runs
// column by column.
std::string Str(const PixelSet& s) {
    std::ostringstream o;
    for (const Pixel& p : s) o << "(" << p.first << "," << p.second << ") ";
    return o.str();
}

// The pixels of a surface that hold the ink colour.
PixelSet Inked(ySurface& s) {
    PixelSet out;
    // The caller must have unlocked the surface. With a lock still held, this call would log a
    // complaint and the Unlock below would end the caller's lock as well.
    EXPECT_TRUE(s.Lock(YLOCK_READ));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Reset for each pixel, so a read that leaves its output alone yields black and not
            // the ink found at the previous pixel.
            uint8_t c[3] = {0, 0, 0};
            s.GetPixel24(int16_t(x), int16_t(y), c);
            if (SameRGB(c, kInk)) out.insert({x, y});
        }
    s.Unlock();
    return out;
}

// Both ends are included: Row(0, 4, 4) is the five pixels (0,4) to (4,4). With x1 below x0 the set
// is empty.
PixelSet Row(int x0, int x1, int y) {
    PixelSet s;
    for (int x = x0; x <= x1; ++x) s.insert({x, y});
    return s;
}

// Pixels named by several parts merge in the set, so outlines may share corners.
PixelSet Join(std::initializer_list<PixelSet> parts) {
    PixelSet s;
    for (const PixelSet& p : parts) s.insert(p.begin(), p.end());
    return s;
}

// Builds an initialised surface; a kind other than YSURFACE_SOFTWARE gives an SDL surface. The
// caller owns the result.
std::unique_ptr<ySurface> MakeSurface(int kind, uint16_t w, uint16_t h) {
    std::unique_ptr<ySurface> s;
    if (kind == YSURFACE_SOFTWARE)
        s = std::make_unique<ySurface_Software>();
    else
        s = std::make_unique<ySurface_SDL>();
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. After a failed Init the surface is still handed back and the test
    // goes on.
    EXPECT_TRUE(s->Init(w, h, 0));
    return s;
}

// The shared primitives, on both kinds that keep their own pixels.
class ySurfacePrimitives : public ::testing::TestWithParam<int> {
protected:
    // The display is far larger than the surfaces drawn on, so in these tests it is the surface's
    // own edge that limits drawing, except for shapes placed at negative coordinates. As a fixture
    // member it outlives the surfaces local to a test body.
    yFakeGfx gfx{1024, 768, 32};
};

struct PrimitiveCase {
    const char* name;
    // Must not lock or unlock the surface itself, as the loop does both around the call.
    std::function<void(ySurface&)> draw;  // runs between Lock(0) and Unlock
    PixelSet expected;
};

// Pins down which end pixels each shape sets. Horizontal and vertical lines leave out the larger
// coordinate whichever way they are drawn, while slanted lines set both ends; closed shapes
// inherit this at their corners.
TEST_P(ySurfacePrimitives, PixelSetsOfTheLockedPrimitives) {
    // Corners run round the shape, so each edge joins neighbours. The bottom edge stops at x = 5
    // and the right edge at y = 4, so corner (6,5) stays unset, while (6,2) comes from the right
    // edge and (2,5) from the bottom one.
    yQuad quad;
    quad.corners[0] = {2, 2};
    quad.corners[1] = {6, 2};
    quad.corners[2] = {6, 5};
    quad.corners[3] = {2, 5};
    // The slanted line rounds halves down: at x = 1 the exact height 0.5 gives row 0, at x = 3 the
    // height 1.5 gives row 1. A yRect is x, y, width, height, so (2,3,4,2) covers columns 2 to 5
    // and rows 3 to 4. The last line asks for columns 14 to 17, of which a surface 16 wide keeps
    // 14 and 15.
    const PrimitiveCase cases[] = {
        {"slanted line (0,0)-(10,5)", [](ySurface& s) { s.DrawLine(0, 0, 10, 5, kInk); },
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}}},
        {"diagonal (0,0)-(3,3)", [](ySurface& s) { s.DrawLine(0, 0, 3, 3, kInk); },
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"diagonal backwards (3,3)-(0,0)", [](ySurface& s) { s.DrawLine(3, 3, 0, 0, kInk); },
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"horizontal (0,4)-(5,4) leaves out the far end", [](ySurface& s) { s.DrawLine(0, 4, 5, 4, kInk); },
         Row(0, 4, 4)},
        {"horizontal (5,4)-(0,4) sets the same pixels", [](ySurface& s) { s.DrawLine(5, 4, 0, 4, kInk); },
         Row(0, 4, 4)},
        {"vertical (2,1)-(2,4)", [](ySurface& s) { s.DrawLine(2, 1, 2, 4, kInk); }, {{2, 1}, {2, 2}, {2, 3}}},
        {"hline x1 = x2 sets nothing", [](ySurface& s) { s.DrawHLine(3, 3, 3, kInk); }, {}},
        {"vline upwards", [](ySurface& s) { s.DrawVLine(1, 3, 0, kInk); }, {{1, 0}, {1, 1}, {1, 2}}},
        {"rect (2,3,4,2): top and bottom rows", [](ySurface& s) { s.DrawRect(yRect(2, 3, 4, 2), kInk); },
         Join({Row(2, 5, 3), Row(2, 5, 4)})},
        {"rect (1,1,4,4) outline",
         [](ySurface& s) { s.DrawRect(yRect(1, 1, 4, 4), kInk); },
         Join({Row(1, 4, 1), Row(1, 4, 4), {{1, 2}, {1, 3}, {4, 2}, {4, 3}}})},
        {"rect outside the screen draws nothing", [](ySurface& s) { s.DrawRect(yRect(-20, -20, 10, 10), kInk); }, {}},
        {"circle radius 0 is the centre", [](ySurface& s) { s.DrawCircle(yCircle{8, 8, 0}, kInk); }, {{8, 8}}},
        {"circle radius 3",
         [](ySurface& s) { s.DrawCircle(yCircle{8, 8, 3}, kInk); },
         {{8, 5}, {11, 8}, {8, 11}, {5, 8}, {9, 5}, {11, 7}, {11, 9}, {9, 11},
          {7, 11}, {5, 9}, {5, 7}, {7, 5}, {10, 6}, {10, 10}, {6, 10}, {6, 6}}},
        {"triangle",
         [](ySurface& s) { s.DrawTriangle(1, 1, 5, 1, 1, 5, kInk); },
         Join({Row(1, 5, 1), {{4, 2}, {3, 3}, {2, 4}, {1, 5}, {1, 2}, {1, 3}, {1, 4}}})},
        {"quad", [&](ySurface& s) { s.DrawQuad(quad, kInk); },
         Join({Row(2, 5, 2), Row(2, 5, 5), {{6, 2}, {6, 3}, {6, 4}, {2, 3}, {2, 4}}})},
        {"line running off the surface draws its inside part",
         [](ySurface& s) { s.DrawLine(14, 0, 18, 0, kInk); }, {{14, 0}, {15, 0}}},
    };
    for (const PrimitiveCase& c : cases) {
        // A fresh surface for each case, so ink from an earlier shape cannot hide a missing pixel.
        auto s = MakeSurface(GetParam(), 16, 16);
        ASSERT_TRUE(s->Lock(YLOCK_WRITE));
        c.draw(*s);
        s->Unlock();
        // Read only after Unlock, because Inked takes its own lock.
        const PixelSet got = Inked(*s);
        EXPECT_EQ(got, c.expected) << c.name << "\n  expected " << Str(c.expected) << "\n  got      " << Str(got);
    }
}

// DrawLineInside sets exactly the pixels of DrawLine that lie inside the surface: the
// same line drawn with DrawLine on a larger surface, 20 pixels in from its edges, and
// cut to the 16 x 16 square there, is the expected picture.
TEST_P(ySurfacePrimitives, LineInsideIsTheLinesPixelsWithinTheSurface) {
    struct Line {
        const char* name;
        // Given in the small surface's coordinates, where 0 to 15 is inside and negative values
        // lie beyond the left or top edge.
        int16_t x1, y1, x2, y2;
    };
    // The coordinates span -10 to 20, which become 10 to 40 on the large surface, so no reference
    // line reaches an edge there. New entries must stay between -20 and 35 for that to hold.
    const Line lines[] = {
        {"both ends inside", 1, 2, 13, 9},
        {"leaving on the right", 3, 3, 19, 11},
        {"from beyond the top-left to beyond the bottom-right", -4, -2, 19, 18},
        {"steep, crossing top and bottom", 6, -5, 9, 20},
        {"backwards from outside", 18, 14, -3, 1},
        {"wholly outside", -10, -3, -2, 19},
        {"horizontal, both ends outside", -5, 7, 19, 7},
        {"horizontal leaving on the left", 10, 4, -6, 4},
        {"vertical, both ends outside", 12, -3, 12, 19},
        {"vertical outside the columns", 16, 0, 16, 15},
        {"horizontal below the rows", 0, 16, 15, 16},
    };
    for (const Line& l : lines) {
        // 56 is the 16 pixels of the small surface plus a margin of 20 on each side.
        auto big = MakeSurface(GetParam(), 56, 56);
        ASSERT_TRUE(big->Lock(YLOCK_WRITE));
        // The shift by the same whole number on both axes keeps the slope and the rounding, so the
        // two lines choose matching pixels. The sums are ints and need the cast back to int16_t.
        big->DrawLine(int16_t(l.x1 + 20), int16_t(l.y1 + 20), int16_t(l.x2 + 20), int16_t(l.y2 + 20), kInk);
        big->Unlock();
        PixelSet expected;
        // Keeps columns and rows 20 to 35 and moves them back: (23,23) becomes (3,3). A vertical
        // line at x = 16 lands on column 36 and is dropped, so its expected set is empty.
        for (const Pixel& p : Inked(*big))
            if (p.first >= 20 && p.first < 36 && p.second >= 20 && p.second < 36)
                expected.insert({p.first - 20, p.second - 20});

        auto s = MakeSurface(GetParam(), 16, 16);
        ASSERT_TRUE(s->Lock(YLOCK_WRITE));
        // Receives the unshifted ends, including those outside the surface, so the clipping is
        // left entirely to this call.
        s->DrawLineInside(l.x1, l.y1, l.x2, l.y2, kInk);
        s->Unlock();
        const PixelSet got = Inked(*s);
        EXPECT_EQ(got, expected) << l.name << "\n  expected " << Str(expected) << "\n  got      " << Str(got);
    }
}

TEST_P(ySurfacePrimitives, FillRectIsClippedToTheScreenRectangle) {
    yFakeGfx small(100, 40, 32);  // display of 100 x 40
    auto s = MakeSurface(GetParam(), 100, 50);
    // The rectangle spans rows -10 to 39. The ten rows above the top edge are cut off, which
    // leaves 40 rows of 100 pixels.
    s->FillRect(kInk, yRect(0, -10, 100, 50));
    PixelSet expected;
    for (int y = 0; y < 40; ++y) {
        PixelSet r = Row(0, 99, y);
        expected.insert(r.begin(), r.end());
    }
    const PixelSet got = Inked(*s);
    // Compared on its own so that a failure shows two counts, 4000 expected, beside the long dump
    // of the sets.
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got, expected) << "rows 40..49 lie outside the display and stay untouched";
}

TEST_P(ySurfacePrimitives, FillRectReachingBeyondASmallerSurface) {
    auto s = MakeSurface(GetParam(), 8, 4);
    // The rectangle asks for columns 6 to 105 and rows 2 to 101. Only columns 6 to 7 and rows 2 to
    // 3 exist, and writing the rest would run past the pixel storage.
    s->FillRect(kInk, yRect(6, 2, 100, 100));  // inside the screen, beyond the surface
    EXPECT_EQ(Inked(*s), Join({Row(6, 7, 2), Row(6, 7, 3)}));
}

TEST_P(ySurfacePrimitives, FillCoversEveryPixel) {
    auto s = MakeSurface(GetParam(), 5, 3);
    // Called without a lock, unlike the line primitives above. All 5 x 3 = 15 pixels must then
    // hold the ink.
    s->Fill(kInk);
    EXPECT_EQ(Inked(*s).size(), 15u);
}

TEST_P(ySurfacePrimitives, ResizePicksTheNearestPixels) {
    auto s = MakeSurface(GetParam(), 4, 2);
    ASSERT_TRUE(s->Lock(YLOCK_WRITE));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Encodes the position in the colour: red is ten times the column and green ten times
            // the row, so a pixel read after the resize tells where it came from.
            const uint8_t c[3] = {uint8_t(x * 10), uint8_t(y * 10), 99};
            s->SetPixel24(int16_t(x), int16_t(y), c);
        }
    s->Unlock();
    // Halving both sizes makes the step 2, so new column 1 takes old column 2, whose red is 20. No
    // averaging happens, otherwise red would lie between the neighbours' values.
    s->Resize(2, 1);
    ASSERT_EQ(s->width, 2);
    ASSERT_EQ(s->height, 1);
    // The SDL kind reads pixels only while locked, and the lock used for writing was released
    // before the resize.
    ASSERT_TRUE(s->Lock(YLOCK_READ));
    uint8_t a[3], b[3];
    s->GetPixel24(0, 0, a);
    s->GetPixel24(1, 0, b);
    s->Unlock();
    EXPECT_EQ(a[0], 0);  // old (0, 0)
    EXPECT_EQ(b[0], 20);  // old (2, 0)
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 99);
}

TEST_P(ySurfacePrimitives, ResizeToTheSameSizeOrZeroChangesNothing) {
    auto s = MakeSurface(GetParam(), 4, 2);
    s->Fill(kInk);
    s->Resize(4, 2);
    // One zero dimension is enough for the request to be ignored; the surface keeps its old size
    // and all 4 x 2 = 8 ink pixels.
    s->Resize(0, 5);
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(Inked(*s).size(), 8u);
}

TEST_P(ySurfacePrimitives, ShadeInteriorBlackensTheBorderAndDarkensTheInside) {
    auto s = MakeSurface(GetParam(), 4, 4);
    // Three different channel values, one of them odd, so that the scaling and its rounding both
    // show.
    const uint8_t grey[3] = {160, 80, 17};
    s->Fill(grey);
    s->ShadeInterior();
    ASSERT_TRUE(s->Lock(YLOCK_READ));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t c[3];
            s->GetPixel24(int16_t(x), int16_t(y), c);
            // The border is one pixel wide, which leaves columns and rows 1 to 2 of a 4 x 4
            // surface as the interior.
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            // The interior values equal 7/16 of the fill, rounded down: 160 gives 70, 80 gives 35,
            // and 17 gives 7.4375 and so 7.
            const uint8_t want[3] = {uint8_t(inside ? 70 : 0), uint8_t(inside ? 35 : 0), uint8_t(inside ? 7 : 0)};
            EXPECT_TRUE(SameRGB(c, want)) << "(" << x << "," << y << ") got " << int(c[0]) << "," << int(c[1])
                                          << "," << int(c[2]);
        }
    s->Unlock();
}

// The smallest size at which every pixel belongs to the border, so no interior remains to be
// darkened.
TEST_P(ySurfacePrimitives, ShadeInteriorOfTwoByTwoIsAllBlack) {
    auto s = MakeSurface(GetParam(), 2, 2);
    s->Fill(kInk);
    s->ShadeInterior();
    const uint8_t black[3] = {0, 0, 0};
    ASSERT_TRUE(s->Lock(YLOCK_READ));
    for (int i = 0; i < 4; ++i) {
        // Starts off black on purpose: if the read wrote nothing, the comparison below would fail
        // and not pass by accident.
        uint8_t c[3] = {1, 1, 1};
        s->GetPixel24(int16_t(i % 2), int16_t(i / 2), c);
        EXPECT_TRUE(SameRGB(c, black)) << i;
    }
    s->Unlock();
}

TEST_P(ySurfacePrimitives, LockingTwiceAndUnlockingTwiceAreLogged) {
    auto s = MakeSurface(GetParam(), 2, 2);
    // The log messages begin with the class name, so the expected text depends on the kind under
    // test.
    const std::string kind = GetParam() == YSURFACE_SOFTWARE ? "ySurface_Software" : "ySurface_SDL";
    yTestLog log;
    EXPECT_TRUE(s->Lock(YLOCK_WRITE));
    // A second Lock still returns true and only adds a log line, so a caller cannot detect the
    // double lock from the result.
    EXPECT_TRUE(s->Lock(YLOCK_WRITE));
    EXPECT_TRUE(log.Has(kind + ":Lock, surface already locked!")) << log.Dump();
    EXPECT_TRUE(s->Unlock());
    // One Unlock undoes both Lock calls. A helper that locks and unlocks inside a locked stretch
    // therefore ends its caller's lock.
    EXPECT_FALSE(s->locked) << "locks do not nest";
    EXPECT_TRUE(s->Unlock());
    EXPECT_TRUE(log.Has(kind + ":Unlock, surface is not locked!")) << log.Dump();
}

TEST_P(ySurfacePrimitives, EmptySurfaceRefusesLockAndIgnoresFills) {
    // Built by hand because MakeSurface calls Init, and this test needs a surface that never had
    // any storage.
    std::unique_ptr<ySurface> s;
    if (GetParam() == YSURFACE_SOFTWARE)
        s = std::make_unique<ySurface_Software>();
    else
        s = std::make_unique<ySurface_SDL>();
    EXPECT_FALSE(s->Lock(YLOCK_READ));
    // None of these calls may touch pixels, as there are none. Resize(3, 3) does not stand in for
    // Init either: with no old pixels to pick from, the size stays 0 x 0.
    s->Fill(kInk);
    s->FillRect(kInk, yRect(0, 0, 10, 10));
    s->ShadeInterior();
    s->Resize(3, 3);
    EXPECT_EQ(s->width, 0);
    EXPECT_EQ(s->height, 0);
}

TEST_P(ySurfacePrimitives, InitWithASizeOfZeroLogsAndStaysEmpty) {
    const std::string kind = GetParam() == YSURFACE_SOFTWARE ? "ySurface_Software" : "ySurface_SDL";
    // Starts with valid 3 x 3 storage, so the failed Init must be seen to drop it: width falls to
    // 0 and Lock is refused, where keeping the old picture would leave both working.
    auto s = MakeSurface(GetParam(), 3, 3);
    yTestLog log;
    EXPECT_FALSE(s->Init(0, 5, 0));
    EXPECT_TRUE(log.Has(kind + ":Init, could not create new surface (0x5)!")) << log.Dump();
    EXPECT_EQ(s->width, 0);
    EXPECT_FALSE(s->Lock(YLOCK_READ));
}

// Runs each TEST_P once per kind. The enumerators are cast to int to match the fixture's parameter
// type, and the lambda gives the runs readable name suffixes where GoogleTest would otherwise use
// an index.
INSTANTIATE_TEST_SUITE_P(Kinds, ySurfacePrimitives, ::testing::Values(int(YSURFACE_SOFTWARE), int(YSURFACE_SDL)),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == YSURFACE_SOFTWARE ? "Software" : "SDL";
                         });

// --- software surface ------------------------------------------------------------------

TEST(ySurface_Software, NewStorageIsBlackAndTakesTheDisplayDepth) {
    // A depth other than 32, so that a surface which ignored the display would be noticed. Init's
    // third argument of 0 leaves the choice of depth to the display.
    yFakeGfx gfx(640, 480, 16);
    ySurface_Software s;
    ASSERT_TRUE(s.Init(4, 3, 0));
    EXPECT_EQ(s.kind, YSURFACE_SOFTWARE);
    EXPECT_EQ(s.pitch, 4u) << "pitch counts pixels";
    EXPECT_EQ(s.bitsPerPixel, 16);
    EXPECT_EQ(s.bytesPerPixel, 2);
    // 4 x 3 pixels of three bytes make 36, although the surface reports two bytes per pixel. The
    // prefill with 0xAA makes any byte that ReadPixels24 skips differ from the expected zero.
    std::vector<uint8_t> bytes(36, 0xAA);
    ASSERT_TRUE(s.Lock(YLOCK_READ));
    s.ReadPixels24(bytes.data());
    s.Unlock();
    EXPECT_EQ(bytes, std::vector<uint8_t>(36, 0));
}

// The average is rounded down and written to both the surface and the caller's array: (10 + 30) /
// 2 and (20 + 20) / 2 give 20, and (30 + 11) / 2 = 20.5 gives 20 too. No lock is taken, as the
// software kind's pixel calls work without one.
TEST(ySurface_Software, BlendPixelLeavesBothAtTheAverage) {
    ySurface_Software s;
    ASSERT_TRUE(s.Init(30, 30, 0));
    const uint8_t p[3] = {10, 20, 30};
    uint8_t c[3] = {30, 20, 11};
    s.SetPixel24(10, 20, p);
    s.BlendPixel24(10, 20, c);
    uint8_t got[3];
    s.GetPixel24(10, 20, got);
    const uint8_t want[3] = {20, 20, 20};
    EXPECT_TRUE(SameRGB(c, want));
    EXPECT_TRUE(SameRGB(got, want));
}

// A refused Load is not harmless to the surface: the 4 x 4 storage it held before is gone
// afterwards.
TEST(ySurface_Software, LoadIsRefusedAndEmpties) {
    ySurface_Software s;
    ASSERT_TRUE(s.Init(4, 4, 0));
    EXPECT_FALSE(s.Load("anything.bmp"));
    EXPECT_EQ(s.width, 0);
    EXPECT_FALSE(s.Lock(YLOCK_READ));
}

TEST(ySurface_Software, CloneOfAnSDLSurfaceCopiesRedGreenBlue) {
    ySurface_SDL src;
    ASSERT_TRUE(src.Init(3, 2, 0));
    ASSERT_TRUE(src.Lock(YLOCK_WRITE));
    for (int i = 0; i < 6; ++i) {
        // Alpha varies as well, up to 200 for the last pixel, and must have no influence on the
        // copied colours. All products stay below 256.
        const uint8_t c[4] = {uint8_t(i * 10), uint8_t(i * 20), uint8_t(i * 30), uint8_t(i * 40)};
        src.SetPixel32(int16_t(i % 3), int16_t(i / 3), c);
    }
    src.Unlock();
    ySurface_Software copy;
    ASSERT_TRUE(copy.Clone(&src));
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.bitsPerPixel, src.bitsPerPixel);
    for (int i = 0; i < 6; ++i) {
        // Data() is packed without row padding, so pixel i starts at byte 3i in the order red,
        // green, blue. Pixel 4, at column 1 of row 1, starts at byte 12.
        const uint8_t* p = copy.Data() + i * 3;
        EXPECT_EQ(p[0], i * 10);
        EXPECT_EQ(p[1], i * 20);
        EXPECT_EQ(p[2], i * 30);
    }
    EXPECT_FALSE(src.locked) << "Clone unlocks its source";
}

TEST(ySurface_Software, ColourKeyIsRecordedButPlaysNoPart) {
    ySurface_Software s;
    ASSERT_TRUE(s.Init(2, 2, 0));
    // Packed colours carry red in the lowest byte, so this key is pure red and colorKey[0] becomes
    // 255. The storage has no alpha to mark a keyed pixel with, hence the red pixel below reads
    // back as an ordinary one.
    s.SetColorKey(0x0000FF);
    EXPECT_TRUE(s.colorKeySet);
    EXPECT_EQ(s.colorKey[0], 255);
    const uint8_t red[3] = {255, 0, 0};
    s.SetPixel24(0, 0, red);
    uint8_t got[3];
    s.GetPixel24(0, 0, got);
    EXPECT_TRUE(SameRGB(got, red));
}

// --- SDL surface -------------------------------------------------------------------------

class ySurfaceSDL : public ::testing::Test {
protected:
    // Declared before the surface, so it is constructed first and destroyed last.
    yFakeGfx gfx{1024, 768, 32};
    ySurface_SDL s;

    // Reads one pixel as red, green, blue, alpha under its own lock, so tests must unlock before
    // calling it.
    std::vector<uint8_t> Rgba(int16_t x, int16_t y) {
        // Marker values: if GetPixel32 writes nothing, 1, 2, 3, 4 comes back and not something
        // that looks like a cleared pixel.
        uint8_t c[4] = {1, 2, 3, 4};
        EXPECT_TRUE(s.Lock(YLOCK_READ));
        s.GetPixel32(x, y, c);
        s.Unlock();
        return {c[0], c[1], c[2], c[3]};
    }
    using V = std::vector<uint8_t>;
};

TEST_F(ySurfaceSDL, InitMakesTransparentWhite) {
    ASSERT_TRUE(s.Init(10, 10, 0));
    EXPECT_EQ(s.kind, YSURFACE_SDL);
    EXPECT_TRUE(s.hasAlpha);
    // Here the pitch counts bytes, 10 pixels x 4, whereas the software kind counts pixels. Code
    // that handles both kinds must not mix the two.
    EXPECT_EQ(s.pitch, 40u);
    EXPECT_EQ(Rgba(0, 0), V({255, 255, 255, 0}));
    EXPECT_EQ(Rgba(9, 9), V({255, 255, 255, 0}));
}

TEST_F(ySurfaceSDL, ColourKeyMakesTheKeyColourTransparent) {
    ASSERT_TRUE(s.Init(4, 4, 0));
    s.SetColorKey(0x0000FF);  // red
    // The second colour misses the key by one step of blue, which shows that the match is exact
    // and has no tolerance. The keyed pixel keeps its red and loses only its alpha.
    const uint8_t red[3] = {255, 0, 0}, nearRed[3] = {255, 0, 1};
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    s.SetPixel24(0, 0, red);
    s.SetPixel24(1, 0, nearRed);
    s.Unlock();
    EXPECT_EQ(Rgba(0, 0), V({255, 0, 0, 0}));
    EXPECT_EQ(Rgba(1, 0), V({255, 0, 1, 255}));
}

// Fill follows the same key rule as single pixels: the key colour gets alpha 0, any other colour
// alpha 255.
TEST_F(ySurfaceSDL, FillWithTheKeyColourIsTransparent) {
    ASSERT_TRUE(s.Init(3, 3, 0));
    s.SetColorKey(yCOLOR_KEY_MAGENTA);
    const uint8_t magenta[3] = {255, 0, 255}, blue[3] = {0, 0, 255};
    s.Fill(magenta);
    EXPECT_EQ(Rgba(2, 2), V({255, 0, 255, 0}));
    s.Fill(blue);
    EXPECT_EQ(Rgba(2, 2), V({0, 0, 255, 255}));
}

TEST_F(ySurfaceSDL, BrightenAndDarkenClampAndMakeOpaque) {
    ASSERT_TRUE(s.Init(2, 1, 0));
    const uint8_t c[4] = {200, 10, 0, 7};
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    s.SetPixel32(0, 0, c);
    s.Unlock();
    // 0.5 of 255 is 127 after rounding down, and it is added to each colour channel: 200 + 127 is
    // held at 255, 10 becomes 137 and 0 becomes 127. The old alpha of 7 is replaced by 255.
    s.Brighten(0.5f);
    EXPECT_EQ(Rgba(0, 0), V({255, 137, 127, 255}));
    // Subtracting 153 turns 255 into 102, while 137 and 127 would go below zero and stop at 0.
    s.Darken(0.6f);  // 153
    EXPECT_EQ(Rgba(0, 0), V({102, 0, 0, 255}));
    // A float this large does not fit in an int, and converting it directly would be undefined in
    // C++.
    s.Brighten(1e30f);  // far beyond the range: every channel at most 255
    EXPECT_EQ(Rgba(0, 0), V({255, 255, 255, 255}));
    s.Darken(2.0f);
    EXPECT_EQ(Rgba(0, 0), V({0, 0, 0, 255}));
}

// Without a lock the SDL kind ignores writes silently and leaves read buffers as they were, so a
// forgotten Lock shows up as missing pixels and not as an error.
TEST_F(ySurfaceSDL, PixelOperationsOnAnUnlockedSurfaceDoNothing) {
    ASSERT_TRUE(s.Init(2, 2, 0));
    const uint8_t c[4] = {1, 2, 3, 255};
    s.SetPixel32(0, 0, c);
    s.SetPixel24(1, 0, c);
    s.DrawHLine(0, 1, 2, c);
    // The value 9 occurs neither in the colour written nor in the background, so it can only
    // survive if nothing was stored here.
    uint8_t out[4] = {9, 9, 9, 9};
    s.GetPixel32(0, 0, out);
    EXPECT_EQ(out[0], 9) << "GetPixel32 unlocked leaves the output alone";
    EXPECT_EQ(Rgba(0, 0), V({255, 255, 255, 0}));
    EXPECT_EQ(Rgba(1, 0), V({255, 255, 255, 0}));
    EXPECT_EQ(Rgba(0, 1), V({255, 255, 255, 0}));
}

TEST_F(ySurfaceSDL, WholeSurfaceWritesAndReads) {
    ASSERT_TRUE(s.Init(2, 2, 0));
    // Rows follow each other without padding in these buffers, four bytes per pixel for the 32-bit
    // calls and three for the 24-bit ones.
    const uint8_t rgba[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    s.WritePixels32(rgba);
    uint8_t back[16] = {};
    s.ReadPixels32(back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(rgba, rgba + 16));
    const uint8_t rgb[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    s.WritePixels24(rgb);
    uint8_t back24[12] = {};
    s.ReadPixels24(back24);
    s.Unlock();
    EXPECT_EQ(std::vector<uint8_t>(back24, back24 + 12), std::vector<uint8_t>(rgb, rgb + 12));
    // Pixel (1,1) is the fourth, taken from bytes 9 to 11 of the buffer. Its alpha was 16 from the
    // earlier 32-bit write and must become 255.
    EXPECT_EQ(Rgba(1, 1), V({100, 110, 120, 255})) << "WritePixels24 writes opaque pixels";
}

TEST_F(ySurfaceSDL, BlendPixelsWithASoftwareSurfaceAveragesBoth) {
    ASSERT_TRUE(s.Init(2, 1, 0));
    const uint8_t a[3] = {100, 0, 50};
    s.Fill(a);
    ySurface_Software other;
    ASSERT_TRUE(other.Init(2, 1, 0));
    const uint8_t b[3] = {0, 200, 51};
    other.SetPixel24(0, 0, b);
    other.SetPixel24(1, 0, b);
    // Both surfaces receive the average, rounded down: (100 + 0) / 2 = 50, (0 + 200) / 2 = 100,
    // (50 + 51) / 2 = 50. Neither is locked by the caller.
    s.BlendPixels24(&other);
    EXPECT_EQ(Rgba(1, 0), V({50, 100, 50, 255}));
    // Bytes 3 to 5 are the second pixel, so the check proves that the blend went beyond the first
    // one.
    EXPECT_EQ(other.Data()[3], 50);
    EXPECT_EQ(other.Data()[4], 100);
    EXPECT_EQ(other.Data()[5], 50);
}

TEST_F(ySurfaceSDL, BlendPixelsWithASurfaceOfAnotherSizeChangesNothing) {
    ASSERT_TRUE(s.Init(8, 8, 0));
    ySurface_Software other;
    ASSERT_TRUE(other.Init(2, 1, 0));  // reading 8 x 8 pixels of it would run past its storage
    s.BlendPixels24(&other);
    EXPECT_EQ(Rgba(7, 7), V({255, 255, 255, 0}));
}

// Same arithmetic as on the software kind, but the SDL kind needs the lock and also sets alpha to
// 255.
TEST_F(ySurfaceSDL, BlendPixel24AveragesAndMakesOpaque) {
    ASSERT_TRUE(s.Init(1, 1, 0));
    const uint8_t p[3] = {10, 20, 30};
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    s.SetPixel24(0, 0, p);
    uint8_t c[3] = {30, 20, 11};
    s.BlendPixel24(0, 0, c);
    s.Unlock();
    EXPECT_EQ(c[2], 20);
    EXPECT_EQ(Rgba(0, 0), V({20, 20, 20, 255}));
}

TEST_F(ySurfaceSDL, CloneCopiesEveryPixelExactly) {
    ASSERT_TRUE(s.Init(3, 3, 0));
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    for (int i = 0; i < 9; ++i) {
        // Alpha runs from 0 to 248, so a copy made by alpha blending would change the colours.
        // Pixel 0 is fully transparent yet green, and that hidden colour has to survive too.
        const uint8_t c[4] = {uint8_t(i * 28), uint8_t(255 - i), uint8_t(i), uint8_t(i * 31)};
        s.SetPixel32(int16_t(i % 3), int16_t(i / 3), c);
    }
    s.Unlock();
    ySurface_SDL copy;
    ASSERT_TRUE(copy.Clone(&s));
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.bitsPerPixel, s.bitsPerPixel);
    ASSERT_TRUE(copy.Lock(YLOCK_READ));
    for (int i = 0; i < 9; ++i) {
        uint8_t c[4];
        copy.GetPixel32(int16_t(i % 3), int16_t(i / 3), c);
        EXPECT_EQ(std::vector<uint8_t>(c, c + 4),
                  std::vector<uint8_t>({uint8_t(i * 28), uint8_t(255 - i), uint8_t(i), uint8_t(i * 31)}))
            << "pixel " << i;
    }
    copy.Unlock();
}

TEST_F(ySurfaceSDL, CloneOfAnOpaqueSurfaceWithoutAlphaMaskKeepsItsColours) {
    // A 24-bit picture without alpha: blending it onto the copy would darken every channel.
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_TRUE(raw);
    ySurface_SDL src;
    src.Attach(raw, true);
    const uint8_t white[3] = {255, 255, 255};
    // White is the brightest value, so any darkening during the copy becomes visible.
    src.Fill(white);
    ySurface_SDL copy;
    ASSERT_TRUE(copy.Clone(&src));
    ASSERT_TRUE(copy.Lock(YLOCK_READ));
    uint8_t c[3];
    copy.GetPixel24(1, 0, c);
    copy.Unlock();
    EXPECT_TRUE(SameRGB(c, white)) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
}

TEST_F(ySurfaceSDL, CloneOfNothingIsLogged) {
    yTestLog log;
    EXPECT_FALSE(s.Clone(nullptr));
    EXPECT_TRUE(log.Has("ySurface_SDL:Clone, invalid surface passed!"));
    // Passing a surface of the wrong kind is refused just like a null pointer, and the target
    // stays empty in both cases.
    ySurface_Software soft;  // holds no SDL surface
    ASSERT_TRUE(soft.Init(2, 2, 0));
    EXPECT_FALSE(s.Clone(&soft));
    EXPECT_EQ(s.width, 0);
}

TEST_F(ySurfaceSDL, AttachAdoptsAndDetaches) {
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 4, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_TRUE(raw);
    s.Attach(raw, true);
    EXPECT_EQ(s.GetSDLSurface(), raw);
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 4);
    EXPECT_EQ(s.bitsPerPixel, 16);
    EXPECT_EQ(s.bytesPerPixel, 2);
    // The pitch comes from SDL and not from width x bytes: five 2-byte pixels need 10 bytes, but
    // SDL may pad each row.
    EXPECT_EQ(s.pitch, uint32_t(raw->pitch));
    // White is full scale in 5 and 6 bits alike, so it reads back as 255. Small values would lose
    // their low bits in this format.
    const uint8_t c[3] = {255, 255, 255};
    s.Fill(c);  // 16-bit: no alpha bits
    EXPECT_EQ(Rgba(4, 3), V({255, 255, 255, 255}));
    s.Attach(nullptr, false);  // detach: the SDL surface stays with its owner
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.GetSDLSurface(), nullptr);
    // Freed only after the detach, since freeing it earlier would leave the surface pointing at
    // released memory.
    SDL_FreeSurface(raw);
}

TEST_F(ySurfaceSDL, SetPixel32OnAFormatWithoutAlphaShiftIsLogged) {
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_TRUE(raw);
    s.Attach(raw, true);
    yTestLog log;
    const uint8_t c[4] = {1, 2, 3, 4};
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    // The format has no place for the alpha of 4. The colour is stored regardless, the loss is
    // logged, and the pixel reads back as opaque.
    s.SetPixel32(0, 0, c);
    s.Unlock();
    EXPECT_TRUE(log.Has("no alpha surface"));
    EXPECT_EQ(Rgba(0, 0), V({1, 2, 3, 255}));
}

TEST_F(ySurfaceSDL, PaletteSurfacesAreReadThroughThePalette) {
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 8, 0, 0, 0, 0);
    ASSERT_TRUE(raw);
    // Entry 1 has the key colour used below. Transparency of a palette pixel follows from
    // comparing its entry with the key, so index 0 reads with alpha 255 and index 1 with alpha 0.
    SDL_Color colours[2] = {{10, 20, 30, 0}, {255, 0, 255, 0}};
    SDL_SetColors(raw, colours, 0, 2);
    static_cast<uint8_t*>(raw->pixels)[0] = 0;
    static_cast<uint8_t*>(raw->pixels)[1] = 1;
    s.Attach(raw, true);
    s.SetColorKey(yCOLOR_KEY_MAGENTA);
    EXPECT_EQ(Rgba(0, 0), V({10, 20, 30, 255}));
    EXPECT_EQ(Rgba(1, 0), V({255, 0, 255, 0}));
    const uint8_t c[3] = {1, 1, 1};
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    s.SetPixel24(0, 0, c);  // not writable
    s.Unlock();
    // Looks at the stored index itself, since a changed index could still lead to a similar
    // colour.
    EXPECT_EQ(static_cast<uint8_t*>(raw->pixels)[0], 0);
}

// The key is set as a colour, but SDL keys an 8-bit surface by palette index, so SetColorKey has
// to find the matching entry. The result is checked twice, in SDL's own fields and by what a blit
// copies.
TEST_F(ySurfaceSDL, ColourKeyOfAPaletteSurfaceIsThePaletteEntryOfTheKeyColour) {
    // Pixels: index 0 (dark blue-grey), 1 (red), 2 (magenta), 1 again.
    SDL_Color colours[3] = {{10, 20, 30, 0}, {200, 0, 0, 0}, {255, 0, 255, 0}};
    const uint8_t indices[4] = {0, 1, 2, 1};
    struct Case {
        const char* name;
        yPackedColor key;
        bool keyed;          // SDL keys a palette entry
        // Compared only when a key is expected; the 0 in the case without a match is a filler.
        uint32_t index;      // the keyed entry
        bool copied[4];      // which pixels an SDL blit copies
    };
    // The entry 0 case sits beside the one without a match to keep the two apart: index 0 is a
    // valid key and must not be taken for "not found".
    const Case cases[] = {
        {"magenta, entry 2", yCOLOR_KEY_MAGENTA, true, 2, {true, true, false, true}},
        {"red, entry 1", yPackColor(200, 0, 0), true, 1, {true, false, true, false}},
        {"the first entry's colour", yPackColor(10, 20, 30), true, 0, {false, true, true, true}},
        {"a colour of no entry", yPackColor(0, 255, 0), false, 0, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 1, 8, 0, 0, 0, 0);
        ASSERT_TRUE(raw);
        SDL_SetColors(raw, colours, 0, 3);
        std::memcpy(raw->pixels, indices, 4);
        ySurface_SDL p;
        p.Attach(raw, true);
        // A key SDL held before is replaced (or dropped, when no entry has the colour).
        SDL_SetColorKey(raw, SDL_SRCCOLORKEY, 0);
        p.SetColorKey(c.key);
        const bool keyed = (raw->flags & SDL_SRCCOLORKEY) != 0;
        EXPECT_EQ(keyed, c.keyed) << c.name << ": expected keyed " << c.keyed << ", got " << keyed;
        // Skips the index check when the flag is already wrong, as colorkey would then say nothing
        // useful.
        if (c.keyed && keyed) {
            EXPECT_EQ(raw->format->colorkey, c.index)
                << c.name << ": expected entry " << c.index << ", got " << raw->format->colorkey;
        }
        // SDL's own blit skips exactly the keyed pixels.
        SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_TRUE(dst);
        // Blue is in none of the three palette entries used, so a pixel that is still blue after
        // the blit was skipped.
        SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 0, 0, 255));
        ASSERT_EQ(SDL_BlitSurface(raw, nullptr, dst, nullptr), 0) << c.name;
        for (int x = 0; x < 4; ++x) {
            uint32_t v = 0;
            // memcpy reads the four bytes without breaking alignment or aliasing rules.
            std::memcpy(&v, static_cast<uint8_t*>(dst->pixels) + x * 4, 4);
            const SDL_Color& src = colours[indices[x]];
            const uint32_t expected = c.copied[x] ? SDL_MapRGB(dst->format, src.r, src.g, src.b)
                                                  : SDL_MapRGB(dst->format, 0, 0, 255);
            EXPECT_EQ(v, expected) << c.name << ", pixel " << x << ": expected 0x" << std::hex
                                   << expected << ", got 0x" << v << std::dec;
        }
        SDL_FreeSurface(dst);
    }
}

TEST_F(ySurfaceSDL, ClearTransparentMakesEveryPixelTransparentWhite) {
    ASSERT_TRUE(s.Init(2, 2, 0));
    const uint8_t c[3] = {1, 2, 3};
    // Makes the pixels opaque and coloured first, since a new surface already is transparent white
    // and would pass without any clearing.
    s.Fill(c);
    s.ClearTransparent(0);
    EXPECT_EQ(Rgba(1, 1), V({255, 255, 255, 0}));
}

// --- frames of 24-bit BGR rows -------------------------------------------------------------

// The storage bytes of a surface: the 3-byte storage of a software surface, else the SDL
// pixels row after row (pitch included).
std::vector<uint8_t> StorageBytes(ySurface& s) {
    // The surface must have been initialised or attached, as neither branch checks for missing
    // storage. The kind decides whether the cast below is valid.
    if (s.kind == YSURFACE_SOFTWARE) {
        const uint8_t* d = static_cast<ySurface_Software&>(s).Data();
        return std::vector<uint8_t>(d, d + size_t(s.width) * s.height * 3);
    }
    const SDL_Surface* sdl = s.GetSDLSurface();
    const auto* p = static_cast<const uint8_t*>(sdl->pixels);
    // Padding bytes are part of the result, so a write that spills past the last pixel of a row
    // shows up in a comparison.
    return std::vector<uint8_t>(p, p + size_t(sdl->pitch) * size_t(sdl->h));
}

TEST(ySurfaceFrame, EveryKindWritesAFrameAsSetPixel24WritesItsPixelsInEitherRowOrder) {
    // Each kind's copy of 24-bit BGR and of 32-bit BGRx frames against the same pixels
    // written one by one with SetPixel24 on a twin surface, byte for byte in the storage:
    // every row in its place, the padding at the end of each frame row and the unused
    // fourth byte of a BGRx pixel skipped, the key colour transparent where a key is set,
    // formats other than Init's packed by their own masks.
    yFakeGfx gfx{1024, 768, 32};
    struct Case {
        const char* name;
        // Called twice per combination, so the surface under test and its twin share one format
        // and one key.
        std::function<std::unique_ptr<ySurface>(uint16_t, uint16_t)> make;
        // The same value is expected from WriteFrameBGRX32. It is true only for Init's 32-bit
        // layout without a key: a key can make pixels transparent, and the other layouts report
        // false as well.
        bool opaque;  // WriteFrameBGR24 vouches for full alpha
    };
    // Wraps an SDL surface with the given channel masks; an alpha mask of 0 means the format has
    // no alpha. The move turns the derived pointer into one to the base class, so that the lambda
    // fits the factory type.
    const auto sdl = [](uint16_t w, uint16_t h, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        auto s = std::make_unique<ySurface_SDL>();
        s->Attach(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, int(bits), r, g, b, a), true);
        return std::unique_ptr<ySurface>(std::move(s));
    };
    const Case cases[] = {
        {"software", [](uint16_t w, uint16_t h) { return MakeSurface(YSURFACE_SOFTWARE, w, h); }, false},
        {"SDL, Init's 32-bit layout", [](uint16_t w, uint16_t h) { return MakeSurface(YSURFACE_SDL, w, h); }, true},
        {"SDL, Init's layout with a colour key",
         [](uint16_t w, uint16_t h) {
             auto s = MakeSurface(YSURFACE_SDL, w, h);
             s->SetColorKey(yPackColor(255, 0, 255));
             return s;
         },
         false},
        {"SDL, 32 bits without alpha",
         [&](uint16_t w, uint16_t h) { return sdl(w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0); }, false},
        {"SDL, 32 bits red and blue swapped",
         [&](uint16_t w, uint16_t h) { return sdl(w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000); },
         false},
        {"SDL, 16 bits 5-6-5", [&](uint16_t w, uint16_t h) { return sdl(w, h, 16, 0xF800, 0x07E0, 0x001F, 0); },
         false},
    };
    struct Size {
        uint16_t w, h;
        size_t extra;  // bytes after 3 x w in each frame row
    };
    // Covers a single pixel, rows without padding and rows with an odd amount of it. For 7 x 4 the
    // stride is 21 + 9 = 30 bytes as BGR and 28 + 9 = 37 as BGRx, so rows do not start at aligned
    // addresses.
    const Size sizes[] = {{1, 1, 0}, {5, 3, 1}, {16, 9, 0}, {7, 4, 9}};
    for (const Case& c : cases) {
        for (const size_t bpp : {size_t(3), size_t(4)}) {
            for (const yRowOrder order : {yRowOrder::BottomUp, yRowOrder::TopDown}) {
                for (const Size& z : sizes) {
                    const std::string what = std::string(c.name) + (bpp == 3 ? ", BGR" : ", BGRx") + ", " +
                                             std::to_string(z.w) + "x" + std::to_string(z.h) +
                                             (order == yRowOrder::BottomUp ? ", bottom-up" : ", top-down");
                    const size_t stride = size_t(z.w) * bpp + z.extra;
                    std::vector<uint8_t> frame(stride * z.h);
                    // 37 is odd, so the pattern repeats only after 256 bytes and neighbouring
                    // bytes differ: 11, 48, 85 and so on. Padding and fourth bytes are filled too,
                    // so copying them by mistake changes the result.
                    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 + 11);
                    // The key colour (blue 255, green 0, red 255) at column 0 of frame row 0.
                    frame[0] = 255;
                    frame[1] = 0;
                    frame[2] = 255;

                    std::unique_ptr<ySurface> written = c.make(z.w, z.h), twin = c.make(z.w, z.h);
                    ASSERT_TRUE(written && twin && written->width == z.w) << what;
                    ASSERT_TRUE(twin->Lock(YLOCK_WRITE)) << what;
                    for (int r = 0; r < z.h; ++r)
                        for (int x = 0; x < z.w; ++x) {
                            const uint8_t* p = frame.data() + size_t(r) * stride + size_t(x) * bpp;
                            // The frame stores blue first, while SetPixel24 takes red first.
                            const uint8_t rgb[3] = {p[2], p[1], p[0]};
                            // Bottom-up frames start with the lowest row: with a height of 3,
                            // frame row 0 goes to surface row 2.
                            twin->SetPixel24(int16_t(x), int16_t(order == yRowOrder::BottomUp ? z.h - 1 - r : r), rgb);
                        }
                    twin->Unlock();

                    ASSERT_TRUE(written->Lock(YLOCK_WRITE)) << what;
                    // The result tells whether the written pixels are known to be opaque, not
                    // whether the write succeeded; several cases return false and still must store
                    // the whole frame.
                    const bool opaque = bpp == 3 ? written->WriteFrameBGR24(frame.data(), stride, order)
                                                 : written->WriteFrameBGRX32(frame.data(), stride, order);
                    EXPECT_EQ(opaque, c.opaque) << what;
                    written->Unlock();
                    EXPECT_EQ(StorageBytes(*written), StorageBytes(*twin)) << what;
                }
            }
        }
    }
}

TEST(ySurfaceFrame, AnUnlockedSDLSurfaceAndANullFrameWriteNothing) {
    yFakeGfx gfx{1024, 768, 32};
    ySurface_SDL s;
    ASSERT_TRUE(s.Init(4, 2, 0));
    // Taken before any write attempt, as the reference for both halves of the test.
    const std::vector<uint8_t> before = StorageBytes(s);
    const std::vector<uint8_t> frame(12 * 2, 7);
    EXPECT_FALSE(s.WriteFrameBGR24(frame.data(), 12, yRowOrder::TopDown)) << "unlocked";
    EXPECT_FALSE(s.WriteFrameBGRX32(frame.data(), 12, yRowOrder::TopDown)) << "unlocked, BGRx";
    // The false results above do not prove that nothing was written, since a complete write may
    // return false as well. Only the unchanged bytes do.
    EXPECT_EQ(StorageBytes(s), before) << "unlocked";
    // Locked from here on, so the null frame is the one remaining reason to refuse.
    ASSERT_TRUE(s.Lock(YLOCK_WRITE));
    EXPECT_FALSE(s.WriteFrameBGR24(nullptr, 12, yRowOrder::TopDown)) << "no frame";
    EXPECT_FALSE(s.WriteFrameBGRX32(nullptr, 12, yRowOrder::TopDown)) << "no frame, BGRx";
    s.Unlock();
    EXPECT_EQ(StorageBytes(s), before) << "no frame";
}

}  // namespace
