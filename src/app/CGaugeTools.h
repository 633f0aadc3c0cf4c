#pragma once

// The gauge's tools beside the fan: the measuring line with its readout, the zero
// reference, freezing the picture, snapshots, moving the pivot by keys and the panel of
// keys. None of them draws or does anything until its key or button is used (or, for the
// panel, the pointer rests on the help lines).
//
//   middle-button drag, or a left-button drag begun with Shift held
//            a straight line from the press point to the pointer (drawn by the scale
//            in its own colour, CGaugeScale), its angle at its right end ("−9.9°"). A drag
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
//   A        stretches the camera picture over the whole picture area, whatever its
//            shape (as the gauge once drew every picture); A again puts it back in its
//            own shape (CPictureFit). The choice holds for the run, across camera
//            switches; a 4:3 picture looks the same either way.
//   S        saves the window as shown, without the snapshot's own message, into the
//            next free numbered file of the pictures folder (CSnapshot); "saved <file>",
//            "cannot save <file>" or, when every number is taken, "cannot save: no free
//            pitchgauge number in <folder>" shows for kMessageTime ms.
//   arrows   with no GUI element focused, move the pivot by 1 pixel, by 10 with Shift,
//            within the limits of a step of the keys (CGaugeScale::LimitPivot); with a
//            camera button focused the GUI navigates as before.
//   H, F1    show or hide the panel of keys and mouse actions; it shows as well for as
//            long as the pointer is on the three help lines at the top right. While a
//            video file plays, the panel's F line is the file's and the file's keys
//            follow it (CFileControls, which takes F from the tools while a file plays).
// Keys with Ctrl, Alt or Meta held are not the tools'. The keys are one table (kKeys):
// a key, what it does and, for the arrows, the direction they move the pivot in.
//
// The readout stands on a dark box (CBackdrop), in white with a shadow at kReadoutSize
// points, more than one and a half times the fan's 16-point labels; the box lies
// kReadoutGap pixels right of the line's right end, or above or below that end where the
// window leaves no room on the right, always inside the window (PlaceReadout).
//
// Notes, each only while it applies, go into the notes band at the bottom left
// (CNoteBand, newest last): "stretched: angles not true" (while A stretches a picture
// whose shape is not the area's), "zero: +2.3°", "FROZEN" (or in its place a paused
// file's position, whose text CFileControls keeps), the snapshot's message; others (the
// picture source's notices) join them through Notes() before Draw. The panel of keys
// stands on a dark box of its own above the band, its lines left-aligned. Band and panel
// lie at the left, where the fan's labels (at the right end of lines that reach 770
// pixels right of the pivot's column) never are. Every text is kept and printed through
// the text output cache (CGaugeTexts), so nothing is rendered while it does not change,
// and nothing is allocated for it in a frame in which nothing changed.
//
// What the tools show is the gauge's model (CGaugeModel), which they change and after
// which they redraw the scale (CGaugeScale); Shift at a left press is the tracker's
// (CShiftTracker); the GUI (its focus) and the capture manager (its renderer's freeze)
// are the application's subsystems (CGaugeSubsystems). The application owns all of
// them and the tools, and hands the tools every event and frame as its operation table
// says (CGaugeApp). Main thread only.

#include <SDL.h>

#include <cstdint>

#include "app/CBackdrop.h"
#include "app/CMeasuringLine.h"
#include "app/CNoteBand.h"

class CShiftTracker;
class CGaugeScale;
class yGfx;
class yTextCache;
struct CGaugeModel;
struct CGaugeSubsystems;
struct CGaugeTexts;

// The measuring drag, the snapshot asked for and the pointer over the help lines: what
// the tools keep between events.
struct CGaugeToolState {
    bool dragging = false;             // a measuring button is held
    uint8_t dragButton = 0;            // the SDL button of the drag
    bool dragTookOver = false;         // the drag reached the minimum length and is the line
    bool dragCancelled = false;        // C came during the drag: it shows nothing more
    CMeasuringLine drag;               // press point and pointer of the drag
    yPoint dragPointer;                // the framework's pointer when the drag last followed it
    bool leftPressedWithShift = false; // the left button went down with Shift and is held
    bool snapshotPending = false;      // S was pressed: save after the next frame is shown
    bool pointerAway = false;          // the pointer left the window (SDL's mouse focus)
    bool pointerOnHelp = false;        // the pointer is on the help lines: the panel shows
};

class CGaugeTools {
public:
    // How long the snapshot's message shows, in ms of the frame timer.
    static constexpr uint32_t kMessageTime = 3000;
    // Point sizes of the readout and of the panel's lines (the notes' is the band's).
    static constexpr int32_t kReadoutSize = 26;
    static constexpr int32_t kPanelSize = CNoteBand::kNoteSize;
    // The readout's box lies this far from the line's end, whose mark reaches
    // CGaugeScale::kEndMarkReach + 1 pixels from it: four pixels stay free between
    // them. Its text lies this far inside the box.
    static constexpr int16_t kReadoutGap = 8;
    static constexpr int16_t kReadoutPadX = 5;
    static constexpr int16_t kReadoutPadY = 2;
    // One row of the panel per line; the text this far inside its box.
    static constexpr int16_t kPanelStep = 18;
    static constexpr int16_t kPanelPadX = 5;
    static constexpr int16_t kPanelPadY = 4;

