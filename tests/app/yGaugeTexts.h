#pragma once

// The gauge's texts as the user reads them, for the tests that look for them on the
// screen (the application's and the end-to-end ones) and for the frame benchmark:
// written here once, apart from the program's own tables, so that a changed text in
// the program shows as a failure.

#include <cstdint>

namespace gaugetext {

// The help lines at the top right: text, row and point size.
struct HelpLine {
    const char* text;
    int16_t y;
    int32_t size;
};
inline constexpr HelpLine kHelpLines[3] = {
    {"Mouse Controls", 0, 20},
    {"LEFT: move lines", 25, 15},
    {"RIGHT: change color", 40, 15},
};

// The panel of keys, a line each, in the order it shows them.
inline constexpr const char* kPanel[] = {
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
    "L: loupe at the pointer",
    "M: mirror lines to face left",
    "R: turn picture upside down",
    "ARROWS: move lines, SHIFT: by 10",
    "H, F1: show or hide keys",
    "ESC, left ALT+Q: quit",
};
inline constexpr int kPanelLines = int(sizeof kPanel / sizeof kPanel[0]);

}  // namespace gaugetext
