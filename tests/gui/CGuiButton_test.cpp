// Buttons on the screen: layout with the real font, the composed picture read back from
// the display (normal, focused, disabled, background, border), and texts of any bytes.

#include "gui/CGuiButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "yGuiTestSupport.h"
#include "yTestLog.h"

using guitest::ComparePicture;
using guitest::ElementPicture;
using guitest::FontOracle;
using guitest::LineTexts;
using guitest::Lines;
using guitest::Mask;

namespace {

// The tests create buttons with new, never delete them and never hand them to the gui themselves,
// yet GuiFrame lays them out and draws them. Several buttons can therefore be on the screen at
// once within a test.
class ButtonScreenTest : public guitest::GuiScreenTest {
public:
    // A button styled as the camera menu styles its device buttons.
    CGuiButton* CameraButton(const char* name, const char* text, int x = 5, int y = 30) {
        // A null style stands for the gui's default one, which the helper on the next line then
        // changes.
        auto* b = new CGuiButton(nullptr, name, nullptr);
        guitest::StyleAsCameraButton(b, 0, text, false);
        b->SetPosition(x, y);
        return b;
    }
    // A button laid out at width w (it has that size, no surface, when it is laid out).
    CGuiButton* Narrow(const char* name, const std::string& text, int w) {
        auto* b = new CGuiButton(nullptr, name, nullptr);
        // Has to happen before the first GuiFrame, which does the layout. A width of 0 means the
        // default of 1000 pixels, and the cast limits w to what 16 bits hold.
        b->SetSize(int16_t(w), 0, false);
        b->SetText(text.c_str());
        return b;
    }
};

}  // namespace

TEST_F(ButtonScreenTest, OneLineGetsASurfaceOfExactlyTheRenderedLine) {
    // The oracle measures text independently of the button, so its size has to be the one the
    // button is drawn in: 15 for the camera style, 16 for buttons that keep the default.
    FontOracle font(15, 0);
    ASSERT_TRUE(font.Ok());
    CGuiButton* b = CameraButton("ButtonCam00", "  Logitech HD Webcam  ");
    GuiFrame();
    EXPECT_EQ(LineTexts(b->GetLines()), "[Logitech HD Webcam  ]") << "leading spaces dropped, trailing kept";
    const std::string line = "Logitech HD Webcam  ";
    EXPECT_EQ(b->GetWidth(), font.Width(line));
    EXPECT_EQ(b->GetHeight(), font.Height(line));
    const CGuiTextLine* l = Lines(b->GetLines())[0];
    EXPECT_EQ(l->width, font.Width(line));
    EXPECT_EQ(l->height, font.Height(line));
    // An id of -1 means no surface. The line has its normal and its highlight picture from the
    // first layout on, before it was ever focused.
    EXPECT_NE(l->normalSurfaceId, -1);
    EXPECT_NE(l->highlightSurfaceId, -1);
    EXPECT_EQ(l->shadowSurfaceId, -1) << "no shadow in the style";
}

