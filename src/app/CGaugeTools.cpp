#include "app/CGaugeTools.h"

#include <string>

#include "app/CGaugeModel.h"
#include "app/CGaugeScale.h"
#include "app/CGaugeSubsystems.h"
#include "app/CGaugeTexts.h"
#include "app/CPictureFit.h"
#include "app/CShiftTracker.h"
#include "app/CSnapshot.h"
#include "capture/CCaptureRenderer.h"
#include "capture/CVideoCapture.h"
#include "core/yLog.h"
#include "framework/yFramework.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gui/CGui.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"

namespace {

constexpr yPackedColor kWhite = 0x00FFFFFF;
constexpr uint16_t kShadow = 1;         // shadow offset of the readout and the panel
constexpr int kNudgeStep = 1;           // pixels an arrow moves the pivot
constexpr int kShiftNudgeStep = 10;     // ... with Shift
constexpr int kChordModifiers = KMOD_CTRL | KMOD_ALT | KMOD_META;

const char kFrozen[] = "FROZEN";
const char kStretched[] = "stretched: angles not true";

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
    "A: stretch picture or keep its shape",
    "S: save picture",
    "ARROWS: move lines, SHIFT: by 10",
    "CLICK a camera button: use that camera",
    "ARROWS, RETURN, SPACE, ENTER on a button: menu",
    "H, F1, pointer on the help: show keys",
    "ESC, left ALT+Q: quit",
};

// While a video file plays, the panel's F line says what F does to it, and the file's
// keys follow it.
constexpr int kFreezeLine = 7;
const char* const kFilePanel[kFilePanelLines] = {
    "F: pause or play the file",
    ". or ,: next or previous frame",
    "PAGE DOWN, PAGE UP: 5 s on or back",
    "HOME: first frame",
};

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
    explicit KeepFontState(yFontSystem* fonts) : m_fonts(fonts) {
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
    yFontSystem* m_fonts;
    int32_t m_font = -1;
    int32_t m_style = 0;
};

}  // namespace

// The tools' keys: a key, its action, and for the arrows the direction of the pivot.
const CGaugeTools::KeyBinding CGaugeTools::kKeys[] = {
    {SDLK_LEFT, &CGaugeTools::MovePivot, -1, 0},
    {SDLK_RIGHT, &CGaugeTools::MovePivot, 1, 0},
    {SDLK_UP, &CGaugeTools::MovePivot, 0, -1},
    {SDLK_DOWN, &CGaugeTools::MovePivot, 0, 1},
    {SDLK_c, &CGaugeTools::ClearLine, 0, 0},
    {SDLK_z, &CGaugeTools::TakeZero, 0, 0},
    {SDLK_f, &CGaugeTools::ToggleFreeze, 0, 0},
    {SDLK_a, &CGaugeTools::ToggleStretch, 0, 0},
    {SDLK_s, &CGaugeTools::AskSnapshot, 0, 0},
    {SDLK_h, &CGaugeTools::TogglePanel, 0, 0},
    {SDLK_F1, &CGaugeTools::TogglePanel, 0, 0},
};

CGaugeTools::CGaugeTools(CGaugeModel& model, CGaugeTexts& texts, CGaugeScale& scale, const CShiftTracker& shift,
                         CGaugeSubsystems& parts)
    : m_model(model), m_texts(texts), m_scale(scale), m_shift(shift), m_parts(parts) {}

// ---- events ---------------------------------------------------------------------------------

bool CGaugeTools::EndDrag(const SDL_Event* event) {
    if (!event || event->type != SDL_MOUSEBUTTONUP) return false;
    CGaugeToolState& t = m_state;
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
    // The pointer leaving the window and coming back: the framework's pointer stays
    // where it last was inside.
    if (event->type == SDL_ACTIVEEVENT && (event->active.state & SDL_APPMOUSEFOCUS)) {
        m_state.pointerAway = event->active.gain == 0;
        return;
    }
    if (event->type == SDL_MOUSEBUTTONDOWN) {
        BeginDrag(event);
        return;
    }
    // Keys, on their press; chords with Ctrl, Alt or Meta belong to others.
    if (event->type != SDL_KEYDOWN) return;
    const SDL_keysym& key = event->key.keysym;
    if (key.mod & kChordModifiers) return;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    for (const KeyBinding& k : kKeys) {
        if (key.sym != k.key) continue;
        (this->*k.act)(k, shift);
        return;
    }
}

