// The GUI manager and the element base without a display: names, focus, flags, lifetime,
// children, and the joystick edges that Update turns into key events.

#include "gui/CGui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "gui/CGuiButton.h"
#include "gui/CGuiInputHandler.h"
#include "gui/CGuiLabel.h"
#include "input/yInputDevices.h"
#include "yGuiTestSupport.h"
#include "yTestJoysticks.h"
#include "yTestLog.h"

using guitest::Count;
using guitest::Journal;
using guitest::JournalText;
using guitest::Names;
using guitest::TrackedButton;
using guitest::TrackedLabel;

namespace {

// Writes the channels as decimal text so that a failed comparison prints readable numbers: r 1, g
// 2, b 3 becomes "1,2,3".
std::string Rgb(const yRGB& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Gives a test its own manager. A test that wants to see what shutdown does deletes gui itself and
// must then set it to nullptr; TearDown's delete is then a no-op instead of a second deletion.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is shared between tests, so it is emptied before the manager exists;
        // otherwise entries of an earlier test would show up in JournalText() and Count().
        Journal().clear();
        gui = new CGui;
        ASSERT_TRUE(gui->Init());
    }
    void TearDown() override { delete gui; }

    CGui* gui = nullptr;
};

}  // namespace

// Elements can only be deleted by the manager.
static_assert(!std::is_destructible<CGuiButton>::value, "buttons are deleted only by the manager");
static_assert(!std::is_destructible<CGuiLabel>::value, "labels are deleted only by the manager");
static_assert(!std::is_destructible<CGuiObject>::value, "elements are deleted only by the manager");

TEST(GuiTypes, TheTableOfTypeNames) {
    const char* expected[] = {"GUIOT_OBJECT", "GUIOT_BUTTON",   "GUIOT_LABEL",    "GUIOT_LINEEDIT",
                              "GUIOT_SLIDER", "GUIOT_DIALOG",   "GUIOT_INFODIALOG", "GUIOT_CHECKBOX",
                              "GUIOT_CHECKGROUP", "GUIOT_MENUBASE"};
    // This has to stop the test on failure, because the loop indexes expected[] up to GUIOT_COUNT
    // and the array has ten entries; an eleventh type would be read past its end.
    ASSERT_EQ(GUIOT_COUNT, 10);
    for (int code = 0; code < GUIOT_COUNT; ++code) {
        EXPECT_STREQ(kGuiObjectTypeNames[code], expected[code]) << "code " << code;
        EXPECT_STREQ(GuiObjectTypeName(code), expected[code]) << "code " << code;
    }
    // The codes just outside both ends, -1 and 10, go through the function only: it answers null
    // for them, while indexing the table itself with them would be out of bounds.
    EXPECT_EQ(GuiObjectTypeName(-1), nullptr);
    EXPECT_EQ(GuiObjectTypeName(GUIOT_COUNT), nullptr);
    EXPECT_EQ(GUIOT_BUTTON, 1);
    EXPECT_EQ(GUIOT_LABEL, 2);
}

TEST_F(GuiTest, NewElementsStartFromTheDefaultStyleAndFlags) {
    // The constructor registers the element with the manager, which owns it from then on. That is
    // why the tests create elements with a bare new and do not delete them.
    auto* b = new CGuiButton(nullptr, "B", nullptr);
    const CGuiStyle& s = b->GetStyle();
    EXPECT_EQ(s.fontId, 0);
    EXPECT_EQ(s.fontSize, 16);
    EXPECT_EQ(s.fontStyle, 0);
    EXPECT_EQ(Rgb(s.textColor), "200,200,200");
    EXPECT_EQ(Rgb(s.highlightTextColor), "255,255,255");
    EXPECT_EQ(Rgb(s.textBackgroundColor), "0,0,0");
    EXPECT_EQ(s.alignment, 3);
    EXPECT_FALSE(s.shadowOn);
    EXPECT_EQ(Rgb(s.shadowColor), "0,0,0");
    EXPECT_EQ(s.shadowOffset, 0);
    EXPECT_FALSE(s.backgroundOn);
    EXPECT_EQ(Rgb(s.backgroundColor), "0,0,0");
    EXPECT_FALSE(s.borderOn);
    EXPECT_EQ(Rgb(s.borderColor), "150,150,150");

    EXPECT_EQ(b->GetType(), GUIOT_BUTTON);
    EXPECT_TRUE(b->IsEnabled());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(b->IsFocusable());
    EXPECT_FALSE(b->IsFocused());
    EXPECT_TRUE(b->IsRegistered());
    // A new element has yet to be drawn, so it starts with the redraw flag set but without the
    // relayout flag. Tests that look for a flag being set have to clear this one first.
    EXPECT_TRUE(b->NeedsRedraw());
    EXPECT_FALSE(b->NeedsRelayout());
    EXPECT_EQ(b->GetRect(), yRect(0, 0, 0, 0));
    EXPECT_EQ(b->GetSurfaceId(), -1);
    EXPECT_EQ(b->GetWidth(), 0) << "no surface: the rect's width";
    EXPECT_EQ(b->GetHeight(), 0);
    EXPECT_EQ(b->GetCallback(), nullptr);
    EXPECT_EQ(b->Click(), 0) << "no callback";

    auto* l = new CGuiLabel(nullptr, "L", nullptr);
    EXPECT_EQ(l->GetType(), GUIOT_LABEL);
    EXPECT_FALSE(l->IsFocusable());
    EXPECT_FALSE(l->IsEnabled());
    EXPECT_TRUE(l->IsRegistered());

    // A given block is copied over the defaults.
    CGuiStyle given = gui->GetDefaultStyle();
    given.fontSize = 20;
    given.borderOn = true;
    auto* c = new CGuiButton(nullptr, "C", &given);
    EXPECT_EQ(c->GetStyle().fontSize, 20);
    EXPECT_TRUE(c->GetStyle().borderOn);
    EXPECT_EQ(gui->GetDefaultStyle().fontSize, 16) << "the default block stays as it was";
    // Names() lists the held elements in the order they were added, so this also checks that the
    // label and both buttons went into one common list.
    EXPECT_EQ(Names(*gui), "B L C");
}

