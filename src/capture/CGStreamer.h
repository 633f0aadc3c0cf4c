#pragma once

// GStreamer for the process: the capture manager and the renderer both need the library
// initialised before they make an element, whichever of them comes first.

class CGStreamer {
public:
    // Initialises GStreamer once in the process (later calls return the first result;
    // any thread). False, logged, when it cannot be initialised: the capture manager then
    // lists no camera and the renderer makes no sink.
    static bool Init();
};
