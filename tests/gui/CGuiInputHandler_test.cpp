// Input routing without a display: pointer focus, activation, keys, and the arrow
// navigation table over a column and a row of buttons.

#include "gui/CGuiInputHandler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"
#include "yGuiTestSupport.h"

using guitest::Count;
using guitest::CountPrefix;
using guitest::Journal;
using guitest::JournalText;
using guitest::Key;
using guitest::Motion;
using guitest::MouseButton;
using guitest::TrackedButton;

namespace {

// All buttons of a test share this counter, so it tells how often something was clicked; which
// button it was has to come from the journal.
int clicks = 0;
int CountClick() { return ++clicks; }

// Sets up a CGui without the screen fixture, so nothing here is drawn. An element registers with
// the current CGui as it is constructed, which is why the tests create elements with new and never
// delete them. TearDown deletes whatever gui points to at the end, so a test may replace it if it
// deletes the old one first.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        clicks = 0;
        gui = new CGui;
        gui->Init();
        gui->SetStickyFocus(false);
    }
    void TearDown() override { delete gui; }

    // A button at (x, y) of w x h that counts its clicks.
    TrackedButton* Button(const char* name, int x, int y, int w = 100, int h = 20) {
        auto* b = new TrackedButton(name);
        b->SetPosition(x, y);
        b->SetSize(int16_t(w), int16_t(h), false);
        b->SetCallback(CountClick);
        return b;
    }
    // Takes the event by value so that the result of Motion or Key can be passed straight in and
    // still has an address for HandleEvent. The result tells whether the gui consumed the event.
    bool Send(SDL_Event e) { return gui->GetInputHandler()->HandleEvent(&e); }
    std::string FocusName() const { return gui->GetFocus() ? gui->GetFocus()->LogName() : "none"; }

    CGui* gui = nullptr;
};

}  // namespace

TEST_F(InputTest, ThePointerGivesTheFocusEdgesIncluded) {
    Button("A", 10, 10, 100, 20);
    struct Case {
        int x, y;
        bool inside;
    };
    // A covers x 10 to 110 and y 10 to 30: 10 + 100 = 110 and 10 + 20 = 30 still count as inside,
    // while 9, 111 and 31 are the first values outside.
    const Case cases[] = {{10, 10, true},  {110, 30, true},  {60, 20, true}, {9, 10, false},
                          {111, 10, false}, {10, 31, false}, {10, 9, false}};
    for (const Case& c : cases) {
        // Without this, the focus left by the case before could let a hit pass that the pointer
        // did not cause.
        gui->SetFocus(nullptr);
        const bool consumed = Send(Motion(c.x, c.y));
        EXPECT_EQ(consumed, c.inside) << "pointer at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(FocusName(), c.inside ? "A" : "none") << "pointer at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(InputTest, OverlappingElementsGiveTheFocusToTheLaterOne) {
    Button("A", 0, 0, 100, 100);
    Button("B", 50, 50, 100, 100);
    Send(Motion(75, 75));
    EXPECT_EQ(FocusName(), "B");
    Send(Motion(25, 25));
    EXPECT_EQ(FocusName(), "A");
    // (75, 75) lies in both squares and (25, 25) only in A. The journal shows that A was not
    // focused in passing on the first motion, and that B loses the focus before A gains it.
    EXPECT_EQ(JournalText(), "focus+:B focus-:B focus+:A");
}

TEST_F(InputTest, StickyFocusOffTakesTheFocusAwayWhenThePointerLeaves) {
    Button("A", 0, 0);
    Button("B", 0, 50);
    Send(Motion(5, 5));
    // Taking the focus away does not count as consuming the motion.
    EXPECT_FALSE(Send(Motion(300, 300))) << "nothing under the pointer";
    EXPECT_EQ(FocusName(), "none");
    Send(Motion(5, 5));
    Send(Motion(5, 55));
    EXPECT_EQ(FocusName(), "B") << "onto another button";

    gui->SetStickyFocus(true);
    Send(Motion(300, 300));
    EXPECT_EQ(FocusName(), "B") << "sticky focus stays";
}

TEST_F(InputTest, DisabledElementsAndLabelsNeverTakeTheFocusFromThePointer) {
    Button("A", 0, 0)->SetEnabled(false);
    auto* label = new CGuiLabel(nullptr, "label", nullptr);
    label->SetPosition(0, 100);
    label->SetSize(100, 20, false);
    // Both points lie inside an element, (5, 5) in the disabled button and (5, 105) in the label,
    // so it is not their position that keeps the focus away.
    EXPECT_FALSE(Send(Motion(5, 5)));
    EXPECT_FALSE(Send(Motion(5, 105)));
    EXPECT_EQ(FocusName(), "none");
}

TEST_F(InputTest, ReleasingTheLeftButtonOverTheFocusActivatesIt) {
    TrackedButton* a = Button("A", 0, 0);
    Send(Motion(5, 5));
    EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5))) << "pressing does nothing";
    EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5))) << "the right button is the application's";
    EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5)));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5)));
    EXPECT_EQ(clicks, 1);

    // With sticky focus A stays focused, so the release at x 200, beyond A's right edge at 100, is
    // refused for its position alone.
    gui->SetStickyFocus(true);
    EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 5))) << "released outside";
    EXPECT_EQ(clicks, 1);
    // Disabling leaves the focus where it is, so the release has to be refused for the button's
    // state. The single activate entry below shows that the refused releases did not reach A's
    // activation.
    a->SetEnabled(false);
    EXPECT_EQ(gui->GetFocus(), a);
    EXPECT_FALSE(Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5))) << "a disabled focus";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Count("activate:A"), 1);
    EXPECT_FALSE(gui->GetInputHandler()->HandleEvent(nullptr));
}