TEST_F(GuiTest, SettersMarkWhatTheyChange) {
    // One setter call and the flags it must leave behind. The lambdas capture nothing, which lets
    // them convert to the plain function pointer in apply.
    struct Case {
        const char* name;
        void (*apply)(CGuiButton*);
        bool relayout;
        bool redraw;
    };
    // In these rows a relayout comes with a redraw, but not the reverse: background, enabling and
    // size touch the redraw flag alone. The "same" rows pass the value the default style already
    // holds, such as font size 16, and must leave both flags clear. If a default changes, those
    // rows have to change with it.
    const Case cases[] = {
        {"SetTextColor, same", [](CGuiButton* b) { b->SetTextColor(yPackColor(200, 200, 200)); }, false, false},
        {"SetTextColor, new", [](CGuiButton* b) { b->SetTextColor(yPackColor(0, 0, 0)); }, true, true},
        {"SetHighlightTextColor, same", [](CGuiButton* b) { b->SetHighlightTextColor(0xFFFFFF); }, false, false},
        {"SetHighlightTextColor, new", [](CGuiButton* b) { b->SetHighlightTextColor(0x00FF00); }, true, true},
        {"SetFontSize, same", [](CGuiButton* b) { b->SetFontSize(16); }, false, false},
        {"SetFontSize, new", [](CGuiButton* b) { b->SetFontSize(15); }, true, true},
        {"SetFontStyle, same", [](CGuiButton* b) { b->SetFontStyle(0); }, false, false},
        {"SetFontStyle, new", [](CGuiButton* b) { b->SetFontStyle(1); }, true, true},
        {"SetShadow, always", [](CGuiButton* b) { b->SetShadow(0, 0); }, true, true},
        {"SetBackground, same", [](CGuiButton* b) { b->SetBackground(false, 0); }, false, false},
        {"SetBackground, on", [](CGuiButton* b) { b->SetBackground(true, 0); }, false, true},
        {"SetBackground, colour", [](CGuiButton* b) { b->SetBackground(false, 0x102030); }, false, true},
        {"SetBorder", [](CGuiButton* b) { b->SetBorder(true, 0xC8C8C8); }, false, false},
        {"SetText", [](CGuiButton* b) { b->SetText("x"); }, true, true},
        {"SetEnabled", [](CGuiButton* b) { b->SetEnabled(false); }, false, true},
        {"SetSize", [](CGuiButton* b) { b->SetSize(10, 10, false); }, false, true},
        {"SetPosition", [](CGuiButton* b) { b->SetPosition(3, 4); }, false, false},
        {"Invalidate", [](CGuiButton* b) { b->Invalidate(); }, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every row gets a new button with its own name, B0 to B17. A repeated name would be
        // refused by the manager, and a reused button would carry over the style an earlier row
        // had set, which would spoil the "same" rows.
        const std::string name = "B" + std::to_string(n++);
        auto* b = new CGuiButton(nullptr, name.c_str(), nullptr);
        // Without a display the drawing finds no fonts and no surface, but it clears both flags.
        b->DrawUpdate();
        // Without this precondition a flag left over from construction could pass for the setter's
        // work, and the rows expecting false could not be judged.
        ASSERT_FALSE(b->NeedsRelayout() || b->NeedsRedraw()) << c.name;
        c.apply(b);
        EXPECT_EQ(b->NeedsRelayout(), c.relayout) << c.name;
        EXPECT_EQ(b->NeedsRedraw(), c.redraw) << c.name;
    }
    auto* b = new CGuiButton(nullptr, "S", nullptr);
    b->SetShadow(2, yPackColor(10, 10, 10));
    EXPECT_TRUE(b->GetStyle().shadowOn);
    EXPECT_EQ(b->GetStyle().shadowOffset, 2);
    EXPECT_EQ(Rgb(b->GetStyle().shadowColor), "10,10,10");
    // Three different channels show a swapped byte order, which equal ones such as 10,10,10 would
    // hide: 1 | 2 << 8 | 3 << 16 is 0x030201, and it must come back as r 1, g 2, b 3.
    b->SetBorder(true, yPackColor(1, 2, 3));
    EXPECT_TRUE(b->GetStyle().borderOn);
    EXPECT_EQ(Rgb(b->GetStyle().borderColor), "1,2,3") << "packed r | g << 8 | b << 16";
}

TEST_F(GuiTest, NamesAreUniqueAndARefusedElementIsNeverHeld) {
    yTestLog log;
    auto* first = new TrackedButton("B");
    // A constructor cannot return failure, so second is a valid pointer to an element that is not
    // in the list. The refusal shows in two messages, one from AddObject and one from the
    // constructor that called it.
    auto* second = new TrackedButton("B");
    EXPECT_TRUE(log.Has("CGui::AddObject 'B' already exists! (B in list)")) << log.Dump();
    EXPECT_TRUE(log.Has("CGuiButton(): GUI->AddObject 'B' failed!")) << log.Dump();
    EXPECT_EQ(Names(*gui), "B");
    EXPECT_EQ(gui->FindObject("B"), first);
    EXPECT_FALSE(gui->RemoveObject(second)) << "not held";
    EXPECT_EQ(Count("destroy:B"), 0);

    log.Clear();
    auto* label = new CGuiLabel(nullptr, "B", nullptr);
    EXPECT_TRUE(log.Has("CGuiLabel(): GUI->AddObject 'B' failed!")) << log.Dump();
    (void)label;
    EXPECT_FALSE(gui->AddObject(nullptr));
    EXPECT_TRUE(log.Has("CGui::AddObject: no valid object handle!"));
    // The name check alone is enough to refuse this, since the element's own entry already
    // occupies "B"; the list must not end up with the same pointer twice.
    EXPECT_FALSE(gui->AddObject(first)) << "an element already held";
    EXPECT_EQ(Names(*gui), "B");

    // The refused ones go with the manager (the leak check sees them otherwise).
    delete gui;
    gui = nullptr;
    // The two entries are first, which was held, and second, which was refused. The label that was
    // also refused is a plain CGuiLabel, not a tracked one, so it adds nothing to the count.
    EXPECT_EQ(Count("destroy:B"), 2) << JournalText();
}

TEST_F(GuiTest, ARefusedChildNeverReachesItsParent) {
    auto* parent = new TrackedButton("P");
    new TrackedButton("C", parent);
    new TrackedButton("C", parent);  // refused: the name is taken
    EXPECT_EQ(parent->GetChildren().Count(), 1u);
    // Removing the parent takes its one accepted child along, giving "destroy:P destroy:C". The
    // refused C is still alive at this point and is destroyed with the manager, when P no longer
    // exists, so it must not hold on to P.
    EXPECT_TRUE(gui->RemoveObject(parent));
    delete gui;  // the refused one goes last, after its would-be parent
    gui = nullptr;
    EXPECT_EQ(JournalText(), "destroy:P destroy:C destroy:C");
}

TEST_F(GuiTest, RemovingByNameAndByElement) {
    yTestLog log;
    new TrackedButton("A");
    auto* b = new TrackedButton("B");
    new TrackedLabel("label");
    new CGuiButton(nullptr, nullptr, nullptr);  // no name: never found by name

    EXPECT_FALSE(gui->RemoveObject("missing"));
    // RemoveObject is overloaded for a name and for an element, so a bare nullptr would be
    // ambiguous. The casts choose the overload, and the two log different messages.
    EXPECT_FALSE(gui->RemoveObject(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(log.Has("CGui::RemoveObject(): no name"));
    EXPECT_FALSE(gui->RemoveObject(static_cast<CGuiObject*>(nullptr)));
    EXPECT_TRUE(log.Has("CGui::RemoveObject(): no object handle"));

    gui->SetFocus(b);
    EXPECT_TRUE(gui->RemoveObject("B"));
    EXPECT_EQ(gui->GetFocus(), nullptr) << "the focused element is gone";
    EXPECT_EQ(Count("destroy:B"), 1);
    EXPECT_TRUE(gui->RemoveObject("label"));
    EXPECT_EQ(Names(*gui), "A (null)");
    EXPECT_FALSE(gui->RemoveObject("label")) << "already gone";
    // Two of the four remain, A and the button without a name. Removal has to take an element out
    // of the manager's list and out of the input handler's list, or the handler would keep a
    // pointer to a deleted element.
    EXPECT_EQ(gui->GetInputHandler()->GetObjects().Count(), 2u) << "left the input handler too";
}

// Removing a name that does not exist is an ordinary case here: it returns false and logs nothing.
// Two passes over 256 names make 512 calls, of which 3 hit in the first pass and 509 miss.
TEST_F(GuiTest, TheCameraMenusRemovalOfAll256NamesOnlyHitsThoseThatExist) {
    new CGuiLabel(nullptr, "label", nullptr);
    for (int n = 0; n < 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonCam%02d", n);
        new TrackedButton(name);
    }
    new TrackedButton("Other");
    yTestLog log;
    int removed = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < 256; ++n) {
            char name[32];
            // %02d pads to at least two digits and does not cut longer numbers: 2 gives
            // ButtonCam02 and 255 gives ButtonCam255. The names created above use the same format,
            // so the two loops agree.
            std::snprintf(name, sizeof name, "ButtonCam%02d", n);
            const bool r = gui->RemoveObject(name);
            removed += r;
            if (pass == 1 || n >= 3) {
                EXPECT_FALSE(r) << name << ", pass " << pass;
            }
        }
    }
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(Names(*gui), "label Other");
    EXPECT_EQ(Count("destroy:ButtonCam02"), 1);
    EXPECT_TRUE(log.Messages().empty()) << log.Dump();
}

TEST_F(GuiTest, SetFocusCallsOnFocusOnlyAcrossChanges) {
    auto* a = new TrackedButton("A");
    auto* b = new TrackedButton("B");
    auto* anonymous = new TrackedButton(nullptr);

    EXPECT_EQ(gui->SetFocus(a), a);
    EXPECT_EQ(gui->SetFocus(a), a);
    // A null result does not mean that nothing has the focus: the request is refused and A keeps
    // it, as the next line checks. Callers that need the current focus have to ask GetFocus().
    EXPECT_EQ(gui->SetFocus(anonymous), nullptr) << "an element without a name cannot take the focus";
    EXPECT_EQ(gui->GetFocus(), a);
    EXPECT_EQ(gui->SetFocus(b), b);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());
    EXPECT_EQ(gui->SetFocus(nullptr), nullptr);
    // Five calls leave four entries: the repeated SetFocus(a) and the refused one add none, the
    // change to B adds a loss and then a gain, and clearing the focus adds a loss.
    EXPECT_EQ(JournalText(), "focus+:A focus-:A focus+:B focus-:B");
}

