/*
 * Carries the gauge's set-up from one run to the next in a small text file. On the way out, Take
 * gathers the values from the model and the capture, and Save writes the text Format makes of them
 * to a temporary file that is renamed over the old one. On the way in, Load reads the file, Parse
 * checks it item by item through kItems, Give puts the result into the model, and CameraPosition
 * finds the remembered camera among those present. A file with one bad item is refused whole, so a
 * set-up is never half applied.
 */
#include "app/CSetupMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/CGaugeModel.h"
#include "app/CGaugeScale.h"
#include "capture/CVideoCapture.h"
#include "config/yConfigFile.h"
#include "core/yLog.h"
#include "core/yString.h"
#include "resources/yFile.h"

namespace {

const char kProgramFolder[] = "pitchgauge";
// Indexed by colourStep. Format writes these words and ReadColour looks them up, so a word and its
// index must stay together.
const char* const kColourNames[3] = {"white", "black", "red"};
// A camera line longer than the settings reader keeps would be cut: names stay below.
constexpr size_t kNameLimit = yConfigFile::kLineMax - 16;

// An unset variable and an empty one give the same result, so callers test only for empty.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// folder/name, without a doubled separator.
std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", the current folder.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder and those above it that are missing, made private to the user.
bool MakeFolders(const std::string& folder) {
    struct stat info;
    // Something that exists under this name but is no folder ends the attempt here.
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string parent = FolderOf(folder);
    // Parents come first because mkdir makes one level only. The recursion ends at the first
    // folder that exists, or at "/" or ".", where there is nothing further up to make.
    if (parent != folder && parent != "." && !MakeFolders(parent)) return false;
    // EEXIST counts as success: another process may have made the folder since the stat above.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The first entry at the file's top level whose key is key (letter case ignored).
const yConfigEntry* Find(yConfigFile& file, const char* key) {
    for (void* e = file.entries.First(); e; e = file.entries.Next()) {
        const yConfigEntry* entry = static_cast<const yConfigEntry*>(e);
        if (entry->kind != YCE_SECTION && entry->key.EqualsNoCase(key)) return entry;
    }
    return nullptr;
}

// An yString without a buffer gives an empty string; std::string must not be built from a null
// pointer.
std::string Text(const yString& s) { return s.CStr() ? std::string(s.CStr(), s.Length()) : std::string(); }

// A whole decimal integer within [low, high], an optional sign before its digits.
bool ParseInteger(const std::string& text, long low, long high, long* out) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A sign alone is refused. Six digits at most keep strtol far from overflow, so its result
    // needs no errno check; it also means that "0000001" is refused.
    if (i == text.size() || text.size() - i > 6) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

std::string Trim(const std::string& text) {
    // Only spaces are trimmed; a tab stays and makes ParseInteger refuse the number.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Each item's reader: the entry's value into the set-up; false when not well formed.
bool ReadPivot(const yConfigEntry& e, CGaugeSetup* s) {
    // "400, -20" gives 400 and -20. The split is at the first comma, so in "1,2,3" the second part
    // is "2,3", which ParseInteger refuses. Nothing is stored until both parts are good.
    const std::string v = Text(e.value);
    const size_t comma = v.find(',');
    long x = 0, y = 0;
    if (comma == std::string::npos || !ParseInteger(Trim(v.substr(0, comma)), INT16_MIN, INT16_MAX, &x) ||
        !ParseInteger(Trim(v.substr(comma + 1)), INT16_MIN, INT16_MAX, &y))
        return false;
    s->pivotX = int16_t(x);
    s->pivotY = int16_t(y);
    return true;
}

bool ReadColour(const yConfigEntry& e, CGaugeSetup* s) {
    // The kind test refuses a colour written in quotes, even when the word itself is right.
    for (uint16_t i = 0; i < 3; ++i)
        if (e.kind != YCE_STRING && e.value.EqualsNoCase(kColourNames[i])) {
            s->colourStep = i;
            return true;
        }
    return false;
}

bool ReadZero(const yConfigEntry& e, CGaugeSetup* s) {
    if (e.kind != YCE_STRING && e.value.EqualsNoCase("none")) {
        s->zeroSet = false;
        s->zero = 0.0;
        return true;
    }
    // A plain decimal number, as Format writes it (no hexadecimal, no "nan").
    const std::string v = Text(e.value);
    // The character test comes before strtod because strtod itself would accept "0x1F", "inf" and
    // "nan".
    if (e.kind != YCE_NUMBER || v.empty() || v.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    const double z = std::strtod(v.c_str(), &end);
    // The end test refuses leftovers, as in "1-2", and isfinite refuses an overflow such as
    // "1e999". The range is that of a line's angle: 90 is taken, -90 is not.
    if (end != v.c_str() + v.size() || !std::isfinite(z) || z <= -90.0 || z > 90.0) return false;
    s->zeroSet = true;
    s->zero = z;
    return true;
}

bool ReadFacing(const yConfigEntry& e, CGaugeSetup* s) {
    // As with the colour, the word counts only without quotes.
    if (e.kind == YCE_STRING) return false;
    if (e.value.EqualsNoCase("right")) s->fanMirrored = false;
    else if (e.value.EqualsNoCase("left")) s->fanMirrored = true;
    else return false;
    return true;
}

bool ReadFlag(const yConfigEntry& e, bool* flag) {
    if (e.kind != YCE_BOOL) return false;
    *flag = e.number == 1.0;
    return true;
}

bool ReadTurned(const yConfigEntry& e, CGaugeSetup* s) { return ReadFlag(e, &s->pictureTurned); }
bool ReadStretched(const yConfigEntry& e, CGaugeSetup* s) { return ReadFlag(e, &s->pictureStretched); }

bool ReadCamera(const yConfigEntry& e, CGaugeSetup* s) {
    // Only a name in quotes: a line cut short has lost its closing one.
    if (e.kind != YCE_STRING) return false;
    s->camera = Text(e.value);
    return true;
}

// The items, in the order the file has them.
struct Item {
    const char* key;
    bool (*read)(const yConfigEntry& entry, CGaugeSetup* setup);
};
// Parse demands every item listed here. A new one must also be written by Format, or saved files
// no longer load; state files from before the addition are refused whole for lacking it.
const Item kItems[] = {
    {"pivot", ReadPivot},
    {"colour", ReadColour},
    {"zero", ReadZero},
    {"facing", ReadFacing},
    {"picture_turned", ReadTurned},
    {"picture_stretched", ReadStretched},
    {"camera", ReadCamera},
};

// Writes all of text through fd; false on a failure.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so each round goes on from what is done.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal that interrupts the call before anything is written is no failure; the same
        // bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure too; otherwise the loop might never end.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Appends code point c as UTF-8.
void AppendUtf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits go into the lead byte, the lower six into the byte
        // after it.
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string CSetupMemory::StatePath() {
    // A relative XDG_CONFIG_HOME does not count, as the XDG base directory rules say.
    const std::string config = Env("XDG_CONFIG_HOME");
    const std::string home = Env("HOME");
    // XDG_CONFIG_HOME comes first, then .config under HOME: with HOME at /home/me the folder is
    // /home/me/.config/pitchgauge. With neither, the path is empty, which Load and Save each
    // report as their own failure.
    std::string folder;
    if (!config.empty() && config[0] == '/')
        folder = Join(config, kProgramFolder);
    else if (!home.empty())
        folder = Join(Join(home, ".config"), kProgramFolder);
    return folder.empty() ? "" : Join(folder, kFileName);
}

std::string CSetupMemory::Format(const CGaugeSetup& setup) {
    std::string camera = setup.camera;
    bool fits = camera.size() <= kNameLimit;
    // The cast matters where char is signed: the bytes of a UTF-8 name above 127 would be negative
    // and fail the test. Control characters are kept out because a line break would split the
    // entry.
    for (const char c : camera) fits = fits && uint8_t(c) >= 32 && c != 127;
    if (!fits) {
        yLog("CSetupMemory:Format, the camera's name cannot stand in the state file; no camera is remembered");
        camera.clear();
    }
    char zero[40] = "none";
    // Seventeen significant digits are enough for strtod to give back exactly the same double.
    if (setup.zeroSet) std::snprintf(zero, sizeof zero, "%.17g", setup.zero);
    char pivot[24];
    std::snprintf(pivot, sizeof pivot, "%d,%d", int(setup.pivotX), int(setup.pivotY));
    // A step out of range is written as the first colour, the same fallback Take and Give use.
    const char* colour = kColourNames[setup.colourStep < 3 ? setup.colourStep : 0];

    std::string t;
    t += "; Pitch Gauge: the set-up as the program last ended normally. It is read at the\r\n";
    t += "; start when the Game section of the settings says remember = true.\r\n";
    t += std::string("pivot = ") + pivot + "\r\n";
    t += std::string("colour = ") + colour + "\r\n";
    t += std::string("zero = ") + zero + "\r\n";
    t += std::string("facing = ") + (setup.fanMirrored ? "left" : "right") + "\r\n";
    t += std::string("picture_turned = ") + (setup.pictureTurned ? "true" : "false") + "\r\n";
    t += std::string("picture_stretched = ") + (setup.pictureStretched ? "true" : "false") + "\r\n";
    // The quotes are required: ReadCamera takes nothing but a quoted string, and its refusal would
    // cost the whole file.
    t += "camera = \"" + camera + "\"\r\n";
    return t;
}

bool CSetupMemory::Parse(const std::string& text, CGaugeSetup* setup, std::string* why) {
    if (!setup) return false;
    yConfigFile file;
    file.Parse(text.data(), text.size());
    // The items are read into a copy, so a failure halfway leaves the caller's set-up untouched.
    CGaugeSetup read = *setup;
    for (const Item& item : kItems) {
        const yConfigEntry* entry = Find(file, item.key);
        // Stops at the first item that is missing or malformed and names it in why, for example
        // "no 'zero'", which Load puts into its log line.
        if (!entry || !item.read(*entry, &read)) {
            if (why) *why = std::string(entry ? "a '" : "no '") + item.key + (entry ? "' that is not well formed" : "'");
            return false;
        }
    }
    *setup = read;
    return true;
}

bool CSetupMemory::Load(const std::string& path, CGaugeSetup* setup) {
    if (path.empty()) {
        yLog("CSetupMemory:Load, no folder for the state file (neither XDG_CONFIG_HOME nor HOME is set)");
        return false;
    }
    // Cleared so that an ENOENT left by some earlier call is not taken for the outcome of this
    // open.
    errno = 0;
    const int fd = yFile::OpenRegularFile(path.c_str(), "CSetupMemory:Load");
    if (fd == -1) {
        if (errno == ENOENT)
            yLog("CSetupMemory:Load, no state file '%s' yet; the gauge starts as it always does", path.c_str());
        else
            yLog("CSetupMemory:Load, cannot read the state file '%s'; the gauge starts as it always does",
                 path.c_str());
        return false;
    }
    // One byte more than the limit tells whether the file goes on beyond it.
    std::string text;
    const bool failed = !yFile::ReadAtMost(fd, kFileLimit, &text);
    const size_t size = text.size();
    std::string why;
    // Parse is reached only when the file was read and is within the limit. Its success returns at
    // once; each other outcome has put its reason into why for the log line below.
    if (failed) why = "it cannot be read";
    else if (size > kFileLimit) why = "it is longer than " + std::to_string(kFileLimit) + " bytes";
    else if (Parse(text, setup, &why)) return true;
    yLog("CSetupMemory:Load, the state file '%s' is broken (%s) and is not used; the gauge starts as it always does",
         path.c_str(), why.c_str());
    return false;
}

bool CSetupMemory::Save(const std::string& path, const CGaugeSetup& setup) {
    if (path.empty()) {
        yLog("CSetupMemory:Save, no folder for the state file (neither XDG_CONFIG_HOME nor HOME is set)");
        return false;
    }
    const std::string folder = FolderOf(path);
    if (!MakeFolders(folder)) {
        yLog("CSetupMemory:Save, cannot make the folder '%s'; the set-up is not saved", folder.c_str());
        return false;
    }
    // A new file of its own beside the state file, so that the rename is one step on one
    // file system and nobody else's file is ever written.
    std::string temporary = path + ".XXXXXX";
    // mkostemp replaces the six X's in place, so from here on temporary holds the real name that
    // rename and unlink need. O_CLOEXEC keeps the descriptor from programs started meanwhile.
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd == -1) {
        yLog("CSetupMemory:Save, cannot create a file in '%s'; the set-up is not saved", folder.c_str());
        return false;
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the state
    // file's name on incomplete contents.
    bool written = WriteAll(fd, Format(setup)) && fsync(fd) == 0;
    // close can still report a write error, so its result counts as well.
    if (close(fd) != 0) written = false;
    // The rename is tried only after a complete write. Until it succeeds the old state file is
    // untouched, and on a failure only the temporary file has to go.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        yLog("CSetupMemory:Save, cannot write the state file '%s'; it is as it was", path.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir != -1) {
        // The result is not checked: the new file already stands under its name, so the save
        // counts as done either way.
        fsync(dir);
        close(dir);
    }
    return true;
}

CGaugeSetup CSetupMemory::Take(const CGaugeModel& model, const CVideoCapture* capture) {
    CGaugeSetup s;
    s.pivotX = model.pivotX;
    s.pivotY = model.pivotY;
    s.colourStep = model.colourStep < 3 ? model.colourStep : 0;
    s.zeroSet = model.zeroSet;
    // With no zero set, whatever value the model still holds is not carried along.
    s.zero = model.zeroSet ? model.zero : 0.0;
    s.fanMirrored = model.fanMirrored;
    s.pictureTurned = model.pictureTurned;
    s.pictureStretched = model.pictureStretched;
    // The camera is kept by name, not by its position in the list, and CameraPosition looks the
    // position up again. Without a selected device or a name for it, the camera stays empty.
    if (capture && capture->selectedDevice() >= 0) {
        if (const yString* name = capture->DeviceName(uint32_t(capture->selectedDevice()))) s.camera = Utf8(*name);
    }
    return s;
}

void CSetupMemory::Give(const CGaugeSetup& setup, CGaugeModel* model, int w, int h) {
    if (!model) return;
    // ReadPivot accepts any 16-bit pair, so the pivot is limited here, where the window's size w x
    // h is known.
    const yPoint p = CGaugeScale::LimitPivot(setup.pivotX, setup.pivotY, w, h, CGaugeScale::PivotMove::kByKeys);
    model->pivotX = p.x;
    model->pivotY = p.y;
    model->colourStep = setup.colourStep < 3 ? setup.colourStep : 0;
    // The model holds the colour both as a step and as its components; the two have to be set
    // together. The camera is not applied here, as the model has no part in choosing it.
    for (int c = 0; c < 3; ++c) model->lineColour[c] = kLineColours[model->colourStep][c];
    model->zeroSet = setup.zeroSet;
    model->zero = setup.zeroSet ? setup.zero : 0.0;
    model->fanMirrored = setup.fanMirrored;
    model->pictureTurned = setup.pictureTurned;
    model->pictureStretched = setup.pictureStretched;
}

int32_t CSetupMemory::CameraPosition(const CVideoCapture& capture, const std::string& name) {
    if (name.empty()) return -1;
    // The saved name goes through DisplayName before it is compared with the listed names. The
    // first match wins, so of two cameras with equal names the earlier one is returned.
    const yString wanted = CVideoCapture::DisplayName(name);
    for (uint32_t i = 0; i < capture.DeviceCount(); ++i) {
        const yString* listed = capture.DeviceName(i);
        if (listed && listed->EqualsW(wanted)) return int32_t(i);
    }
    return -1;
}

std::string CSetupMemory::Utf8(const yString& text) {
    std::string out;
    const yWChar* w = text.WStr();
    // A text without a buffer counts as empty, whatever its length says.
    const uint32_t n = w ? text.Length() : 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = w[i];
        // A high and a low surrogate together make one code point: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. The i + 1 < n test comes first so that the last unit is not
        // read past.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half a pair on its own has no valid UTF-8 form, so the replacement character U+FFFD
            // stands in for it. Such a name does not come back as it was.
            c = 0xFFFD;
        }
        AppendUtf8(&out, c);
    }
    return out;
}
