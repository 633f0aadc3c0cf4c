#pragma once

// What the gauge shows over the camera picture, as plain values: the pivot and colour of
// the angle scale, the measuring line, the zero reference, whether the picture keeps its
// shape, which of the tools' notes stand, and whether a video file plays. The
// application owns one (CGaugeApp) for its whole life; the scale draws from it
// (CGaugeScale), the application's event handler, the tools (CGaugeTools) and the
// file's keys (CFileControls) change it. The camera picture's freeze is the capture
// renderer's, not part of it. Main thread only.

#include <cstdint>

#include "app/CMeasuringLine.h"

struct CGaugeModel {
    // The angle scale.
    int16_t pivotX = 200;                     // pivot of the fan, screen x
    int16_t pivotY = 300;                     // pivot, screen y (y grows downward)
    uint8_t lineColour[3] = {255, 255, 255};  // colour of the scale and measuring lines
    uint16_t colourStep = 0;                  // position in the right button's colour cycle
    // The measuring line.
    bool lineShown = false;                   // a measuring line stands on the scale
    CMeasuringLine line;                      // its ends
    // The zero reference.
    bool zeroSet = false;                     // a reference is set: the fan turns by it
    double zero = 0.0;                        // its angle in degrees, in (-90, 90]
    // The camera picture: in its own shape (CPictureFit), or stretched over the whole
    // picture area by A. The choice holds for the run, whichever camera is chosen.
    bool pictureStretched = false;
    // The notes.
    bool panelShown = false;                  // H or F1 put the panel of keys up (hidden at start)
    bool messageShown = false;                // the snapshot's message shows
    uint32_t messageStart = 0;                // frame time at which it began
    // The video file.
    bool filePlays = false;                   // a file plays: the panel lists its keys
    bool positionShown = false;               // the file is paused: its position shows
};