// An element's own focused flag and the manager's focus reference are separate. Disabling clears
// the flag at once and reports the loss, while the reference still names A, so the later
// SetFocus(b) has to look at the flag to avoid reporting the loss a second time.
TEST_F(GuiTest, DisablingTheFocusedElementClearsItsFlagOnce) {
    auto* a = new TrackedButton("A");
    auto* b = new TrackedButton("B");
    gui->SetFocus(a);
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsFocused());
    EXPECT_EQ(gui->GetFocus(), a) << "the manager's focus reference stays";
    a->SetEnabled(false);
    gui->SetFocus(b);
    EXPECT_EQ(JournalText(), "focus+:A focus-:A focus+:B") << "OnFocus(false) once, not again on SetFocus";
}

namespace {

// A button that runs an action once from its OnFocus, when it gains the focus (onGain) or
// when it loses it: the subclasses an application may write that remove elements or move
// the focus there.
class ActingButton : public TrackedButton {
public:
    ActingButton(const char* name, bool onGain, std::function<void()> action)
        : TrackedButton(name), m_onGain(onGain), m_action(std::move(action)) {}
    // The base call comes first so that the journal has the focus entry ahead of whatever the
    // action causes. The action then runs from a local object, because removing the button may
    // destroy m_action while it is still executing.
    void OnFocus(bool on) override {
        TrackedButton::OnFocus(on);
        if (on != m_onGain || !m_action) return;
        // Nothing of the button is used after the action: it may remove the button.
        const std::function<void()> action = std::move(m_action);
        // A moved-from std::function is left in an unspecified state, so it is this reset that
        // makes the check above stop a second run.
        m_action = nullptr;
        action();
    }

private:
    bool m_onGain;
    std::function<void()> m_action;
};

}  // namespace

