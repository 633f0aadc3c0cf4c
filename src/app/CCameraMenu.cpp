#include "app/CCameraMenu.h"

#include <cstdio>
#include <new>

#include "app/CGaugeSubsystems.h"
#include "capture/CVideoCapture.h"
#include "core/yString.h"
#include "gfx/yColor.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"

namespace {

const char kHeadingName[] = "label";
const char kButtonPrefix[] = "ButtonCam";

// The look of the menu.
constexpr int32_t kLeft = 5;            // x of the heading and of every button
constexpr int32_t kFirstButtonY = 30;   // y of button 0
constexpr int32_t kButtonStep = 25;     // rows from one button to the next
constexpr int32_t kHeadingSize = 20;    // point sizes
constexpr int32_t kButtonSize = 15;
constexpr int32_t kBold = 1;            // SDL_ttf's bold style bit
constexpr int32_t kShadowOffset = 2;
const yPackedColor kShadow = yPackColor(10, 10, 10);
const yPackedColor kButtonFill = yPackColor(150, 150, 150);
const yPackedColor kButtonBorder = yPackColor(200, 200, 200);
const yPackedColor kButtonText = yPackColor(0, 0, 0);
const yPackedColor kButtonHighlight = yPackColor(255, 255, 255);
const yPackedColor kSelectedText = yPackColor(20, 20, 80);

// The element name of the button at list position n.
void ButtonName(uint32_t n, char (&name)[24]) { std::snprintf(name, sizeof name, "%s%02u", kButtonPrefix, n); }

// The heading with text; skipped when it cannot be allocated.
void AddHeading(const CGuiStyle& style, const char* text) {
    CGuiLabel* heading = new (std::nothrow) CGuiLabel(nullptr, kHeadingName, &style);
    if (!heading) return;
    heading->SetPosition(kLeft, 0);
    heading->SetText(yString(text));
    heading->SetFontSize(kHeadingSize);
    heading->SetFontStyle(kBold);
    heading->SetShadow(kShadowOffset, kShadow);
}

// The button of the camera at list position n, showing its display name between two
// spaces on each side, its callback given slot; skipped when it cannot be allocated.
void AddButton(const CGuiStyle& style, uint32_t n, const yString* name, bool selected, void* slot) {
    char elementName[24];
    ButtonName(n, elementName);
    CGuiButton* button = new (std::nothrow) CGuiButton(nullptr, elementName, &style);
    if (!button) return;
    button->SetPosition(kLeft, kFirstButtonY + kButtonStep * int32_t(n));
    // A camera without a display name shows only the spaces.
    const yWChar* wide = name ? name->WStr() : nullptr;
    yString text;
    text.FormatW(u"  %s  ", wide ? reinterpret_cast<const char16_t*>(wide) : u"");
    button->SetText(text);
    button->SetFontSize(kButtonSize);
    button->SetBackground(true, kButtonFill);
    button->SetBorder(true, kButtonBorder);
    button->SetTextColor(kButtonText);
    button->SetHighlightTextColor(kButtonHighlight);
    button->SetCallback(CCameraMenu::OnCameraButton, slot);
    if (selected) {
        button->SetEnabled(false);
        button->SetTextColor(kSelectedText);
        button->SetFontStyle(kBold);
    }
}

}  // namespace

CCameraMenu::CCameraMenu(CGaugeSubsystems& parts) : m_parts(parts) {
    for (uint32_t n = 0; n < kMaxButtons; ++n) {
        m_slots[n].menu = this;
        m_slots[n].position = n;
    }
}

void CCameraMenu::Build() {
    CGui* gui = m_parts.gui.get();
    if (!gui) return;
    CVideoCapture* capture = m_parts.capture.get();

    // The old elements, by name, whether they exist or not.
    gui->RemoveObject(kHeadingName);
    for (uint32_t n = 0; n < kMaxButtons; ++n) {
        char name[24];
        ButtonName(n, name);
        gui->RemoveObject(name);
    }

    // The heading and a button per camera, from the default style; without a camera,
    // the heading that says so. Only as many buttons as the next rebuild removes: a
    // button beyond them would stay behind with a stale state, and its successor would
    // be refused under the same name at every rebuild.
    const CGuiStyle style = gui->GetDefaultStyle();
    const uint32_t count = capture ? capture->DeviceCount() : 0;
    if (count == 0) {
        AddHeading(style, "No Video Devices Found!");
        return;
    }
    AddHeading(style, "Video Devices:");
    const int32_t selected = capture->selectedDevice();
    for (uint32_t n = 0; n < count && n < kMaxButtons; ++n)
        AddButton(style, n, capture->DeviceName(n), selected >= 0 && uint32_t(selected) == n, &m_slots[n]);
}

int CCameraMenu::Choose(uint32_t n) {
    if (CVideoCapture* capture = m_parts.capture.get()) capture->SelectDevice(int32_t(n));
    Build();
    return 0;
}

int CCameraMenu::OnCameraButton(void* context) {
    const Slot* slot = static_cast<const Slot*>(context);
    if (!slot || !slot->menu) return 0;
    return slot->menu->Choose(slot->position);
}
