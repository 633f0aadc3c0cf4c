/*
 * Keeps the process-wide frame clock, whose time stands still between Update calls and which reads
 * SDL's tick counter relative to its creation.
 */
#include "framework/yTimer.h"

#include <SDL.h>

namespace {
yTimer* activeTimer = nullptr;  // the process-wide frame timer
}

yTimer* yTimer::Instance() { return activeTimer; }
void yTimer::SetInstance(yTimer* timer) { activeTimer = timer; }

// The members must initialise in this order, time before start, because Update subtracts m_start.
yTimer::yTimer() : m_time(0), m_start(SDL_GetTicks()) { Update(); }

void yTimer::Update() { m_time = static_cast<uint32_t>(SDL_GetTicks() - m_start); }

void yTimer::Sleep(uint32_t ms) { SDL_Delay(ms); }
