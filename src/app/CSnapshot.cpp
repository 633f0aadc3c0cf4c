#include "app/CSnapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/yLog.h"
#include "gfx/ySurface.h"
#include "resources/yFile.h"

namespace {

const char kPicturesKey[] = "XDG_PICTURES_DIR";
const char kHomeVariable[] = "$HOME";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// folder/name; the current folder adds nothing, a folder ending in "/" no second one.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

size_t SkipBlanks(const std::string& line, size_t i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

// The pictures folder of the user-dirs.dirs file at path: at most kUserDirsLimit bytes
// of it, and only when it is a regular file (a FIFO would hold the snapshot up).
bool FromUserDirs(const std::string& path, const std::string& home, std::string* folder) {
    const int fd = yFile::OpenRegularFile(path.c_str(), "CSnapshot:PicturesFolder");
    if (fd == -1) return false;
    // One byte more than the bound tells whether the file goes on beyond it.
    std::string text;
    if (!yFile::ReadAtMost(fd, CSnapshot::kUserDirsLimit, &text)) {
        yLog("CSnapshot:PicturesFolder, cannot read '%s'", path.c_str());
        return false;
    }
    const bool whole = text.size() <= CSnapshot::kUserDirsLimit;
    if (!whole) {
        yLog("CSnapshot:PicturesFolder, '%s' is longer than %u bytes; the rest is not read", path.c_str(),
             unsigned(CSnapshot::kUserDirsLimit));
        text.resize(CSnapshot::kUserDirsLimit);
    }
    return CSnapshot::PicturesFromUserDirs(text, whole, home, folder);
}

std::string NumberedName(int n) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%04d.bmp", CSnapshot::kFilePrefix, n);
    return name;
}

// Appends code point c as UTF-16.
void AppendUnit(std::u16string* out, uint32_t c) {
    if (c < 0x10000) {
        out->push_back(char16_t(c));
        return;
    }
    c -= 0x10000;
    out->push_back(char16_t(0xD800 + (c >> 10)));
    out->push_back(char16_t(0xDC00 + (c & 0x3FF)));
}

}  // namespace

bool CSnapshot::PicturesLine(const std::string& line, const std::string& home, std::string* folder) {
    size_t i = SkipBlanks(line, 0);
    const size_t keyLength = sizeof kPicturesKey - 1;
    if (line.compare(i, keyLength, kPicturesKey) != 0) return false;
    i = SkipBlanks(line, i + keyLength);
    if (i >= line.size() || line[i] != '=') return false;
    i = SkipBlanks(line, i + 1);
    if (i >= line.size() || line[i] != '"') return false;
    ++i;

    // "$HOME", "$HOME/..." or an absolute path; nothing else.
    const size_t homeLength = sizeof kHomeVariable - 1;
    bool underHome = false;
    if (line.compare(i, homeLength, kHomeVariable) == 0 &&
        (i + homeLength < line.size() && (line[i + homeLength] == '/' || line[i + homeLength] == '"'))) {
        underHome = true;
        i += homeLength;
        if (line[i] == '/') ++i;
    } else if (i >= line.size() || line[i] != '/') {
        return false;
    }

    // Up to the closing quote; a backslash takes the next character as it stands. No
    // folder name holds a NUL byte: such a value is not used.
    std::string value;
    bool closed = false;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c == '\\' && i + 1 < line.size()) c = line[++i];
        if (c == '\0') return false;
        value += c;
    }
    if (!closed) return false;
    if (underHome) {
        // $HOME as it stands, whatever it is ("." included), then the rest.
        if (home.empty()) return false;
        value = value.empty() ? home : (home.back() == '/' ? home + value : home + "/" + value);
    }
    *folder = value;
    return true;
}

bool CSnapshot::PicturesFromUserDirs(const std::string& text, bool whole, const std::string& home,
                                     std::string* folder) {
    bool found = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without its end of line is a line only when the text is whole.
        if (end == std::string::npos) {
            if (!whole) break;
            end = text.size();
        }
        std::string candidate;
        if (PicturesLine(text.substr(start, end - start), home, &candidate)) {
            *folder = candidate;
            found = true;
        }
        start = end + 1;
    }
    return found;
}

