#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/yApplication.h"

class ySettings;

// The framework tests' own application. Each test fills the script before it runs
// the framework; the application records what the framework does to it.
struct yTestAppScript {
    // Hooks, each optional.
    std::function<bool()> preStart;                    // start-up hook; unset: accept
    std::function<void(ySettings*)> registerDefaults;  // game-key hook
    std::function<void()> onCreate;                    // inside CreateApplication
    std::function<void()> onInit;                      // inside Init
    std::function<void(int pass)> onFrame;             // inside Frame, pass 0, 1, ...
    std::function<void(SDL_Event*)> onEvent;           // inside HandleEvent
    std::function<void()> onDestroy;                   // inside the destructor
    bool createNothing = false;                        // CreateApplication returns null

    // Records.
    std::vector<SDL_Event> events;  // events handed to HandleEvent, SDL's own window
                                    // events (activation, expose, resize) left out
    int frames = 0;                 // Frame calls
    int inits = 0;                  // Init calls
    int destroyed = 0;              // destructor calls
    std::vector<std::string> calls; // "create", "init", "frame", "event", "destroy"
};

// The script of the running test; reset by ResetTestApp.
yTestAppScript& TestApp();
void ResetTestApp();

// Settings text in the settings file format (CR LF line ends).
std::string TestSettings(const std::string& resolution = "800,600", int bits = 32,
                         bool fullscreen = false, const std::string& extraVideo = "");
