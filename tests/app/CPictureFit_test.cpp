// Where the camera picture stands in the 800 x 600 area: in its own shape, as large as
// fits, centred between black bars; 4:3 shapes (within rounding) filling the whole area
// as every picture once did; the pixel aspect ratio giving the shape; the side that
// does not fill rounded to the nearest pixel, at least one; shapes that cannot be kept.
#include <gtest/gtest.h>

#include <string>

#include "app/CPictureFit.h"

namespace {

std::string Text(const yRect& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + ")";
}

TEST(PictureFit, RectanglesInTheAreaByShape) {
    struct Case {
        const char* name;
        uint16_t width, height;
        uint32_t num, den;  // pixel aspect ratio
        yRect rect;
    };
    const yRect whole(0, 0, 800, 600);
    const Case cases[] = {
        // 4:3 fills the area, as before.
        {"640 x 480", 640, 480, 1, 1, whole},
        {"800 x 600", 800, 600, 1, 1, whole},
        {"1024 x 768", 1024, 768, 1, 1, whole},
        {"320 x 240", 320, 240, 1, 1, whole},
        {"1366 x 1024 rounds to 4:3", 1366, 1024, 1, 1, whole},
        {"1365 x 1024 rounds to 4:3", 1365, 1024, 1, 1, whole},
        // 16:9: 800 x 450 between bars of 75 rows.
        {"1280 x 720", 1280, 720, 1, 1, {0, 75, 800, 450}},
        {"1920 x 1080", 1920, 1080, 1, 1, {0, 75, 800, 450}},
        {"640 x 360", 640, 360, 1, 1, {0, 75, 800, 450}},
        // Square and upright: full height, bars at the sides.
        {"1:1", 480, 480, 1, 1, {100, 0, 600, 600}},
        {"9:16, 337.5 columns round up", 720, 1280, 1, 1, {231, 0, 338, 600}},
        {"5:3", 800, 480, 1, 1, {0, 60, 800, 480}},
        {"16:15, full height", 640, 600, 1, 1, {80, 0, 640, 600}},
        // Sizes that round, an odd leftover pixel going to the bottom or right bar.
        {"1024 x 600: 468.75 rows", 1024, 600, 1, 1, {0, 65, 800, 469}},
        {"800 x 720: 666.7 columns", 800, 720, 1, 1, {66, 0, 667, 600}},
        {"641 x 480: 599.1 rows, one bar row", 641, 480, 1, 1, {0, 0, 800, 599}},
        {"639 x 480: 798.75 columns, one bar column", 639, 480, 1, 1, {0, 0, 799, 600}},
        // Very wide and very tall: at least one row or column.
        {"4096 x 16: 3.1 rows", 4096, 16, 1, 1, {0, 298, 800, 3}},
        {"65535 x 1: under a row, one row", 65535, 1, 1, 1, {0, 299, 800, 1}},
        {"16 x 4096: 2.3 columns", 16, 4096, 1, 1, {399, 0, 2, 600}},
        {"1 x 65535: under a column, one column", 1, 65535, 1, 1, {399, 0, 1, 600}},
        // The pixel aspect ratio: the shape is width x ratio by height.
        {"PAL 4:3 (16:15 pixels) fills", 720, 576, 16, 15, whole},
        {"PAL 16:9 (64:45 pixels)", 720, 576, 64, 45, {0, 75, 800, 450}},
        {"HDV 1440 x 1080 (4:3 pixels) is 16:9", 1440, 1080, 4, 3, {0, 75, 800, 450}},
        {"NTSC DV (10:11 pixels): 586.7 rows", 720, 480, 10, 11, {0, 6, 800, 587}},
        {"pixels twice as wide", 640, 480, 2, 1, {0, 150, 800, 300}},
        {"pixels twice as high", 640, 480, 1, 2, {200, 0, 400, 600}},
        {"a ratio not in lowest terms", 1280, 720, 6, 6, {0, 75, 800, 450}},
        {"a square picture of 3:4 pixels is 3:4", 600, 600, 3, 4, {175, 0, 450, 600}},
        {"the widest ratio kept, 65535:1", 640, 480, 131070, 2, {0, 299, 800, 1}},
        // No shape to keep: the whole area, as before.
        {"no width", 0, 480, 1, 1, whole},
        {"no height", 640, 0, 1, 1, whole},
        {"ratio 0:1", 1280, 720, 0, 1, whole},
        {"ratio 1:0", 1280, 720, 1, 0, whole},
        {"ratio 65536:1", 1280, 720, 131072, 2, whole},
        {"ratio 1:4294967295", 1280, 720, 1, 4294967295u, whole},
    };
    for (const Case& c : cases) {
        const yRect got = CPictureFit::Fit(c.width, c.height, c.num, c.den);
        EXPECT_EQ(Text(got), Text(c.rect)) << c.name;
        EXPECT_EQ(CPictureFit::FillsArea(c.width, c.height, c.num, c.den), c.rect == whole) << c.name;
    }
}

TEST(PictureFit, OtherAreas) {
    EXPECT_EQ(Text(CPictureFit::Fit(1280, 720, 1, 1, 640, 480)), "(0,60,640,360)");
    EXPECT_EQ(Text(CPictureFit::Fit(640, 480, 1, 1, 1280, 720)), "(160,0,960,720)");
    EXPECT_TRUE(CPictureFit::FillsArea(1920, 1080, 1, 1, 1280, 720));
    EXPECT_EQ(Text(CPictureFit::Fit(1280, 720, 1, 1, 0, 600)), "(0,0,0,600)") << "an empty area is all there is";
    EXPECT_EQ(CPictureFit::kAreaWidth, 800);
    EXPECT_EQ(CPictureFit::kAreaHeight, 600);
}

}  // namespace
