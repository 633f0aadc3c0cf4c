#pragma once

#include <cstdint>

// The frame clock: milliseconds since the timer was created, as of the start of the
// current main-loop pass. The main loop calls Update first thing in every pass, so
// everything done within one pass reads the same time. One process-wide instance,
// created and destroyed by the framework.
class yTimer {
public:
    // start = SDL_GetTicks(), then Update.
    yTimer();
    ~yTimer() = default;
    yTimer(const yTimer&) = delete;
    yTimer& operator=(const yTimer&) = delete;

    // time = SDL_GetTicks() - start, wrapping in unsigned 32 bits.
    void Update();
    // Blocks the calling thread for ms milliseconds; time is not touched.
    void Sleep(uint32_t ms);
    // Milliseconds from creation to the last Update.
    uint32_t GetTime() const { return m_time; }

    // The process-wide frame timer; null while none exists.
    static yTimer* Instance();
    static void SetInstance(yTimer* timer);

private:
    uint32_t m_time;   // ms from creation to the last Update
    uint32_t m_start;  // SDL_GetTicks() at creation
};
