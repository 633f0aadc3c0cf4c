#pragma once

// The texts the gauge prints every frame through the text output cache, each kept with
// its cache entry: as long as a text stays the same the cache does not render it again,
// and nothing is allocated for it in a frame in which nothing changed. The application
// owns them (CGaugeApp) and prints the help lines; the tools (CGaugeTools) make and
// print the rest. The cache frees the entries when the graphics system goes. Main
// thread only.

#include <cstdint>

#include "core/yString.h"

// Lines of the panel of keys.
constexpr int kToolPanelLines = 16;

// One printed text: the text as last printed and its text-cache entry, -1 until then.
struct CGaugeText {
    yString text;
    int32_t id = -1;
};

struct CGaugeTexts {
    CGaugeText help[3];                  // the three help lines at the top right
    CGaugeText readout;                  // the measuring line's angle
    int16_t readoutX = 0;                // its top-left corner on the screen
    int16_t readoutY = 0;
    CGaugeText stretched;                // "stretched: angles not true"
    CGaugeText zero;                     // "zero: +2.3°"
    CGaugeText frozen;                   // "FROZEN"
    CGaugeText message;                  // the snapshot's message (CSnapshot::Message)
    CGaugeText panel[kToolPanelLines];   // the panel of keys, a line each
};
