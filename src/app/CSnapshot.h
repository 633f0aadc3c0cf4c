#pragma once

// Snapshots: the window as it was last shown, saved as the next free numbered BMP file
// "pitchgauge0000.bmp", "pitchgauge0001.bmp", ... of the user's pictures folder.
//
// The pictures folder, first found wins:
//   1. XDG_PICTURES_DIR from the environment, when set and not empty, as it stands;
//   2. the XDG_PICTURES_DIR line of the user's user-dirs.dirs
//      ($XDG_CONFIG_HOME/user-dirs.dirs, or $HOME/.config/user-dirs.dirs when
//      XDG_CONFIG_HOME is not set, empty or not an absolute path): a quoted value
//      "$HOME/..." (or "$HOME") or "/...", backslashes taking the next character as it
//      stands; the last such line counts. Only $HOME at the start is expanded, nothing
//      else of the value is interpreted. Only a regular file is read (anything else is
//      refused with a log line), and of it at most kUserDirsLimit bytes: a line that
//      runs on past them is not used;
//   3. $HOME/Pictures when that folder exists;
//   4. $HOME when that folder exists (the program may run from any folder, and the
//      user looks for pictures at home rather than where it was started);
//   5. the current folder.
// A folder taken from 1 or 2 is used whether it exists or not: saving into a missing
// folder fails and says so.
//
// A snapshot never replaces a file: the name is claimed by creating the file
// exclusively, the picture is written through the descriptor of that creation (a link
// put in the name's place afterwards is never followed), and a failed save removes what
// it had claimed.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

class ySurface;

class CSnapshot {
public:
    // File names: kFilePrefix, four digits, ".bmp"; kMaxFiles numbers are tried.
    static constexpr const char* kFilePrefix = "pitchgauge";
    static constexpr int kMaxFiles = 10000;
    // Bytes of user-dirs.dirs read at most.
    static constexpr size_t kUserDirsLimit = 64 * 1024;

    // The pictures folder by the rules above; "." for the current folder.
    static std::string PicturesFolder();

    // What a save came to.
    enum class Outcome {
        kSaved,         // the picture is in the file named
        kCannotSave,    // the file named could not be created or written; nothing is left of it
        kNoFreeNumber,  // every numbered name in the folder named is taken
    };

    // Claims the first free numbered name in folder by creating it, empty and
    // exclusively, and keeps it open for writing. The descriptor (close-on-exec, the
    // caller's to close) with *path that name; -1 when none can be created, *path then
    // the name whose creation failed last (for a folder that cannot be written, the
    // first; the last number when all are taken), *allTaken telling whether every
    // number was taken. Names in the current folder (".") carry no folder part.
    static int ClaimFile(const std::string& folder, std::string* path, bool* allTaken = nullptr);

    // Writes the picture last presented (WriteBitmap of the screen surface screen)
    // through fd, the descriptor ClaimFile gave for path, and closes fd; path itself is
    // never opened again. True when written; false, logged, when not: path is removed
    // then, as long as it still names the file claimed.
    static bool SaveInto(ySurface* screen, int fd, const std::string& path);

    // Saves the picture last presented (the screen surface screen) into the next free
    // numbered file of the pictures folder: ClaimFile, then SaveInto. Logged unless
    // saved. *path: the file written (kSaved) or the file that could not be
    // (kCannotSave); for kNoFreeNumber the folder, the current one by its full name.
    static Outcome Save(ySurface* screen, std::string* path);

    // What the tools show for a save: "saved <file>", "cannot save <file>", or
    // "cannot save: no free pitchgauge number in <folder>", path as Save gave it.
    static std::u16string Message(Outcome outcome, const std::string& path);

    // The folder one line of user-dirs.dirs (without its end of line) gives for the
    // pictures, by rule 2 above with home standing for $HOME; false when the line is not
    // a well-formed XDG_PICTURES_DIR line, or needs an empty home.
    static bool PicturesLine(const std::string& line, const std::string& home, std::string* folder);

    // The pictures folder of user-dirs.dirs text (lines end at LF; a CR before it is
    // passed over with the rest after the closing quote): the last line PicturesLine
    // takes. whole = false: the text is the file's beginning only, and its last line,
    // which runs on past it, is not used. False when no line gives a folder.
    static bool PicturesFromUserDirs(const std::string& text, bool whole, const std::string& home,
                                     std::string* folder);

    // UTF-16 of UTF-8 bytes, for showing a file name: a byte that does not begin a
    // well-formed sequence (overlong forms, surrogates and values beyond U+10FFFF
    // included) becomes U+FFFD; characters beyond U+FFFF become surrogate pairs.
    static std::u16string Utf8ToUtf16(const std::string& text);
};
