#pragma once

// Whether Shift was held at each left press, for the measuring drag that Shift and the
// left button begin.
//
// Key events alone cannot say it: with Unicode on, SDL holds a key press back until the
// next key event (for its character), so a Shift press comes after the clicks and drags
// made while it is held. A link of the event filter chain (CEventFilterChain) notes, for
// every left press SDL queues, whether Shift is held at that moment (SDL's modifier
// state then already holds every key before the press); Track, for every event as the
// program handles it, follows the Shift keys' own events and takes for a left press the
// note made when it was queued, the presses before it that never arrived dropped. A
// press that did not pass the filter (posted by the program itself) goes by the key
// events in order.
//
// The application owns it (CGaugeApp) and installs its link from Init to its
// destructor; the tools (CGaugeTools) read PressShift. Main thread only.

#include <SDL.h>

#include <cstdint>

class CShiftTracker {
public:
    // Left presses whose Shift state is kept from the moment SDL queued them.
    static constexpr int kQueuedPresses = 8;

    CShiftTracker() = default;
    CShiftTracker(const CShiftTracker&) = delete;
    CShiftTracker& operator=(const CShiftTracker&) = delete;

    // Adds the link to the event filter chain (once); RemoveFilter takes it out and
    // forgets the presses noted.
    void InstallFilter();
    void RemoveFilter();
    // The link's work: notes a left press as SDL queues it. More than kQueuedPresses
    // unhandled presses drop the oldest (logged).
    void NotePress(const SDL_Event* event);
    // For every event in the order the program handles it, before anything else.
    void Track(const SDL_Event* event);
    // Whether Shift was held at the left press Track saw last.
    bool PressShift() const { return m_pressShift; }
    // Presses noted and not yet handled.
    int QueuedCount() const { return m_queuedCount; }

private:
    // A left press as SDL queued it, with the Shift keys at that moment.
    struct QueuedPress {
        int16_t x = 0;       // where it was pressed
        int16_t y = 0;
        bool shift = false;  // a Shift key was down when it was queued
    };
    static void Note(void* tracker, const SDL_Event* event);

    bool m_filterInstalled = false;         // the link is in the event filter chain
    bool m_leftShift = false;               // the left Shift key is held (from the key events in order)
    bool m_rightShift = false;              // the right Shift key is held
    bool m_pressShift = false;              // Shift was held at the left press being handled
    QueuedPress m_queued[kQueuedPresses];   // left presses queued but not yet handled, oldest first
    int m_queuedCount = 0;                  // how many of them
};
