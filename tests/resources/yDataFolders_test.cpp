// Data files looked up after the current folder: the user's folder, then the installed
// data. The current folder (and its archive) comes first exactly as before; the first
// folder that holds a file serves it; only relative paths below "data" are looked up
// there; the standard folders come from XDG_CONFIG_HOME, HOME and PITCHGAUGE_DATADIR.
#include "resources/yDataFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "resources/yFile.h"
#include "resources/ySTF.h"
#include "ySTFWriter.h"
#include "yTestDir.h"
#include "yTestEnvironment.h"
#include "yTestLog.h"

namespace {

// What a file holds, read through the file layer; "(none)" when it does not open.
std::string Contents(const char* path, int flags = YF_READ) {
    yFile file(path, flags);
    if (!file.IsOpen()) return "(none)";
    uint32_t size = 0;
    const uint8_t* data = file.ReadAll(size, true);
    return data ? std::string(reinterpret_cast<const char*>(data), size) : "";
}

// A current folder with the user's folder and an installed folder beside it, both
// active. Each copy of a file holds the name of the place it is in.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ySTF::SetInstance(nullptr);
        ASSERT_TRUE(dir.MakeDir("home/.config/pitchgauge"));
        ASSERT_TRUE(dir.MakeDir("share/pitchgauge"));
        folders = yDataFolders({User(), Installed()});
        yDataFolders::SetInstance(&folders);
    }
    void TearDown() override {
        yDataFolders::SetInstance(nullptr);
        ySTF::SetInstance(nullptr);
    }
    std::string User() const { return dir.File("home/.config/pitchgauge"); }
    std::string Installed() const { return dir.File("share/pitchgauge"); }

    // Where a copy of a file lies.
    enum Place { kCurrent = 1, kUser = 2, kInstalled = 4 };
    // Writes "data/<rest>" into the current folder and "<rest>" into the two folders,
    // as places asks.
    void Put(const std::string& rest, int places) {
        if (places & kCurrent) {
            ASSERT_TRUE(dir.Write("data/" + rest, "current"));
        }
        if (places & kUser) {
            ASSERT_TRUE(dir.Write("home/.config/pitchgauge/" + rest, "user"));
        }
        if (places & kInstalled) {
            ASSERT_TRUE(dir.Write("share/pitchgauge/" + rest, "installed"));
        }
    }

    yTestDir dir{true};
    yDataFolders folders;
};

TEST_F(DataFoldersTest, TheFirstPlaceThatHoldsAFileServesIt) {
    struct Case {
        const char* name;
        const char* path;  // as the program names it
        const char* rest;  // the file below the data folders
        int places;
        const char* served;
    };
    const Case cases[] = {
        {"only in the current folder", "data\\a.txt", "a.txt", kCurrent, "current"},
        {"only in the user's folder", "data\\b.txt", "b.txt", kUser, "user"},
        {"only in the installed folder", "data\\c.txt", "c.txt", kInstalled, "installed"},
        {"the user's folder before the installed one", "data\\d.txt", "d.txt", kUser | kInstalled, "user"},
        {"the current folder before both", "data/e.txt", "e.txt", kCurrent | kUser | kInstalled, "current"},
        {"the current folder before the installed one", "data/f.txt", "f.txt", kCurrent | kInstalled, "current"},
        {"below a subfolder, either separator", "data\\gfx\\icon.bmp", "gfx/icon.bmp", kInstalled, "installed"},
        {"doubled separators after data", "data//gfx/icon2.bmp", "gfx/icon2.bmp", kUser, "user"},
        {"in none of them", "data\\missing.txt", "missing.txt", 0, "(none)"},
    };
    // Each case has a file of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.rest, c.places);
        EXPECT_EQ(Contents(c.path), c.served);
        EXPECT_EQ(yFile::Exists(c.path, YF_READ), c.places != 0);
        yFile file(c.path, YF_READ);
        if (c.places != 0) {
            EXPECT_STREQ(file.Path().CStr(), c.path) << "the caller's path, not the folder's";
        }
    }
}

TEST_F(DataFoldersTest, OnlyRelativePathsBelowDataAreLookedUp) {
    // Each path has a copy in both folders where a lookup of the wrong kind would find it.
    ASSERT_TRUE(dir.Write("home/.config/pitchgauge/plain.txt", "user"));
    ASSERT_TRUE(dir.Write("share/pitchgauge/plain.txt", "installed"));
    ASSERT_TRUE(dir.Write("home/.config/escape.txt", "above the user's folder"));
    ASSERT_TRUE(dir.MakeDir("home/.config/pitchgauge/gfx"));
    ASSERT_TRUE(dir.Write("share/pitchgauge/absolute.txt", "installed"));
    ASSERT_TRUE(dir.Write("home/.config/pitchgauge/DATA/other.txt", "user"));
    ASSERT_TRUE(dir.Write("home/.config/pitchgauge/other.txt", "user"));
    const std::string absolute = dir.File("data/absolute.txt");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"a name outside data (resource.dat, 8.avi)", "plain.txt"},
        {"an absolute path", absolute},
        {"a path that climbs out of the folder", "data/../escape.txt"},
        {"a \"..\" further down", "data/gfx/../../escape.txt"},
        {"data spelled in capitals", "DATA/other.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Contents(c.path.c_str()), "(none)");
        EXPECT_FALSE(yFile::Exists(c.path.c_str(), YF_READ));
    }

    // An absolute path is used as it stands.
    ASSERT_TRUE(dir.Write("data/absolute.txt", "current"));
    EXPECT_EQ(Contents(absolute.c_str()), "current");
}