TEST_F(InputTest, ReturnSpaceAndKeypadEnterClickTheFocusedButtonOnPressOnly) {
    TrackedButton* a = Button("A", 0, 0);
    Button("B", 0, 50);
    const SDLKey keys[] = {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER};
    for (SDLKey k : keys) {
        clicks = 0;
        gui->SetFocus(nullptr);
        EXPECT_FALSE(Send(Key(SDL_KEYDOWN, k))) << "no focus, key " << int(k);
        gui->SetFocus(a);
        EXPECT_FALSE(Send(Key(SDL_KEYUP, k))) << "released, key " << int(k);
        EXPECT_EQ(clicks, 0) << "key " << int(k);
        // Drops what the steps above recorded, so that the count below covers the press alone. B
        // was registered after A, so one entry means that the walk ended when A consumed the key.
        Journal().clear();
        EXPECT_TRUE(Send(Key(SDL_KEYDOWN, k))) << "pressed, key " << int(k);
        EXPECT_EQ(clicks, 1) << "key " << int(k);
        EXPECT_EQ(CountPrefix("key "), 1) << "the later button is not asked: " << JournalText();
    }
    EXPECT_FALSE(Send(Key(SDL_KEYDOWN, SDLK_a)));
    EXPECT_EQ(clicks, 1);
}

// ---- arrow navigation ------------------------------------------------------------------

namespace {

// Column C0..C3 at x 5, y 30, 55, 80, 105 (100 x 20, as the camera menu's buttons stand),
// registered top to bottom; row R0..R3 at y 300, x 10, 120, 230, 340, left to right.
struct NavCase {
    const char* name;
    const char* scene;              // "column" or "row"
    std::set<std::string> disabled;
    const char* start;              // focused element, or "none"
    SDLKey key;
    const char* expected;           // focus afterwards
};

}  // namespace

class NavigationTest : public InputTest {};