// Checks that SetFocus, SetEnabled and pointer motion survive an OnFocus that changes the list or
// the focus underneath them. Each row is a full scenario on elements A, B and C: who acts, on gain
// or loss, what it does, and the state expected afterwards.
TEST_F(GuiTest, OnFocusMayRemoveItselfOrAnotherElementOrMoveTheFocus) {
    struct Case {
        const char* name;
        const char* actor;   // "A" or "B": the button that acts; the other one is plain
        bool onGain;         // acts when it gains the focus, else when it loses it
        const char* action;  // "remove X" or "focus X"
        bool focusAFirst;    // A has the focus before the step
        const char* step;    // "focus B", "focus A", "focus none", "disable A", "point at A"
        const char* focus;   // the focus afterwards
        const char* journal; // from the step on
        const char* left;    // elements left
    };
    // In the last row SetFocus(B) reports A's loss and B's gain; B's action then calls SetFocus(C)
    // from inside, which adds "focus-:B focus+:C", and the outer call must leave C in place when
    // it resumes. In the row before, A's loss already moves the focus to C, so the outer call
    // gives up on B and "focus+:B" does not appear.
    const Case cases[] = {
        {"gaining the focus, it removes itself", "A", true, "remove A", false, "focus A", "none",
         "focus+:A destroy:A", "B C"},
        {"gaining the focus from the pointer, it removes itself", "A", true, "remove A", false, "point at A", "none",
         "focus+:A destroy:A", "B C"},
        {"losing the focus, it removes itself", "A", false, "remove A", true, "focus B", "B",
         "focus-:A focus+:B destroy:A", "B C"},
        {"losing the focus to nothing, it removes itself", "A", false, "remove A", true, "focus none", "none",
         "focus-:A destroy:A", "B C"},
        {"disabled while focused, it removes itself", "A", false, "remove A", true, "disable A", "none",
         "focus-:A destroy:A", "B C"},
        {"losing the focus, it removes the element that was to take it", "A", false, "remove B", true, "focus B",
         "none", "focus-:A destroy:B", "A C"},
        {"gaining the focus, it removes the element that lost it", "B", true, "remove A", true, "focus B", "B",
         "focus-:A focus+:B destroy:A", "B C"},
        {"losing the focus, it moves the focus elsewhere", "A", false, "focus C", true, "focus B", "C",
         "focus-:A focus+:C", "A B C"},
        {"gaining the focus, it passes the focus on", "B", true, "focus C", true, "focus B", "C",
         "focus-:A focus+:B focus-:B focus+:C", "A B C"},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty manager. Deleting the old one writes destroy entries for
        // the elements of the previous row, which is why the journal is cleared after this and not
        // before.
        delete gui;
        gui = new CGui;
        Journal().clear();
        const std::string action = c.action;
        // Takes the word after the space: "remove A" has its space at index 6, so the target is
        // "A". The lambdas below copy the string and look the element up by name when they run,
        // because A and B have not been created yet.
        const std::string target = action.substr(action.find(' ') + 1);
        std::function<void()> act;
        if (action.rfind("remove", 0) == 0)
            act = [this, target] { gui->RemoveObject(target.c_str()); };
        else
            act = [this, target] { gui->SetFocus(gui->FindObject(target.c_str())); };
        const bool aActs = std::string(c.actor) == "A";
        // The construction order A, B, C is what the expected lists such as "B C" rely on,
        // whichever of the two buttons is the acting one.
        CGuiObject* a = aActs ? static_cast<CGuiObject*>(new ActingButton("A", c.onGain, act)) : new TrackedButton("A");
        CGuiObject* b = aActs ? static_cast<CGuiObject*>(new TrackedButton("B")) : new ActingButton("B", c.onGain, act);
        // Size 0 at distinct places: the pointer at (0, 0) is over A only.
        (new TrackedButton("C"))->SetPosition(200, 200);
        a->SetPosition(0, 0);
        b->SetPosition(500, 500);
        // The rows with this set have an actor that does not react to A gaining the focus, so the
        // one-shot action is not used up here. The journal is cleared afterwards to keep this gain
        // out of the expected text.
        if (c.focusAFirst) gui->SetFocus(a);
        Journal().clear();

        const std::string step = c.step;
        CGuiObject* result = nullptr;
        bool returns = true;
        if (step == "focus A") {
            result = gui->SetFocus(a);
        } else if (step == "focus B") {
            result = gui->SetFocus(b);
        } else if (step == "focus none") {
            result = gui->SetFocus(nullptr);
        } else if (step == "disable A") {
            a->SetEnabled(false);
            returns = false;
        } else {
            // The remaining step is "point at A": the focus change then comes from the input
            // handler's treatment of a mouse motion rather than from a direct call, and there is
            // no return value to compare.
            SDL_Event motion = guitest::Motion(0, 0);
            gui->GetInputHandler()->HandleEvent(&motion);
            returns = false;
        }
        const std::string focus = gui->GetFocus() ? gui->GetFocus()->LogName() : "none";
        EXPECT_EQ(focus, c.focus) << c.name;
        if (returns) {
            EXPECT_EQ(result, gui->GetFocus()) << c.name << ": SetFocus returns the focus";
        }
        EXPECT_EQ(JournalText(), c.journal) << c.name;
        EXPECT_EQ(Names(*gui), c.left) << c.name;
        // An element removed during a step is set aside and deleted once the step has finished.
        // That is why a journal can read "focus-:A focus+:B destroy:A" although A was removed
        // before B gained the focus.
        EXPECT_EQ(gui->GetRetiredCount(), 0u) << c.name << ": removed elements are deleted when the step is done";
        // Exactly the focus shows as focused.
        for (const char* name : {"A", "B", "C"}) {
            if (CGuiObject* e = gui->FindObject(name)) {
                // Elements the row has removed are not found and are skipped. For the others the
                // flag must agree with the manager's reference, except that a disabled element may
                // be the reference without showing as focused.
                EXPECT_EQ(e->IsFocused(), e == gui->GetFocus() && e->IsEnabled()) << c.name << ": " << name;
            }
        }
    }
}