// Each case makes a button, draws it, changes its state and draws it again. The picture on the
// screen is then compared with one put together from the oracle's glyph masks and the expected
// colours.
TEST_F(ButtonScreenTest, PicturesReadBackFromTheScreen) {
    FontOracle font(15, 0);
    ASSERT_TRUE(font.Ok());
    const yTestColor black{0, 0, 0}, white{255, 255, 255}, grey{150, 150, 150}, light{200, 200, 200};
    struct Case {
        const char* name;
        std::function<CGuiButton*(ButtonScreenTest*)> make;
        std::function<void(CGui*, CGuiButton*)> then;  // between the first and the checked frame
        yTestColor text;
        bool background;
        bool border;
        int fontSize;
    };
    const Case cases[] = {
        {"normal", [](ButtonScreenTest* t) { return t->CameraButton("B0", "  Camera  "); },
         [](CGui*, CGuiButton*) {}, black, true, true, 15},
        {"focused shows the highlight", [](ButtonScreenTest* t) { return t->CameraButton("B1", "  Camera  "); },
         [](CGui* g, CGuiButton* b) { g->SetFocus(b); }, white, true, true, 15},
        {"focus lost again", [](ButtonScreenTest* t) { return t->CameraButton("B2", "  Camera  "); },
         [](CGui* g, CGuiButton* b) {
             // No frame runs between the two calls, so the highlight is never drawn here; what
             // counts is the state at the next frame.
             g->SetFocus(b);
             g->SetFocus(nullptr);
         },
         black, true, true, 15},
        {"disabled while focused draws in its normal colours",
         [](ButtonScreenTest* t) { return t->CameraButton("B3", "  Camera  "); },
         [](CGui* g, CGuiButton* b) {
             // The focus is set first, because a focused button would otherwise show the white
             // highlight; being disabled has to win over it.
             g->SetFocus(b);
             b->SetEnabled(false);
         },
         black, true, true, 15},
        {"the default style: no background, no border",
         [](ButtonScreenTest*) {
             auto* b = new CGuiButton(nullptr, "B4", nullptr);
             b->SetPosition(5, 30);
             // Written without the leading spaces of the other cases, which the layout drops
             // anyway, so one expected size and mask serves them all.
             b->SetText("Camera  ");
             b->SetFontSize(15);
             return b;
         },
         [](CGui*, CGuiButton*) {}, light, false, false, 15},
    };
    for (const Case& c : cases) {
        CGuiButton* b = c.make(this);
        // The first frame lays the button out and gives it its surfaces, so the change that
        // follows meets a finished button, as it would in use.
        GuiFrame();
        c.then(gui, b);
        GuiFrame();
        yScreenPicture screen(*gfx);
        ASSERT_TRUE(screen.Valid());
        ElementPicture e;
        e.x0 = 5;
        e.y0 = 30;
        e.w = font.Width("Camera  ");
        e.h = font.Height("Camera  ");
        e.lines.push_back(Mask(font, "Camera  ", 0, 0));
        e.text = c.text;
        e.background = c.background;
        e.fill = grey;
        e.border = c.border;
        e.borderColor = light;
        EXPECT_EQ(b->GetWidth(), e.w) << c.name;
        EXPECT_EQ(b->GetHeight(), e.h) << c.name;
        EXPECT_EQ(ComparePicture(screen, e), "") << c.name;
        // Each case draws at (5, 30), so a button left behind would share the place with the next
        // one and could spoil its picture.
        gui->RemoveObject(b);
    }
}

TEST_F(ButtonScreenTest, LinesStandCentredOneUnderTheOther) {
    FontOracle font(16, 0);
    ASSERT_TRUE(font.Ok());
    // A line breaks once its width reaches the limit. With the limit at the width of "aaaa a", the
    // sixth character of "aaaa aa" reaches it and the break goes back to the space.
    const int w = font.Width("aaaa a");
    ASSERT_LT(font.Width("aaaa "), w);
    CGuiButton* b = Narrow("B", "aaaa aa", w);
    b->SetPosition(40, 100);
    b->SetBackground(true, yPackColor(0, 0, 128));
    GuiFrame();
    ASSERT_EQ(LineTexts(b->GetLines()), "[aaaa ][aa]") << "the break comes after the last space";
    const int w0 = font.Width("aaaa "), w1 = font.Width("aa"), h = font.Height("a");
    // The button shrinks to its widest line, so it ends up narrower than the width it was laid out
    // at.
    EXPECT_EQ(b->GetWidth(), w0) << "the widest line";
    EXPECT_EQ(b->GetHeight(), 2 * h);
    ElementPicture e;
    e.x0 = 40;
    e.y0 = 100;
    e.w = w0;
    e.h = 2 * h;
    e.lines.push_back(Mask(font, "aaaa ", 0, 0));
    // The narrower line is shifted by half the difference, rounded down: 27 spare pixels would put
    // it 13 to the right. The first line is the widest and starts at 0.
    e.lines.push_back(Mask(font, "aa", (w0 - w1) / 2, h));
    e.text = {200, 200, 200};
    e.background = true;
    e.fill = {0, 0, 128};
    GuiFrame();
    yScreenPicture screen(*gfx);
    EXPECT_EQ(ComparePicture(screen, e), "");
}

