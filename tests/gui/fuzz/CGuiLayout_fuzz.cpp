// Label and button texts of any bytes, laid out and composed at any width with the real
// font ("Arial", which resolves to Liberation Sans) on a graphics system without a
// display. Nothing may crash, read out of bounds or run away: a text gives at most a
// bounded number of lines, an element's surface stays within a 16-bit size, every
// composing blit stays inside the element's surface, and the lines are those of the plain
// layout that measures one character more at a time (yLayoutFuzzSupport.h).
//
// Input: two bytes of width (little-endian, signed 16-bit; 0 = the default width), one
// byte of options (bit 0 button instead of label, bits 1-3 alignment, bit 4 shadow,
// bits 5-7 font size), then the text (up to its first NUL byte).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"
#include "yLayoutFuzzSupport.h"

// Fontconfig and FreeType keep caches of their own that live until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

namespace {

// The layout width while an element has no size, as the elements use it.
constexpr int32_t kDefaultWidth = 1000;
// Texts longer than this are laid out but not laid out again the plain way: the plain
// way measures every start of every line and would spend the run on a few inputs.
constexpr size_t kPlainLimit = 512;

struct World {
    yGfx* gfx = layoutfuzz::MakeGfx();
    CGui* gui = new CGui;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    if (size < 3) return 0;
    const int16_t width = int16_t(uint16_t(data[0] | (data[1] << 8)));
    const uint8_t options = data[2];
    // Long texts only cost time: the layout's work grows with the lines they make.
    const std::string text(reinterpret_cast<const char*>(data + 3), std::min<size_t>(size - 3, 2048));

    CGuiStyle style = world->gui->GetDefaultStyle();
    style.alignment = (options >> 1) & 7;
    CGuiObject* element;
    const yList* lines;
    CGuiButton* button = nullptr;
    CGuiLabel* label = nullptr;
    if (options & 1) {
        element = button = new CGuiButton(nullptr, "fuzz", &style);
        lines = &button->GetLines();
    } else {
        element = label = new CGuiLabel(nullptr, "fuzz", &style);
        lines = &label->GetLines();
    }
    element->SetSize(width, 0, false);
    element->SetText(text.c_str());
    element->SetFontSize(6 + 3 * ((options >> 5) & 7));
    if (options & 16) element->SetShadow(2, yPackColor(10, 10, 10));
    // One frame: the layout, the composition into the element's surface, the draw.
    element->Draw(world->gfx->GetScreenSurface());

    // Each line takes at least one character, or stands for one tag or separator.
    const size_t n = std::string(text.c_str()).size();
    if (lines->Count() > 2 * n + 1) std::abort();
    if (ySurface* s = element->GetSurface())
        if (s->width > INT16_MAX || s->height > INT16_MAX) std::abort();
    if (n <= kPlainLimit) {
        const int32_t available = width == 0 ? kDefaultWidth : width;
        if (button ? !layoutfuzz::PlainLinesMatch(button, available) : !layoutfuzz::PlainLinesMatch(label, available))
            std::abort();
    }

    world->gui->RemoveObject(element);
    return 0;
}
