#include "app/CShiftTracker.h"

#include "app/CEventFilterChain.h"
#include "core/yLog.h"

namespace {

bool IsLeftPress(const SDL_Event* event) {
    return event && event->type == SDL_MOUSEBUTTONDOWN && event->button.button == SDL_BUTTON_LEFT;
}

}  // namespace

void CShiftTracker::Note(void* tracker, const SDL_Event* event) { static_cast<CShiftTracker*>(tracker)->NotePress(event); }

void CShiftTracker::InstallFilter() {
    if (m_filterInstalled) return;
    m_filterInstalled = CEventFilterChain::Add(Note, this);
}

void CShiftTracker::RemoveFilter() {
    if (!m_filterInstalled) return;
    CEventFilterChain::Remove(Note, this);
    m_filterInstalled = false;
    m_queuedCount = 0;
}

void CShiftTracker::NotePress(const SDL_Event* event) {
    if (!IsLeftPress(event)) return;
    if (m_queuedCount == kQueuedPresses) {
        // More presses than a person makes between two frames: the oldest goes (that
        // press, should it still come, goes by the key events).
        for (int i = 1; i < kQueuedPresses; ++i) m_queued[i - 1] = m_queued[i];
        --m_queuedCount;
        yLog("CShiftTracker:NotePress, more than %d left presses queued, the oldest dropped", kQueuedPresses);
    }
    QueuedPress& p = m_queued[m_queuedCount++];
    p.x = int16_t(event->button.x);
    p.y = int16_t(event->button.y);
    p.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
}

void CShiftTracker::Track(const SDL_Event* event) {
    if (!event) return;
    if (IsLeftPress(event)) {
        m_pressShift = m_leftShift || m_rightShift;
        for (int i = 0; i < m_queuedCount; ++i) {
            const QueuedPress& p = m_queued[i];
            if (p.x != int16_t(event->button.x) || p.y != int16_t(event->button.y)) continue;
            m_pressShift = p.shift;
            for (int j = i + 1; j < m_queuedCount; ++j) m_queued[j - i - 1] = m_queued[j];
            m_queuedCount -= i + 1;
            break;
        }
        return;
    }
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) return;
    const SDL_keysym& key = event->key.keysym;
    const bool down = event->type == SDL_KEYDOWN;
    // A Shift key's own event says what it does; every other key event carries the
    // modifiers held at that moment.
    if (key.sym == SDLK_LSHIFT) {
        m_leftShift = down;
    } else if (key.sym == SDLK_RSHIFT) {
        m_rightShift = down;
    } else {
        m_leftShift = (key.mod & KMOD_LSHIFT) != 0;
        m_rightShift = (key.mod & KMOD_RSHIFT) != 0;
    }
}
