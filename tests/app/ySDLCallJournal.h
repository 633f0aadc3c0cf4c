#pragma once

// The calls to SDL's pause and presentation that a piece of code makes, in their order:
// "SDL_Delay(ms)" with the milliseconds asked and "SDL_GL_SwapBuffers". The test binary
// that links this carries its own SDL_Delay and SDL_GL_SwapBuffers, which stand in front
// of SDL's (the program's code resolves to them first) and pass every call on to SDL.
// While a journal exists it records them; without one they only pass the calls on.
// Main thread only.

#include <string>
#include <vector>

class ySDLCallJournal {
public:
    ySDLCallJournal();   // starts recording
    ~ySDLCallJournal();  // stops
    ySDLCallJournal(const ySDLCallJournal&) = delete;
    ySDLCallJournal& operator=(const ySDLCallJournal&) = delete;

    // The calls recorded so far.
    const std::vector<std::string>& Calls() const { return m_calls; }
    void Record(const std::string& call) { m_calls.push_back(call); }

private:
    std::vector<std::string> m_calls;  // in the order they were made
};
