#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "app/CGaugeTools.h"
#include "capture/CVideoCapture.h"
#include "core/yString.h"
#include "framework/yApplication.h"
#include "gfx/yColor.h"
#include "gui/CGui.h"

class ySettings;
class ySurface;

// The gauge's state. One process-wide record (CGaugeApp::State()), owned by the
// application; it keeps its values for the life of the process. The GUI and the capture
// manager exist from Init to the application's destructor, which releases them in a
// fixed order (the capture manager first, the GUI last).
struct CGaugeState {
    int16_t pivotX = 200;                    // pivot of the angle scale, screen x
    int16_t pivotY = 300;                    // pivot, screen y (y grows downward)
    uint8_t lineColour[3] = {255, 255, 255}; // colour of the scale lines: red, green, blue
    uint16_t colourStep = 0;                 // position in the colour cycle
    int32_t scaleSurfaceId = -1;             // the angle-scale surface; -1 until drawn
    int32_t helpTextIds[3] = {-1, -1, -1};   // text-cache entries of the three help lines
    yString helpTexts[3];                    // their texts, made on the first frame
    CGaugeToolState tools;                   // the measuring line, zero, freeze, snapshot, keys
    std::unique_ptr<CGui> gui;               // the GUI manager with the camera menu; null until Init
    std::unique_ptr<CVideoCapture> capture;  // the capture manager; null until Init
};

// The gauge application: the camera picture with the angle scale over it, three
// help lines at the top right, the pivot following the held left button, the line
// colour cycling on the right button, Escape and left Alt+Q to quit; beside them the
// tools of CGaugeTools (measuring line, zero reference, freeze, snapshot, pivot keys,
// the panel of keys), which change nothing until their keys or buttons are used.
//
// The system arrow cursor over the window is CArrowCursor's: CreateApplication shows it,
// Init installs its event filter, every frame refreshes it, the destructor removes both.
//
// Operation table (yApplication's slots):
//   ~CGaugeApp()   puts SDL's event filter back, destroys the capture manager, releases
//                  the scale surface, destroys the GUI, frees the arrow
//   Init()         cursor and tools' event filters, the fonts "Arial" and "Courier",
//                  the GUI, the first scale, the capture manager running the first
//                  camera, the camera menu
//   Frame()        25 ms pause, pivot and scale while the left button is held (unless
//                  it measures), the measuring drag following the pointer, then the
//                  frame: camera picture (stretched to 800 x 600 unless it has that
//                  size), scale, help lines, readout and notes, GUI; after it is shown,
//                  the snapshot asked for
//   HandleEvent()  quit keys, the end of a measuring drag, then the GUI, then the
//                  right-button colour cycle, then the tools' keys and presses
class CGaugeApp : public yApplication {
public:
    CGaugeApp() = default;
    ~CGaugeApp() override;
    void Init() override;
    void Frame() override;
    void HandleEvent(SDL_Event* event) override;

    // The process-wide gauge state.
    static CGaugeState& State();

    // Renders the fan of ten labelled lines about the pivot into the 800 x 800 scale
    // surface, creating it on first use. Lines are clipped at the display's left and
    // right edges and restricted to the surface; labels are white. With a zero
    // reference set every line turns by it about the pivot, its label keeping its
    // number; a measuring line is drawn over the fan in the line colour.
    static void DrawScale();

    // Game keys of the application with their defaults: "avi" = "false",
    // "resolution" = "640". False for a null settings object.
    static bool RegisterGameDefaults(ySettings* settings);

    // Size of the scale surface.
    static constexpr int kScaleSize = 800;
};