// Up and left move one step, while down and right run to the end. The buttons see the key in
// registration order: from C3, up gives the focus to C2, which the walk has already passed, so it
// stays there; from C0, down reaches a button still to come, which moves it on. The expected
// values therefore hold only for buttons created in this order.
TEST_F(NavigationTest, TheTable) {
    const NavCase cases[] = {
        // A down-arrow goes on from each button that receives the focus later in the
        // walk: it ends at the lowest enabled button of the column.
        {"down from the top", "column", {}, "C0", SDLK_DOWN, "C3"},
        {"down from the middle", "column", {}, "C1", SDLK_DOWN, "C3"},
        {"down from the bottom", "column", {}, "C3", SDLK_DOWN, "C3"},
        {"down over a disabled one", "column", {"C2"}, "C0", SDLK_DOWN, "C3"},
        {"down to the lowest enabled", "column", {"C3"}, "C0", SDLK_DOWN, "C2"},
        {"down with all below disabled", "column", {"C1", "C2", "C3"}, "C0", SDLK_DOWN, "C0"},
        {"up from the bottom", "column", {}, "C3", SDLK_UP, "C2"},
        {"up from the middle", "column", {}, "C2", SDLK_UP, "C1"},
        {"up from the top", "column", {}, "C0", SDLK_UP, "C0"},
        {"up over a disabled one", "column", {"C2"}, "C3", SDLK_UP, "C1"},
        {"right in a column", "column", {}, "C1", SDLK_RIGHT, "C1"},
        {"left in a column", "column", {}, "C1", SDLK_LEFT, "C1"},
        {"right from the left end", "row", {}, "R0", SDLK_RIGHT, "R3"},
        {"right over a disabled one", "row", {"R1"}, "R0", SDLK_RIGHT, "R3"},
        {"right to the rightmost enabled", "row", {"R3"}, "R1", SDLK_RIGHT, "R2"},
        {"right from the right end", "row", {}, "R3", SDLK_RIGHT, "R3"},
        {"left from the right end", "row", {}, "R3", SDLK_LEFT, "R2"},
        {"left over a disabled one", "row", {"R2"}, "R3", SDLK_LEFT, "R1"},
        {"left from the left end", "row", {}, "R0", SDLK_LEFT, "R0"},
        {"up in a row", "row", {}, "R1", SDLK_UP, "R1"},
        {"down in a row", "row", {}, "R1", SDLK_DOWN, "R1"},
        {"no focus", "column", {}, "none", SDLK_DOWN, "none"},
        {"no focus in a row", "row", {}, "none", SDLK_RIGHT, "none"},
    };
    for (const NavCase& c : cases) {
        // A fresh CGui for each case, because the same names come back and disabled buttons must
        // not carry over. The sticky setting goes with the old CGui and has to be made again.
        delete gui;
        gui = new CGui;
        gui->SetStickyFocus(false);
        const bool column = std::string(c.scene) == "column";
        for (int n = 0; n < 4; ++n) {
            const std::string name = (column ? "C" : "R") + std::to_string(n);
            TrackedButton* b = column ? Button(name.c_str(), 5, 25 * n + 30) : Button(name.c_str(), 10 + 110 * n, 300);
            if (c.disabled.count(name)) b->SetEnabled(false);
        }
        if (std::string(c.start) != "none") gui->SetFocus(gui->FindObject(c.start));
        // Arrows act on release. The release returns false even when the focus moves, so only the
        // focus itself can show that navigation took place.
        EXPECT_FALSE(Send(Key(SDL_KEYDOWN, c.key))) << c.name << ": a press does not navigate";
        EXPECT_EQ(FocusName(), c.start) << c.name << ": a press does not navigate";
        EXPECT_FALSE(Send(Key(SDL_KEYUP, c.key))) << c.name << ": navigation consumes nothing";
        EXPECT_EQ(FocusName(), c.expected) << c.name;
    }
}

// E's centre is 100 + 100 / 2 = 150. A's is 50, a distance of 100, and B's is 140, a distance of
// 10; both bottoms are at 120.
TEST_F(NavigationTest, LevelBottomsGoToTheNearestCentre) {
    // Above E (centre x 150): A and B share their bottom edge; B's centre is nearer.
    for (int order = 0; order < 2; ++order) {
        // Trying both orders rules out a tie settled by whichever button is met first or last.
        delete gui;
        gui = new CGui;
        if (order == 0) {
            Button("A", 0, 100);
            Button("B", 90, 100);
        } else {
            Button("B", 90, 100);
            Button("A", 0, 100);
        }
        TrackedButton* e = Button("E", 100, 200);
        gui->SetFocus(e);
        Send(Key(SDL_KEYUP, SDLK_UP));
        EXPECT_EQ(FocusName(), "B") << "registration order " << order;
    }
}

