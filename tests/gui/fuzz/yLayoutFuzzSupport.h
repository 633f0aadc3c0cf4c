#pragma once

// The layout fuzzer's own parts. They are no part of what is fuzzed and are built without
// coverage, so that they cost the fuzzer neither time nor features.
//
//  - A graphics system without a display whose surfaces carry a size and no pixels: an
//    element's composing blit only checks that it stays inside both surfaces (it aborts
//    otherwise), and the screen keeps no draws. Its font system measures with the real
//    font and gives every rendering a surface of the measured size without glyphs in it.
//    Layout is what is tried, not pixels.
//  - The plain layouts: a button's and a label's lines laid out again by the elements'
//    rules, measuring whole texts and growing every line one character at a time, where
//    the elements look their line breaks up by doubling and halving.

#include <cstdint>

class CGuiButton;
class CGuiLabel;
class yGfx;

namespace layoutfuzz {

// The graphics system above with font 0 = "Arial" (Liberation Sans); it becomes the
// process-wide instance. Aborts when the font cannot be had.
yGfx* MakeGfx();

// Whether the element's lines (texts, and a label's alignments) are those the plain
// layout gives at the available width.
bool PlainLinesMatch(CGuiButton* button, int32_t available);
bool PlainLinesMatch(CGuiLabel* label, int32_t available);

}  // namespace layoutfuzz