TEST_F(GuiTest, OnlyAHeldElementTakesTheFocus) {
    yTestLog log;
    auto* a = new TrackedButton("A");
    auto* twin = new TrackedButton("A");  // refused: the name is held
    gui->SetFocus(a);
    Journal().clear();
    // Both buttons are called "A", so finding a held element of that name is not enough: the
    // manager has to compare the pointer itself, or the twin would get in under the name of the
    // one that is held.
    EXPECT_EQ(gui->SetFocus(twin), nullptr);
    EXPECT_EQ(gui->GetFocus(), a) << "nothing changes";
    EXPECT_FALSE(twin->IsFocused());
    EXPECT_EQ(JournalText(), "");
    EXPECT_TRUE(log.Has("CGui::SetFocus: 'A' is not held, it cannot take the focus!")) << log.Dump();

    // Removed while an event is handled: alive until the event is done, but no longer held.
    auto* b = new TrackedButton("B");
    {
        // While this object lives, removed elements are kept alive, and leaving the block deletes
        // them. Without it RemoveObject(b) would delete b at once and the next call would receive
        // a dangling pointer.
        CGuiDispatch dispatch(gui);
        EXPECT_TRUE(gui->RemoveObject(b));
        EXPECT_EQ(gui->SetFocus(b), nullptr);
        EXPECT_EQ(gui->GetFocus(), a);
    }
    EXPECT_EQ(gui->GetFocus(), a) << "the focus never pointed at the deleted element";
    EXPECT_EQ(JournalText(), "destroy:B");
}

