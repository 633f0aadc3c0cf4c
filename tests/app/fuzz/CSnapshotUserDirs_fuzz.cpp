// Fuzzes the reading of user-dirs.dirs for the pictures folder: the line parser, the
// parser of the whole text, and the look-up that reads the file from disk.
//
// Input: one byte of options (bits 0-2 pick $HOME from a table, bit 3 reads the text as
// cut off at a bound, bit 4 writes the file repeated past the 64 KiB the look-up reads),
// then the text of the file.
//
// Checked for every line the parser takes: a value starting with $HOME gives $HOME or a
// folder below it, and needs a $HOME; any other value gives an absolute folder; no folder
// is empty or holds a NUL byte; writing the folder back as a line (quoted, with $HOME
// again where it stood) reads as the same folder. The whole text gives the folder of its
// last line the line parser takes, its last line left out when the text is cut off; the
// look-up from disk gives what the text parser gives for the bytes it may read.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CSnapshot.h"

namespace {

const char* const kHomes[8] = {"/home/u", "/home/u/", "/", ".", "rel/home", "", "/h/\"q\" \\b", "/h/$HOME"};

std::string g_folder;  // private working folder of the fuzzer: XDG_CONFIG_HOME

void Check(bool ok) {
    if (!ok) std::abort();
}

void RemoveFolder() {
    if (g_folder.empty()) return;
    std::remove((g_folder + "/user-dirs.dirs").c_str());
    rmdir(g_folder.c_str());
}

bool MakeFolder() {
    if (!g_folder.empty()) return true;
    char pattern[] = "/tmp/pg-userdirs-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_folder = pattern;
    atexit(RemoveFolder);
    return true;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The characters of a user-dirs.dirs value standing for value: a backslash before '"'
// and '\'.
std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Whether the value of a well-formed line starts with $HOME: what follows the opening
// quote after the key, the sign and blanks.
bool ValueStartsWithHome(const std::string& line) {
    const size_t quote = line.find('"');
    return quote != std::string::npos && line.compare(quote + 1, 5, "$HOME") == 0 &&
           quote + 6 < line.size() && (line[quote + 6] == '/' || line[quote + 6] == '"');
}

// The invariants of one line the parser took, giving folder.
void CheckLine(const std::string& line, const std::string& home, const std::string& folder) {
    Check(!folder.empty());
    Check(folder.find('\0') == std::string::npos);
    std::string again;
    if (ValueStartsWithHome(line)) {
        Check(!home.empty());
        Check(StartsWith(folder, home));
        std::string rest = folder.substr(home.size());
        if (!rest.empty()) {
            Check(home.back() == '/' || rest[0] == '/');
            if (home.back() != '/') rest.erase(0, 1);
        }
        const std::string written =
            "XDG_PICTURES_DIR=\"$HOME" + (rest.empty() ? std::string() : "/" + Escaped(rest)) + "\"";
        Check(CSnapshot::PicturesLine(written, home, &again) && again == folder);
    } else {
        Check(folder[0] == '/');
        Check(CSnapshot::PicturesLine("XDG_PICTURES_DIR=\"" + Escaped(folder) + "\"", home, &again) &&
              again == folder);
    }
}

// The folder of the last line the line parser takes (its last line left out unless
// whole), and the invariants of every line it takes.
bool LastLine(const std::string& text, bool whole, const std::string& home, std::string* folder) {
    bool found = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (!whole) break;
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        std::string got;
        if (CSnapshot::PicturesLine(line, home, &got)) {
            CheckLine(line, home, got);
            *folder = got;
            found = true;
        }
        start = end + 1;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !MakeFolder()) return 0;
    const uint8_t options = data[0];
    const std::string home = kHomes[options & 7];
    const bool whole = (options & 8) == 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string expected, got;
    const bool found = LastLine(text, whole, home, &expected);
    Check(CSnapshot::PicturesFromUserDirs(text, whole, home, &got) == found);
    if (found) Check(got == expected);

    // The look-up from disk, with nothing else to choose from before user-dirs.dirs.
    std::string file = text;
    if ((options & 16) && !text.empty())
        while (file.size() <= CSnapshot::kUserDirsLimit) file += text;
    FILE* f = std::fopen((g_folder + "/user-dirs.dirs").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    unsetenv("XDG_PICTURES_DIR");
    setenv("XDG_CONFIG_HOME", g_folder.c_str(), 1);
    if (home.empty())
        unsetenv("HOME");
    else
        setenv("HOME", home.c_str(), 1);
    const bool fileWhole = file.size() <= CSnapshot::kUserDirsLimit;
    const std::string readable = fileWhole ? file : file.substr(0, CSnapshot::kUserDirsLimit);
    std::string fromFile;
    const std::string folder = CSnapshot::PicturesFolder();
    if (CSnapshot::PicturesFromUserDirs(readable, fileWhole, home, &fromFile))
        Check(folder == fromFile);
    else  // ~/Pictures when it exists, else the home folder, else the current folder
        Check(folder == "." || (!home.empty() && (folder == home || (folder.size() >= 8 &&
                                folder.compare(folder.size() - 8, 8, "Pictures") == 0))));
    return 0;
}
