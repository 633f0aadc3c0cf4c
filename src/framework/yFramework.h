#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/yArray.h"

class yApplication;
class yDataFolders;
class ySTF;
class yInputDevices;
class ySettings;
class yTimer;
class yGfx;

// The one object that brings the system up, drives it and takes it down.
//
// The constructor makes the data folders active (the user's and the installed data,
// where data files not found in the current folder are looked up), opens the resource
// archive, reads the language list and the
// program settings, initialises SDL, names the window, creates the graphics system,
// the input devices, the frame timer and the event mutex. Run obtains the application
// from CreateApplication and drives it pass by pass until quit is set. The destructor
// releases everything in a fixed order.
//
// Operation table:
//   yFramework()        start-up; returns only with everything up to the event mutex
//                       in place. When SDL, the graphics system or the event mutex
//                       cannot start, it tells the user why in the start-up message
//                       box, cleans up and ends the process with exit code 1.
//   ~yFramework()       shutdown; the application no longer exists at this point
//   Run()               the main loop; returns after the application was destroyed
//   Event_Process()     one pass of event handling: posted events, polling, dispatch
//   Event_ManualPoll()  moves SDL's pending events into the event queue; a quit
//                       event sets quit and ends the polling (it is never queued)
//   Event_Post(e)       hands a copy of e over to the next pass (under the mutex)
//   SetArguments(c, v)  keeps the command line's words after the program's name for
//                       the application (Arguments); the framework itself acts on none
class yFramework {
public:
    yFramework();
    ~yFramework();
    yFramework(const yFramework&) = delete;
    yFramework& operator=(const yFramework&) = delete;

    void Run();
    void Event_Process();
    void Event_ManualPoll();
    bool Event_Post(const SDL_Event* event);
    void SetArguments(int argc, char** argv);

    // The words of the command line after the program's name, in their order, as the
    // entry function handed them over; empty until then and for a bare command line.
    const std::vector<std::string>& Arguments() const { return m_arguments; }

    ySettings* GetSettings() const { return m_settings.get(); }
    yInputDevices* GetInputDevices() const { return m_inputDevices.get(); }
    yApplication* GetApplication() const { return m_application.get(); }
    // The language list of the version file.
    const char* GetLanguageCode() const { return m_languageCode; }
    uint32_t GetLanguageCount() const { return m_languageCount; }
    // Entry i (2 characters and a zero, all zero when the file lacked it); null
    // when i is out of range.
    const char* GetLanguage(uint32_t i) const;

    // The process-wide framework; null while none exists. Set by the entry function.
    static yFramework* Instance();
    static void SetInstance(yFramework* framework);

    // Input state, updated by Event_Process; valid from the end of the constructor.
    int16_t mouseX;              // pointer x from the last motion event; 320 at start
    int16_t mouseY;              // pointer y from the last motion event; 240 at start
    int16_t mouseMotionX;        // horizontal motion, restarted when its direction reverses
    int16_t mouseMotionY;        // vertical motion, never restarted
    bool leftButtonDown;         // mouse button 1 is held
    bool leftButtonPressed;      // button 1 went down during the current pass
    bool rightButtonDown;        // mouse button 3 is held
    bool rightButtonPressed;     // button 3 went down during the current pass
    bool mouseButtonSeen;        // set by every mouse button event, never cleared
    bool arrowLeft;              // the left arrow key is held
    bool arrowRight;             // the right arrow key is held
    bool arrowUp;                // the up arrow key is held
    bool arrowDown;              // the down arrow key is held
    bool quit;                   // the main loop ends after the current pass

private:
    // Start-up steps, in the order the constructor runs them.
    void LoadArchive();
    void LoadLanguages();
    void LoadSettings();
    void InitSDL();
    void NameWindow();
    void KeepWindowHandle();
    void InitGraphics();
    void InitInput();
    // Frees what the constructor built so far and ends the process with exit code 1.
    [[noreturn]] void AbortStartup();
    // Frees every part that exists, the shutdown's order; the destructor and a failed
    // start-up share it.
    void Teardown();
    // Updates the input state from one event; false when it must not be dispatched.
    bool TrackInput(const SDL_Event& event);
    // Frees every event block of table and releases its ids.
    static void FreeEvents(yArray& table);

    std::unique_ptr<yApplication> m_application;   // exists only while Run runs
    std::unique_ptr<ySTF> m_archive;                // the active archive
    std::unique_ptr<yDataFolders> m_dataFolders;    // the active data folders
    std::unique_ptr<yInputDevices> m_inputDevices;  // keyboard and joysticks
    std::unique_ptr<ySettings> m_settings;          // the program settings
    std::unique_ptr<yTimer> m_timer;                // the process-wide frame timer
    std::unique_ptr<yGfx> m_gfx;                    // the process-wide graphics system
    std::vector<std::string> m_arguments;           // the command line after the program's name
    yArray m_postedEvents;     // SDL_Event copies for the next pass; guarded by m_eventMutex
    yArray m_eventQueue;       // the events of the current pass; ids are arrival positions
    SDL_mutex* m_eventMutex;   // guards m_postedEvents
    char m_languageCode[3];    // from the version file; two spaces when absent
    uint32_t m_languageCount;  // entries of m_languageTable, 0..999
    char* m_languageTable;     // m_languageCount x 3 bytes; null when the count is 0
    // Settings taken for the display.
    bool m_fullscreen;
    uint8_t m_bitsPerPixel;
    uint16_t m_width;
    uint16_t m_height;
};
