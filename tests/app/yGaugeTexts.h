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
    "ARROWS: move lines, SHIFT: by 10",
    "CLICK a camera button: use that camera",
    "ARROWS, RETURN, SPACE, ENTER on a button: menu",
    "H, F1, pointer on the help: show keys",
    "ESC, left ALT+Q: quit",
};
inline constexpr int kPanelLines = int(sizeof kPanel / sizeof kPanel[0]);

// The panel of keys while a video file plays: F's line is the file's, and the file's
// keys follow it.
inline constexpr const char* kFilePanel[] = {
    "LEFT drag: move lines",
    "RIGHT click: change color",
    "MIDDLE drag: measure angle",
    "SHIFT+LEFT drag: measure angle",
    "C: clear measuring line",
    "Z: zero on measuring line",
    "SHIFT+Z: clear zero",
    "F: pause or play the file",
    ". or ,: next or previous frame",
    "PAGE DOWN, PAGE UP: 5 s on or back",
    "HOME: first frame",
    "A: stretch picture or keep its shape",
    "S: save picture",
    "ARROWS: move lines, SHIFT: by 10",
    "CLICK a camera button: use that camera",
    "ARROWS, RETURN, SPACE, ENTER on a button: menu",
    "H, F1, pointer on the help: show keys",
    "ESC, left ALT+Q: quit",
};
inline constexpr int kFilePanelLines = int(sizeof kFilePanel / sizeof kFilePanel[0]);

}  // namespace gaugetext
