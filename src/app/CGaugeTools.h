#pragma once

// The gauge's tools beside the fan: the measuring line with its readout, the zero
// reference, freezing the picture, snapshots, moving the pivot by keys and the panel of
// keys. None of them draws or does anything until its key or button is used.
//
//   middle-button drag, or a left-button drag begun with Shift held
//            a straight line in the line colour from the press point to the pointer,
//            its angle at its right end ("−9.9°", white with a 1-pixel shadow). A drag
//            becomes the measuring line once it is kMinLength pixels long (replacing
//            the earlier one); shorter than that it shows no line. A press and release
//            that never came that far leaves the earlier line as it was. The line stays
//            until the next measuring drag or C. A left drag begun with Shift never
//            moves the pivot, and its release never clicks a camera button.
//   C        clears the measuring line (and ends a drag in progress for good).
//   Z        takes the measuring line's angle as the zero reference: the fan turns by
//            it about the pivot (its labels keep their numbers) and the readout shows
//            the angle relative to it. Z without a measuring line, and Shift+Z, clear it.
//   F        holds the picture (the camera keeps running); F again lets it go. A newly
//            chosen camera starts unheld. Without a picture there is nothing to hold
//            (logged).
//   S        saves the window as shown, without the snapshot's own message, into the
//            next free numbered file of the pictures folder (CSnapshot); "saved <file>",
//            "cannot save <file>" or, when every number is taken, "cannot save: no free
//            pitchgauge number in <folder>" shows for kMessageTime ms.
//   arrows   with no GUI element focused, move the pivot by 1 pixel, by 10 with Shift,
//            within the limits of dragging it; with a camera button focused the GUI
//            navigates as before.
//   H, F1    show or hide the panel of keys and mouse actions.
// Keys with Ctrl, Alt or Meta held are not the tools'.
//
// Notes under the three help lines, right-aligned 5 pixels from the right edge, white
// with a shadow, in this order, each only while it applies: "zero: +2.3°", "FROZEN",
// the snapshot's message, then the panel of keys. Every text is kept and printed
// through the text output cache, so nothing is rendered while it does not change, and
// nothing is allocated for it in a frame in which nothing changed.
//
// The state lives in the gauge state (CGaugeApp::State().tools). Main thread only.

#include <SDL.h>

#include <cstdint>

#include "app/CMeasuringLine.h"
#include "core/yString.h"

class yGfx;
class yTextCache;

// Lines of the panel of keys.
constexpr int kToolPanelLines = 12;
// Left presses whose Shift state is kept from the moment SDL queued them.
constexpr int kQueuedPresses = 8;

// A left press as SDL queued it, with the Shift keys at that moment.
struct CQueuedPress {
    int16_t x = 0;       // where it was pressed
    int16_t y = 0;
    bool shift = false;  // a Shift key was down when it was queued
};

