#pragma once

// The native handle of the program window: the X11 display connection SDL opened and
// the window SDL draws into. The framework records it from SDL_GetWMInfo once SDL's
// video is up; the display back-end reads it (desktop size, centring the window, the
// display's modes). One process-wide record, set and read on the main thread.
//
// It also counts the times the window lost its picture: SDL's expose, activation and
// resize events, seen by an SDL event filter as SDL takes them in (whoever polls
// them), so that the display back-end draws the next frame whole even when nothing in
// it changed.
//
// And it reads back the picture the X server shows for a window (ReadPicture), which
// the device layer's capture of the screen takes while a frame is being drawn.

#include <cstdint>

struct yNativeWindow {
    void* display = nullptr;   // X11 Display*, null while unset
    unsigned long window = 0;  // X11 Window id, 0 while unset
    uint32_t exposures = 0;    // expose, activation and resize events seen so far

    // Records the handle; (nullptr, 0) clears it.
    static void Set(void* display, unsigned long window);
    // The handle last recorded; window == 0 when none is.
    static const yNativeWindow& Get();

    // Starts counting exposures: puts a filter in front of SDL's event filter (which it
    // hands every event on to). Once only; call after SDL's video is up.
    static void WatchExposures();
    // Puts SDL's previous filter back, unless another filter was put in front since.
    static void StopWatchingExposures();

    // Copies the top-left w x h pixels of window (on the X11 Display* display), as the X
    // server shows them, into dst as A8R8G8B8 (alpha 255), rows pitch bytes apart. False
    // when display or window is unset, the window is not viewable, is smaller than w x h
    // or does not lie wholly on its screen, or the server refuses the read. The read's X
    // errors are caught (X reports a window partly off its screen as an error instead of
    // a picture), so that such a window gives no picture rather than ending the program
    // in the default error handler.
    static bool ReadPicture(void* display, unsigned long window, uint32_t w, uint32_t h,
                            uint8_t* dst, uint32_t pitch);
};