TEST_F(ButtonScreenTest, InASurfaceTallerThanTheTextOnlyAlignmentThreeCentresVertically) {
    // A surface of its own, larger than the text, before the first drawing: alignments
    // 0, 1 and 2 put the lines at the top (left, right, centred), 3 centres the block of
    // lines both ways, and any other alignment keeps x 0.
    FontOracle font(16, 0);
    ASSERT_TRUE(font.Ok());
    const int h = font.Height("a");
    struct Case {
        int alignment;
        const char* text;
        int w, h;  // the surface
    };
    const int narrow = font.Width("aaaa a");
    const Case cases[] = {
        {0, "Hi", 120, 50}, {1, "Hi", 120, 50}, {2, "Hi", 120, 50}, {3, "Hi", 120, 50}, {5, "Hi", 120, 50},
        {0, "aaaa aa", narrow, 3 * h}, {1, "aaaa aa", narrow, 3 * h}, {2, "aaaa aa", narrow, 3 * h},
        {3, "aaaa aa", narrow, 3 * h + 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiStyle style = gui->GetDefaultStyle();
        style.alignment = c.alignment;
        auto* b = new CGuiButton(nullptr, ("V" + std::to_string(n++)).c_str(), &style);
        b->SetPosition(40, 100);
        b->SetSize(int16_t(c.w), int16_t(c.h), true);
        b->SetText(c.text);
        b->SetBackground(true, yPackColor(0, 0, 128));
        GuiFrame();
        GuiFrame();
        const std::string name = "alignment " + std::to_string(c.alignment) + ", " + c.text;
        const std::vector<std::string> texts =
            std::string(c.text) == "Hi" ? std::vector<std::string>{"Hi"} : std::vector<std::string>{"aaaa ", "aa"};
        ASSERT_EQ(Lines(b->GetLines()).size(), texts.size()) << name;
        ASSERT_EQ(b->GetWidth(), c.w) << name << ": the surface keeps its size";
        ASSERT_EQ(b->GetHeight(), c.h) << name;
        const int top = c.alignment == 3 ? (c.h - int(texts.size()) * h) / 2 : 0;
        ElementPicture e;
        e.x0 = 40;
        e.y0 = 100;
        e.w = c.w;
        e.h = c.h;
        for (size_t i = 0; i < texts.size(); ++i) {
            const int lw = font.Width(texts[i]);
            int x = 0;
            if (c.alignment == 1) x = c.w - lw;
            if (c.alignment == 2 || c.alignment == 3) x = (c.w - lw) / 2;
            e.lines.push_back(Mask(font, texts[i], x, int(i) * h + top));
        }
        e.text = {200, 200, 200};
        e.background = true;
        e.fill = {0, 0, 128};
        yScreenPicture screen(*gfx);
        ASSERT_TRUE(screen.Valid());
        EXPECT_EQ(ComparePicture(screen, e), "") << name;
        gui->RemoveObject(b);
    }
}

// In the expected texts each line stands in brackets, so "" means no line at all, while "[]" would
// be one empty line.
TEST_F(ButtonScreenTest, WrappingAndCutting) {
    FontOracle font(16, 0);
    ASSERT_TRUE(font.Ok());
    struct Case {
        const char* name;
        std::string text;
        int width;
        const char* expected;
    };
    const int word = font.Width("aaaa a");
    const int three = font.Width("aaa");
    const int four = font.Width("aaaa");
    // The expected breaks hold only if the font's widths relate like this, so a font that differs
    // stops the test here instead of failing case by case. The last two conditions place the end
    // of the second "aaaa": with the space before it measured, three letters still fit and the
    // fourth reaches the width.
    ASSERT_LT(font.Width("aaaa "), word);
    ASSERT_LT(font.Width("aa"), three);
    ASSERT_LT(font.Width(" aaa"), four);
    ASSERT_GE(font.Width(" aaaa"), four);
    const Case cases[] = {
        {"breaks after the last space before the overflowing word", "aaaa aaaa aaaa", word,
         "[aaaa ][aaaa ][aaaa]"},
        {"a word wider than the width is cut where it overflows", "aaaaaaaaaa", three, "[aaa][aaa][aaa][a]"},
        {"a line after a full one drops its one leading space", "aaaa aaaa", four, "[aaaa][aaaa]"},
        {"fits at the default width of 1000", "  aaaa bbbb  ", 0, "[aaaa bbbb  ]"},
        {"a percent sign is a character", "%s%n%%", 0, "[%s%n%%]"},
        {"tags mean nothing to a button", "~NL~x~CL25", 0, "[~NL~x~CL25]"},
        {"only spaces", "     ", 0, ""},
        {"empty", "", 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiButton* b = Narrow(("W" + std::to_string(n++)).c_str(), c.text, c.width);
        GuiFrame();
        EXPECT_EQ(LineTexts(b->GetLines()), c.expected) << c.name;
    }
}

TEST_F(ButtonScreenTest, LaterTextsAreLaidOutWithinTheFirstSize) {
    FontOracle font(16, 0);
    CGuiButton* b = Narrow("B", "aaaa", 0);
    GuiFrame();
    const int w = b->GetWidth();
    const int h = b->GetHeight();
    ASSERT_EQ(w, font.Width("aaaa"));
    // The first layout had 1000 pixels to work with, where this text would fit on one line. Now it
    // has only the width of "aaaa", and the second line adds nothing to the button's height.
    b->SetText("aaaa aaaa");
    GuiFrame();
    EXPECT_EQ(LineTexts(b->GetLines()), "[aaaa][aaaa]") << "the surface's width is the layout width now";
    EXPECT_EQ(b->GetWidth(), w) << "the surface keeps its size";
    EXPECT_EQ(b->GetHeight(), h);
}

TEST_F(ButtonScreenTest, WithoutAFontNothingIsLaidOutAndEveryFrameSaysSo) {
    yTestLog log;
    // A copy, so taking the font away affects this button alone and not the gui's default style.
    CGuiStyle style = gui->GetDefaultStyle();
    style.fontId = -1;
    auto* b = new CGuiButton(nullptr, "B", &style);
    b->SetText("Hi");
    for (int frame = 0; frame < 3; ++frame) GuiFrame();
    // The counts over three frames differ: the failed layout and the missing surface are reported
    // once, the failed draw in each frame. A log that repeated the first two would fail here.
    EXPECT_EQ(log.Count("CGuiButton::SetText(Hi) gui-element: B no font id set!"), 1) << log.Dump();
    EXPECT_EQ(log.Count("CGuiButton:DrawUpdate() (object: B) no surface handle !"), 1) << log.Dump();
    EXPECT_EQ(log.Count("CGuiButton::Draw() (object:\"B\") no surface handle! (text or background required!)"), 3)
        << log.Dump();
    EXPECT_TRUE(b->NeedsRelayout()) << "the layout waits for a font";
    EXPECT_EQ(b->GetLines().Count(), 0u);
    EXPECT_EQ(b->GetSurfaceId(), -1);

    // Emptied before each further step, so that the messages of the three frames cannot satisfy or
    // spoil the checks that follow.
    log.Clear();
    b->Draw(nullptr);
    EXPECT_TRUE(log.Has("CGuiButton::Draw() no vaild surface handle !")) << log.Dump();
    b->SetVisible(false);
    log.Clear();
    GuiFrame();
    EXPECT_TRUE(log.Messages().empty()) << "an invisible button draws nothing: " << log.Dump();
}

TEST_F(ButtonScreenTest, ALineThatRendersNothingStopsTheLinesAfterIt) {
    FontOracle font(16, 0);
    yTestLog log;
    // "aaaa" fills the width; the space after it becomes a line of its own, empty once its
    // leading space is dropped, and an empty text renders nothing.
    CGuiButton* b = Narrow("B", "aaaa ", font.Width("aaaa"));
    GuiFrame();
    // The empty brackets show that the second line exists although it has no text, unlike a text
    // of spaces only, which gives no line.
    EXPECT_EQ(LineTexts(b->GetLines()), "[aaaa][]");
    EXPECT_TRUE(log.Has("CGuiButton: B no label of current line!")) << log.Dump();
    EXPECT_EQ(b->GetHeight(), 2 * font.Height("a")) << "both lines counted in the size";
}

TEST_F(ButtonScreenTest, TextsOfAnyBytesAndLength) {
    // 100,000 characters without a space at the default width, in a small font (the
    // picture's size is what the composition costs).
    FontOracle font(6, 0);
    const std::string longText(100000, 'x');
    CGuiButton* b = Narrow("Long", longText, 0);
    b->SetFontSize(6);
    GuiFrame();
    const std::vector<const CGuiTextLine*> lines = Lines(b->GetLines());
    // With a single line the checks on the cut would be skipped and the test would prove nothing
    // about it.
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The text of an empty line may come back as a null pointer, from which a std::string must
        // not be built.
        const std::string t = lines[i]->text.CStr() ? lines[i]->text.CStr() : "";
        joined += t;
        // The last line ends where the text ends, not at the width, so it is left out. If an x
        // were 4 pixels wide, each line would take 250 of them and the text 400 lines.
        if (i + 1 < lines.size()) {
            // Each line is cut at the character that made it reach the width.
            ASSERT_GE(font.Width(t), 1000) << "line " << i;
            ASSERT_LT(font.Width(t.substr(0, t.size() - 1)), 1000) << "line " << i;
        }
    }
    // Joined again, the lines have to give the whole text: no character lost at a cut and none
    // repeated on the next line.
    EXPECT_EQ(joined, longText);
    EXPECT_EQ(b->GetHeight(), int(lines.size()) * font.Height("x"));

    // A width of one pixel: every character a line, the space after "b" an empty one.
    CGuiButton* one = Narrow("One", "ab cd", 1);
    GuiFrame();
    EXPECT_EQ(LineTexts(one->GetLines()), "[a][b][][c][d]");

    // Bytes above 127 and control characters are characters like any other.
    std::string bytes;
    // Starts at 1 because a zero byte would end the C string passed to SetText. The counter is an
    // int, as an 8-bit one could never reach 256 and end the loop.
    for (int c = 1; c < 256; ++c) bytes += char(c);
    CGuiButton* all = Narrow("Bytes", bytes, 0);
    GuiFrame();
    std::string joinedBytes;
    for (const CGuiTextLine* l : Lines(all->GetLines())) joinedBytes += l->text.CStr() ? l->text.CStr() : "";
    EXPECT_EQ(joinedBytes, bytes) << "the one space ends a line, none begins with it";
}

TEST_F(ButtonScreenTest, APositionBeyondTheScreensRangeShowsNowhere) {
    // The screen takes 16-bit positions: an element beyond them is not drawn, rather than
    // drawn where its position wraps (65636 would be 100 again).
    struct Case {
        const char* name;
        int32_t parentX, parentY;  // a label holding the button; no parent when both are 0
        int32_t x, y;              // the button's own position
        bool shows;
    };
    const Case cases[] = {
        {"at (100, 100): drawn", 0, 0, 100, 100, true},
        {"x 65636", 0, 0, 65636, 100, false},
        {"y -65436", 0, 0, 100, -65436, false},
        {"x INT32_MIN + 100", 0, 0, INT32_MIN + 100, 100, false},
        {"a child whose position plus its parent's passes INT32_MAX", INT32_MAX - 10, 100, 100, 0, false},
        {"a child whose position plus its parent's passes INT32_MIN", INT32_MIN + 10, 100, -100, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        CGuiLabel* parent = nullptr;
        if (c.parentX || c.parentY) {
            parent = new CGuiLabel(nullptr, ("P" + std::to_string(n)).c_str(), nullptr);
            parent->SetText("Parent");
            parent->SetPosition(c.parentX, c.parentY);
        }
        auto* b = new CGuiButton(parent, ("B" + std::to_string(n++)).c_str(), nullptr);
        b->SetText("Button");
        b->SetBackground(true, yPackColor(0, 0, 255));
        b->SetPosition(c.x, c.y);
        GuiFrame();
        GuiFrame();
        yScreenPicture screen(*gfx);
        ASSERT_TRUE(screen.Valid());
        int lit = 0;
        for (int y = 0; y < screen.Height(); ++y)
            for (int x = 0; x < screen.Width(); ++x) lit += !(screen.At(x, y) == yTestColor{0, 0, 0});
        EXPECT_EQ(lit > 0, c.shows) << c.name << ": " << lit << " pixels not black";
        gui->RemoveObject(parent ? static_cast<CGuiObject*>(parent) : b);
    }
}