TEST_F(GuiTest, ShutdownDeletesElementsInOrderThenTheInputHandler) {
    new TrackedButton("A");
    new TrackedLabel("L");
    new TrackedButton("B");
    EXPECT_EQ(CGui::Instance(), gui);
    ASSERT_NE(CGuiInputHandler::Instance(), nullptr);
    EXPECT_EQ(CGuiInputHandler::Instance(), gui->GetInputHandler());
    delete gui;
    gui = nullptr;
    EXPECT_EQ(JournalText(), "destroy:A destroy:L destroy:B") << "each while the input handler still exists";
    EXPECT_EQ(CGui::Instance(), nullptr);
    EXPECT_EQ(CGuiInputHandler::Instance(), nullptr);
}

TEST_F(GuiTest, ChildrenAreRemovedWithTheirParent) {
    auto* parent = new TrackedButton("P");
    auto* named = new TrackedButton("C1", parent);
    // It has no name to be found by, so its removal depends on the parent's list of children.
    auto* unnamed = new TrackedButton(nullptr, parent);
    auto* grandchild = new TrackedButton("G", named);
    new TrackedButton("Other");
    ASSERT_EQ(parent->GetChildren().Count(), 2u);
    EXPECT_EQ(named->GetParent(), parent);
    EXPECT_EQ(grandchild->GetParent(), named);

    parent->SetPosition(10, 20);
    named->SetPosition(5, 6);
    grandchild->SetPosition(1, 1);
    grandchild->SetSize(30, 8, false);
    // Positions are relative to the parent and add up along the chain: x is 10 + 5 + 1 = 16 and y
    // is 20 + 6 + 1 = 27. The size is the grandchild's own.
    EXPECT_EQ(grandchild->GetScreenRect(), yRect(16, 27, 30, 8));
    (void)unnamed;

    EXPECT_TRUE(gui->RemoveObject("P"));
    EXPECT_EQ(Names(*gui), "Other") << "named and unnamed children go with their parent";
    EXPECT_EQ(Count("destroy:P"), 1);
    EXPECT_EQ(Count("destroy:C1"), 1);
    EXPECT_EQ(Count("destroy:G"), 1);
    EXPECT_EQ(Count("destroy:(null)"), 1);
    EXPECT_EQ(gui->GetInputHandler()->GetObjects().Count(), 1u);
}

TEST_F(GuiTest, ShutdownWithChildrenAfterTheirParents) {
    auto* parent = new TrackedButton("P");
    auto* child = new TrackedButton("C", parent);
    new TrackedButton(nullptr, child);
    delete gui;  // parents come first in the list; their children must not reach them afterwards
    gui = nullptr;
    EXPECT_EQ(JournalText(), "destroy:P destroy:C destroy:(null)");
}

TEST_F(GuiTest, ChildBookkeeping) {
    yTestLog log;
    auto* parent = new TrackedButton("P");
    auto* child = new TrackedButton("C", parent);
    EXPECT_FALSE(parent->AddChild(nullptr));
    EXPECT_TRUE(log.Has("CGuiObject::AddChild() no child handle!"));
    // The constructor that was given a parent has already added the child, so adding it by hand is
    // a duplicate and is refused.
    EXPECT_FALSE(parent->AddChild(child));
    EXPECT_TRUE(log.Has("CGuiObject::AddChild() child C already in list")) << log.Dump();
    EXPECT_FALSE(parent->RemoveChild(nullptr));
    EXPECT_TRUE(log.Has("CGuiObject::RemoveChild() no child handle!"));
    EXPECT_FALSE(child->RemoveChild(parent)) << "not a child";
    EXPECT_TRUE(gui->RemoveObject(child));
    EXPECT_EQ(parent->GetChildren().Count(), 0u) << "a removed child leaves its parent";
}

