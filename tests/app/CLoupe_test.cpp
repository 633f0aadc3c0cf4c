// Where the loupe stands and what it enlarges: the corner farthest from the pointer, the
// box in it, the pixels around the pointer (its own in the middle), and while a button is
// held the corner kept until the box would cover those pixels. The picture itself is the
// end-to-end tests'.
#include <gtest/gtest.h>

#include "app/CLoupe.h"

namespace {

using Corner = CLoupe::Corner;

const char* Name(Corner c) {
    switch (c) {
        case Corner::kTopLeft: return "top left";
        case Corner::kTopRight: return "top right";
        case Corner::kBottomLeft: return "bottom left";
        case Corner::kBottomRight: return "bottom right";
    }
    return "?";
}

}  // namespace

TEST(Loupe, TheBoxAndWhatItEnlarges) {
    EXPECT_EQ(CLoupe::kInset, 164) << "a square of about 160 pixels";
    EXPECT_EQ(CLoupe::Box(Corner::kTopLeft, 800, 600), yRect(0, 0, 168, 168));
    EXPECT_EQ(CLoupe::Box(Corner::kTopRight, 800, 600), yRect(632, 0, 168, 168));
    EXPECT_EQ(CLoupe::Box(Corner::kBottomLeft, 800, 600), yRect(0, 432, 168, 168));
    EXPECT_EQ(CLoupe::Box(Corner::kBottomRight, 640, 480), yRect(472, 312, 168, 168));
    // 41 x 41 pixels, the pointer's the middle one: 20 on each side of it.
    EXPECT_EQ(CLoupe::Source(300, 250), yRect(280, 230, 41, 41));
    EXPECT_EQ(CLoupe::Source(0, 599), yRect(-20, 579, 41, 41));
}

TEST(Loupe, TheCornerFarthestFromThePointer) {
    struct Case {
        int x, y;
        Corner corner;
    };
    const Case cases[] = {
        {10, 10, Corner::kBottomRight},   {399, 299, Corner::kBottomRight}, {400, 299, Corner::kBottomLeft},
        {399, 300, Corner::kTopRight},    {400, 300, Corner::kTopLeft},     {790, 590, Corner::kTopLeft},
        {790, 10, Corner::kBottomLeft},   {10, 590, Corner::kTopRight},     {-50, 700, Corner::kTopRight},
        {2000, -30, Corner::kBottomLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_STREQ(Name(CLoupe::Farthest(c.x, c.y, 800, 600)), Name(c.corner));
        // Without a button held it always goes there, wherever it stood.
        for (Corner from : {Corner::kTopLeft, Corner::kTopRight, Corner::kBottomLeft, Corner::kBottomRight})
            EXPECT_STREQ(Name(CLoupe::Follow(from, c.x, c.y, 800, 600, false)), Name(c.corner));
        // In the farthest corner the box never covers what it enlarges.
        yRect over;
        CLoupe::Box(c.corner, 800, 600).Intersect(&over, CLoupe::Source(c.x, c.y));
        EXPECT_EQ(over.w, 0);
    }
}

// A drag across the middle keeps the box where it is; one towards the box sends it to
// the farthest corner once it would cover the pixels it enlarges, and not before.
TEST(Loupe, WhileAButtonIsHeldTheBoxStaysUntilItWouldCoverThePointer) {
    struct Case {
        const char* name;
        Corner from;
        int x, y;
        Corner corner;
    };
    const Case cases[] = {
        {"across the middle to the right", Corner::kTopRight, 420, 400, Corner::kTopRight},
        {"across the middle upwards", Corner::kTopRight, 300, 290, Corner::kTopRight},
        {"up to the box's left edge, clear of it", Corner::kTopRight, 611, 100, Corner::kTopRight},
        {"one pixel further", Corner::kTopRight, 612, 100, Corner::kBottomLeft},
        {"just below the box", Corner::kTopRight, 700, 188, Corner::kTopRight},
        {"one row higher", Corner::kTopRight, 700, 187, Corner::kBottomLeft},
        {"into the bottom-left box", Corner::kBottomLeft, 100, 420, Corner::kTopRight},
        {"beyond the window, far from the box", Corner::kBottomRight, -100, -100, Corner::kBottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Name(CLoupe::Follow(c.from, c.x, c.y, 800, 600, true)), Name(c.corner));
    }
}