TEST_F(DataFoldersTest, TheFoldersComeAfterTheCurrentFolderAndItsArchive) {
    // The archive in the current folder is part of where files were always found.
    ySTFWriter writer("data");
    ASSERT_TRUE(writer.AddFile("settings.txt", "archive"));
    ASSERT_TRUE(writer.WriteTo(dir.File("resource.dat")));
    ySTF archive;
    ASSERT_TRUE(archive.Load("resource.dat", 0));
    ySTF::SetInstance(&archive);
    Put("settings.txt", kUser | kInstalled);
    Put("version.txt", kInstalled);
    EXPECT_EQ(Contents("data\\settings.txt"), "archive");
    EXPECT_EQ(Contents("data\\settings.txt", YF_READ | YF_PREFER_ARCHIVE), "archive");
    EXPECT_EQ(Contents("data\\version.txt", YF_READ | YF_PREFER_ARCHIVE), "installed")
        << "an entry the archive lacks";
    EXPECT_EQ(Contents("data\\version.txt", YF_READ | YF_DISK_ONLY), "installed");
    EXPECT_EQ(Contents("data\\version.txt", 0), "(none)") << "without YF_READ no disk file opens";
}

TEST_F(DataFoldersTest, WhatIsNotARegularFileIsPassedOver) {
    // A folder in the user's place named like the file, a file in the installed one.
    ASSERT_TRUE(dir.MakeDir("home/.config/pitchgauge/settings.txt"));
    Put("settings.txt", kInstalled);
    yTestLog log;
    EXPECT_EQ(Contents("data/settings.txt"), "installed");
    EXPECT_TRUE(log.HasSubstring("yFile:Open, '" + User() + "/settings.txt' is not a regular file!")) << log.Dump();
}

TEST_F(DataFoldersTest, NoActiveFoldersMeansTheCurrentFolderAlone) {
    Put("settings.txt", kUser | kInstalled);
    yDataFolders::SetInstance(nullptr);
    EXPECT_EQ(Contents("data/settings.txt"), "(none)");
    EXPECT_FALSE(yFile::Exists("data/settings.txt", YF_READ));
}

TEST(DataFoldersStandard, FoldersFromTheEnvironment) {
    yTestEnvironment saved{"HOME", "XDG_CONFIG_HOME", "PITCHGAUGE_DATADIR"};
    const std::string installed = yDataFolders::InstalledFolder();
    struct Case {
        const char* name;
        const char* home;     // null: unset
        const char* config;   // XDG_CONFIG_HOME, null: unset
        const char* datadir;  // PITCHGAUGE_DATADIR, null: unset
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"HOME alone", "/home/u", nullptr, nullptr, {"/home/u/.config/pitchgauge", installed}},
        {"HOME with a trailing separator", "/home/u/", nullptr, nullptr, {"/home/u/.config/pitchgauge", installed}},
        {"an absolute XDG_CONFIG_HOME", "/home/u", "/cfg", nullptr, {"/cfg/pitchgauge", installed}},
        {"a relative XDG_CONFIG_HOME does not count", "/home/u", "cfg", nullptr,
         {"/home/u/.config/pitchgauge", installed}},
        {"an empty XDG_CONFIG_HOME does not count", "/home/u", "", nullptr, {"/home/u/.config/pitchgauge", installed}},
        {"no HOME, no XDG_CONFIG_HOME: no user's folder", nullptr, nullptr, nullptr, {installed}},
        {"no HOME, an absolute XDG_CONFIG_HOME", nullptr, "/cfg", nullptr, {"/cfg/pitchgauge", installed}},
        {"PITCHGAUGE_DATADIR names another installed folder", "/home/u", nullptr, "/stage/usr/share/pitchgauge",
         {"/home/u/.config/pitchgauge", "/stage/usr/share/pitchgauge"}},
        {"an empty PITCHGAUGE_DATADIR leaves the built-in one", "/home/u", nullptr, "",
         {"/home/u/.config/pitchgauge", installed}},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("HOME", c.home);
        set("XDG_CONFIG_HOME", c.config);
        set("PITCHGAUGE_DATADIR", c.datadir);
        EXPECT_EQ(yDataFolders::Standard().Folders(), c.folders);
    }
}

TEST(DataFoldersStandard, TheInstalledFolderIsTheOneTheBuildInstallsTo) {
    EXPECT_EQ(yDataFolders::InstalledFolder(), PG_EXPECTED_DATADIR);
}

TEST(DataFoldersStandard, AStagedInstallServesItsFiles) {
    // The standard folders with PITCHGAUGE_DATADIR naming a staged install and a user's
    // folder that lacks the file: the staged copy is read.
    yTestEnvironment saved{"HOME", "XDG_CONFIG_HOME", "PITCHGAUGE_DATADIR"};
    yTestDir dir{true};
    ASSERT_TRUE(dir.Write("stage/usr/share/pitchgauge/gfx/icon.bmp", "staged"));
    ASSERT_TRUE(dir.Write("stage/usr/share/pitchgauge/settings.txt", "staged"));
    ASSERT_TRUE(dir.Write("config/pitchgauge/settings.txt", "user"));
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("PITCHGAUGE_DATADIR", dir.File("stage/usr/share/pitchgauge").c_str(), 1);
    ySTF::SetInstance(nullptr);
    yDataFolders folders = yDataFolders::Standard();
    yDataFolders::SetInstance(&folders);
    EXPECT_EQ(Contents("data/gfx/icon.bmp"), "staged");
    EXPECT_EQ(Contents("data\\settings.txt"), "user");
    yDataFolders::SetInstance(nullptr);
}

}  // namespace
