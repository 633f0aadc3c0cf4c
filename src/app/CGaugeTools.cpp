#include "app/CGaugeTools.h"

#include <string>

#include "app/CGaugeApp.h"
#include "app/CSnapshot.h"
#include "capture/CCaptureRenderer.h"
#include "capture/CVideoCapture.h"
#include "core/yLog.h"
#include "framework/yFramework.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gui/CGui.h"
#include "text/yFontSystem.h"
#include "text/yFontSystem_SDL.h"
#include "text/yTextCache.h"

namespace {

constexpr yPackedColor kWhite = 0x00FFFFFF;
constexpr uint16_t kShadow = 1;         // shadow offset of the readout and the notes
constexpr int16_t kRightAligned = -2;   // the text cache's code for 5 pixels from the right
constexpr int kNudgeStep = 1;           // pixels an arrow moves the pivot
constexpr int kShiftNudgeStep = 10;     // ... with Shift
constexpr int16_t kPivotTop = 200;      // the limits of dragging the pivot
constexpr int16_t kPivotBottomGap = 50;
constexpr int kChordModifiers = KMOD_CTRL | KMOD_ALT | KMOD_META;

const char kFrozen[] = "FROZEN";

// The panel of keys and mouse actions, a line each.
const char* const kPanel[kToolPanelLines] = {
    "LEFT drag: move lines",
    "RIGHT click: change color",
    "MIDDLE drag: measure angle",
    "SHIFT+LEFT drag: measure angle",
    "C: clear measuring line",
    "Z: zero on measuring line",
    "SHIFT+Z: clear zero",
    "F: freeze picture",
    "S: save picture",
    "ARROWS: move lines, SHIFT: by 10",
    "H, F1: show or hide keys",
    "ESC, left ALT+Q: quit",
};

// The arrow keys and the way each moves the pivot.
struct Arrow {
    SDLKey key;
    int dx, dy;
};
const Arrow kArrows[] = {
    {SDLK_LEFT, -1, 0},
    {SDLK_RIGHT, 1, 0},
    {SDLK_UP, 0, -1},
    {SDLK_DOWN, 0, 1},
};

CGaugeToolState& Tools() { return CGaugeApp::State().tools; }

CCaptureRenderer* Renderer() {
    CVideoCapture* capture = CGaugeApp::State().capture.get();
    return capture ? capture->renderer() : nullptr;
}

// Whether text already holds the units of wide (so nothing needs to be assigned).
bool Holds(const yString& text, const char16_t* wide) {
    const yWChar* w = text.WStr();
    if (!w || text.Length() == 0) return false;
    uint32_t i = 0;
    for (; wide[i] && i < text.Length(); ++i)
        if (w[i] != wide[i]) return false;
    return wide[i] == 0 && i == text.Length();
}

// text becomes wide when it differs; a cached text keeps its storage and its rendering.
void Keep(yString& text, const char16_t* wide) {
    if (!Holds(text, wide)) text = wide;
}

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// The font system's current font and style, put back at the end of the scope. The fan's
// labels are drawn in the style last set (by whatever rendered last); the tools' texts
// must not change it.
class KeepFontState {
public:
    explicit KeepFontState(yFontSystem* fonts) : m_fonts(dynamic_cast<yFontSystem_SDL*>(fonts)) {
        if (!m_fonts) return;
        m_font = m_fonts->CurrentFontId();
        m_style = m_fonts->CurrentStyle();
    }
    ~KeepFontState() {
        if (!m_fonts) return;
        if (m_font >= 0) m_fonts->SelectFont(m_font);
        m_fonts->SetStyle(m_style);
    }
    KeepFontState(const KeepFontState&) = delete;
    KeepFontState& operator=(const KeepFontState&) = delete;

private:
    yFontSystem_SDL* m_fonts;
    int32_t m_font = -1;
    int32_t m_style = 0;
};

}  // namespace

// ---- events ---------------------------------------------------------------------------------

void CGaugeTools::InstallFilter() {
    CGaugeToolState& t = Tools();
    if (t.filterInstalled) return;
    t.previousFilter = SDL_GetEventFilter();
    SDL_SetEventFilter(FilterEvent);
    t.filterInstalled = true;
}

void CGaugeTools::RemoveFilter() {
    CGaugeToolState& t = Tools();
    if (!t.filterInstalled) return;
    SDL_SetEventFilter(t.previousFilter);
    t.previousFilter = nullptr;
    t.filterInstalled = false;
    t.queuedCount = 0;
}