std::string CSnapshot::PicturesFolder() {
    // The environment first.
    const std::string fromEnvironment = Env(kPicturesKey);
    if (!fromEnvironment.empty()) return fromEnvironment;

    // Then the user's user-dirs.dirs.
    const std::string home = Env("HOME");
    const std::string config = Env("XDG_CONFIG_HOME");
    std::string dirs;
    if (!config.empty() && config[0] == '/')
        dirs = Join(config, "user-dirs.dirs");
    else if (!home.empty())
        dirs = Join(home, ".config/user-dirs.dirs");
    std::string folder;
    if (!dirs.empty() && FromUserDirs(dirs, home, &folder)) return folder;

    // ~/Pictures when it exists, else the home folder itself, else the current folder.
    if (!home.empty()) {
        const std::string pictures = Join(home, "Pictures");
        if (IsFolder(pictures)) return pictures;
        if (IsFolder(home)) return home;
    }
    return ".";
}

int CSnapshot::ClaimFile(const std::string& folder, std::string* path, bool* allTaken) {
    std::string name;
    bool taken = true;
    for (int n = 0; n < kMaxFiles; ++n) {
        name = Join(folder, NumberedName(n));
        // O_EXCL: an existing name (a link among them) is never opened or followed.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (path) *path = name;
            if (allTaken) *allTaken = false;
            return fd;
        }
        if (errno != EEXIST) {
            taken = false;
            break;
        }
    }
    if (path) *path = name;
    if (allTaken) *allTaken = taken;
    return -1;
}

bool CSnapshot::SaveInto(ySurface* screen, int fd, const std::string& path) {
    // The picture goes through the descriptor of the claim: the name is never opened
    // again, so that whatever was put in its place meanwhile (a link to another file)
    // is never followed.
    struct stat claimed;
    const bool identified = fstat(fd, &claimed) == 0;
    std::FILE* out = fdopen(fd, "wb");
    bool written = out && screen && screen->WriteBitmap(out);
    if (!out)
        close(fd);
    else if (std::fclose(out) != 0)
        written = false;
    if (!written) {
        // Nothing half written, and no empty file, stays behind: the name goes while it
        // still names the file claimed.
        struct stat now;
        if (identified && lstat(path.c_str(), &now) == 0 && now.st_dev == claimed.st_dev &&
            now.st_ino == claimed.st_ino)
            unlink(path.c_str());
        yLog("CSnapshot:Save, could not save '%s'", path.c_str());
    }
    return written;
}

CSnapshot::Outcome CSnapshot::Save(ySurface* screen, std::string* path) {
    const std::string folder = PicturesFolder();
    std::string name;
    bool allTaken = false;
    const int fd = ClaimFile(folder, &name, &allTaken);
    Outcome outcome = Outcome::kCannotSave;
    if (fd != -1) {
        if (SaveInto(screen, fd, name)) outcome = Outcome::kSaved;
    } else if (allTaken) {
        // The folder is named, not a file that is there; the current one by its name.
        name = folder;
        if (folder == ".") {
            char here[4096];
            if (getcwd(here, sizeof here)) name = here;
        }
        yLog("CSnapshot:Save, no free number in '%s'", name.c_str());
        outcome = Outcome::kNoFreeNumber;
    } else {
        yLog("CSnapshot:Save, cannot create '%s'", name.c_str());
    }
    if (path) *path = name;
    return outcome;
}

std::u16string CSnapshot::Message(Outcome outcome, const std::string& path) {
    switch (outcome) {
        case Outcome::kSaved:
            return u"saved " + Utf8ToUtf16(path);
        case Outcome::kNoFreeNumber:
            return u"cannot save: no free " + Utf8ToUtf16(kFilePrefix) + u" number in " + Utf8ToUtf16(path);
        case Outcome::kCannotSave:
            break;
    }
    return u"cannot save " + Utf8ToUtf16(path);
}

std::u16string CSnapshot::Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t b = uint8_t(text[i]);
        uint32_t c = 0;
        size_t more = 0;
        uint32_t lowest = 0;
        if (b < 0x80) {
            out.push_back(char16_t(b));
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            more = 1;
            lowest = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            more = 2;
            lowest = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            more = 3;
            lowest = 0x10000;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= more && i + k < n; ++k) {
            const uint8_t t = uint8_t(text[i + k]);
            if ((t & 0xC0) != 0x80) break;
            c = (c << 6) | (t & 0x3F);
        }
        if (k <= more || c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Not well formed: the lead byte stands for itself; what follows is read anew.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        AppendUnit(&out, c);
        i += more + 1;
    }
    return out;
}