    // The parts the tools use, none owned; each outlives the tools.
    CGaugeTools(CGaugeModel& model, CGaugeTexts& texts, CGaugeScale& scale, const CShiftTracker& shift,
                CGaugeSubsystems& parts);
    CGaugeTools(const CGaugeTools&) = delete;
    CGaugeTools& operator=(const CGaugeTools&) = delete;

    // Before the GUI sees an event: the release of the measuring button ends the drag;
    // true when the event was that release (it goes no further).
    bool EndDrag(const SDL_Event* event);
    // After the quit keys, the GUI and the right button: the tools' keys and the press
    // of a measuring drag.
    void HandleEvent(const SDL_Event* event);

    // Whether the held left button belongs to a measuring drag (or went down with
    // Shift): the frame does not move the pivot then.
    bool LeftButtonMeasures() const { return m_state.leftPressedWithShift; }
    // Once a frame before drawing: the measuring drag follows the pointer (x, y); the
    // left button's state ends a drag whose release was missed; the panel shows while
    // the pointer is on the help lines (where they stood when last printed).
    void Follow(int16_t x, int16_t y, bool leftButtonDown);
    // The notes band of this frame: notes of other parts join it before Draw.
    CNoteBand& Notes() { return m_band; }
    // Once a frame after the help lines: the readout, the notes band and the panel.
    void Draw(yGfx* gfx, yTextCache* cache);
    // Once a frame after Frame_End: the snapshot S asked for, of the frame just shown.
    void AfterPresent(yGfx* gfx);

    // The angle the readout shows: the line's, relative to the zero reference when set.
    double ReadoutAngle() const;
    // Where the readout's box of w x h pixels stands for line on a window of width x
    // height: kReadoutGap right of the line's right end, centred on its row (kept
    // within the rows of the window), where it fits there; else against the window's
    // right edge, kReadoutGap above the end or below it, on the side the line leaves
    // free when there is room there. Never outside the window that holds it.
    static yRect PlaceReadout(const CMeasuringLine& line, int w, int h, int width, int height);
    // Whether the panel of keys shows: H or F1 put it up, or the pointer is on the help
    // lines.
    bool PanelShown() const;
    // The drag and the snapshot asked for.
    const CGaugeToolState& State() const { return m_state; }

private:
    // One of the tools' keys: what it does (given the key and whether Shift is held),
    // and for the arrows the direction they move the pivot in.
    struct KeyBinding {
        SDLKey key;
        void (CGaugeTools::*act)(const KeyBinding& key, bool shift);
        int dx, dy;
    };
    static const KeyBinding kKeys[];

    // The keys' actions.
    void MovePivot(const KeyBinding& key, bool shift);
    void ClearLine(const KeyBinding& key, bool shift);
    void TakeZero(const KeyBinding& key, bool shift);
    void ToggleFreeze(const KeyBinding& key, bool shift);
    void ToggleStretch(const KeyBinding& key, bool shift);
    void AskSnapshot(const KeyBinding& key, bool shift);
    void TogglePanel(const KeyBinding& key, bool shift);

    // The press of a measuring drag.
    void BeginDrag(const SDL_Event* event);
    // The drag's line after a change of its pointer.
    void ApplyDrag();
    // The readout's text after a change of the line or the reference.
    void RefreshReadout();
    // Draw's parts: the readout on its box; the tools' notes into the band; the panel
    // with its lowest row at bottom.
    void DrawReadout(yGfx& gfx, yTextCache& cache);
    void ShowNotes();
    void DrawPanel(yGfx& gfx, yTextCache& cache, int bottom);
    void SetZero(bool set, double angle);
    bool Frozen() const;
    // Whether the picture is stretched out of its own shape: A stretches it and a picture
    // is there whose shape is not the picture area's.
    bool StretchedOutOfShape() const;
    void Nudge(int dx, int dy);
    bool MessageActive();

    CGaugeModel& m_model;          // what the gauge shows
    CGaugeTexts& m_texts;          // the texts as printed
    CGaugeScale& m_scale;          // redrawn after a change of what it shows
    const CShiftTracker& m_shift;  // Shift at the left press
    CGaugeSubsystems& m_parts;     // the GUI and the capture manager
    CGaugeToolState m_state;       // the drag and the snapshot asked for
    CNoteBand m_band;              // the notes of the frame
    CBackdrop m_backdrop;          // the boxes behind the readout, the notes and the panel
};
