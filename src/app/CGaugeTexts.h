#pragma once

// The texts the gauge prints every frame through the text output cache, each kept with
// its cache entry: as long as a text stays the same the cache does not render it again,
// and nothing is allocated for it in a frame in which nothing changed. The application
// owns them (CGaugeApp) and prints the help lines; the tools (CGaugeTools) make and
// print the rest. The cache frees the entries when the graphics system goes. Main
// thread only.

#include <cstdint>

#include "core/yString.h"
#include "gfx/yRect.h"

// Lines of the panel of keys.
constexpr int kToolPanelLines = 15;
// Lines of the panel that differ while a video file plays: F's, and the file's keys.
constexpr int kFilePanelLines = 4;

// One printed text: the text as last printed and its text-cache entry, -1 until then.
struct CGaugeText {
    yString text;
    int32_t id = -1;
};

struct CGaugeTexts {
    CGaugeText help[3];                  // the three help lines at the top right
    yRect helpArea;                      // where they stood when last printed (their
                                         // renderings' bounds); empty until then
    CGaugeText readout;                  // the measuring line's angle
    CGaugeText stretched;                // "stretched: angles not true"
    CGaugeText zero;                     // "zero: +2.3°"
    CGaugeText frozen;                   // "FROZEN"
    CGaugeText position;                 // a paused file's "paused: frame 123 of 1000, 00:04.92"
    CGaugeText message;                  // the snapshot's message (CSnapshot::Message)
    CGaugeText panel[kToolPanelLines];   // the panel of keys, a line each
    CGaugeText filePanel[kFilePanelLines];  // its lines for a file: F's and the file's keys
};