int CGaugeTools::FilterEvent(const SDL_Event* event) {
    CGaugeToolState& t = Tools();
    // SDL queues the presses in the order of the input, its modifier state already
    // holding every key before them.
    if (event && event->type == SDL_MOUSEBUTTONDOWN && event->button.button == SDL_BUTTON_LEFT) {
        if (t.queuedCount == kQueuedPresses) {
            // More presses than a person makes between two frames: the oldest goes
            // (that press, should it still come, goes by the key events).
            for (int i = 1; i < kQueuedPresses; ++i) t.queued[i - 1] = t.queued[i];
            --t.queuedCount;
            yLog("CGaugeTools:FilterEvent, more than %d left presses queued, the oldest dropped", kQueuedPresses);
        }
        CQueuedPress& p = t.queued[t.queuedCount++];
        p.x = int16_t(event->button.x);
        p.y = int16_t(event->button.y);
        p.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    }
    return t.previousFilter ? t.previousFilter(event) : 1;
}

void CGaugeTools::TrackModifiers(const SDL_Event* event) {
    if (!event) return;
    CGaugeToolState& t = Tools();
    // A left press: the Shift state noted as it was queued, the presses before it that
    // never arrived dropped; one that was not filtered (posted by the program itself)
    // goes by the key events.
    if (event->type == SDL_MOUSEBUTTONDOWN && event->button.button == SDL_BUTTON_LEFT) {
        t.pressShift = t.leftShift || t.rightShift;
        for (int i = 0; i < t.queuedCount; ++i) {
            const CQueuedPress& p = t.queued[i];
            if (p.x != int16_t(event->button.x) || p.y != int16_t(event->button.y)) continue;
            t.pressShift = p.shift;
            for (int j = i + 1; j < t.queuedCount; ++j) t.queued[j - i - 1] = t.queued[j];
            t.queuedCount -= i + 1;
            break;
        }
        return;
    }
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) return;
    const SDL_keysym& key = event->key.keysym;
    const bool down = event->type == SDL_KEYDOWN;
    // A Shift key's own event says what it does; every other key event carries the
    // modifiers held at that moment.
    if (key.sym == SDLK_LSHIFT) {
        t.leftShift = down;
    } else if (key.sym == SDLK_RSHIFT) {
        t.rightShift = down;
    } else {
        t.leftShift = (key.mod & KMOD_LSHIFT) != 0;
        t.rightShift = (key.mod & KMOD_RSHIFT) != 0;
    }
}

bool CGaugeTools::EndDrag(const SDL_Event* event) {
    if (!event || event->type != SDL_MOUSEBUTTONUP) return false;
    CGaugeToolState& t = Tools();
    const uint8_t button = event->button.button;
    if (button == SDL_BUTTON_LEFT) t.leftPressedWithShift = false;
    if (!t.dragging || button != t.dragButton) return false;
    // The release's own position ends the line.
    t.drag.end.x = int16_t(event->button.x);
    t.drag.end.y = int16_t(event->button.y);
    ApplyDrag();
    t.dragging = false;
    return true;
}

void CGaugeTools::HandleEvent(const SDL_Event* event) {
    if (!event) return;
    CGaugeToolState& t = Tools();

    // The press of a measuring drag: the middle button, or the left one with Shift.
    if (event->type == SDL_MOUSEBUTTONDOWN) {
        const uint8_t button = event->button.button;
        const bool shift = button == SDL_BUTTON_LEFT && t.pressShift;
        if (shift) t.leftPressedWithShift = true;
        if (t.dragging || !(button == SDL_BUTTON_MIDDLE || (button == SDL_BUTTON_LEFT && shift))) return;
        t.dragging = true;
        t.dragButton = button;
        t.dragTookOver = false;
        t.dragCancelled = false;
        t.drag.start.x = int16_t(event->button.x);
        t.drag.start.y = int16_t(event->button.y);
        t.drag.end = t.drag.start;
        if (const yFramework* fw = yFramework::Instance()) {
            t.dragPointer.x = fw->mouseX;
            t.dragPointer.y = fw->mouseY;
        }
        return;
    }

    // Keys, on their press; chords with Ctrl, Alt or Meta belong to others.
    if (event->type != SDL_KEYDOWN) return;
    const SDL_keysym& key = event->key.keysym;
    if (key.mod & kChordModifiers) return;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    for (const Arrow& a : kArrows) {
        if (key.sym != a.key) continue;
        const int step = shift ? kShiftNudgeStep : kNudgeStep;
        Nudge(a.dx * step, a.dy * step);
        return;
    }
    struct Action {
        SDLKey key;
        void (*act)(bool shift);
    };
    static const Action kKeys[] = {
        {SDLK_c, [](bool) { ClearLine(); }},
        {SDLK_z, [](bool withShift) {
             const CGaugeToolState& s = Tools();
             if (!withShift && s.lineShown)
                 SetZero(true, s.line.Angle());
             else
                 SetZero(false, 0.0);
         }},
        {SDLK_f, [](bool) { ToggleFreeze(); }},
        {SDLK_s, [](bool) { Tools().snapshotPending = true; }},
        {SDLK_h, [](bool) { Tools().panelShown = !Tools().panelShown; }},
        {SDLK_F1, [](bool) { Tools().panelShown = !Tools().panelShown; }},
    };
    for (const Action& a : kKeys) {
        if (key.sym != a.key) continue;
        a.act(shift);
        return;
    }
}

