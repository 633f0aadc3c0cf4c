#pragma once

// The gauge's own texts as the end-to-end tests look for them in the window: a text
// rendered here as the program shows it (the font's blended rendering in white over the
// same in (10, 10, 10) one pixel right and down, composed pixel by pixel as the program
// composes surfaces in memory), and where it matches a picture of the window over a
// known ground. The colours the gauge draws its own things in are written here once,
// apart from the program's tables, so that a change there shows as a failure.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "PitchGaugeE2E.h"

namespace e2e {

// The dark boxes behind the readout, the notes and the panel; the measuring line and
// its outline.
extern const Rgb kBoxColour, kMeasureColour, kMeasureOutline;

// A text as the program shows it, pixels red, green, blue, alpha.
struct TextImage {
    int w = 0, h = 0;
    std::vector<std::array<int, 4>> px;
    const std::array<int, 4>& At(int x, int y) const { return px[size_t(y) * w + x]; }
};
TextImage Shadowed(const std::u16string& text, int size);

// A window picture of one colour: the ground of texts on a box.
Shot Filled(const Rgb& colour, int w = 800, int h = 600);

// Pixels where shot differs from the text blended at (x, y) over ground by more than 3
// in a channel; -1 when the text lies outside or drew nothing.
int Mismatches(const Shot& shot, const Shot& ground, const TextImage& t, int x, int y);

// Where near (x, y), within 3 pixels each way, the text matches best, and how well.
struct Placing {
    int x = -1, y = -1, mismatches = -1;
};
Placing BestPlace(const Shot& shot, const Shot& ground, const TextImage& t, int x, int y);

// The 7-bit text's UTF-16 form.
std::u16string Wide(const std::string& ascii);

// Where the gauge puts its texts in its 800 x 600 window. Point sizes: the readout's,
// the notes' and the panel's lines', and the fan's labels'.
constexpr int kReadoutSize = 26, kNoteSize = 15, kLabelSize = 16;
using Place = std::pair<int, int>;
// A box: left, top, width, height.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};
// The readout's text t for a line whose right end (rx, ry) has room on its right: its
// box 8 pixels right of the end, centred on the end's row, the text 5 right and 2 down
// inside it.
Box ReadoutBox(const TextImage& t, int rx, int ry);
Place ReadoutPlace(const TextImage& t, int rx, int ry);
// The box and text of note t, index (from 0, the oldest) of count notes in the band: the
// boxes one on the other from 5 pixels above the bottom, 5 from the left edge, the
// newest at the bottom; the text 4 right and 2 down inside its box.
Box NoteBox(const TextImage& t, int index, int count);
Place NotePlace(const TextImage& t, int index, int count);
// The panel of keys with these lines over a band of count notes (of the notes' height):
// one box from 5 pixels right of the left edge up from 6 pixels above the band (or from
// the band's bottom without notes), the lines 18 rows apart, 5 right and 4 down inside.
Box PanelBox(const std::vector<std::u16string>& lines, int notes);
Place PanelLinePlace(const std::vector<std::u16string>& lines, int notes, int line);

}  // namespace e2e
