#pragma once

// The subsystems the gauge owns: the GUI manager, which holds the camera menu, and the
// capture manager, which runs the selected camera. Both are null until the
// application's Init makes them and exist until its destructor, which releases them in
// a fixed order (the capture manager first, its pipeline stopping before its picture
// surface goes; the GUI last). The camera menu (CCameraMenu) and the tools
// (CGaugeTools) are given this record and find them here. Main thread only.

#include <memory>

#include "capture/CVideoCapture.h"
#include "gui/CGui.h"

struct CGaugeSubsystems {
    std::unique_ptr<CGui> gui;               // the GUI manager; null until Init
    std::unique_ptr<CVideoCapture> capture;  // the capture manager; null until Init
};
