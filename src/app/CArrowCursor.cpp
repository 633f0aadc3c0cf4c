/*
 * Puts the X server's arrow font cursor on the native window while SDL's own cursor is off. An SDL
 * activation event only sets a flag through the filter, and the next Refresh defines the arrow
 * again.
 */
#include "app/CArrowCursor.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include "app/CEventFilterChain.h"
#include "gfx/yNativeWindow.h"

// Does nothing until Show has made the cursor; the flush sends the buffered request at once.
void CArrowCursor::Define() const {
    const yNativeWindow& native = yNativeWindow::Get();
    if (!native.display || !native.window || !m_cursor) return;
    Display* display = static_cast<Display*>(native.display);
    XDefineCursor(display, native.window, m_cursor);
    XFlush(display);
}

void CArrowCursor::Note(void* cursor, const SDL_Event* event) {
    if (event->type == SDL_ACTIVEEVENT) static_cast<CArrowCursor*>(cursor)->m_wanted = true;
}

// The arrow is defined after SDL's cursor call so that it is the last one set. Repeated calls
// reuse the cursor.
void CArrowCursor::Show() {
    SDL_ShowCursor(SDL_DISABLE);
    const yNativeWindow& native = yNativeWindow::Get();
    if (native.display && !m_cursor) m_cursor = XCreateFontCursor(static_cast<Display*>(native.display), XC_left_ptr);
    Define();
}

void CArrowCursor::InstallFilter() {
    if (m_filterInstalled) return;
    // A false result lets a later call try again.
    m_filterInstalled = CEventFilterChain::Add(Note, this);
}

void CArrowCursor::RemoveFilter() {
    if (!m_filterInstalled) return;
    CEventFilterChain::Remove(Note, this);
    m_filterInstalled = false;
}

void CArrowCursor::Refresh() {
    if (!m_wanted) return;
    // Cleared first, so an event noted during Define still causes another refresh.
    m_wanted = false;
    Define();
}

void CArrowCursor::Free() {
    const yNativeWindow& native = yNativeWindow::Get();
    if (m_cursor && native.display) XFreeCursor(static_cast<Display*>(native.display), m_cursor);
    // Zero makes a second Free harmless and lets Show create the cursor anew.
    m_cursor = 0;
}