void CGaugeTools::BeginDrag(const SDL_Event* event) {
    CGaugeToolState& t = m_state;
    // The press of a measuring drag: the middle button, or the left one with Shift.
    const uint8_t button = event->button.button;
    const bool shift = button == SDL_BUTTON_LEFT && m_shift.PressShift();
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
}

void CGaugeTools::MovePivot(const KeyBinding& key, bool shift) {
    const int step = shift ? kShiftNudgeStep : kNudgeStep;
    Nudge(key.dx * step, key.dy * step);
}

void CGaugeTools::TakeZero(const KeyBinding&, bool shift) {
    if (!shift && m_model.lineShown)
        SetZero(true, m_model.line.Angle());
    else
        SetZero(false, 0.0);
}

void CGaugeTools::ToggleFreeze(const KeyBinding&, bool) {
    // Only a picture that is there can be held; a held one can always be let go.
    CCaptureRenderer* renderer = m_parts.capture ? m_parts.capture->renderer() : nullptr;
    if (!renderer || (!renderer->Frozen() && renderer->pictureSurfaceId() == -1)) {
        yLog("CGaugeTools:ToggleFreeze, no camera picture to hold");
        return;
    }
    renderer->SetFrozen(!renderer->Frozen());
}

void CGaugeTools::ToggleStretch(const KeyBinding&, bool) { m_model.pictureStretched = !m_model.pictureStretched; }

void CGaugeTools::AskSnapshot(const KeyBinding&, bool) { m_state.snapshotPending = true; }

void CGaugeTools::TogglePanel(const KeyBinding&, bool) { m_model.panelShown = !m_model.panelShown; }

bool CGaugeTools::PanelShown() const { return m_model.panelShown || m_state.pointerOnHelp; }

// ---- the measuring line --------------------------------------------------------------------

void CGaugeTools::Follow(int16_t x, int16_t y, bool leftButtonDown) {
    CGaugeToolState& t = m_state;
    // The pointer on the help lines shows the panel.
    const yRect& help = m_texts.helpArea;
    t.pointerOnHelp = !t.pointerAway && help.w > 0 && x >= help.x && x < help.x + help.w && y >= help.y &&
                      y < help.y + help.h;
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
    CGaugeToolState& t = m_state;
    if (t.dragCancelled) return;
    const bool longEnough = t.drag.LongEnough();
    if (longEnough) t.dragTookOver = true;
    // Until the drag is long enough once, the earlier line stays as it is.
    if (!t.dragTookOver) return;
    if (longEnough == m_model.lineShown && (!longEnough || m_model.line.Same(t.drag))) return;
    m_model.lineShown = longEnough;
    m_model.line = t.drag;
    if (m_model.lineShown) RefreshReadout();
    m_scale.Draw();
}

void CGaugeTools::ClearLine(const KeyBinding&, bool) {
    if (m_state.dragging) m_state.dragCancelled = true;
    if (!m_model.lineShown) return;
    m_model.lineShown = false;
    m_scale.Draw();
}

double CGaugeTools::ReadoutAngle() const {
    const double angle = m_model.line.Angle();
    return m_model.zeroSet ? CMeasuringLine::Relative(angle, m_model.zero) : angle;
}

void CGaugeTools::RefreshReadout() {
    char16_t text[CMeasuringLine::kTextCapacity];
    CMeasuringLine::FormatAngle(ReadoutAngle(), text, CMeasuringLine::kTextCapacity);
    Keep(m_texts.readout.text, text);
}