// The state of the tools.
struct CGaugeToolState {
    // The measuring line.
    bool lineShown = false;          // a measuring line stands on the scale
    CMeasuringLine line;             // its ends
    // The measuring drag.
    bool dragging = false;           // a measuring button is held
    uint8_t dragButton = 0;          // the SDL button of the drag
    bool dragTookOver = false;       // the drag reached the minimum length and is the line
    bool dragCancelled = false;      // C came during the drag: it shows nothing more
    CMeasuringLine drag;             // press point and pointer of the drag
    yPoint dragPointer;              // the framework's pointer when the drag last followed it
    bool leftPressedWithShift = false;  // the left button went down with Shift and is held
    bool leftShift = false;          // the left Shift key is held (from the key events in order)
    bool rightShift = false;         // the right Shift key is held
    bool pressShift = false;         // Shift was held at the left press being handled
    CQueuedPress queued[kQueuedPresses];  // left presses queued but not yet handled, oldest first
    int queuedCount = 0;             // how many of them
    SDL_EventFilter previousFilter = nullptr;  // SDL's event filter before the tools' filter
    bool filterInstalled = false;    // the tools' filter is SDL's event filter
    // The zero reference.
    bool zeroSet = false;            // a reference is set
    double zero = 0.0;               // its angle in degrees, in (-90, 90]
    // The panel of keys.
    bool panelShown = false;         // hidden at start
    // The snapshot.
    bool snapshotPending = false;    // S was pressed: save after the next frame is shown
    bool messageShown = false;       // the snapshot's message shows
    uint32_t messageStart = 0;       // frame time at which it began
    // Texts as printed, with their text-cache entries.
    yString readoutText;             // the readout of the measuring line
    int32_t readoutId = -1;
    int16_t readoutX = 0;            // its top-left corner on the screen
    int16_t readoutY = 0;
    yString zeroText;                // "zero: +2.3°"
    int32_t zeroId = -1;
    yString frozenText;              // "FROZEN"
    int32_t frozenId = -1;
    yString messageText;             // the snapshot's message (CSnapshot::Message)
    int32_t messageId = -1;
    yString panelTexts[kToolPanelLines];  // the panel, one entry a line
    int32_t panelIds[kToolPanelLines] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class CGaugeTools {
public:
    // How long the snapshot's message shows, in ms of the frame timer.
    static constexpr uint32_t kMessageTime = 3000;
    // Point sizes of the readout and of the notes.
    static constexpr int32_t kReadoutSize = 18;
    static constexpr int32_t kNoteSize = 15;
    // Rows of the notes: the first note's y, then one row per note; the panel starts
    // kPanelGap rows below the last note.
    static constexpr int16_t kNotesTop = 60;
    static constexpr int16_t kNoteStep = 18;
    static constexpr int16_t kPanelGap = 6;
    // The readout's left edge lies this far right of the line's right end.
    static constexpr int16_t kReadoutGap = 8;

    // The event filter that notes, for every left press SDL queues, whether Shift is
    // held at that moment, chained in front of SDL's filter (once); RemoveFilter puts
    // the previous filter back. Key events alone cannot say it: with Unicode on, SDL
    // holds a key press back until the next key event (for its character), so a Shift
    // press comes after the clicks and drags made while it is held.
    static void InstallFilter();
    static void RemoveFilter();
    static int FilterEvent(const SDL_Event* event);

    // Before the quit keys: follows the Shift keys, and takes for a left press the
    // Shift state noted when it was queued (from the key events in order when it did
    // not pass the filter); nothing else happens. Then, before the GUI sees the event:
    // the release of the measuring button ends the drag; true when the event was that
    // release (it goes no further).
    static void TrackModifiers(const SDL_Event* event);
    static bool EndDrag(const SDL_Event* event);
    // After the quit keys, the GUI and the right button: the tools' keys and the press
    // of a measuring drag.
    static void HandleEvent(const SDL_Event* event);

    // Whether the held left button belongs to a measuring drag (or went down with
    // Shift): the frame does not move the pivot then.
    static bool LeftButtonMeasures();
    // Once a frame before drawing: the measuring drag follows the pointer (x, y); the
    // left button's state ends a drag whose release was missed.
    static void Follow(int16_t x, int16_t y, bool leftButtonDown);
    // Once a frame after the help lines: the readout, the notes and the panel.
    static void Draw(yGfx* gfx, yTextCache* cache);
    // Once a frame after Frame_End: the snapshot S asked for, of the frame just shown.
    static void AfterPresent(yGfx* gfx);

    // The pivot (x, y) moved by (dx, dy) within the limits of dragging it on a display
    // of w x h: y first kept at 200 or below h - 50 (in that order), x within 0 .. w - 1.
    static yPoint NudgedPivot(int16_t x, int16_t y, int dx, int dy, int w, int h);

    // The angle the readout shows: the line's, relative to the zero reference when set.
    static double ReadoutAngle();

private:
    // The drag's line after a change of its pointer.
    static void ApplyDrag();
    // The readout's text and place after a change of the line or the reference.
    static void RefreshReadout();
    static void SetZero(bool set, double angle);
    static void ClearLine();
    static void ToggleFreeze();
    static bool Frozen();
    static void Nudge(int dx, int dy);
    static bool MessageActive();
};
