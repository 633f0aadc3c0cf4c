#pragma once

#include <string>
#include <sys/types.h>

// A private X server (Xvfb) for tests that draw. Start() launches Xvfb on a free
// display number chosen by the server itself (-displayfd) with GLX, so that Mesa's
// OpenGL renders into it; the destructor ends the server.
class yTestDisplay {
public:
    yTestDisplay() = default;
    ~yTestDisplay();
    yTestDisplay(const yTestDisplay&) = delete;
    yTestDisplay& operator=(const yTestDisplay&) = delete;

    // geometry as Xvfb takes it, for example "1024x768x24". Returns false when the
    // server cannot be started; the reason is printed to standard error.
    bool Start(const std::string& geometry = "1024x768x24");
    // Ends the server (SIGTERM, repeated until it has gone) and reaps it.
    void Stop();
    // ":N" while running, "" otherwise.
    const std::string& Name() const { return m_name; }
    // Points DISPLAY at this server.
    void Export() const;

private:
    pid_t m_pid = -1;
    std::string m_name;
};
