#pragma once

// The parts of the gauge that must see events as SDL queues them, before the program
// handles them (CArrowCursor, CShiftTracker), each add a link here. SDL 1.2 takes one
// event filter, a plain function without a context; while the chain holds a link its
// own filter (Filter) stands in front of the filter SDL had before, hands every event
// to each link, the one added last first, and then to that previous filter, whose
// answer it gives (1, keep the event, without one). Links only look: they never drop an
// event. The last link removed puts the previous filter back.
//
// One process-wide record (SDL's filter is process-wide); main thread only, as SDL
// calls the filter from the thread that pumps the events.

#include <SDL.h>

class CEventFilterChain {
public:
    // A link: called with its context for every event SDL queues.
    using Link = void (*)(void* context, const SDL_Event* event);
    // Links the chain holds at most.
    static constexpr int kMaxLinks = 4;

    // Adds link with context; the first link puts the chain's filter in front of SDL's.
    // False, logged, when the chain is full; a link already in it is not added twice
    // (true).
    static bool Add(Link link, void* context);
    // Removes link with context, when it is in the chain.
    static void Remove(Link link, void* context);
    // The chain's filter, SDL's event filter while a link is in the chain.
    static int Filter(const SDL_Event* event);
    // SDL's event filter from before the first link, null while the chain is empty.
    static SDL_EventFilter Previous();
};
