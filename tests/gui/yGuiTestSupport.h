#pragma once

// Shared pieces of the GUI tests:
//  - SDL events as the framework hands them on;
//  - elements that record what happens to them (focus, keys, activation, clicks,
//    destruction) into one journal, so that tests can assert order and counts;
//  - a fixture that brings the display back-end up on the test's X server with the real
//    fonts ("Arial", which resolves to Liberation Sans) and a GUI manager, and counts text
//    renderings, surfaces created and texture uploads;
//  - the same font file opened by the test itself through SDL_ttf, as the independent
//    measure of what a line of text looks like.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/yGfx_SDL_DirectX.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiInputHandler.h"
#include "gui/CGuiLabel.h"
#include "gui/CGuiTextLine.h"
#include "text/yFontSystem_SDL.h"
#include "yDisplayFixture.h"

namespace guitest {

// ---- events --------------------------------------------------------------------------

SDL_Event Key(uint8_t type, SDLKey key);
SDL_Event Motion(int x, int y);
SDL_Event MouseButton(uint8_t type, int button, int x, int y);

// ---- the journal -----------------------------------------------------------------------

// Entries "what:name" in the order they happened, from every tracked element.
std::vector<std::string>& Journal();
// Entries equal to entry.
int Count(const std::string& entry);
// Entries that begin with prefix.
int CountPrefix(const std::string& prefix);
// The journal as one line, for failure messages.
std::string JournalText();

// "key down RETURN", "key up LEFT", ...: a key event as the journal writes it.
std::string KeyText(const SDL_Event& event);

// A button that journals OnFocus ("focus+", "focus-"), HandleKey (KeyText), Activate
// ("activate"), Click ("click", written after the callback returned and read from the
// button itself) and its destruction ("destroy"; "destroy-without-input" when no input
// handler exists any more at that moment).
class TrackedButton : public CGuiButton {
public:
    explicit TrackedButton(const char* name, CGuiObject* parent = nullptr, const CGuiStyle* style = nullptr)
        : CGuiButton(parent, name, style) {}
    void OnFocus(bool on) override;
    bool HandleKey(const SDL_Event* event) override;
    void Activate() override;
    int Click() override;

protected:
    ~TrackedButton() override;
};

// A label that journals its destruction as TrackedButton does.
class TrackedLabel : public CGuiLabel {
public:
    explicit TrackedLabel(const char* name, CGuiObject* parent = nullptr, const CGuiStyle* style = nullptr)
        : CGuiLabel(parent, name, style) {}

protected:
    ~TrackedLabel() override;
};

// The camera menu's look as the application gives it: the heading "Video Devices:" at
// (5, 0), and device button n at (5, 25n + 30) with text, drawn disabled and bold when it
// is the selected one.
void StyleAsMenuHeading(CGuiLabel* label);
void StyleAsCameraButton(CGuiButton* button, int n, const char* text, bool selected);

// The manager's elements as "name name ...", in list order.
std::string Names(CGui& gui);
// The text lines of a button or a label.
std::vector<const CGuiTextLine*> Lines(const yList& lines);
// Their texts as "[a][b]".
std::string LineTexts(const yList& lines);

// ---- counting renderings and surfaces ---------------------------------------------------

// The font system with every RenderText and RenderTextJustified call counted.
class CountingFontSystem : public yFontSystem_SDL {
public:
    using yFontSystem_SDL::yFontSystem_SDL;
    int32_t RenderText(const yString* text) override;
    int32_t RenderTextJustified(int32_t width, const yString* text) override;
    static int renders;  // RenderText calls (the justified fall-back included)
    static int justified;  // RenderTextJustified calls
};
// Text hooks that make a CountingFontSystem and the real text output cache.
const yGfxTextHooks* CountingTextHooks();

// The display back-end with every CreateSurface call counted.
class CountingGfx : public yGfx_SDL_DirectX {
public:
    ySurface* CreateSurface() override;
    int created = 0;
};

// Drawing fixture: the display back-end (800 x 600 x 32) with font 0 = "Arial" and a
// GUI manager with sticky focus as the application sets it (off).
class GuiScreenTest : public yDisplayTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame as the application draws it: Frame_Begin, Update, Draw on the screen
    // surface, Frame_End.
    void GuiFrame();
    // Counters since the fixture started.
    int Renders() const { return CountingFontSystem::renders; }
    int SurfacesCreated() const { return counting->created; }
    uint64_t Uploads() const;
    ySurface* Screen() { return gfx->GetScreenSurface(); }

    CountingGfx* counting = nullptr;  // the fixture's graphics system (owned by gfx)
    yFontSystem* fonts = nullptr;
    CGui* gui = nullptr;              // owned
};

// ---- the independent measure -------------------------------------------------------------

// Liberation Sans Regular, as fontconfig names it, opened by the test through SDL_ttf.
class FontOracle {
public:
    FontOracle(int pointSize, int style);
    ~FontOracle();
    FontOracle(const FontOracle&) = delete;
    FontOracle& operator=(const FontOracle&) = delete;

    bool Ok() const { return font_ != nullptr; }
    // Size of a Latin-1 text.
    int Width(const std::string& text) const;
    int Height(const std::string& text) const;
    // Alpha of each pixel of the blended rendering, row by row; w and h its size.
    std::vector<uint8_t> Alpha(const std::string& text, int* w, int* h) const;

private:
    TTF_Font* font_ = nullptr;
    bool ttf_ = false;
};

// One rendered line inside an element: its alpha mask and where it stands.
struct LineMask {
    int x = 0, y = 0;            // position inside the element
    std::vector<uint8_t> alpha;  // FontOracle::Alpha of the line
    int w = 0, h = 0;            // mask size
    bool ownColor = false;       // drawn in color rather than the element's text colour
    yTestColor color;            // its colour when ownColor
};

// The oracle's mask of text standing at (x, y).
LineMask Mask(const FontOracle& font, const std::string& text, int x, int y);

// What the screen shows of an element drawn at (x0, y0) of w x h.
struct ElementPicture {
    int x0 = 0, y0 = 0;            // screen position of the element
    int w = 0, h = 0;              // element size
    std::vector<LineMask> lines;   // its lines (and shadows), in drawing order
    yTestColor text;               // text colour
    bool background = false;       // background fill on
    yTestColor fill;               // background colour
    bool border = false;           // border on
    yTestColor borderColor;        // border colour
};
// Compares the screen with the picture the element's surface must hold: its fill, its
// renderings composed over it as the graphics system blits, the border on top, all drawn
// over the black screen by alpha. Within 2 of that, black around the element. "" when it
// matches, else the first differences.
std::string ComparePicture(const yScreenPicture& screen, const ElementPicture& e);

}  // namespace guitest
