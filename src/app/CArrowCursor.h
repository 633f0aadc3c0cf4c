#pragma once

// The system arrow cursor over the program window, on X11: SDL's own cursor is hidden,
// and over the window the pointer is the X cursor theme's arrow (XC_left_ptr).
//
// SDL puts its (hidden) cursor back on the window whenever the pointer enters it, just
// after it announces that with an activation event. A link of the event filter chain
// (CEventFilterChain) sees every event as SDL queues it and only notes that the arrow
// is wanted again; Refresh, called once a frame when SDL has finished with its events,
// defines it.
//
// The application owns the cursor (CGaugeApp). Operations (main thread, with SDL's
// video up; without an X display they do nothing):
//   Show()           hides SDL's cursor, makes the arrow (once) and defines it
//   InstallFilter()  adds the cursor's link to the event filter chain (once)
//   RemoveFilter()   takes it out again
//   Refresh()        defines the arrow again when SDL replaced it since the last call
//   Wanted()         whether SDL replaced it since then
//   Free()           frees the arrow (made on SDL's display connection, which closes
//                    with SDL, so it goes before SDL does)

#include <SDL.h>

class CArrowCursor {
public:
    CArrowCursor() = default;
    CArrowCursor(const CArrowCursor&) = delete;
    CArrowCursor& operator=(const CArrowCursor&) = delete;

    void Show();
    void InstallFilter();
    void RemoveFilter();
    void Refresh();
    bool Wanted() const { return m_wanted; }
    void Free();

private:
    // The chain's link: notes an activation event.
    static void Note(void* cursor, const SDL_Event* event);
    // Defines the arrow on the program window.
    void Define() const;

    unsigned long m_cursor = 0;    // the system arrow (X11 Cursor), 0 = none
    bool m_filterInstalled = false;  // the link is in the event filter chain
    bool m_wanted = false;         // SDL replaced the cursor; define the arrow again
};
