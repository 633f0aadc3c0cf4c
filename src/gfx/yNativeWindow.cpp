/*
 * Keeps one process-wide record of the window handle and counts the events after which the picture
 * must be drawn again. The counting filter adds to that same record, then lets the filter it
 * displaced decide about the event.
 */
#include "gfx/yNativeWindow.h"

#include <SDL.h>

namespace {

// The process-wide handle of the program window.
yNativeWindow g_nativeWindow;

// The filter WatchExposures put in front of, and whether it is in place.
struct ExposureWatch {
    SDL_EventFilter previous = nullptr;
    bool installed = false;
};
ExposureWatch g_exposureWatch;

int CountExposure(const SDL_Event* event) {
    if (event->type == SDL_VIDEOEXPOSE || event->type == SDL_ACTIVEEVENT ||
        event->type == SDL_VIDEORESIZE) {
        ++g_nativeWindow.exposures;
    }
    // Without an earlier filter the answer is 1, which tells SDL to queue the event; 0 would drop
    // it.
    return g_exposureWatch.previous ? g_exposureWatch.previous(event) : 1;
}

}  // namespace

void yNativeWindow::Set(void* display, unsigned long window) {
    g_nativeWindow.display = display;
    g_nativeWindow.window = window;
}

const yNativeWindow& yNativeWindow::Get() {
    return g_nativeWindow;
}

void yNativeWindow::WatchExposures() {
    if (g_exposureWatch.installed) return;
    g_exposureWatch.previous = SDL_GetEventFilter();
    SDL_SetEventFilter(CountExposure);
    g_exposureWatch.installed = true;
}

void yNativeWindow::StopWatchingExposures() {
    // With another filter in front nothing changes, since that filter may still call
    // CountExposure, which needs previous.
    if (!g_exposureWatch.installed || SDL_GetEventFilter() != CountExposure) return;
    SDL_SetEventFilter(g_exposureWatch.previous);
    g_exposureWatch.previous = nullptr;
    g_exposureWatch.installed = false;
}
