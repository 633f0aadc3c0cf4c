#pragma once

// The system arrow cursor over the program window, on X11: SDL's own cursor is hidden,
// and over the window the pointer is the X cursor theme's arrow (XC_left_ptr).
//
// SDL puts its (hidden) cursor back on the window whenever the pointer enters it, just
// after it announces that with an activation event. An event filter, chained in front of
// the filter SDL had, sees every event as SDL queues it and only notes that the arrow is
// wanted again; Refresh, called once a frame when SDL has finished with its events,
// defines it.
//
// Operations (main thread, with SDL's video up; without an X display they do nothing):
//   Show()           hides SDL's cursor, makes the arrow (once) and defines it
//   InstallFilter()  chains the cursor filter in front of SDL's event filter (once)
//   RemoveFilter()   puts SDL's previous event filter back
//   Refresh()        defines the arrow again when SDL replaced it since the last call
//   Free()           frees the arrow (made on SDL's display connection, which closes
//                    with SDL, so it goes before SDL does)

#include <SDL.h>

// The cursor's state: one process-wide record (CArrowCursor::State()).
struct CArrowCursorState {
    unsigned long cursor = 0;                  // the system arrow (X11 Cursor), 0 = none
    SDL_EventFilter previousFilter = nullptr;  // SDL's event filter before the cursor filter
    bool filterInstalled = false;              // the cursor filter is SDL's event filter
    bool wanted = false;                       // SDL replaced the cursor; define the arrow again
};

class CArrowCursor {
public:
    static void Show();
    static void InstallFilter();
    static void RemoveFilter();
    static void Refresh();
    static void Free();

    // The process-wide cursor state.
    static CArrowCursorState& State();
};