TEST_F(NavigationTest, ElementsThatAreNotFocusableAreNoCandidates) {
    TrackedButton* top = Button("C0", 5, 30);
    auto* label = new CGuiLabel(nullptr, "label", nullptr);  // not focusable
    label->SetPosition(5, 60);
    label->SetSize(100, 20, false);
    // Enabled and directly below C0, the label would qualify by place and state, so only its not
    // being focusable rules it out.
    label->SetEnabled(true);
    gui->SetFocus(top);
    Send(Key(SDL_KEYUP, SDLK_DOWN));
    EXPECT_EQ(FocusName(), "C0");
}

TEST_F(NavigationTest, ArrowsFromTheKeyboardAndThePointerTogether) {
    // The camera menu's use: pointer onto a button, then the arrows.
    for (int n = 0; n < 3; ++n) Button(("C" + std::to_string(n)).c_str(), 5, 25 * n + 30);
    Send(Motion(20, 60));
    EXPECT_EQ(FocusName(), "C1");
    Send(Key(SDL_KEYUP, SDLK_UP));
    EXPECT_EQ(FocusName(), "C0");
    // One release runs from C0 past C1 to C2, since both come later in the walk.
    Send(Key(SDL_KEYUP, SDLK_DOWN));
    EXPECT_EQ(FocusName(), "C2");
    Send(Key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Count("click:C2"), 1);
}

// ---- positions near the limits of int32 ----------------------------------------------

namespace {

struct Placed {
    const char* name;
    int32_t x, y, w, h;
};

}  // namespace

TEST_F(NavigationTest, EdgesAndCentresNearTheLimitsOfInt32AreExact) {
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    struct Case {
        const char* name;
        std::vector<Placed> buttons;  // registered in this order; E has the focus
        SDLKey key;
        const char* expected;
    };
    const Case cases[] = {
        // B's bottom edge lies past INT32_MAX: it passes A's top edge plus E's height.
        {"up: a bottom edge past INT32_MAX",
         {{"A", 0, kMax - 100, 100, 20}, {"B", 0, kMax - 10, 100, 20}, {"E", 0, kMax - 5, 100, 20}}, SDLK_UP, "B"},
        // A's top edge plus E's height lies past INT32_MAX; B's bottom edge is below it.
        {"down: the best's top plus the height past INT32_MAX",
         {{"A", 0, kMax - 10, 100, 20}, {"B", 0, 100, 100, 20}, {"E", 0, 0, 100, 20}}, SDLK_DOWN, "B"},
        // Level bottoms: B's centre is 2^31 + 1000 from E's, A's nearly 2^32.
        {"up, level bottoms: distances across the whole range",
         {{"B", 1000, 100, 100, 20}, {"A", kMax - 100, 100, 100, 20}, {"E", kMin, 200, 100, 20}}, SDLK_UP, "B"},
        {"up, level bottoms: the other order",
         {{"A", kMax - 100, 100, 100, 20}, {"B", 1000, 100, 100, 20}, {"E", kMin, 200, 100, 20}}, SDLK_UP, "B"},
        // E's own bottom edge lies past INT32_MAX: R's bottom edge is inside E's band.
        {"right: a band that ends past INT32_MAX",
         {{"R", 200, kMax - 15, 100, 10}, {"E", 0, kMax - 10, 100, 20}}, SDLK_RIGHT, "R"},
        {"left: a band that ends past INT32_MAX",
         {{"L", kMin, kMax - 15, 100, 10}, {"E", 0, kMax - 10, 100, 20}}, SDLK_LEFT, "L"},
        // Centres of elements whose width runs past INT32_MAX.
        {"down, level bottoms: a centre past INT32_MAX",
         {{"A", kMax - 10, 100, 30000, 20}, {"B", -20000, 100, 100, 20}, {"E", kMax - 20000, 0, 100, 20}}, SDLK_DOWN,
         "A"},
    };
    for (const Case& c : cases) {
        delete gui;
        gui = new CGui;
        for (const Placed& p : c.buttons) Button(p.name, p.x, p.y, p.w, p.h);
        gui->SetFocus(gui->FindObject("E"));
        Send(Key(SDL_KEYUP, c.key));
        EXPECT_EQ(FocusName(), c.expected) << c.name;
    }
}

