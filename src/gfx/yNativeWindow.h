#pragma once

// The native handle of the program window: the X11 display connection SDL opened and
// the window SDL draws into. The framework records it from SDL_GetWMInfo once SDL's
// video is up; the display back-end reads it (desktop size, centring the window, the
// display's modes). One process-wide record, set and read on the main thread.

struct yNativeWindow {
    void* display = nullptr;   // X11 Display*, null while unset
    unsigned long window = 0;  // X11 Window id, 0 while unset

    // Records the handle; (nullptr, 0) clears it.
    static void Set(void* display, unsigned long window);
    // The handle last recorded; window == 0 when none is.
    static const yNativeWindow& Get();
};
