/*
 * Fans each event SDL queues out to a small packed array of callbacks. Add and Remove edit that
 * array and swap SDL's filter as its count leaves or returns to zero, while Filter walks it per
 * event; all three work on one static record.
 */
#include "app/CEventFilterChain.h"

#include "core/yLog.h"

namespace {

// The chain's state: one process-wide record.
struct ChainState {
    struct Entry {
        CEventFilterChain::Link link = nullptr;
        void* context = nullptr;
    };
    Entry links[CEventFilterChain::kMaxLinks];  // oldest first
    int count = 0;                              // links in use
    SDL_EventFilter previous = nullptr;         // SDL's filter before the chain's
};

ChainState& State() {
    static ChainState state;
    return state;
}

int Find(const ChainState& s, CEventFilterChain::Link link, void* context) {
    for (int i = 0; i < s.count; ++i)
        if (s.links[i].link == link && s.links[i].context == context) return i;
    return -1;
}

}  // namespace

bool CEventFilterChain::Add(Link link, void* context) {
    ChainState& s = State();
    if (!link) return false;
    if (Find(s, link, context) != -1) return true;
    if (s.count == kMaxLinks) {
        yLog("CEventFilterChain:Add, no room for more than %d event filters!", kMaxLinks);
        return false;
    }
    // The filter is saved at the first link only: with a link present SDL_GetEventFilter would
    // return Filter itself, and Filter would then call itself without end.
    if (s.count == 0) {
        s.previous = SDL_GetEventFilter();
        SDL_SetEventFilter(Filter);
    }
    s.links[s.count].link = link;
    s.links[s.count].context = context;
    ++s.count;
    return true;
}

void CEventFilterChain::Remove(Link link, void* context) {
    ChainState& s = State();
    const int i = Find(s, link, context);
    if (i == -1) return;
    // Closing the gap keeps the rest in order: A, B, C without A becomes B, C, and the third slot
    // is cleared.
    for (int j = i + 1; j < s.count; ++j) s.links[j - 1] = s.links[j];
    --s.count;
    s.links[s.count] = ChainState::Entry();
    if (s.count > 0) return;
    SDL_SetEventFilter(s.previous);
    s.previous = nullptr;
}

int CEventFilterChain::Filter(const SDL_Event* event) {
    const ChainState& s = State();
    // A null event reaches no link but still goes to the previous filter.
    if (event)
        for (int i = s.count - 1; i >= 0; --i) s.links[i].link(s.links[i].context, event);
    return s.previous ? s.previous(event) : 1;
}

SDL_EventFilter CEventFilterChain::Previous() { return State().previous; }