yRect CGaugeTools::PlaceReadout(const CMeasuringLine& line, int w, int h, int width, int height) {
    const yPoint end = line.RightEnd();
    const yPoint& other = (end.x == line.start.x && end.y == line.start.y) ? line.end : line.start;
    int x = end.x + kReadoutGap;
    int y = end.y - h / 2;
    if (x + w > width) {
        // No room on the right: over or under the end, where the line is not (a line
        // that rises to its right end lies below that end).
        x = end.x - w / 2;
        const int above = end.y - kReadoutGap - h, below = end.y + kReadoutGap;
        const bool aboveFits = above >= 0, belowFits = below + h <= height;
        const bool lineBelow = other.y >= end.y;
        y = (lineBelow ? (aboveFits || !belowFits) : (aboveFits && !belowFits)) ? above : below;
    }
    // Inside the window; a box larger than the window keeps its top-left corner in it.
    x = Clamp(x, 0, width - w);
    y = Clamp(y, 0, height - h);
    return yRect(x < 0 ? 0 : x, y < 0 ? 0 : y, w, h);
}

// ---- zero, freeze, pivot -------------------------------------------------------------------

void CGaugeTools::SetZero(bool set, double angle) {
    if (!set && !m_model.zeroSet) return;
    m_model.zeroSet = set;
    m_model.zero = set ? CMeasuringLine::Relative(angle, 0.0) : 0.0;
    if (set) {
        char16_t value[CMeasuringLine::kTextCapacity];
        CMeasuringLine::FormatAngle(m_model.zero, value, CMeasuringLine::kTextCapacity);
        char16_t note[CMeasuringLine::kTextCapacity + 8] = u"zero: ";
        size_t n = 6;
        for (size_t i = 0; value[i]; ++i) note[n++] = value[i];
        note[n] = 0;
        Keep(m_texts.zero.text, note);
    }
    if (m_model.lineShown) RefreshReadout();
    m_scale.Draw();
}

bool CGaugeTools::Frozen() const {
    const CCaptureRenderer* renderer = m_parts.capture ? m_parts.capture->renderer() : nullptr;
    return renderer && renderer->Frozen();
}

bool CGaugeTools::StretchedOutOfShape() const {
    if (!m_model.pictureStretched) return false;
    const CCaptureRenderer* renderer = m_parts.capture ? m_parts.capture->renderer() : nullptr;
    if (!renderer || renderer->pictureSurfaceId() == -1) return false;
    return !CPictureFit::FillsArea(renderer->pictureWidth(), renderer->pictureHeight(), renderer->pixelAspectNum(),
                                   renderer->pixelAspectDen());
}

void CGaugeTools::Nudge(int dx, int dy) {
    // A focused element takes the arrows for the menu.
    if (m_parts.gui && m_parts.gui->GetFocus()) return;
    yGfx* gfx = yGfx::Instance();
    if (!gfx) return;
    const yPoint p = CGaugeScale::LimitPivot(m_model.pivotX + dx, m_model.pivotY + dy, gfx->GetWidth(),
                                             gfx->GetHeight(), CGaugeScale::PivotMove::kByKeys);
    if (p.x == m_model.pivotX && p.y == m_model.pivotY) return;
    m_model.pivotX = p.x;
    m_model.pivotY = p.y;
    m_scale.Draw();
}

// ---- drawing and the snapshot --------------------------------------------------------------

bool CGaugeTools::MessageActive() {
    // The frame a snapshot is taken of shows no message of an earlier one.
    if (!m_model.messageShown || m_state.snapshotPending) return false;
    const yTimer* timer = yTimer::Instance();
    const uint32_t now = timer ? timer->GetTime() : m_model.messageStart;
    if (now - m_model.messageStart >= kMessageTime) {
        m_model.messageShown = false;
        return false;
    }
    return true;
}

void CGaugeTools::ShowNotes() {
    CGaugeTexts& x = m_texts;
    if (StretchedOutOfShape()) {
        if (x.stretched.text.Length() == 0) x.stretched.text = kStretched;
        m_band.Show(x.stretched);
    }
    if (m_model.zeroSet) m_band.Show(x.zero);
    // A paused file's position stands where a camera's "FROZEN" does.
    if (m_model.positionShown) {
        m_band.Show(x.position);
    } else if (Frozen()) {
        if (x.frozen.text.Length() == 0) x.frozen.text = kFrozen;
        m_band.Show(x.frozen);
    }
    if (MessageActive()) m_band.Show(x.message);
}

