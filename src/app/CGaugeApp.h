#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/CArrowCursor.h"
#include "app/CCameraPicture.h"
#include "app/CCameraMenu.h"
#include "app/CFileControls.h"
#include "app/CGaugeModel.h"
#include "app/CGaugeScale.h"
#include "app/CGaugeSubsystems.h"
#include "app/CGaugeTexts.h"
#include "app/CGaugeTools.h"
#include "app/CNotices.h"
#include "app/CShiftTracker.h"
#include "framework/yApplication.h"

class yFramework;
class yGfx;
class ySettings;

// The gauge application: the camera picture with the angle scale over it, three
// help lines at the top right, the pivot following the held left button, the line
// colour cycling on the right button, Escape and left Alt+Q to quit; beside them the
// tools of CGaugeTools (measuring line, zero reference, freeze, snapshot, pivot keys,
// the panel of keys), which change nothing until their keys or buttons are used, and
// the keys of a video file (CFileControls).
//
// The command line: no argument plays what the settings say (the first camera, or
// "8.avi" with "avi"); one argument is a video file to play in place of the camera; more
// than one are refused with a log line ("CGaugeApp:Init, ...") and nothing plays until a
// camera is chosen. A file that cannot be opened or played leaves a black picture and
// the cameras in the menu, as nothing does.
//
// The application owns every part of the gauge for its whole life, and hands each
// part the others it uses: the model (CGaugeModel: pivot, colour, zero, measuring
// line, the picture's stretch, notes), the texts printed with their cache entries
// (CGaugeTexts), the scale (CGaugeScale), the camera picture's drawing with its bars
// (CCameraPicture), the subsystems (CGaugeSubsystems: the GUI manager and the capture
// manager), the camera menu (CCameraMenu), the tools (CGaugeTools), the file's keys
// (CFileControls), the picture source's notices (CNotices), the tracking of Shift at
// left presses (CShiftTracker) and the system arrow cursor (CArrowCursor).
// No part reaches the application; the framework makes it (CreateApplication, which
// also shows the arrow) and drives it through yApplication's slots.
//
// Operation table (yApplication's slots):
//   ~CGaugeApp()   puts SDL's event filter back (the Shift tracker's link, then the
//                  cursor's), destroys the capture manager, releases the scale
//                  surface and the bars' surface, destroys the GUI, frees the arrow
//   Init()         the cursor's and the Shift tracker's links of the event filter
//                  chain, the fonts "Arial" and "Courier", the GUI, the first scale,
//                  the bars' surface, the capture manager running the first camera
//                  (or the file of the command line), the camera menu
//   Frame()        the arrow defined again, 25 ms pause, pivot and scale while the left
//                  button is held (unless it measures), the measuring drag following
//                  the pointer; then the frame: cameras plugged in or out, a file's
//                  position and the picture source's notice, the camera picture (in
//                  its own shape between black bars in the 800 x 600 area, or
//                  stretched over it after A), scale, help lines, readout, notes band
//                  and panel of keys, GUI; after it is shown, the snapshot asked for.
//                  The drawing steps are one table (kDrawSteps), in the order they
//                  cover each other.
//   HandleEvent()  goes through one table of steps (kEventSteps) until one takes the
//                  event: the Shift keys followed, quit keys, the end of a measuring
//                  drag, the GUI, the right-button colour cycle, the file's keys, the
//                  tools' keys and presses
class CGaugeApp : public yApplication {
public:
    CGaugeApp();
    ~CGaugeApp() override;
    CGaugeApp(const CGaugeApp&) = delete;
    CGaugeApp& operator=(const CGaugeApp&) = delete;
    void Init() override;
    void Frame() override;
    void HandleEvent(SDL_Event* event) override;

    // Game keys of the application with their defaults: "avi" = "false",
    // "resolution" = "640". False for a null settings object.
    static bool RegisterGameDefaults(ySettings* settings);

    // The parts, as the application holds them.
    CGaugeModel& Model() { return m_model; }
    const CGaugeTexts& Texts() const { return m_texts; }
    CGaugeScale& Scale() { return m_scale; }
    const CCameraPicture& Picture() const { return m_picture; }
    CGaugeTools& Tools() { return m_tools; }
    const CNotices& Notices() const { return m_notices; }
    CCameraMenu& Menu() { return m_menu; }
    CArrowCursor& Cursor() { return m_cursor; }
    const CShiftTracker& Shift() const { return m_shift; }
    CGui* Gui() const { return m_parts.gui.get(); }
    CVideoCapture* Capture() const { return m_parts.capture.get(); }
    CFileControls& Files() { return m_files; }

    // What the capture manager plays first for the command line's arguments (the words
    // after the program's name): none, the settings' choice; one, that file; more,
    // nothing (logged).
    static CVideoCapture::Start StartFor(const std::vector<std::string>& arguments);

private:
    // A step of the frame's drawing, between Frame_Begin and Frame_End.
    using DrawStep = void (CGaugeApp::*)(yGfx& gfx);
    static const DrawStep kDrawSteps[];
    // A step of an event's way; true when it takes the event (it goes no further).
    using EventStep = bool (CGaugeApp::*)(const SDL_Event& event);
    static const EventStep kEventSteps[];

    // Before the frame.
    void FollowPointer(yGfx& gfx, const yFramework& fw);
    void FollowCameras();
    // The drawing steps.
    void DrawPicture(yGfx& gfx);
    void DrawScale(yGfx& gfx);
    void DrawHelpLines(yGfx& gfx);
    void DrawNotes(yGfx& gfx);
    void DrawGui(yGfx& gfx);
    // The event steps.
    bool TrackShift(const SDL_Event& event);
    bool QuitKeys(const SDL_Event& event);
    bool EndMeasuringDrag(const SDL_Event& event);
    bool OfferToGui(const SDL_Event& event);
    bool CycleColour(const SDL_Event& event);
    bool FileKeys(const SDL_Event& event);
    bool ToolsInput(const SDL_Event& event);

    CGaugeModel m_model;        // what the gauge shows
    CGaugeTexts m_texts;        // the texts printed, with their cache entries
    CGaugeSubsystems m_parts;   // the GUI and the capture manager, from Init
    CShiftTracker m_shift;      // Shift at every left press
    CArrowCursor m_cursor;      // the system arrow over the window
    CGaugeScale m_scale;        // the angle scale, drawn from the model
    CCameraPicture m_picture;   // the camera picture in its place, with its bars
    CCameraMenu m_menu;         // the camera menu in the GUI
    CGaugeTools m_tools;        // the tools beside the fan
    CFileControls m_files;      // the keys and the position note of a video file
    CNotices m_notices;         // what the picture source does, told in the notes band
};