TEST_F(GuiTest, InputHandlerRegistrationAndItsMessages) {
    auto* a = new TrackedButton("A");
    auto* l = new TrackedLabel("L");
    auto* b = new TrackedButton("B");
    CGuiInputHandler* input = gui->GetInputHandler();
    const yList& objects = input->GetObjects();
    ASSERT_EQ(objects.Count(), 3u);
    EXPECT_EQ(objects.GetAtIndex(0), a) << "construction order";
    EXPECT_EQ(objects.GetAtIndex(1), l);
    EXPECT_EQ(objects.GetAtIndex(2), b);

    yTestLog log;
    EXPECT_FALSE(input->AddInputObject(nullptr));
    EXPECT_TRUE(log.Has("CGuiInputHandler::AddInputObject() Handle not valid!"));
    EXPECT_FALSE(input->RemoveInputObject(nullptr));
    EXPECT_TRUE(log.Has("CGuiInputHandler::RemoveInputObject() Handle not valid!"));
    EXPECT_TRUE(input->RemoveInputObject(b));
    EXPECT_FALSE(input->RemoveInputObject(b));
    EXPECT_TRUE(log.Has("CGuiInputHandler::RemoveInputObject() Failed to remove: B!")) << log.Dump();
    EXPECT_FALSE(input->HandleKeyboardInput(nullptr, nullptr));
    EXPECT_TRUE(log.Has("CGuiInputHandler::HandleKeyboardInput() no valid object"));
    // Puts B back so that its later destruction, which takes it out of the input handler, finds it
    // registered.
    EXPECT_TRUE(input->AddInputObject(b));
}

TEST_F(GuiTest, ElementsSayWhenThereIsNoInputHandler) {
    CGuiInputHandler* input = gui->GetInputHandler();
    yTestLog log;
    // Elements reach the input handler through its static instance, not through the manager.
    // Clearing the instance hides the handler from the constructor while the manager keeps its own
    // pointer, and it is restored right after so that just this one step runs without it.
    CGuiInputHandler::SetInstance(nullptr);
    auto* a = new TrackedButton("A");
    CGuiInputHandler::SetInstance(input);
    EXPECT_TRUE(log.Has("CGuiObject::AddToInputHandler() no InputHandler found !")) << log.Dump();
    EXPECT_EQ(input->GetObjects().Count(), 0u);
    EXPECT_EQ(Names(*gui), "A") << "still added to the manager";

    auto* b = new TrackedButton("B");
    CGuiInputHandler::SetInstance(nullptr);
    EXPECT_TRUE(gui->RemoveObject(b));
    CGuiInputHandler::SetInstance(input);
    EXPECT_TRUE(log.Has("CGuiObject::RemoveFromInputHandler() no InputHandler found !")) << log.Dump();
    EXPECT_EQ(input->GetObjects().Count(), 1u) << "B could not leave";
    EXPECT_TRUE(input->RemoveInputObject(b)) << "so it is taken out here";

    log.Clear();
    // A was created while the handler was hidden and so was not registered with it. Its removal
    // therefore logs a failed deregistration, but that must not stop the manager from removing the
    // element.
    EXPECT_TRUE(gui->RemoveObject(a));
    EXPECT_TRUE(log.Has("CGuiInputHandler::RemoveInputObject() Failed to remove: A!")) << log.Dump();
}

// ---- joystick edges ------------------------------------------------------------------

namespace {

// SDL_Event is a union, so the whole of it is zeroed before the fields for this event type are
// filled in. The value is narrowed to 16 signed bits; the 20000 and -20000 used below fit.
SDL_Event JoyAxis(int which, int axis, int value) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = Uint8(which);
    e.jaxis.axis = Uint8(axis);
    e.jaxis.value = Sint16(value);
    return e;
}

SDL_Event JoyButton(uint8_t type, int which, int button) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.jbutton.which = Uint8(which);
    e.jbutton.button = Uint8(button);
    e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Adds two virtual joysticks and one button, A, to the manager. Events offered to the devices
