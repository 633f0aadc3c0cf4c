/*
 * Keeps an X11 arrow on the program window through one shared record of cursor, chained filter and
 * flag. Show creates and defines the arrow; later an activation event passing the filter raises
 * the flag, and the next Refresh lowers it and defines the arrow again.
 */
#include "app/CArrowCursor.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "gfx/yNativeWindow.h"

namespace {

// Defines the arrow on the program window.
void DefineArrow() {
    const yNativeWindow& native = yNativeWindow::Get();
    const CArrowCursorState& s = CArrowCursor::State();
    if (!native.display || !native.window || !s.cursor) return;
    Display* display = static_cast<Display*>(native.display);
    XDefineCursor(display, native.window, s.cursor);
    // Xlib buffers requests, so without the flush the change could reach the server late.
    XFlush(display);
}

// Notes that SDL is about to put its cursor back, and hands the event on.
int CursorEventFilter(const SDL_Event* event) {
    CArrowCursorState& s = CArrowCursor::State();
    if (event->type == SDL_ACTIVEEVENT) s.wanted = true;
    // Without an earlier filter, 1 keeps the event in SDL's queue.
    return s.previousFilter ? s.previousFilter(event) : 1;
}

}  // namespace

CArrowCursorState& CArrowCursor::State() {
    static CArrowCursorState state;
    return state;
}

void CArrowCursor::Show() {
    SDL_ShowCursor(SDL_DISABLE);
    const yNativeWindow& native = yNativeWindow::Get();
    CArrowCursorState& s = State();
    if (native.display && !s.cursor)
        s.cursor = XCreateFontCursor(static_cast<Display*>(native.display), XC_left_ptr);
    DefineArrow();
}

void CArrowCursor::InstallFilter() {
    CArrowCursorState& s = State();
    // A second install would save CursorEventFilter as its own predecessor, and it would then call
    // itself without end.
    if (s.filterInstalled) return;
    s.previousFilter = SDL_GetEventFilter();
    SDL_SetEventFilter(CursorEventFilter);
    s.filterInstalled = true;
}

void CArrowCursor::RemoveFilter() {
    CArrowCursorState& s = State();
    if (!s.filterInstalled) return;
    SDL_SetEventFilter(s.previousFilter);
    s.previousFilter = nullptr;
    s.filterInstalled = false;
}

void CArrowCursor::Refresh() {
    CArrowCursorState& s = State();
    if (!s.wanted) return;
    s.wanted = false;
    DefineArrow();
}

void CArrowCursor::Free() {
    CArrowCursorState& s = State();
    const yNativeWindow& native = yNativeWindow::Get();
    if (s.cursor && native.display) XFreeCursor(static_cast<Display*>(native.display), s.cursor);
    // Zero makes DefineArrow skip the freed cursor and lets a later Show create another.
    s.cursor = 0;
}
