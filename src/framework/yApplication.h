#pragma once

#include <SDL.h>

// The framework's view of an application. The framework creates it through
// CreateApplication at the start of yFramework::Run, calls Init once, then per
// main-loop pass HandleEvent for every event the input devices did not consume and
// Frame once, and deletes it through the virtual destructor after the last pass.
//
// Operation table (slot order):
//   0  destructor     called by Run after the last pass
//   1  Init()         once, before the first pass
//   2  Frame()        once per pass, after the pass's events
//   3  HandleEvent()  for each event of the pass that the input devices did not
//                     consume; the pointer is the framework's copy, valid for the call
class yApplication {
public:
    virtual ~yApplication();
    virtual void Init() = 0;
    virtual void Frame() = 0;
    virtual void HandleEvent(SDL_Event* event) = 0;
};

// Supplied by the application: creates its one application object, or returns null
// when there is none (Run then returns at once).
yApplication* CreateApplication();
