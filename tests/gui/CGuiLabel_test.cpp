// Labels on the screen: the heading of the camera menu with its shadow, the tag table,
// wrapping, justified and right-aligned lines, children, and texts of any bytes.

#include "gui/CGuiLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yGuiTestSupport.h"
#include "yTestLog.h"

using guitest::ComparePicture;
using guitest::ElementPicture;
using guitest::FontOracle;
using guitest::LineMask;
using guitest::LineTexts;
using guitest::Lines;
using guitest::Mask;

namespace {

// Joins the channels in decimal with no separator at the end, so red is "255,0,0"; the tag table
// adds the ";" after each line itself.
std::string Rgb(const yRGB& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Works on its own copy of the mask, so the caller's stays as it was. A mask without a colour of
// its own is compared in the picture's text colour instead, which is how a shadow and its text can
// share one picture.
LineMask Colored(LineMask m, yTestColor c) {
    m.ownColor = true;
    m.color = c;
    return m;
}

class LabelScreenTest : public guitest::GuiScreenTest {
protected:
    // A label laid out at width w (0: the default width), from the default style.
    CGuiLabel* Label(const char* name, const std::string& text, int w = 0) {
        // Construction registers the element with the gui under its name, so the tests keep a bare
        // pointer and do not delete it. A name already in use is reported in the log, which is why
        // tests that make labels in a loop number them.
        auto* l = new CGuiLabel(nullptr, name, nullptr);
        if (w) l->SetSize(int16_t(w), 0, false);
        l->SetText(text.c_str());
        return l;
    }
};

}  // namespace

TEST_F(LabelScreenTest, TheHeadingWithItsShadow) {
    // The oracle measures and draws the expected text independently of the label, so its size and
    // style must match the label's settings below: 20, and style 1, which is SDL_ttf's bold.
    FontOracle font(20, TTF_STYLE_BOLD);
    ASSERT_TRUE(font.Ok());
    auto* l = new CGuiLabel(nullptr, "label", &gui->GetDefaultStyle());
    l->SetPosition(5, 0);
    l->SetText("Video Devices:");
    l->SetFontSize(20);
    l->SetFontStyle(1);
    l->SetShadow(2, yPackColor(10, 10, 10));
    GuiFrame();
    const int tw = font.Width("Video Devices:"), th = font.Height("Video Devices:");
    EXPECT_EQ(l->GetWidth(), tw + 2) << "two pixels wider than the text";
    EXPECT_EQ(l->GetHeight(), th + 2) << "two pixels higher than the text";
    ASSERT_EQ(LineTexts(l->GetLines()), "[Video Devices:]");
    EXPECT_NE(Lines(l->GetLines())[0]->shadowSurfaceId, -1);
    EXPECT_EQ(Lines(l->GetLines())[0]->highlightSurfaceId, -1) << "labels have no highlight";

    // The surface made by the first drawing marks the label for one more composition, so the
    // picture is read after a second frame, once that has settled.
    GuiFrame();
    yScreenPicture screen(*gfx);
    ASSERT_TRUE(screen.Valid());
    ElementPicture e;
    e.x0 = 5;
    e.y0 = 0;
    // The shadow offset of 2 accounts for the extra size: the text starts at 1 and its shadow at 1
    // + 2 = 3, so both reach past the bare text.
    e.w = tw + 2;
    e.h = th + 2;
    // The shadow at (3, 3), the text over it at (1, 1).
    e.lines.push_back(Colored(Mask(font, "Video Devices:", 3, 3), {10, 10, 10}));
    e.lines.push_back(Mask(font, "Video Devices:", 1, 1));
    e.text = {200, 200, 200};
    EXPECT_EQ(ComparePicture(screen, e), "");
}

// Each text goes through a real frame, and its lines are then compared by text, alignment and
// colour. The digits are 0 left, 1 right, 2 centred, 5 justified, and 3 where no alignment tag was
// read.
TEST_F(LabelScreenTest, TheTagTable) {
    struct Case {
        const char* name;
        const char* text;
        const char* lines;       // the texts
        const char* alignments;  // one digit a line
        const char* colors;      // "r,g,b;" a line
    };
    // A colour tag is "~CL", nine characters in three groups of three, and a closing tilde.
    // "1,2003.40" splits into "1,2", "003" and ".40", giving 1, 3, 40; "-01256abc" gives -1, 256
    // and 0, whose low bytes are 255, 0, 0. "~CLEAR~" begins the same way, so in "~CLEAR~12345~"
    // the groups "EAR", "~12" and "345" give 0, 12 and 345 - 256 = 89. Without a tilde after the
    // nine characters it is the reset.
    const Case cases[] = {
        {"plain", "Video Devices:", "[Video Devices:]", "3", "200,200,200;"},
        {"a line break", "A~NL~B", "[A][B]", "33", "200,200,200;200,200,200;"},
        {"two breaks give an empty line", "A~NL~~NL~B", "[A][][B]", "333", "200,200,200;200,200,200;200,200,200;"},
        {"a break at the end", "A~NL~", "[A]", "3", "200,200,200;"},
        {"centred", "~AC~c", "[c]", "2", "200,200,200;"},
        {"left", "~AL~l", "[l]", "0", "200,200,200;"},
        {"right", "~AR~r", "[r]", "1", "200,200,200;"},
        {"justified", "~AO~o", "[o]", "5", "200,200,200;"},
        {"alignment of the following lines", "a~NL~~AR~b", "[a][b]", "31", "200,200,200;200,200,200;"},
        {"the alignment of a line is the one current when it ends", "a~AR~~NL~b", "[a][b]", "11",
         "200,200,200;200,200,200;"},
        {"a colour, then back", "~CL255000000~red~NL~~CLEAR~rest", "[red][rest]", "33", "255,0,0;200,200,200;"},
        {"the colour of a line is the one current when it ends", "~CL255000000~red~CLEAR~ more", "[red more]",
         "3", "200,200,200;"},
        {"groups read as first integer fields, low byte", "~CL1,2003.40~x", "[x]", "3", "1,3,40;"},
        {"a sign and values above a byte", "~CL-01256abc~x", "[x]", "3", "255,0,0;"},
        {"the colour tag is read before the reset", "~CLEAR~12345~x", "[x]", "3", "0,12,89;"},
        {"an unknown tag shows its tildes as question marks", "~XY~z", "[?XY?z]", "3", "200,200,200;"},
        {"letter case counts", "~nl~", "[?nl?]", "3", "200,200,200;"},
        {"a colour tag cut off", "~CL25", "[?CL25]", "3", "200,200,200;"},
        {"a tilde alone", "~", "[?]", "3", "200,200,200;"},
        {"a break cut off", "~NL", "[?NL]", "3", "200,200,200;"},
        {"a percent sign is a character", "%s%n%%", "[%s%n%%]", "3", "200,200,200;"},
        {"spaces around words", "  a   b  ", "[a   b]", "3", "200,200,200;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiLabel* l = Label(("T" + std::to_string(n++)).c_str(), c.text);
        // Setting the text does not lay it out; the lines are there to read once a frame has run.
        GuiFrame();
        EXPECT_EQ(LineTexts(l->GetLines()), c.lines) << c.name << ": " << c.text;
        // One digit and one colour are added per line, so a missing or surplus line also shows up
        // as a difference in these strings.
        std::string alignments, colors;
        for (const CGuiTextLine* line : Lines(l->GetLines())) {
            alignments += std::to_string(line->alignment);
            colors += Rgb(line->color) + ";";
        }
        EXPECT_EQ(alignments, c.alignments) << c.name << ": " << c.text;
        EXPECT_EQ(colors, c.colors) << c.name << ": " << c.text;
    }
}

TEST_F(LabelScreenTest, AColouredLineOnTheScreen) {
    FontOracle font(16, 0);
    CGuiLabel* l = Label("L", "~AL~~CL255000000~red~NL~~CLEAR~grey");
    l->SetPosition(200, 200);
    GuiFrame();
    GuiFrame();
    ASSERT_EQ(LineTexts(l->GetLines()), "[red][grey]");
    // Both lines use the same font, so one height serves for both: the second line starts at y =
    // h, directly under the first, with no gap.
    const int h = font.Height("red");
    ElementPicture e;
    e.x0 = 200;
    e.y0 = 200;
    e.w = std::max(font.Width("red"), font.Width("grey"));
    e.h = 2 * h;
    e.lines.push_back(Colored(Mask(font, "red", 0, 0), {255, 0, 0}));
    // This line gets no colour of its own: "~CLEAR~" came before its end, so it falls back to the
    // default text colour set below.
    e.lines.push_back(Mask(font, "grey", 0, h));
    e.text = {200, 200, 200};
    EXPECT_EQ(l->GetWidth(), e.w);
    EXPECT_EQ(l->GetHeight(), e.h);
    yScreenPicture screen(*gfx);
    EXPECT_EQ(ComparePicture(screen, e), "");
}

// With a fixed surface the text must fit the label rather than the label the text, so this also
// covers the fill and border around a line smaller than its surface.
TEST_F(LabelScreenTest, RightAlignedLinesLessTheShadowInAFixedSurface) {
    FontOracle font(16, 0);
    auto* l = new CGuiLabel(nullptr, "L", nullptr);
    l->SetPosition(300, 50);
    l->SetSize(100, 40, true);  // a surface of its own before the first drawing
    l->SetText("~AR~x");
    l->SetShadow(3, yPackColor(0, 0, 255));
    l->SetBackground(true, yPackColor(0, 80, 0));
    l->SetBorder(true, yPackColor(255, 255, 0));
    GuiFrame();
    GuiFrame();
    EXPECT_EQ(l->GetWidth(), 100) << "the surface keeps its size";
    const int w = font.Width("x"), h = font.Height("x");
    // The shadow's 3 pixels are kept free at the right: if "x" were 8 wide, the text would start
    // at 89 and its shadow at 92, ending exactly at 100. The vertical centring leaves the shadow
    // out of account.
    const int x = 100 - w - 3, y = (40 - h) / 2;
    ElementPicture e;
    e.x0 = 300;
    e.y0 = 50;
    e.w = 100;
    e.h = 40;
    e.lines.push_back(Colored(Mask(font, "x", x + 3, y + 3), {0, 0, 255}));
    e.lines.push_back(Mask(font, "x", x, y));
    e.text = {200, 200, 200};
    e.background = true;
    e.fill = {0, 80, 0};
    e.border = true;
    e.borderColor = {255, 255, 0};
    yScreenPicture screen(*gfx);
    EXPECT_EQ(ComparePicture(screen, e), "");
}

TEST_F(LabelScreenTest, Wrapping) {
    FontOracle font(16, 0);
    ASSERT_TRUE(font.Ok());
    const std::string ten(10, 'b');
    const int w10 = font.Width(ten);
    // These two assertions check the font, not the label: an eleventh "b" must overflow the width
    // of ten, and "bbbbb c" must fit in it, or the expected splits below would not follow.
    ASSERT_GT(font.Width(ten + "b"), w10);
    ASSERT_LE(font.Width("bbbbb c"), w10);
    // The 2 added here matches the margin in the line-ending rule: "aaaa bbbb" fits, and the line
    // is then full, so "cccc" starts the next one.
    const int pair = font.Width("aaaa bbbb") + 2;
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::string lines;
    };
    // Fifteen b's at the width of ten leave five over, and " c" joins them on the second line. At
    // one pixel no character fits, yet each line still takes one, so wrapping moves forward and
    // ends; the space between the words is dropped.
    const Case cases[] = {
        {"words that fit stay together", "aaaa bbbb cccc", pair, "[aaaa bbbb][cccc]"},
        {"a word wider than the label is split where it no longer fits", ten + ten + " cc", w10,
         "[" + ten + "][" + ten + "][cc]"},
        {"the words after a split word keep their spaces", ten + "bbbbb c", w10, "[" + ten + "][bbbbb c]"},
        {"a width of one pixel: one character a line", "ab cd", 1, "[a][b][c][d]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiLabel* l = Label(("W" + std::to_string(n++)).c_str(), c.text, c.width);
        GuiFrame();
        EXPECT_EQ(LineTexts(l->GetLines()), c.lines) << c.name;
    }
}

TEST_F(LabelScreenTest, ALineEndsWhereItsTextPlusTwoReachesTheWidth) {
    // After each word the line ends once its text (with the space after it) plus 2 is at
    // least the available width; until then it stays open, and the tag "~AR~" read after
    // "bb" still sets its alignment (the line is then ended by wrapping "bb").
    FontOracle font(16, 0);
    ASSERT_TRUE(font.Ok());
    // The space belongs to the measured width. With w + 2 as the label's width, the text plus 2
    // equals it and the line ends with alignment 3; with w + 3 it is one pixel short, so "~AR~"
    // still reaches the first line and makes it 1.
    const int w = font.Width("aaaa ");
    ASSERT_GT(font.Width("aaaa bb"), w + 3) << "bb does not fit after aaaa in any case";
    ASSERT_LE(font.Width("bbcc") + 2, w) << "bbcc fits on a line of its own";
    struct Case {
        const char* name;
        int width;
        const char* alignments;
    };
    const Case cases[] = {
        {"text plus 2 one pixel beyond the width: ended after aaaa", w + 1, "31"},
        {"text plus 2 exactly the width: ended after aaaa", w + 2, "31"},
        {"text plus 2 one pixel short of the width: still open at ~AR~", w + 3, "11"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiLabel* l = Label(("T" + std::to_string(n++)).c_str(), "aaaa bb~AR~cc", c.width);
        GuiFrame();
        // The tag inside "bb~AR~cc" does not break the word: both halves land together on the
        // second line.
        EXPECT_EQ(LineTexts(l->GetLines()), "[aaaa][bbcc]") << c.name;
        std::string alignments;
        for (const CGuiTextLine* line : Lines(l->GetLines())) alignments += std::to_string(line->alignment);
        EXPECT_EQ(alignments, c.alignments) << c.name << " (width " << c.width << ")";
    }
}

TEST_F(LabelScreenTest, JustifiedLinesSpreadOverTheLabelsWidth) {
    FontOracle font(16, 0);
    const int natural = font.Width("aaaa bbbb cccc");
    // Six spare pixels let the text fit on one line and leave something to spread over its two
    // gaps.
    const int w = natural + 6;
    auto* l = new CGuiLabel(nullptr, "L", nullptr);
    l->SetSize(int16_t(w), 0, false);
    l->SetText("~AO~aaaa bbbb cccc");
    GuiFrame();
    ASSERT_EQ(LineTexts(l->GetLines()), "[aaaa bbbb cccc]");
    const CGuiTextLine* line = Lines(l->GetLines())[0];
    EXPECT_EQ(line->alignment, 5);
    EXPECT_EQ(line->width, w) << "a justified line is as wide as the label";
    // The width alone would not show how the line was drawn; the counter shows that the font
    // system's justified rendering was used.
    EXPECT_GE(guitest::CountingFontSystem::justified, 1);
    EXPECT_EQ(l->GetWidth(), w);
}

TEST_F(LabelScreenTest, ChildrenAreDrawnByTheirParent) {
    auto* parent = Label("P", "Parent");
    parent->SetPosition(100, 100);
    auto* child = new CGuiButton(parent, "C", nullptr);
    // A child's position is relative to its parent, so (0, 40) under (100, 100) comes out at (100,
    // 140) on the screen.
    child->SetPosition(0, 40);
    GuiFrame();
    EXPECT_EQ(child->GetSurfaceId(), -1) << "a button without text has no surface";
    EXPECT_EQ(child->GetWidth(), parent->GetWidth()) << "then it reports its parent's surface";
    EXPECT_EQ(child->GetHeight(), parent->GetHeight());

    // With a text the child gets a surface of its own, and from then on its size comes from that
    // text instead of the parent's surface.
    child->SetText("Child");
    child->SetBackground(true, yPackColor(0, 128, 0));
    GuiFrame();
    GuiFrame();
    FontOracle font(16, 0);
    ElementPicture e;
    e.x0 = 100;  // the parent's position plus its own
    e.y0 = 140;
    e.w = font.Width("Child");
    e.h = font.Height("Child");
    e.lines.push_back(Mask(font, "Child", 0, 0));
    e.text = {200, 200, 200};
    e.background = true;
    e.fill = {0, 128, 0};
    yScreenPicture screen(*gfx);
    EXPECT_EQ(ComparePicture(screen, e), "");
    EXPECT_EQ(child->GetScreenRect(), yRect(100, 140, e.w, e.h));
}

TEST_F(LabelScreenTest, TextsOfAnyBytesAndLength) {
    // 100,000 characters without a space at the default width of 1000, in a small font
    // (the picture's size is what the composition costs).
    FontOracle font(6, 0);
    const std::string longText(100000, 'x');
    CGuiLabel* l = Label("Long", longText);
    l->SetFontSize(6);
    GuiFrame();
    const std::vector<const CGuiTextLine*> lines = Lines(l->GetLines());
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line may hold a null pointer, from which a std::string must not be built.
        const std::string t = lines[i]->text.CStr() ? lines[i]->text.CStr() : "";
        joined += t;
        ASSERT_LE(font.Width(t), 1000) << "line " << i;
        // Each line but the last must be full: one more "x" would pass 1000. The last holds
        // whatever is left, so it is exempt.
        if (i + 1 < lines.size()) {
            ASSERT_GT(font.Width(t + "x"), 1000) << "line " << i << " could hold more";
        }
    }
    // Joining the pieces shows that no character was lost or doubled where the long word was
    // split.
    EXPECT_EQ(joined, longText);

    struct Case {
        const char* name;
        std::string text;
        // A lower bound, since the exact count depends on the font's widths. The tildes turn into
        // question marks, too many for one line, hence at least 2.
        size_t minLines;
    };
    const Case cases[] = {
        {"100,000 tildes", std::string(100000, '~'), 2},
        {"10,000 line breaks", [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += "~NL~";
             return s;
         }(), 10000},
        {"every byte", [] {
             std::string s;
             // Starts at 1 because the text is handed over as a C string, which a zero byte would
             // cut short. The tilde is among these bytes too.
             for (int c = 1; c < 256; ++c) s += char(c);
             return s;
         }(), 1},
        {"tags cut off at the end", "~CL255000", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiLabel* b = Label(("B" + std::to_string(n++)).c_str(), c.text);
        b->SetFontSize(6);
        GuiFrame();
        EXPECT_GE(b->GetLines().Count(), c.minLines) << c.name;
    }
}

TEST_F(LabelScreenTest, MoreLinesThanASurfaceCanBeHighStopAtItsLargestSize) {
    FontOracle font(6, 0);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "x~NL~";
    // Guards the premise: the lines must add up to more than a 16-bit size can hold. At 7 pixels a
    // line the total is 35000, at 6 only 30000, which would not reach the limit.
    ASSERT_GT(5000 * font.Height("x"), 32767);
    CGuiLabel* l = Label("Tall", text);
    l->SetFontSize(6);
    GuiFrame();
    // The limit applies to the surface and not to the layout: all 5000 lines are kept.
    EXPECT_EQ(l->GetLines().Count(), 5000u);
    EXPECT_EQ(l->GetHeight(), 32767) << "the largest height a size can give";
    EXPECT_EQ(l->GetWidth(), font.Width("x"));
}

TEST_F(LabelScreenTest, NothingToLayOut) {
    yTestLog log;
    CGuiStyle style = gui->GetDefaultStyle();
    // The style is a copy, so taking its font away leaves the gui's default style, used by the
    // other label, untouched.
    style.fontId = -1;
    auto* noFont = new CGuiLabel(nullptr, "NoFont", &style);
    noFont->SetText("text");
    CGuiLabel* empty = Label("Empty", "");
    empty->SetText("");
    // Two frames show that the labels keep waiting: the need for a layout stays set, so a font or
    // text given later would still be picked up.
    for (int frame = 0; frame < 2; ++frame) GuiFrame();
    EXPECT_EQ(noFont->GetLines().Count(), 0u);
    EXPECT_TRUE(noFont->NeedsRelayout()) << "waits for a font";
    EXPECT_EQ(noFont->GetSurfaceId(), -1);
    EXPECT_EQ(empty->GetLines().Count(), 0u);
    EXPECT_TRUE(empty->NeedsRelayout()) << "waits for a text";
    EXPECT_EQ(empty->GetSurfaceId(), -1);
    // Must come before the direct call to Draw, which logs a message. An empty log here shows that
    // ordinary frames pass over labels without a surface quietly.
    EXPECT_TRUE(log.Messages().empty()) << log.Dump();
    empty->Draw(nullptr);
    EXPECT_TRUE(log.Has("CGuiLabel::Draw() no vaild surface handle !")) << log.Dump();
}