void CGaugeTools::Draw(yGfx* gfx, yTextCache* cache) {
    if (!gfx || !cache) return;
    ShowNotes();
    const bool panel = PanelShown();
    if (!m_model.lineShown && !m_band.Busy() && !panel) return;
    // A text printed for the first time is rendered, which sets the font and style.
    KeepFontState keep(gfx->GetFontSystem());
    if (m_model.lineShown) DrawReadout(*gfx, *cache);
    const int bandTop = m_band.Draw(*gfx, *cache, m_backdrop);
    if (panel) DrawPanel(*gfx, *cache, bandTop);
}

void CGaugeTools::DrawReadout(yGfx& gfx, yTextCache& cache) {
    // Beside the line's right end, on its box: the box from the text's size as the cache
    // renders it.
    CGaugeText& readout = m_texts.readout;
    const ySurface* text = cache.Prepare(readout.id, &readout.text, kReadoutSize, kShadow, kShadow, kWhite, -1);
    if (!text) return;
    const yRect box = PlaceReadout(m_model.line, text->width + 2 * kReadoutPadX, text->height + 2 * kReadoutPadY,
                                   gfx.GetWidth(), gfx.GetHeight());
    m_backdrop.Draw(gfx, box);
    // Never a position code: the box lies inside the window, the text inside the box.
    cache.Print(readout.id, &readout.text, int16_t(box.x + kReadoutPadX), int16_t(box.y + kReadoutPadY), kReadoutSize,
                kShadow, kShadow, kWhite, -1);
}

void CGaugeTools::DrawPanel(yGfx& gfx, yTextCache& cache, int bottom) {
    // The lines as shown: while a video file plays, F's line is the file's and the
    // file's keys follow it.
    CGaugeText* lines[kToolPanelLines + kFilePanelLines];
    int count = 0;
    for (int i = 0; i < kToolPanelLines; ++i) {
        if (m_model.filePlays && i == kFreezeLine) {
            for (int f = 0; f < kFilePanelLines; ++f) {
                CGaugeText& line = m_texts.filePanel[f];
                if (line.text.Length() == 0) line.text = kFilePanel[f];
                lines[count++] = &line;
            }
            continue;
        }
        CGaugeText& line = m_texts.panel[i];
        if (line.text.Length() == 0) line.text = kPanel[i];
        lines[count++] = &line;
    }
    // Made first, so that the box fits the widest and the last one's height.
    int width = 0, lastHeight = 0;
    for (int i = 0; i < count; ++i) {
        CGaugeText& line = *lines[i];
        const ySurface* text = cache.Prepare(line.id, &line.text, kPanelSize, kShadow, kShadow, kWhite, -1);
        if (!text) continue;
        if (text->width > width) width = text->width;
        lastHeight = text->height;
    }
    if (width == 0) return;
    const int height = kPanelStep * (count - 1) + lastHeight + 2 * kPanelPadY;
    // Over the notes band; a window too low for it keeps its top row in the window.
    const yRect box(CNoteBand::kLeft, bottom - height < 0 ? 0 : bottom - height, width + 2 * kPanelPadX, height);
    m_backdrop.Draw(gfx, box);
    for (int i = 0; i < count; ++i) {
        CGaugeText& line = *lines[i];
        cache.Print(line.id, &line.text, int16_t(box.x + kPanelPadX), int16_t(box.y + kPanelPadY + kPanelStep * i),
                    kPanelSize, kShadow, kShadow, kWhite, -1);
    }
}

void CGaugeTools::AfterPresent(yGfx* gfx) {
    if (!m_state.snapshotPending || !gfx) return;
    m_state.snapshotPending = false;
    std::string path;
    const CSnapshot::Outcome outcome = CSnapshot::Save(gfx->GetScreenSurface(), &path);
    const std::u16string text = CSnapshot::Message(outcome, path);
    Keep(m_texts.message.text, text.c_str());
    m_model.messageShown = true;
    const yTimer* timer = yTimer::Instance();
    m_model.messageStart = timer ? timer->GetTime() : 0;
}
