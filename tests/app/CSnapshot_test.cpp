// Where snapshots go and under which name: the pictures folder from the environment,
// from user-dirs.dirs (only $HOME expanded), ~/Pictures, the current folder, each with a
// temporary HOME; the next free numbered name claimed without ever replacing a file;
// file names shown as UTF-16.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "app/CSnapshot.h"
#include "gfx/ySurface_SDL.h"
#include "yTestDir.h"
#include "yTestEnvironment.h"
#include "yTestLog.h"

namespace {

// A file that cannot be opened also reads as an empty string, so a check for an empty file needs
// Exists beside it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses lstat, which does not follow links, so a link whose target is missing still counts as
// existing.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// ClaimFile with its descriptor closed again: whether a name was claimed.
bool Claimed(const std::string& folder, std::string* path) {
    const int fd = CSnapshot::ClaimFile(folder, path);
    if (fd != -1) close(fd);
    return fd != -1;
}

// A picture of w x h whose pixel (x, y) is (x * 20, y * 30, 200), for telling files apart.
bool Paint(ySurface_SDL& s, uint16_t w, uint16_t h) {
    if (!s.Init(w, h, 0) || !s.Lock(YLOCK_WRITE)) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t c[3] = {uint8_t(x * 20), uint8_t(y * 30), 200};
            s.SetPixel24(int16_t(x), int16_t(y), c);
        }
    s.Unlock();
    return true;
}

