#pragma once

// The keys of a video file and the note of its position, while the capture manager
// plays a file (the command line's, or "8.avi"); with a camera, or nothing, none of them
// is taken and F stays the tools' freeze.
//
//   F             pauses the file (the pipeline paused, not only the picture held) or
//                 plays it on from the frame it stands on
//   . (period)    one frame on, pausing first
//   , (comma)     one frame back, pausing first
//   Page Down     5 seconds on, paused or playing as it was
//   Page Up       5 seconds back, paused or playing as it was
//   Home          the first frame, paused or playing as it was
// Keys with Ctrl, Alt or Meta held are not the file's. The keys are one table (kKeys).
// The player (CFilePlayer) keeps every target inside the file.
//
// While the file is paused the note "paused: frame 123 of 1000, 00:04.92" (the frame in
// the picture, from 0, the file's frames, the frame's time) stands where "FROZEN" stands
// for a camera; the tools print it (CGaugeTools) from the text kept here. While a file
// plays the panel of keys lists the file's keys (the model's filePlays).
//
// The parts it uses are the application's (CGaugeApp), none owned. Main thread only.

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "capture/CFilePlayer.h"

struct CGaugeModel;
struct CGaugeSubsystems;
struct CGaugeTexts;

class CFileControls {
public:
    // Capacity of the position note, in UTF-16 units with its terminating zero.
    static constexpr size_t kNoteCapacity = 96;

    CFileControls(CGaugeModel& model, CGaugeTexts& texts, CGaugeSubsystems& parts);
    CFileControls(const CFileControls&) = delete;
    CFileControls& operator=(const CFileControls&) = delete;

    // An event after the GUI and the colour cycle: true when it was one of the file's
    // keys while a file plays (it goes no further).
    bool HandleEvent(const SDL_Event* event);
    // Once a frame after the capture manager's Poll and before drawing: whether a file
    // plays, and the note of a paused file's position (its text changed only when the
    // position did, so nothing is allocated or rendered for it in a frame in which it
    // stays).
    void Follow();

    // The note for position p: "paused: frame 123 of 1000, 00:04.92"; without the
    // file's length "paused: frame 123, 00:04.92"; without a frame rate "paused:
    // 00:04.92"; before any frame "paused". Times are minutes, seconds and hundredths
    // (cut, not rounded), hours in front from the first hour on ("1:02:03.04"). Written
    // into out (capacity units, always terminated).
    static void FormatPosition(const CFilePlayer::Position& p, char16_t* out, size_t capacity);

private:
    // One of the file's keys and what it does, with its argument.
    struct KeyBinding {
        SDLKey key;
        void (CFileControls::*act)(CFilePlayer& player, int amount);
        int amount;
    };
    static const KeyBinding kKeys[];

    void TogglePause(CFilePlayer& player, int amount);
    void Step(CFilePlayer& player, int amount);
    void Skip(CFilePlayer& player, int amount);
    void First(CFilePlayer& player, int amount);

    // The player of the file that plays; null with a camera, nothing, or a file that
    // does not play (it could not be opened, or the pipeline reported an error).
    CFilePlayer* Player() const;

    CGaugeModel& m_model;       // filePlays and positionShown
    CGaugeTexts& m_texts;       // the position note
    CGaugeSubsystems& m_parts;  // the capture manager and its player
};
