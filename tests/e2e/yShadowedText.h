#pragma once

// Texts of the window as the program shows them, rendered by the test with the same font
// file, shadow and composition, and found in pictures of the window: the notes under the
// help lines and their places.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "PitchGaugeE2E.h"

namespace e2e {

// The notes under the help lines: their point size, the first note's row, the rows
// between notes, and the panel's first row under no note.
constexpr int kNoteSize = 15;
constexpr int kNotesTop = 60, kNoteStep = 18, kPanelTop = 66;

// A text as the program shows it, rendered here: the font's blended rendering in white
// over the same in (10, 10, 10) one pixel right and down, composed pixel by pixel as
// the program composes surfaces in memory. Pixels red, green, blue, alpha.
struct TextImage {
    int w = 0, h = 0;
    std::vector<std::array<int, 4>> px;
    const std::array<int, 4>& At(int x, int y) const { return px[size_t(y) * w + x]; }
};
TextImage Shadowed(const std::u16string& text, int size);

// Pixels where shot differs from the text blended at (x, y) over ground by more than 3
// in a channel; -1 when the text lies outside or drew nothing.
int Mismatches(const Shot& shot, const Shot& ground, const TextImage& t, int x, int y);

// Where near (x, y), within 3 pixels each way, the text matches best, and how well.
struct Placing {
    int x = -1, y = -1, mismatches = -1;
};
Placing BestPlace(const Shot& shot, const Shot& ground, const TextImage& t, int x, int y);

// A note's place: right-aligned 5 pixels from the right edge of the 800-pixel window.
inline std::pair<int, int> NotePlace(const TextImage& t, int y) { return {800 - t.w - 5, y}; }

}  // namespace e2e
