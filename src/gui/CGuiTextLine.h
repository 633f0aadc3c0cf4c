#pragma once

// One laid-out line of a button's or a label's text, with its renderings. A line's
// surfaces belong to it and are released through the surface manager when it is
// deleted. Buttons use the normal, highlight and shadow renderings; labels the normal
// and shadow renderings, the alignment and the colours.

#include <cstdint>

#include "core/yString.h"
#include "gfx/yColor.h"

struct CGuiTextLine {
    CGuiTextLine() = default;
    // Releases the three surfaces.
    ~CGuiTextLine();
    CGuiTextLine(const CGuiTextLine&) = delete;
    CGuiTextLine& operator=(const CGuiTextLine&) = delete;

    int32_t normalSurfaceId = -1;     // the line in the text colour; -1 when none
    int32_t highlightSurfaceId = -1;  // in the highlight text colour (buttons); -1 when none
    int32_t shadowSurfaceId = -1;     // in the shadow colour; -1 when none
    int32_t alignment = 0;            // alignment of the line (labels)
    yRGB color;                       // text colour of the line (labels)
    yRGB backgroundColor;             // background colour given to the font system (labels)
    yString text;                     // the line's text
    int32_t width = 0;                // width of the normal rendering (0 when none)
    int32_t height = 0;               // height of the normal rendering (0 when none)
};