TEST_F(InputTest, ScreenPositionsNearTheLimitsOfInt32AreSummedExactlyAndKeptInRange) {
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    struct Case {
        const char* name;
        std::vector<Placed> chain;  // outermost first; each the parent of the next
        yRect expected;             // the innermost element's screen rectangle
    };
    const Case cases[] = {
        {"past INT32_MAX and INT32_MIN: kept at the limits", {{"P", kMax - 10, kMin + 10, 0, 0}, {"C", 100, -100, 7, 9}},
         yRect(kMax, kMin, 7, 9)},
        {"passing a limit on the way, ending inside", {{"P", kMax, 0, 0, 0}, {"C", kMax, 5, 0, 0}, {"G", kMin, 5, 3, 4}},
         yRect(kMax - 1, 10, 3, 4)},
        {"the limits themselves", {{"P", kMax, kMin, 0, 0}, {"C", 0, 0, 1, 1}}, yRect(kMax, kMin, 1, 1)},
    };
    for (const Case& c : cases) {
        delete gui;
        gui = new CGui;
        CGuiObject* parent = nullptr;
        for (const Placed& p : c.chain) {
            auto* b = new TrackedButton(p.name, parent);
            b->SetPosition(p.x, p.y);
            b->SetSize(int16_t(p.w), int16_t(p.h), false);
            parent = b;
        }
        EXPECT_EQ(parent->GetScreenRect(), c.expected) << c.name;
        // The pointer, always within 16 bits, is over none of them.
        EXPECT_FALSE(Send(Motion(0, 0))) << c.name;
        EXPECT_FALSE(Send(Motion(32767, 32767))) << c.name;
        EXPECT_EQ(FocusName(), "none") << c.name;
    }
}