// change their state, and nothing reaches A until gui->Update() reads that state. A receives the
// keys although the tests do not set the focus.
class GuiJoystickTest : public GuiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(joysticks.Available()) << joysticks.Error();
        // Counted before attaching, because joysticks plugged into the machine come first and
        // shift the indices. With none of them the two attached ones are devices 1 and 2; with two
        // real ones they are devices 3 and 4.
        const int real = joysticks.Count();
        ASSERT_TRUE(joysticks.Attach(2, 4, 0));
        ASSERT_TRUE(joysticks.Attach(2, 4, 0));
        devices = std::make_unique<yInputDevices>();
        stick = devices->GetDevice(uint32_t(real + 1));
        other = devices->GetDevice(uint32_t(real + 2));
        ASSERT_TRUE(stick && stick->joystick && other && other->joystick);
        yInputDevices::SetInstance(devices.get());
        GuiTest::SetUp();
        new TrackedButton("A");
    }
    void TearDown() override {
        // The manager goes first, then the static instance is cleared, and the devices are
        // destroyed last, so that the instance does not point at deleted devices.
        GuiTest::TearDown();
        yInputDevices::SetInstance(nullptr);
        devices.reset();
    }
    void Offer(SDL_Event e) { devices->HandleEvent(&e); }
    int Which() const { return stick->joystickIndex; }
    int Other() const { return other->joystickIndex; }

    yTestJoysticks joysticks;  // outlives the devices that opened its joystick
    std::unique_ptr<yInputDevices> devices;
    yInputDevice* stick = nullptr;  // the first attached joystick
    yInputDevice* other = nullptr;  // the second
};

}  // namespace

TEST_F(GuiJoystickTest, EachPressGivesOneKeyEventHoweverLongItIsHeld) {
    Offer(JoyAxis(Which(), 1, 20000));  // down
    for (int frame = 0; frame < 5; ++frame) gui->Update();
    EXPECT_EQ(JournalText(), "key up DOWN:A") << "arrow keys are sent as releases";
    Offer(JoyAxis(Which(), 1, 0));
    // The manager has to see the centred axis in a frame of its own; that is what makes the next
    // deflection count as a new press. Letting go sends no key event itself.
    gui->Update();
    Offer(JoyAxis(Which(), 1, 20000));
    gui->Update();
    gui->Update();
    EXPECT_EQ(JournalText(), "key up DOWN:A key up DOWN:A");

    Journal().clear();
    // The axis is still held down from above, so the journal must show Return alone: a direction
    // that has already been sent is not repeated when a button joins it.
    Offer(JoyButton(SDL_JOYBUTTONDOWN, Which(), 0));
    gui->Update();
    gui->Update();
    EXPECT_EQ(JournalText(), "key down RETURN:A") << "the first button is Return pressed, once";
}

TEST_F(GuiJoystickTest, DirectionsGoOutInTheirOrderBeforeTheButton) {
    // Two joysticks together hold all four directions and the button.
    Offer(JoyButton(SDL_JOYBUTTONDOWN, Other(), 0));
    // One axis has a single value, so one joystick cannot point left and right at once; the
    // opposites are split between the two. The events are offered in the order button, down,
    // right, left, up, so the expected order can only come from Update.
    Offer(JoyAxis(Other(), 1, 20000));   // down
    Offer(JoyAxis(Which(), 0, 20000));   // right
    Offer(JoyAxis(Other(), 0, -20000));  // left
    Offer(JoyAxis(Which(), 1, -20000));  // up
    gui->Update();
    EXPECT_EQ(JournalText(), "key up LEFT:A key up RIGHT:A key up UP:A key up DOWN:A key down RETURN:A");
    Journal().clear();
    // The state of both joysticks is combined, and each direction has its own edge: letting go of
    // left rearms left alone, and pressing it again gives one LEFT while right, up, down and the
    // button stay silent.
    Offer(JoyAxis(Other(), 0, 0));  // left let go: the others stay held
    gui->Update();
    EXPECT_EQ(JournalText(), "");
    Offer(JoyAxis(Other(), 0, -20000));
    gui->Update();
    EXPECT_EQ(JournalText(), "key up LEFT:A");
}

TEST_F(GuiJoystickTest, OnlyJoysticksCountAndNoDevicesMeansNoEvents) {
    SDL_Event key = guitest::Key(SDL_KEYDOWN, SDLK_UP);
    devices->HandleEvent(&key);  // the keyboard points up
    gui->Update();
    EXPECT_EQ(JournalText(), "") << "the keyboard is left out";

    Offer(JoyAxis(Which(), 1, -20000));
    yInputDevices::SetInstance(nullptr);
    gui->Update();
    EXPECT_EQ(JournalText(), "") << "no input devices: nothing sent";
    yInputDevices::SetInstance(devices.get());
    // The stick has been held up since before the devices were hidden. Because an Update without
    // devices forgets what was held, the first Update here sees a new press and sends UP, and the
    // second sends nothing.
    gui->Update();
    gui->Update();
    EXPECT_EQ(JournalText(), "key up UP:A") << "the edges were cleared meanwhile";
    yInputDevices::SetInstance(nullptr);
    // A single Update without devices is enough to forget the held direction, so the stick gives a
    // second UP afterwards without having moved.
    gui->Update();
    yInputDevices::SetInstance(devices.get());
    gui->Update();
    EXPECT_EQ(JournalText(), "key up UP:A key up UP:A");
}