// "" when the BMP file at path holds the picture Paint makes, else what differs.
std::string DiffersFromPainted(const std::string& path, uint16_t w, uint16_t h) {
    ySurface_SDL back;
    if (!back.Load(path.c_str())) return "no picture in " + path;
    if (back.width != w || back.height != h)
        return "size " + std::to_string(back.width) + " x " + std::to_string(back.height);
    std::string out;
    if (!back.Lock(YLOCK_READ)) return "cannot lock";
    for (int y = 0; y < h && out.empty(); ++y)
        for (int x = 0; x < w && out.empty(); ++x) {
            uint8_t c[3];
            back.GetPixel24(int16_t(x), int16_t(y), c);
            if (c[0] != uint8_t(x * 20) || c[1] != uint8_t(y * 30) || c[2] != 200)
                out = "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    back.Unlock();
    return out;
}

TEST(SnapshotFolder, ChoiceByEnvironmentUserDirsPicturesAndCurrentFolder) {
    yTestEnvironment keep{"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
    struct Case {
        const char* name;
        // Prepares the temporary home (its path given) and the variables.
        std::function<void(const yTestDir& home)> setUp;
        // The folder expected, with "~" standing for the temporary home.
        std::string expected;
    };
    const std::string dirsFile = ".config/user-dirs.dirs";
    const Case cases[] = {
        {"the environment wins, as it stands",
         [&](const yTestDir& h) {
             setenv("XDG_PICTURES_DIR", "/no/such/folder", 1);
             h.Write(dirsFile, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
             h.MakeDir("Pictures");
         },
         "/no/such/folder"},
        {"an empty environment value does not count",
         [&](const yTestDir& h) {
             setenv("XDG_PICTURES_DIR", "", 1);
             h.Write(dirsFile, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
         },
         "~/Bilder"},
        {"user-dirs.dirs under $HOME, even when the folder is missing",
         [&](const yTestDir& h) {
             h.Write(dirsFile,
                     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
             h.MakeDir("Pictures");
         },
         "~/Bilder"},
        {"$HOME alone is the home folder",
         [&](const yTestDir& h) { h.Write(dirsFile, "XDG_PICTURES_DIR=\"$HOME\"\n"); }, "~"},
        {"an absolute value, blanks around the sign, CR LF ends",
         [&](const yTestDir& h) { h.Write(dirsFile, "  XDG_PICTURES_DIR =\t\"/srv/shots\"\r\n"); }, "/srv/shots"},
        {"backslashes take the next character; nothing but $HOME is expanded",
         [&](const yTestDir& h) {
             h.Write(dirsFile, "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\\\ $USER/$(rm -rf x)/`id`\"\n");
         },
         "~/My \"Pics\" \\ $USER/$(rm -rf x)/`id`"},
        {"the last good line counts; malformed ones are passed over",
         [&](const yTestDir& h) {
             h.Write(dirsFile,
                     "XDG_PICTURES_DIR=\"$HOME/first\"\nXDG_PICTURES_DIR=\"$HOME/second\"\n"
                     "XDG_PICTURES_DIR=relative\nXDG_PICTURES_DIR=\"relative/too\"\n"
                     "XDG_PICTURES_DIR=\"$HOMEX/nope\"\nXDG_PICTURES_DIR=\"$HOME/unclosed\n"
                     "XDG_PICTURES_DIRS=\"$HOME/other key\"\n#XDG_PICTURES_DIR=\"$HOME/comment\"\n");
         },
         "~/second"},
        {"a value with a NUL byte is not used",
         [&](const yTestDir& h) {
             static const char text[] =
                 "XDG_PICTURES_DIR=\"$HOME/good\"\nXDG_PICTURES_DIR=\"$HOME/a\0b\"\n"
                 "XDG_PICTURES_DIR=\"/srv/a\\\0b\"\n";
             h.Write(dirsFile, std::string(text, sizeof text - 1));
         },
         "~/good"},
        {"XDG_CONFIG_HOME names the folder of user-dirs.dirs",
         [&](const yTestDir& h) {
             h.Write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/from-config-home\"\n");
             h.Write(dirsFile, "XDG_PICTURES_DIR=\"$HOME/from-dot-config\"\n");
             setenv("XDG_CONFIG_HOME", h.File("elsewhere").c_str(), 1);
         },
         "~/from-config-home"},
        {"a relative XDG_CONFIG_HOME does not count",
         [&](const yTestDir& h) {
             h.Write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/from-config-home\"\n");
             h.Write(dirsFile, "XDG_PICTURES_DIR=\"$HOME/from-dot-config\"\n");
             setenv("XDG_CONFIG_HOME", "elsewhere", 1);
         },
         "~/from-dot-config"},
        {"user-dirs.dirs without pictures: ~/Pictures",
         [&](const yTestDir& h) {
             h.Write(dirsFile, "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
             h.MakeDir("Pictures");
         },
         "~/Pictures"},
        {"no user-dirs.dirs: ~/Pictures when it exists", [&](const yTestDir& h) { h.MakeDir("Pictures"); },
         "~/Pictures"},
        {"~/Pictures as a plain file does not count: the home folder",
         [&](const yTestDir& h) { h.Write("Pictures", "x"); }, "~"},
        {"nothing at all: the home folder", [&](const yTestDir&) {}, "~"},
        {"a HOME that is no folder: the current folder",
         [&](const yTestDir& h) {
             h.Write("not-a-folder", "x");
             setenv("HOME", h.File("not-a-folder").c_str(), 1);
         },
         "."},
        {"no HOME: a $HOME value cannot be used",
         [&](const yTestDir& h) {
             h.Write("cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
             setenv("XDG_CONFIG_HOME", h.File("cfg").c_str(), 1);
             unsetenv("HOME");
         },
         "."},
        {"no HOME: an absolute value still is",
         [&](const yTestDir& h) {
             h.Write("cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shots\"\n");
             setenv("XDG_CONFIG_HOME", h.File("cfg").c_str(), 1);
             unsetenv("HOME");
         },
         "/srv/shots"},
    };
    for (const Case& c : cases) {
        yTestDir home;
        ASSERT_FALSE(home.Path().empty());
        setenv("HOME", home.Path().c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("XDG_CONFIG_HOME");
        c.setUp(home);
        std::string expected = c.expected;
        if (!expected.empty() && expected[0] == '~') expected = home.Path() + expected.substr(1);
        const std::string got = CSnapshot::PicturesFolder();
        EXPECT_EQ(got, expected) << c.name << ": expected \"" << expected << "\", got \"" << got << "\"";
    }
}

// A user-dirs.dirs that is no regular file is not read: a FIFO (which would hold the
// snapshot up until some process wrote to it), a folder and devices are refused with a
// log line, and ~/Pictures is used. The FIFO is opened for writing when the look-up has
// not returned by the end of a generous wait, so that a blocked look-up still ends.
TEST(SnapshotFolder, AUserDirsFileThatIsNoRegularFileIsRefused) {
    yTestEnvironment keep{"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
    struct Case {
        const char* name;
        std::function<bool(const yTestDir& home, const std::string& dirs)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const yTestDir&, const std::string& dirs) { return mkfifo(dirs.c_str(), 0600) == 0; }},
        {"a folder", [](const yTestDir& h, const std::string&) { return h.MakeDir(".config/user-dirs.dirs"); }},
        {"a link to /dev/null",
         [](const yTestDir& h, const std::string&) { return h.Link(".config/user-dirs.dirs", "/dev/null"); }},
        {"a link to /dev/zero",
         [](const yTestDir& h, const std::string&) { return h.Link(".config/user-dirs.dirs", "/dev/zero"); }},
    };
    for (const Case& c : cases) {
        yTestDir home;
        setenv("HOME", home.Path().c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(home.MakeDir(".config"));
        ASSERT_TRUE(home.MakeDir("Pictures"));
        const std::string dirs = home.File(".config/user-dirs.dirs");
        ASSERT_TRUE(c.make(home, dirs)) << c.name;
        yTestLog log;
        std::future<std::string> folder = std::async(std::launch::async, [] { return CSnapshot::PicturesFolder(); });
        if (folder.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the look-up is held up";
            const int writer = open(dirs.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer != -1) close(writer);
        }
        EXPECT_EQ(folder.get(), home.File("Pictures")) << c.name;
        EXPECT_TRUE(log.Has("CSnapshot:PicturesFolder, '" + dirs + "' is not a regular file!")) << c.name << "\n"
                                                                                                << log.Dump();
    }
}

// At most the first 64 KiB of user-dirs.dirs are read: a line that runs past them is not
// used (whatever lies beyond is never seen), a line that ends within them is.
TEST(SnapshotFolder, OnlyTheFirst64KiBOfUserDirsAreRead) {
    yTestEnvironment keep{"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
    const size_t bound = CSnapshot::kUserDirsLimit;
    ASSERT_EQ(bound, 65536u);
    const std::string first = "XDG_PICTURES_DIR=\"$HOME/first\"\n";
    const std::string last = "XDG_PICTURES_DIR=\"$HOME/last\"";
    // Comment lines of 64 bytes up to n bytes (n - first.size() a multiple of 64 or not).
    auto padding = [&](size_t n) {
        std::string text;
        while (text.size() + 64 <= n) text += "#" + std::string(62, '-') + "\n";
        if (text.size() < n) text += std::string(n - text.size() - 1, '#') + "\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // "~/..."
    };
    const Case cases[] = {
        {"a line far beyond the bound, after a line longer than it",
         first + std::string(100000, 'x') + "\n" + last + "\n", "~/first"},
        {"a line beyond the bound, after short lines",
         first + padding(bound) + last + "\n", "~/first"},
        {"a line whose end of line is the bound's last byte",
         first + padding(bound - first.size() - last.size() - 1) + last + "\n", "~/last"},
        {"a file of exactly the bound whose last line has no end of line",
         first + padding(bound - first.size() - last.size()) + last, "~/last"},
        {"a line whose end of line is the first byte past the bound",
         first + padding(bound - first.size() - last.size()) + last + "\n", "~/first"},
        {"a line whose quote closes within the bound, the line running on past it",
         first + padding(bound - first.size() - last.size()) + last + std::string(100, ' ') + "\n", "~/first"},
    };
    for (const Case& c : cases) {
        yTestDir home;
        setenv("HOME", home.Path().c_str(), 1);
        unsetenv("XDG_PICTURES_DIR");
        unsetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(home.Write(".config/user-dirs.dirs", c.text));
        yTestLog log;
        EXPECT_EQ(CSnapshot::PicturesFolder(), home.Path() + c.expected.substr(1))
            << c.name << " (" << c.text.size() << " bytes)";
        const std::string cut = "CSnapshot:PicturesFolder, '" + home.File(".config/user-dirs.dirs") +
                                "' is longer than 65536 bytes; the rest is not read";
        EXPECT_EQ(log.Has(cut), c.text.size() > bound) << c.name << "\n" << log.Dump();
    }
}

TEST(SnapshotFile, TheNextFreeNumberIsClaimedAndNothingIsReplaced) {
    yTestDir dir;
    const std::string folder = dir.Path();
    std::string path;

    // An empty folder: number 0, created empty.
    ASSERT_TRUE(Claimed(folder, &path));
    EXPECT_EQ(path, folder + "/pitchgauge0000.bmp");
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(ReadAll(path), "");

    // Taken names, a link to nowhere among them, are passed over and kept as they are.
    ASSERT_TRUE(dir.Write("pitchgauge0001.bmp", "keep me"));
    ASSERT_EQ(symlink((folder + "/target-of-link").c_str(), (folder + "/pitchgauge0002.bmp").c_str()), 0);
    ASSERT_TRUE(Claimed(folder + "/", &path));
    EXPECT_EQ(path, folder + "/pitchgauge0003.bmp") << "a folder ending in / gets no second one";
    EXPECT_EQ(ReadAll(folder + "/pitchgauge0001.bmp"), "keep me");
    EXPECT_FALSE(Exists(folder + "/target-of-link")) << "the link was followed";

    // The current folder: the name alone.
    {
        yTestDir here(true);
        ASSERT_TRUE(Claimed(".", &path));
        EXPECT_EQ(path, "pitchgauge0000.bmp");
        EXPECT_TRUE(Exists(here.File("pitchgauge0000.bmp")));
    }

    // Folders that cannot be written: missing, a plain file, (unless root) read-only.
    ASSERT_TRUE(dir.Write("plain", "x"));
    for (const std::string& bad : {folder + "/missing", folder + "/plain", folder + "/plain/below"}) {
        EXPECT_FALSE(Claimed(bad, &path)) << bad;
        EXPECT_EQ(path, bad + "/pitchgauge0000.bmp") << bad;
    }
    if (geteuid() != 0) {
        ASSERT_TRUE(dir.MakeDir("readonly"));
        ASSERT_EQ(chmod(dir.File("readonly").c_str(), 0555), 0);
        EXPECT_FALSE(Claimed(dir.File("readonly"), &path));
        EXPECT_FALSE(Exists(dir.File("readonly/pitchgauge0000.bmp")));
        chmod(dir.File("readonly").c_str(), 0755);
    }
}

// With every number taken nothing is claimed and nothing replaced, and a save names
// the folder: as the pictures folder gave it, the current folder by its full name.
TEST(SnapshotFile, EveryNumberTakenClaimsNothingAndASaveNamesTheFolder) {
    yTestEnvironment keep{"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
    yTestDir dir(true);
    char name[32];
    for (int n = 0; n < CSnapshot::kMaxFiles; ++n) {
        std::snprintf(name, sizeof name, "pitchgauge%04d.bmp", n);
        std::ofstream(dir.File(name)) << n;
    }
    std::string path;
    bool allTaken = false;
    EXPECT_EQ(CSnapshot::ClaimFile(dir.Path(), &path, &allTaken), -1);
    EXPECT_TRUE(allTaken);
    EXPECT_EQ(path, dir.File("pitchgauge9999.bmp"));
    EXPECT_EQ(ReadAll(dir.File("pitchgauge9999.bmp")), "9999");
    EXPECT_FALSE(Exists(dir.File("pitchgauge.bmp")));
    EXPECT_FALSE(Exists(dir.File("pitchgauge10000.bmp")));

    ySurface_SDL picture;
    ASSERT_TRUE(Paint(picture, 2, 2));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    for (const std::string& folder : {dir.Path(), std::string(".")}) {
        setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
        const std::string shown = folder == "." ? std::string(here) : folder;
        yTestLog log;
        EXPECT_EQ(CSnapshot::Save(&picture, &path), CSnapshot::Outcome::kNoFreeNumber) << folder;
        EXPECT_EQ(path, shown);
        EXPECT_TRUE(log.Has("CSnapshot:Save, no free number in '" + shown + "'")) << log.Dump();
        EXPECT_EQ(CSnapshot::Message(CSnapshot::Outcome::kNoFreeNumber, path),
                  u"cannot save: no free pitchgauge number in " + CSnapshot::Utf8ToUtf16(shown));
    }

    // A folder that cannot be written is no folder whose numbers are used up.
    setenv("XDG_PICTURES_DIR", dir.File("missing").c_str(), 1);
    EXPECT_EQ(CSnapshot::Save(&picture, &path), CSnapshot::Outcome::kCannotSave);
    EXPECT_EQ(path, dir.File("missing/pitchgauge0000.bmp"));
    EXPECT_EQ(CSnapshot::ClaimFile(dir.File("missing"), &path, &allTaken), -1);
    EXPECT_FALSE(allTaken);
}

// Another process swaps the claimed, still empty file for a link to a file of the user
// after the claim and before the picture is written: the picture goes into the file that
// was claimed (moved aside here, so that it can be read), never through the link.
TEST(SnapshotFile, ThePictureGoesIntoTheClaimedFileNeverThroughALinkPutInItsPlace) {
    yTestDir dir;
    ySurface_SDL picture;
    ASSERT_TRUE(Paint(picture, 6, 4));
    ASSERT_TRUE(dir.Write("precious.txt", "keep me"));
    std::string path;
    const int fd = CSnapshot::ClaimFile(dir.Path(), &path);
    ASSERT_NE(fd, -1);
    ASSERT_EQ(path, dir.File("pitchgauge0000.bmp"));

    ASSERT_EQ(rename(path.c_str(), dir.File("claimed").c_str()), 0);
    ASSERT_TRUE(dir.Link("pitchgauge0000.bmp", dir.File("precious.txt")));

    EXPECT_TRUE(CSnapshot::SaveInto(&picture, fd, path));
    EXPECT_EQ(ReadAll(dir.File("precious.txt")), "keep me") << "the picture went through the link";
    EXPECT_EQ(DiffersFromPainted(dir.File("claimed"), 6, 4), "");
}

// A write that fails after the claim leaves no file behind and says so: no picture at
// all, and a file that cannot grow past 100 bytes (the file size limit), so that it
// would stay half written.
TEST(SnapshotFile, AFailedWriteRemovesTheClaimedFile) {
    // Small enough for its first bytes to wait in the stream's buffer, so that the
    // failure shows only when they go to the file.
    ySurface_SDL picture;
    ASSERT_TRUE(Paint(picture, 6, 4));
    struct Case {
        const char* name;
        ySurface* screen;
        rlim_t sizeLimit;  // RLIM_INFINITY: none
    };
    const Case cases[] = {
        {"no picture", nullptr, RLIM_INFINITY},
        {"the file stops growing at 100 bytes", &picture, 100},
    };
    for (const Case& c : cases) {
        yTestDir dir;
        std::string path;
        const int fd = CSnapshot::ClaimFile(dir.Path(), &path);
        ASSERT_NE(fd, -1) << c.name;
        rlimit before;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limit = before;
        limit.rlim_cur = c.sizeLimit;
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        yTestLog log;
        const bool saved = CSnapshot::SaveInto(c.screen, fd, path);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(saved) << c.name;
        EXPECT_FALSE(Exists(path)) << c.name << ": " << ReadAll(path).size() << " bytes left behind";
        EXPECT_TRUE(log.Has("CSnapshot:Save, could not save '" + path + "'")) << c.name << "\n" << log.Dump();
    }
}

TEST(SnapshotFile, NamesAreShownAsUtf16) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    // In malformed input each byte that belongs to no valid sequence becomes one U+FFFD, and
    // reading resumes at the next byte: E5 86 without its third byte gives two, and the r after a
    // lone E9 is kept. C0 AF would decode to a slash and ED A0 80 to a surrogate, so both are
    // refused byte by byte. F0 9F 93 B7 is valid and becomes the pair D83D DCF7.
    const Case cases[] = {
        {"ASCII", "/home/a/Pictures/pitchgauge0000.bmp", u"/home/a/Pictures/pitchgauge0000.bmp"},
        {"two-byte letters", "/home/a/Im\xC3\xA1genes", u"/home/a/Im\u00E1genes"},
        {"three bytes", "\xE5\x86\x99\xE7\x9C\x9F", u"\u5199\u771F"},
        {"four bytes make a pair", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
        {"a Latin-1 byte alone", "Bild\xE9r", u"Bild\uFFFDr"},
        {"a cut sequence", "a\xE5\x86", u"a\uFFFD\uFFFD"},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a continuation byte alone", "\x80x", u"\uFFFDx"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(CSnapshot::Utf8ToUtf16(c.bytes), c.text) << c.name;
}

}  // namespace