TEST_F(NavigationTest, BottomEdgesDecideBetweenButtonsOfDifferentHeights) {
    // E has the focus and is registered last, so that the walk ends with it. Up: a later
    // candidate C replaces the best B when C's bottom edge lies below B's top edge plus
    // E's height and differs from B's bottom edge; down: above it. Level bottom edges go
    // to the nearer centre. Left and right: bottom edges within E's top and bottom edge.
    struct Case {
        const char* name;
        std::vector<Placed> buttons;
        SDLKey key;
        const char* expected;
    };
    const Case cases[] = {
        // B's top plus E's height is 120; C's bottom edge 140 passes it, B's own is 150.
        {"up: past the best's top plus E's height, above the best's bottom",
         {{"B", 0, 100, 100, 50}, {"C", 0, 120, 100, 20}, {"E", 0, 200, 100, 20}}, SDLK_UP, "C"},
        // E is 10 high: the reach is 110, less than B's bottom edge 120.
        {"up: E's height, not the best's",
         {{"B", 0, 100, 100, 20}, {"C", 0, 90, 100, 25}, {"E", 0, 200, 100, 10}}, SDLK_UP, "C"},
        {"up: a bottom edge exactly at the reach does not pass it",
         {{"B", 0, 100, 100, 30}, {"C", 0, 90, 100, 30}, {"E", 0, 200, 100, 20}}, SDLK_UP, "B"},
        {"up: one pixel past the reach",
         {{"B", 0, 100, 100, 30}, {"C", 0, 90, 100, 31}, {"E", 0, 200, 100, 20}}, SDLK_UP, "C"},
        // Level bottom edges (120) from different tops: the nearer centre wins.
        {"up: level bottoms of different heights go by the centre",
         {{"B", 300, 100, 100, 20}, {"C", 0, 90, 100, 30}, {"E", 0, 200, 100, 20}}, SDLK_UP, "C"},
        // Both bottom edges (140) pass B's top plus E's height (120): still level, so the
        // nearer centre (B's) keeps the place.
        {"up: level bottoms past the reach go by the centre too",
         {{"B", 0, 100, 100, 40}, {"C", 300, 120, 100, 20}, {"E", 0, 200, 100, 20}}, SDLK_UP, "B"},
        {"up: level bottoms at equal distances: the first keeps its place",
         {{"B", -100, 100, 100, 20}, {"C", 100, 90, 100, 30}, {"E", 0, 200, 100, 20}}, SDLK_UP, "B"},
        {"down: level bottoms above the reach go by the centre too",
         {{"B", 0, 100, 100, 10}, {"C", 300, 105, 100, 5}, {"E", 0, 0, 100, 20}}, SDLK_DOWN, "B"},
        // Down from E at 0: B's top plus E's height is 120, C's bottom edge 130 is not
        // above it, though above B's bottom edge 150.
        {"down: not above the best's top plus E's height",
         {{"B", 0, 100, 100, 50}, {"C", 0, 105, 100, 25}, {"E", 0, 0, 100, 20}}, SDLK_DOWN, "B"},
        // E is 40 high: the reach is 140, beyond B's bottom edge 120.
        {"down: E's height, not the best's",
         {{"B", 0, 100, 100, 20}, {"C", 0, 105, 100, 25}, {"E", 0, 0, 100, 40}}, SDLK_DOWN, "C"},
        {"down: a bottom edge exactly at the reach is not above it",
         {{"B", 0, 100, 100, 30}, {"C", 0, 110, 100, 10}, {"E", 0, 0, 100, 20}}, SDLK_DOWN, "B"},
        {"down: one pixel above the reach",
         {{"B", 0, 100, 100, 30}, {"C", 0, 110, 100, 9}, {"E", 0, 0, 100, 20}}, SDLK_DOWN, "C"},
        // E spans 100..140. R1's top is above the band but its bottom edge (110) in it;
        // R0's top is in the band but its bottom edge (160) below it.
        {"right: the bottom edge must lie in the band, not the top",
         {{"R0", 150, 120, 100, 40}, {"R1", 300, 50, 100, 60}, {"E", 0, 100, 100, 40}}, SDLK_RIGHT, "R1"},
        {"left: the bottom edge must lie in the band, not the top",
         {{"L0", -150, 120, 100, 40}, {"L1", -300, 50, 100, 60}, {"E", 0, 100, 100, 40}}, SDLK_LEFT, "L1"},
        {"right: bottom edges on E's top and bottom edge are in the band",
         {{"R0", 300, 80, 100, 20}, {"E", 0, 100, 100, 40}}, SDLK_RIGHT, "R0"},
        {"right: a bottom edge on E's bottom edge is in the band",
         {{"R0", 300, 130, 100, 10}, {"E", 0, 100, 100, 40}}, SDLK_RIGHT, "R0"},
        {"right: one pixel above E's top edge is out",
         {{"R0", 300, 79, 100, 20}, {"E", 0, 100, 100, 40}}, SDLK_RIGHT, "E"},
        {"right: one pixel below E's bottom edge is out",
         {{"R0", 300, 131, 100, 10}, {"E", 0, 100, 100, 40}}, SDLK_RIGHT, "E"},
    };
    for (const Case& c : cases) {
        delete gui;
        gui = new CGui;
        for (const Placed& p : c.buttons) Button(p.name, p.x, p.y, p.w, p.h);
        gui->SetFocus(gui->FindObject("E"));
        Send(Key(SDL_KEYUP, c.key));
        EXPECT_EQ(FocusName(), c.expected) << c.name;
    }
}