// ---- the measuring line --------------------------------------------------------------------

bool CGaugeTools::LeftButtonMeasures() { return Tools().leftPressedWithShift; }

void CGaugeTools::Follow(int16_t x, int16_t y, bool leftButtonDown) {
    CGaugeToolState& t = Tools();
    // A left release that never arrived (the window lost the pointer): the drag ends here.
    if (t.leftPressedWithShift && !leftButtonDown) {
        t.leftPressedWithShift = false;
        if (t.dragging && t.dragButton == SDL_BUTTON_LEFT) {
            t.drag.end.x = x;
            t.drag.end.y = y;
            ApplyDrag();
            t.dragging = false;
            return;
        }
    }
    // Only a pointer that moved since the press (or the last frame) is taken: before
    // any motion the framework's pointer is not where the press was.
    if (!t.dragging || (x == t.dragPointer.x && y == t.dragPointer.y)) return;
    t.dragPointer.x = x;
    t.dragPointer.y = y;
    t.drag.end.x = x;
    t.drag.end.y = y;
    ApplyDrag();
}

void CGaugeTools::ApplyDrag() {
    CGaugeToolState& t = Tools();
    if (t.dragCancelled) return;
    const bool longEnough = t.drag.LongEnough();
    if (longEnough) t.dragTookOver = true;
    // Until the drag is long enough once, the earlier line stays as it is.
    if (!t.dragTookOver) return;
    if (longEnough == t.lineShown && (!longEnough || t.line.Same(t.drag))) return;
    t.lineShown = longEnough;
    t.line = t.drag;
    if (t.lineShown) RefreshReadout();
    CGaugeApp::DrawScale();
}

void CGaugeTools::ClearLine() {
    CGaugeToolState& t = Tools();
    if (t.dragging) t.dragCancelled = true;
    if (!t.lineShown) return;
    t.lineShown = false;
    CGaugeApp::DrawScale();
}

double CGaugeTools::ReadoutAngle() {
    const CGaugeToolState& t = Tools();
    const double angle = t.line.Angle();
    return t.zeroSet ? CMeasuringLine::Relative(angle, t.zero) : angle;
}

void CGaugeTools::RefreshReadout() {
    CGaugeToolState& t = Tools();
    char16_t text[CMeasuringLine::kTextCapacity];
    CMeasuringLine::FormatAngle(ReadoutAngle(), text, CMeasuringLine::kTextCapacity);
    Keep(t.readoutText, text);

    // Beside the right end, kept inside the display: the text's size as the cache
    // renders it (font 0, no style, the shadow one pixel more).
    yGfx* gfx = yGfx::Instance();
    if (!gfx) return;
    int w = 0, h = 0;
    yFontSystem* fonts = gfx->GetFontSystem();
    if (!fonts) yLog("CGaugeTools:RefreshReadout, no font system to measure the readout");
    if (fonts) {
        KeepFontState keep(fonts);
        fonts->SelectFont(yTextCache::kDefaultFont);
        fonts->SetCurrentSize(kReadoutSize);
        fonts->SetStyle(YFONT_STYLE_NORMAL);
        w = fonts->GetTextWidth(&t.readoutText) + kShadow;
        h = fonts->GetTextHeight(&t.readoutText) + kShadow;
    }
    const yPoint end = t.line.RightEnd();
    const int x = Clamp(end.x + kReadoutGap, 0, int(gfx->GetWidth()) - w);
    const int y = Clamp(end.y - h / 2, 0, int(gfx->GetHeight()) - h);
    // Never a position code: the cache reads -1 .. -5 and below as places, not pixels.
    t.readoutX = int16_t(x < 0 ? 0 : x);
    t.readoutY = int16_t(y < 0 ? 0 : y);
}

// ---- zero, freeze, pivot -------------------------------------------------------------------

void CGaugeTools::SetZero(bool set, double angle) {
    CGaugeToolState& t = Tools();
    if (!set && !t.zeroSet) return;
    t.zeroSet = set;
    t.zero = set ? CMeasuringLine::Relative(angle, 0.0) : 0.0;
    if (set) {
        char16_t value[CMeasuringLine::kTextCapacity];
        CMeasuringLine::FormatAngle(t.zero, value, CMeasuringLine::kTextCapacity);
        char16_t note[CMeasuringLine::kTextCapacity + 8] = u"zero: ";
        size_t n = 6;
        for (size_t i = 0; value[i]; ++i) note[n++] = value[i];
        note[n] = 0;
        Keep(t.zeroText, note);
    }
    if (t.lineShown) RefreshReadout();
    CGaugeApp::DrawScale();
}

