// The measuring line's arithmetic: the angle's text (sign, rounding, no "-0.0", the
// ends of the range, huge and tiny values), the angle and the right end of lines drawn
// either way, the minimum length, angles relative to a reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/CMeasuringLine.h"
#include "yTestUtf8.h"

namespace {

// Builds the string from the count FormatAngle returns, not from a terminator, so a wrong count
// shows up as a wrong text and a refused value would come back empty.
std::u16string Format(double degrees) {
    char16_t out[CMeasuringLine::kTextCapacity];
    const uint32_t n = CMeasuringLine::FormatAngle(degrees, out, CMeasuringLine::kTextCapacity);
    return std::u16string(out, n);
}

// UTF-16 shown as UTF-8 in failure messages.
std::string Show(const std::u16string& s) { return yTestUtf8(s); }

// Takes int so the tables can hold plain numbers, then narrows each to int16_t. Coordinates must
// stay within -32768 to 32767, or the line tested is not the one written in the table.
CMeasuringLine Line(int x1, int y1, int x2, int y2) {
    CMeasuringLine l;
    l.start.x = int16_t(x1);
    l.start.y = int16_t(y1);
    l.end.x = int16_t(x2);
    l.end.y = int16_t(y2);
    return l;
}

// Each text is a sign, the degrees, one decimal and U+00B0, with U+2212 rather than the ASCII
// hyphen as the minus. The sign depends on the rounded value: -0.049 rounds to 0.0 and loses its
// minus, while -0.05 rounds away from zero to 0.1 and keeps it.
TEST(MeasuringLine, AngleTexts) {
    struct Case {
        const char* name;
        double degrees;
        const char16_t* text;
    };
    // The two ends of the range are pinned by 1e14, still written out in full, and 1e15, which
    // becomes a question mark without a sign, as infinity and NaN do.
    const Case cases[] = {
        {"the issue's line", -9.926, u"\u22129.9\u00B0"},
        {"positive with a plus", 2.3, u"+2.3\u00B0"},
        {"zero", 0.0, u"0.0\u00B0"},
        {"negative zero has no sign", -0.0, u"0.0\u00B0"},
        {"rounds to zero from below", -0.049, u"0.0\u00B0"},
        {"rounds to zero from above", 0.0499, u"0.0\u00B0"},
        {"tiny negative", -1e-300, u"0.0\u00B0"},
        {"tiny positive", 4.9e-324, u"0.0\u00B0"},
        {"half a tenth up, away from zero", 0.05, u"+0.1\u00B0"},
        {"half a tenth down, away from zero", -0.05, u"\u22120.1\u00B0"},
        {"an exact half goes up", 2.25, u"+2.3\u00B0"},
        {"an exact half goes down", -2.25, u"\u22122.3\u00B0"},
        {"rounds into the next degree", 9.96, u"+10.0\u00B0"},
        {"rounds into the next degree, negative", -9.951, u"\u221210.0\u00B0"},
        {"whole degrees keep their decimal", 8.0, u"+8.0\u00B0"},
        {"+90", 90.0, u"+90.0\u00B0"},
        {"-90", -90.0, u"\u221290.0\u00B0"},
        {"just under +90", 89.949, u"+89.9\u00B0"},
        {"just above -90 rounds to it", -89.96, u"\u221290.0\u00B0"},
        {"huge", 123456789.04, u"+123456789.0\u00B0"},
        {"huge negative", -1e14, u"\u2212100000000000000.0\u00B0"},
        {"too large to show", 1e15, u"?\u00B0"},
        {"too large, negative", -1e300, u"?\u00B0"},
        {"infinite", std::numeric_limits<double>::infinity(), u"?\u00B0"},
        {"not a number", std::nan(""), u"?\u00B0"},
    };
    for (const Case& c : cases) {
        const std::u16string got = Format(c.degrees);
        EXPECT_EQ(got, std::u16string(c.text))
            << c.name << ": expected \"" << Show(c.text) << "\", got \"" << Show(got) << "\"";
    }
    // A buffer too small for every value gets nothing.
    char16_t small[CMeasuringLine::kTextCapacity - 1] = {u'x'};
    // The text for 1.0 has only five units, while 1e14 negated above needs 19 and fits
    // kTextCapacity. One unit less than that capacity is therefore ample here and is still
    // refused: the size of the buffer decides, not the length of this text.
    EXPECT_EQ(CMeasuringLine::FormatAngle(1.0, small, sizeof small / sizeof small[0]), 0u);
    // The marker is still there, so a refusal does not even put a terminator at the start of the
    // buffer.
    EXPECT_EQ(small[0], u'x');
    // The claimed capacity is large enough, so only a test of the pointer itself can give 0 here.
    EXPECT_EQ(CMeasuringLine::FormatAngle(1.0, nullptr, 100), 0u);
}

// Rows count downwards, so a right end that is higher has the smaller y and gives a negative
// angle. The direction of drawing must not matter, which is why most shapes stand in the table
// both ways.
TEST(MeasuringLine, AnglesAndRightEnds) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        double angle;  // degrees, within 1e-9
        int rx, ry;    // the right end
        bool longEnough;
    };
    // From (300, 300) to (500, 265) is 200 columns right and 35 rows up, so atan2(-35, 200), about
    // -9.926 degrees.
    const double issue = std::atan2(-35.0, 200.0) * 180.0 / M_PI;
    // The minimum length is inclusive: (3, 4) is exactly 5 long and passes, (4, 2) is about 4.47
    // and does not. The last line spans 65535 both ways, so its differences do not fit int16_t and
    // its squared length, 8589672450, does not fit 32 bits.
    const Case cases[] = {
        {"left to right, right end higher", 300, 300, 500, 265, issue, 500, 265, true},
        {"the same drawn right to left", 500, 265, 300, 300, issue, 500, 265, true},
        {"left to right, right end lower", 100, 100, 200, 150, std::atan(0.5) * 180.0 / M_PI, 200, 150, true},
        {"right to left, left end higher", 200, 150, 100, 100, std::atan(0.5) * 180.0 / M_PI, 200, 150, true},
        {"horizontal", 10, 40, 400, 40, 0.0, 400, 40, true},
        {"horizontal drawn right to left", 400, 40, 10, 40, 0.0, 400, 40, true},
        {"vertical downward", 50, 100, 50, 300, 90.0, 50, 300, true},
        {"vertical upward reads the same", 50, 300, 50, 100, 90.0, 50, 300, true},
        {"45 degrees up", 0, 10, 10, 0, -45.0, 10, 0, true},
        {"nearly vertical, right end higher", 100, 500, 101, 0, std::atan2(-500.0, 1.0) * 180.0 / M_PI, 101, 0, true},
        {"exactly five pixels", 0, 0, 3, 4, std::atan2(4.0, 3.0) * 180.0 / M_PI, 3, 4, true},
        {"just under five pixels", 0, 0, 4, 2, std::atan2(2.0, 4.0) * 180.0 / M_PI, 4, 2, false},
        {"four pixels straight", 7, 7, 7, 11, 90.0, 7, 11, false},
        {"no length", 9, 9, 9, 9, 0.0, 9, 9, false},
        {"far apart ends", -32768, 32767, 32767, -32768, -45.0, 32767, -32768, true},
    };
    for (const Case& c : cases) {
        const CMeasuringLine l = Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(l.Angle(), c.angle, 1e-9) << c.name;
        // The range is open at -90 and closed at +90, so a vertical line has a single reading. The
        // nearly vertical case, about -89.89, comes close to the open end without reaching it.
        EXPECT_GT(l.Angle(), -90.0) << c.name;
        EXPECT_LE(l.Angle(), 90.0) << c.name;
        // With equal x there is no right end, and the table expects the lower one: (50, 300)
        // whichever way the line was drawn.
        const yPoint r = l.RightEnd();
        EXPECT_EQ(r.x, c.rx) << c.name << ": right end x";
        EXPECT_EQ(r.y, c.ry) << c.name << ": right end y";
        EXPECT_EQ(l.LongEnough(), c.longEnough) << c.name;
    }
    // Drawn either way, the very same value.
    EXPECT_EQ(Line(300, 300, 500, 265).Angle(), Line(500, 265, 300, 300).Angle());
    EXPECT_EQ(Format(Line(300, 300, 500, 265).Angle()), u"\u22129.9\u00B0");
}

