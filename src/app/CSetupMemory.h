#pragma once

// The set-up remembered from one run to the next, when the settings ask for it (the Game
// key "remember" = true): the pivot, the line colour, the zero reference, the camera in
// use (by its display name), the fan's facing, the turned picture and the picture's
// stretch, as the program had them when it last ended normally. Without the setting
// nothing is read or written.
//
// The state file is $XDG_CONFIG_HOME/pitchgauge/state.txt when XDG_CONFIG_HOME is an
// absolute path, else $HOME/.config/pitchgauge/state.txt (none without HOME): the
// user's own folder of the program, where its own settings may lie too. It is text in
// the settings format, one item a line, every item required:
//
//   pivot = 200,300              the pivot's x and y, each -32768 .. 32767
//   colour = white               white, black or red
//   zero = none                  none, or the reference in degrees, in (-90, 90], as a
//                                fan facing right reads it
//   facing = right               right or left
//   picture_turned = false       true or false
//   picture_stretched = false    true or false
//   camera = "Blue camera"       the camera's display name in double quotes (UTF-8), ""
//                                for none
//
// Names and words are compared without regard to letter case; lines may end with CR LF,
// LF or CR; lines beginning with ";" and keys of no item are passed over. A file that is
// missing, is no regular file, is longer than kFileLimit bytes, or lacks an item or has
// one that is not well formed is not used at all, with a line in the log: the program
// starts as it always does, and its next normal end writes the file anew.
//
// Saving never leaves a broken file behind, whenever the program is stopped: the text
// goes into a new temporary file beside it, which is flushed to the disk and then
// renamed over the file in one step. The folders are made (private to the user) when
// they are missing.
//
// Main thread only (the settings reader is).

#include <cstddef>
#include <cstdint>
#include <string>

class CVideoCapture;
class yString;
struct CGaugeModel;

// One remembered set-up, as plain values.
struct CGaugeSetup {
    int16_t pivotX = 200;            // the pivot
    int16_t pivotY = 300;
    uint16_t colourStep = 0;         // the line colour: 0 white, 1 black, 2 red
    bool zeroSet = false;            // a zero reference is set
    double zero = 0.0;               // its angle, as a fan facing right reads it
    bool fanMirrored = false;        // the fan faces left
    bool pictureTurned = false;      // the picture is turned by 180 degrees
    bool pictureStretched = false;   // the picture is stretched over the window
    std::string camera;              // display name of the camera in use, UTF-8; "" none
};

class CSetupMemory {
public:
    // The state file's name in the user's folder of the program, and its size at most.
    static constexpr const char* kFileName = "state.txt";
    static constexpr size_t kFileLimit = 64 * 1024;

    // The state file by the rule above; "" when there is none.
    static std::string StatePath();

    // The file's text for setup. A camera name that cannot stand in the file (a control
    // character, or so long that its line would be cut) is written as "" (logged).
    static std::string Format(const CGaugeSetup& setup);
    // The set-up of a file's text; false when an item is missing or not well formed,
    // *why then naming it and *setup as it was.
    static bool Parse(const std::string& text, CGaugeSetup* setup, std::string* why);

    // Reads the file at path into *setup; false, logged, when it is not used (see
    // above), *setup then as it was.
    static bool Load(const std::string& path, CGaugeSetup* setup);
    // Writes setup to path as described above; false, logged, when it could not be
    // written: the file at path is then as it was, and no temporary file is left.
    static bool Save(const std::string& path, const CGaugeSetup& setup);

    // The set-up of model, with the camera in use of capture (none without one).
    static CGaugeSetup Take(const CGaugeModel& model, const CVideoCapture* capture);
    // Puts setup's items but the camera into model; the pivot within the limits of a
    // step of the keys on a display of w x h (CGaugeScale::LimitPivot).
    static void Give(const CGaugeSetup& setup, CGaugeModel* model, int w, int h);
    // List position of the first camera of capture whose display name is name (UTF-8,
    // read as CVideoCapture::DisplayName reads a name); -1 when none is.
    static int32_t CameraPosition(const CVideoCapture& capture, const std::string& name);

    // UTF-8 of a text's UTF-16 form; a lone surrogate becomes U+FFFD.
    static std::string Utf8(const yString& text);
};