bool CGaugeTools::Frozen() {
    const CCaptureRenderer* renderer = Renderer();
    return renderer && renderer->Frozen();
}

void CGaugeTools::ToggleFreeze() {
    // Only a picture that is there can be held; a held one can always be let go.
    CCaptureRenderer* renderer = Renderer();
    if (!renderer || (!renderer->Frozen() && renderer->pictureSurfaceId() == -1)) {
        yLog("CGaugeTools:ToggleFreeze, no camera picture to hold");
        return;
    }
    renderer->SetFrozen(!renderer->Frozen());
}

yPoint CGaugeTools::NudgedPivot(int16_t x, int16_t y, int dx, int dy, int w, int h) {
    int nx = x + dx, ny = y + dy;
    if (ny < kPivotTop) ny = kPivotTop;
    if (ny > h - kPivotBottomGap) ny = h - kPivotBottomGap;
    if (nx > w - 1) nx = w - 1;
    if (nx < 0) nx = 0;
    yPoint p;
    p.x = int16_t(nx);
    p.y = int16_t(ny);
    return p;
}

void CGaugeTools::Nudge(int dx, int dy) {
    CGaugeState& s = CGaugeApp::State();
    // A focused element takes the arrows for the menu.
    if (s.gui && s.gui->GetFocus()) return;
    yGfx* gfx = yGfx::Instance();
    if (!gfx) return;
    const yPoint p = NudgedPivot(s.pivotX, s.pivotY, dx, dy, gfx->GetWidth(), gfx->GetHeight());
    if (p.x == s.pivotX && p.y == s.pivotY) return;
    s.pivotX = p.x;
    s.pivotY = p.y;
    CGaugeApp::DrawScale();
}

// ---- drawing and the snapshot --------------------------------------------------------------

bool CGaugeTools::MessageActive() {
    CGaugeToolState& t = Tools();
    // The frame a snapshot is taken of shows no message of an earlier one.
    if (!t.messageShown || t.snapshotPending) return false;
    const yTimer* timer = yTimer::Instance();
    const uint32_t now = timer ? timer->GetTime() : t.messageStart;
    if (now - t.messageStart >= kMessageTime) {
        t.messageShown = false;
        return false;
    }
    return true;
}

void CGaugeTools::Draw(yGfx* gfx, yTextCache* cache) {
    if (!gfx || !cache) return;
    CGaugeToolState& t = Tools();
    const bool frozen = Frozen();
    const bool message = MessageActive();
    if (!t.lineShown && !t.zeroSet && !frozen && !message && !t.panelShown) return;
    // A text printed for the first time is rendered, which sets the font and style.
    KeepFontState keep(gfx->GetFontSystem());

    // The readout at the right end of the measuring line.
    if (t.lineShown)
        cache->Print(t.readoutId, &t.readoutText, t.readoutX, t.readoutY, kReadoutSize, kShadow, kShadow, kWhite, -1);

    // The notes, one row each, then the panel.
    int16_t y = kNotesTop;
    auto note = [&](int32_t& id, const yString& text) {
        cache->Print(id, &text, kRightAligned, y, kNoteSize, kShadow, kShadow, kWhite, -1);
        y = int16_t(y + kNoteStep);
    };
    if (t.zeroSet) note(t.zeroId, t.zeroText);
    if (frozen) {
        if (t.frozenText.Length() == 0) t.frozenText = kFrozen;
        note(t.frozenId, t.frozenText);
    }
    if (message) note(t.messageId, t.messageText);
    if (t.panelShown) {
        y = int16_t(y + kPanelGap);
        for (int i = 0; i < kToolPanelLines; ++i) {
            if (t.panelTexts[i].Length() == 0) t.panelTexts[i] = kPanel[i];
            note(t.panelIds[i], t.panelTexts[i]);
        }
    }
}

void CGaugeTools::AfterPresent(yGfx* gfx) {
    CGaugeToolState& t = Tools();
    if (!t.snapshotPending || !gfx) return;
    t.snapshotPending = false;
    std::string path;
    const CSnapshot::Outcome outcome = CSnapshot::Save(gfx->GetScreenSurface(), &path);
    const std::u16string text = CSnapshot::Message(outcome, path);
    Keep(t.messageText, text.c_str());
    t.messageShown = true;
    const yTimer* timer = yTimer::Instance();
    t.messageStart = timer ? timer->GetTime() : 0;
}