// The difference of the two angles is brought into the range above -90 up to +90 by whole half
// turns, since a line has no direction. 80 - (-20) is 100 and becomes -80; -1000 plus six half
// turns of 180 is 80.
TEST(MeasuringLine, RelativeAnglesStayWithinAHalfTurn) {
    struct Case {
        const char* name;
        double angle, reference, relative;
    };
    const Case cases[] = {
        {"no reference", 12.5, 0.0, 12.5},
        {"the reference itself", -9.9, -9.9, 0.0},
        {"above the reference", 5.0, -9.9, 14.9},
        {"across +90 comes back from -90", 80.0, -20.0, -80.0},
        {"exactly -90 is +90", -45.0, 45.0, 90.0},
        {"exactly +90 stays", 45.0, -45.0, 90.0},
        {"a vertical line against a steep reference", 90.0, -89.0, -1.0},
        {"whole turns vanish", 370.0, 0.0, 10.0},
        {"many half turns below", -1000.0, 0.0, 80.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CMeasuringLine::Relative(c.angle, c.reference), c.relative, 1e-9) << c.name;
    // Infinity or NaN in either argument gives a plain 0.0, so no NaN travels on into later
    // arithmetic or text.
    EXPECT_EQ(CMeasuringLine::Relative(std::numeric_limits<double>::infinity(), 0.0), 0.0);
    EXPECT_EQ(CMeasuringLine::Relative(1.0, std::nan("")), 0.0);
}

// Facing left, a line reads as the mirrored fan's labels read it: its left end higher is
// negative. Lines drawn either way read alike, a vertical one +90, and reading twice
// gives the angle back.
TEST(MeasuringLine, MirroredAnglesReadAsAFanFacingLeft) {
    struct Case {
        const char* name;
        CMeasuringLine line;
        double mirrored;
    };
    // The first line falls 35 rows over 200 columns, so Angle gives about +9.926 and the mirrored
    // reading is its negative.
    const Case cases[] = {
        {"left end higher", Line(300, 265, 500, 300), -9.926245506651814},
        {"the same line drawn the other way", Line(500, 300, 300, 265), -9.926245506651814},
        {"right end higher", Line(300, 300, 500, 265), 9.926245506651814},
        {"level", Line(100, 300, 500, 300), 0.0},
        {"vertical, drawn down", Line(300, 100, 300, 400), 90.0},
        {"vertical, drawn up", Line(300, 400, 300, 100), 90.0},
        {"steep, left end higher", Line(300, 100, 301, 400), -89.8090147756403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CMeasuringLine::Mirrored(c.line.Angle()), c.mirrored, 1e-9);
        // A vertical line is the exception to plain negation: -90 lies outside the range, so +90
        // stays +90.
        if (c.mirrored != 90.0) {
            EXPECT_NEAR(CMeasuringLine::Mirrored(c.line.Angle()), -c.line.Angle(), 1e-12);
        }
        EXPECT_NEAR(CMeasuringLine::Mirrored(CMeasuringLine::Mirrored(c.line.Angle())), c.line.Angle(), 1e-12);
    }
    EXPECT_EQ(Format(CMeasuringLine::Mirrored(Line(300, 300, 500, 265).Angle())), u"+9.9\u00B0");
    // NaN never equals itself, so this passes only if a real zero comes back.
    EXPECT_EQ(CMeasuringLine::Mirrored(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

}  // namespace
