/*
 * Checks the file layer's opening, reading, seeking, existence tests and directory search, first
 * on real disk files and then on entries of an STF archive. Both fixtures put their files into a
 * temporary folder and open them by relative path, so the tests depend on that folder being the
 * current directory. The active archive is shared by the whole process: the disk fixture clears it
 * before each test, and the archive fixture installs its own and removes it afterwards. Several
 * tests come in disk and archive pairs because the two sides differ, for example in seeking to the
 * exact size.
 */
#include "resources/yFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "resources/ySTF.h"
#include "ySTFWriter.h"
#include "yTestDir.h"
#include "yTestLog.h"

namespace {

std::string Cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The disk side of the file layer, with no archive active.
class DiskFileTest : public ::testing::Test {
protected:
    // An archive left active could serve a name that a disk test expects to be missing.
    void SetUp() override { ySTF::SetInstance(nullptr); }
    yTestDir dir{true};
};

TEST_F(DiskFileTest, OpensDiskFilesWithEitherSeparator) {
    ASSERT_TRUE(dir.Write("data/settings.txt", "[Video]\r\n"));
    yFile file(yString("data\\settings.txt"), YF_READ);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_STREQ(file.Path().CStr(), "data\\settings.txt");
    char buffer[32] = {};
    // Asks for 32 bytes and gets the 9 there are: 7 for "[Video]" and 2 for the line end, so a
    // short read is reported by its count and "\r\n" arrives untranslated.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 9u);
    EXPECT_EQ(std::string(buffer, 9), "[Video]\r\n");
    EXPECT_EQ(file.Size(), 9u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // Close forgets the path as well as the file; a caller that needs the name afterwards must
    // copy it first.
    EXPECT_EQ(file.Path().Length(), 0u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_FALSE(file.Seek(0));
    file.Close();  // harmless when closed
}

TEST_F(DiskFileTest, ReopensThroughItsOwnPath) {
    ASSERT_TRUE(dir.Write("data/a.txt", "abc"));
    yFile file("data/a.txt", YF_READ);
    ASSERT_TRUE(file.IsOpen());
    char c = 0;
    ASSERT_EQ(file.Read(&c, 1), 1u);
    // The argument comes from the very path that closing empties, so Open has to secure the name
    // before it lets go of the old file.
    EXPECT_TRUE(file.Open(file.Path(), YF_READ)) << "as a yString";
    EXPECT_STREQ(file.Path().CStr(), "data/a.txt");
    EXPECT_TRUE(file.Open(file.Path().CStr(), YF_READ)) << "as a text into its own path";
    EXPECT_STREQ(file.Path().CStr(), "data/a.txt");
    // One byte was read before the reopens, so a position carried over would give 'b' here.
    ASSERT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a') << "a reopened file starts at the beginning";
}

TEST_F(DiskFileTest, OpensThatFailLeaveTheFileClosed) {
    ASSERT_TRUE(dir.Write("data/a.txt", "abc"));
    ASSERT_TRUE(dir.MakeDir("data/folder"));
    struct Case {
        const char* name;
        const char* path;
        int flags;
    };
    // The first two cases name a file that exists, so it is the flags that refuse it: a disk file
    // needs YF_READ, and YF_DISK_ONLY does not imply it.
    const Case cases[] = {
        {"flags 0 on a disk file", "data/a.txt", 0},
        {"disk-only flag without read", "data/a.txt", YF_DISK_ONLY},
        {"missing file", "data/missing.txt", YF_READ},
        {"a directory", "data/folder", YF_READ},
        {"disk names are case-sensitive", "DATA/A.TXT", YF_READ},
        {"empty path", "", YF_READ},
        {"null path", nullptr, YF_READ},
    };
    for (const Case& c : cases) {
        // Each case starts from an open file, because a failed Open must also drop the file held
        // before. Otherwise a caller that ignores the result would go on reading the old one.
        yFile file("data/a.txt", YF_READ);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_FALSE(file.Open(c.path, c.flags)) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        EXPECT_EQ(file.Path().Length(), 0u) << c.name;
        // Starts at 7 so that the 0 below proves ReadAll sets the size even when it returns null.
        uint32_t size = 7;
        EXPECT_EQ(file.ReadAll(size, true), nullptr) << c.name;
        EXPECT_EQ(size, 0u) << c.name;
    }
}

TEST_F(DiskFileTest, ReadAllKeptBufferIsReadOnceAndReturnedAgain) {
    ASSERT_TRUE(dir.Write("data/a.bin", "0123456789"));
    yFile file("data/a.bin", YF_READ);
    ASSERT_TRUE(file.IsOpen());
    uint32_t size = 0;
    uint8_t* first = file.ReadAll(size, true);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(size, 10u);

    // Change the bytes on disk in place: a second read would see them.
    {
        // Opening with both in and out overwrites without truncating or replacing the file, so the
        // open yFile still refers to the changed bytes. The stream's scope ends before the next
        // read, which flushes the write.
        std::fstream out(dir.File("data/a.bin"), std::ios::in | std::ios::out | std::ios::binary);
        out.write("XXXXXXXXXX", 10);
    }
    uint32_t again = 0;
    uint8_t* second = file.ReadAll(again, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(again, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(second), again), "0123456789");

    // keep = false reads afresh into the caller's buffer.
    uint8_t* copy = file.ReadAll(again, false);
    // With keep = false the buffer belongs to the caller, who frees it with delete[]; the kept one
    // stays with the file.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), again), "XXXXXXXXXX");
    delete[] copy;
}

TEST_F(DiskFileTest, ReadAllLeavesThePositionWhereItWas) {
    ASSERT_TRUE(dir.Write("data/a.bin", "0123456789"));
    for (bool keep : {false, true}) {
        yFile file("data/a.bin", YF_READ);
        // In "0123456789" offset 3 holds '3'. A ReadAll that left the position at the end would
        // make the next Read return 0, and one that rewound would give '0'.
        ASSERT_TRUE(file.Seek(3));
        uint32_t size = 0;
        uint8_t* all = file.ReadAll(size, keep);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(size, 10u);
        char c = 0;
        EXPECT_EQ(file.Read(&c, 1), 1u);
        EXPECT_EQ(c, '3') << "keep = " << keep;
        if (!keep) delete[] all;
    }
}

TEST_F(DiskFileTest, ReadAllOfAnEmptyFileIsNull) {
    ASSERT_TRUE(dir.Write("data/empty.txt", ""));
    yFile file("data/empty.txt", YF_READ);
    ASSERT_TRUE(file.IsOpen());
    uint32_t size = 5;
    // An empty file answers as a closed one does, with null and size 0, so a null result alone
    // does not mean failure; IsOpen tells the two apart.
    EXPECT_EQ(file.ReadAll(size, false), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(file.ReadAll(size, true), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(DiskFileTest, SeekAtTheSizeSucceedsOnDisk) {
    ASSERT_TRUE(dir.Write("data/a.bin", "0123"));
    yFile file("data/a.bin", YF_READ);
    // Offset 4 in a 4-byte file is the end position: the seek is accepted and the next read
    // returns nothing. An archive entry refuses the same seek.
    EXPECT_TRUE(file.Seek(4));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST_F(DiskFileTest, ExistsOnDisk) {
    ASSERT_TRUE(dir.Write("data/a.txt", "abc"));
    ASSERT_TRUE(dir.MakeDir("data/folder"));
    struct Case {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"data/a.txt", true}, {"data\\a.txt", true}, {"data/A.txt", false},
        {"data/missing", false}, {"data/folder", false}, {"", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yFile::Exists(c.path, YF_READ), c.expected) << (c.path ? c.path : "(null)");
    }
}

// Only regular files are read: a FIFO would block the open (and every read) until a
// writer comes, a device such as /dev/zero never ends. Each is refused at once, with a
// log line, by Open, Exists and the helper itself; the test would hang on the FIFO if
// the open waited.
TEST_F(DiskFileTest, OnlyRegularFilesOpenAndNothingBlocks) {
    ASSERT_TRUE(dir.Write("data/a.txt", "abc"));
    ASSERT_TRUE(dir.MakeDir("data/folder"));
    ASSERT_EQ(mkfifo(dir.File("data/fifo").c_str(), 0600), 0);
    // The link target is relative to the link's own folder, so "fifo" means data/fifo. Links are
    // judged by what they lead to: a-link passes, fifo-link and zero do not.
    ASSERT_TRUE(dir.Link("data/fifo-link", "fifo"));
    ASSERT_TRUE(dir.Link("data/zero", "/dev/zero"));
    ASSERT_TRUE(dir.Link("data/a-link", "a.txt"));
    struct Case {
        const char* path;
        bool regular;
    };
    const Case cases[] = {
        {"data/a.txt", true},  {"data/a-link", true}, {"data/fifo", false},
        {"data/fifo-link", false}, {"data/zero", false}, {"data/folder", false},
    };
    for (const Case& c : cases) {
        // A fresh log for each case keeps one refusal's message from counting for the next path.
        yTestLog log;
        const int fd = yFile::OpenRegularFile(c.path, "Test:Open");
        EXPECT_EQ(fd != -1, c.regular) << c.path;
        if (fd != -1) {
            // The open must not wait for a FIFO's writer, but the descriptor handed out has to
            // block normally. The close-on-exec flag checked next keeps it from leaking into
            // programs started later.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path << ": blocking again";
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.path;
            close(fd);
        }
        EXPECT_EQ(log.Has(std::string("Test:Open, '") + c.path + "' is not a regular file!"), !c.regular)
            << log.Dump();
        yFile file(c.path, YF_READ);
        EXPECT_EQ(file.IsOpen(), c.regular) << c.path;
        EXPECT_EQ(yFile::Exists(c.path, YF_READ), c.regular) << c.path;
    }
    // Both a missing name and an irregular file give -1; the log line is what distinguishes them.
    yTestLog log;
    EXPECT_EQ(yFile::OpenRegularFile("data/missing", "Test:Open"), -1);
    EXPECT_TRUE(log.Messages().empty()) << "a missing name is the caller's to report: " << log.Dump();
}

TEST_F(DiskFileTest, IsDirectoryAnswersWithoutMovingTheCurrentDirectory) {
    ASSERT_TRUE(dir.Write("data/a.txt", "abc"));
    ASSERT_TRUE(dir.MakeDir("data/gfx"));
    ASSERT_TRUE(dir.MakeDir("locked"));
    // Relative paths all hang on the current directory, so a check that changed into the folder
    // and failed to come back would break every later open. It is compared after each case.
    std::string before = Cwd();
    struct Case {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"data", true},       {"data/gfx", true},   {"data\\gfx\\", true}, {".", true},
        {"data/a.txt", false}, {"data/none", false}, {"DATA", false},      {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yFile::IsDirectory(c.path), c.expected) << (c.path ? c.path : "(null)");
        EXPECT_EQ(Cwd(), before);
    }
    EXPECT_TRUE(yFile::IsDirectory(yString("data/gfx")));
    EXPECT_FALSE(yFile::IsDirectory(yString()));
    // A directory that cannot be entered is no directory to the layer, as with a change
    // of directory (a privileged user may enter anything).
    if (geteuid() != 0) {
        // Mode 0600 lets the owner list the folder but not enter it, as the search bit is missing.
        // The check that follows is an EXPECT, so the mode is restored even if it fails.
        ASSERT_EQ(chmod(dir.File("locked").c_str(), 0600), 0);
        EXPECT_FALSE(yFile::IsDirectory("locked"));
        chmod(dir.File("locked").c_str(), 0700);
    }
}

// ---- directory search -------------------------------------------------------------

struct Found {
    bool isDirectory;
    uint32_t size;
};

// Runs a search to its end and copies the results, keyed by name because directory order is not
// fixed. A name reported twice would collapse into one entry, and a search that finds nothing
// gives an empty map.
std::map<std::string, Found> ListAll(yFile& file, const char* pattern) {
    std::map<std::string, Found> all;
    for (const yFileInfo* info = file.FindFirst(pattern); info; info = file.FindNext()) {
        all[info->name.CStr()] = {info->isDirectory, info->size};
    }
    return all;
}

TEST_F(DiskFileTest, FindListsNamesDirectoriesAndSizes) {
    ASSERT_TRUE(dir.Write("data/icon.bmp", "12345"));
    ASSERT_TRUE(dir.Write("data/Readme", "12"));
    ASSERT_TRUE(dir.Write("data/.hidden", ""));
    ASSERT_TRUE(dir.MakeDir("data/gfx"));
    yFile file;
    std::map<std::string, Found> all = ListAll(file, "data\\*.*");
    // The count is asserted first because operator[] below would silently add a missing name as a
    // non-directory of size 0.
    ASSERT_EQ(all.size(), 6u) << "expected . .. icon.bmp Readme .hidden gfx";
    EXPECT_TRUE(all["."].isDirectory);
    EXPECT_TRUE(all[".."].isDirectory);
    EXPECT_TRUE(all["gfx"].isDirectory);
    EXPECT_FALSE(all["icon.bmp"].isDirectory);
    EXPECT_EQ(all["icon.bmp"].size, 5u);
    EXPECT_EQ(all["Readme"].size, 2u);  // "*.*" matches names without a dot
    EXPECT_EQ(all.count(".hidden"), 1u);
    EXPECT_EQ(file.FindNext(), nullptr);  // the finished search was closed

    std::map<std::string, Found> bmp = ListAll(file, "data/*.bmp");
    ASSERT_EQ(bmp.size(), 1u);
    EXPECT_EQ(bmp.count("icon.bmp"), 1u);
}

TEST_F(DiskFileTest, FindOfNothingReturnsNullAndLeavesNoSearch) {
    ASSERT_TRUE(dir.Write("data/a.txt", "a"));
    yFile file;
    // In turn: a folder that does not exist, a folder without a match, a folder with no pattern
    // after it, an empty text and null.
    const char* patterns[] = {"missing\\*.*", "data/*.png", "data/", "", nullptr};
    for (const char* pattern : patterns) {
        EXPECT_EQ(file.FindFirst(pattern), nullptr) << (pattern ? pattern : "(null)");
        EXPECT_EQ(file.FindNext(), nullptr) << (pattern ? pattern : "(null)");
    }
}

TEST_F(DiskFileTest, FindFirstEndsTheSearchInProgress) {
    ASSERT_TRUE(dir.Write("one/a.txt", "a"));
    ASSERT_TRUE(dir.Write("two/b.txt", "b"));
    yFile file;
    // This search is left unfinished on purpose. The second FindFirst must replace it, and since
    // b.txt is the sole match in two, the following FindNext ends.
    ASSERT_NE(file.FindFirst("one/*.txt"), nullptr);
    const yFileInfo* info = file.FindFirst("two/*.txt");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name.CStr(), "b.txt");
    EXPECT_EQ(file.FindNext(), nullptr);
}

// ---- archive side -----------------------------------------------------------------

class ArchiveFileTest : public ::testing::Test {
protected:
    // The writer's root is "data", so the entries are named data/gfx/icon.bmp and
    // data/version.txt. No such files are put on disk, so a successful open shows that the archive
    // served it.
    void SetUp() override {
        ySTFWriter writer("data");
        writer.AddFile("gfx/icon.bmp", "ICONBYTES");
        writer.AddFile("version.txt", "1.0");
        ASSERT_TRUE(writer.WriteTo("resource.dat"));
        stf.Load("resource.dat", 0);
        ySTF::SetInstance(&stf);
    }
    // stf is destroyed with the fixture, so it must stop being the active archive before that.
    void TearDown() override { ySTF::SetInstance(nullptr); }

    yTestDir dir{true};
    ySTF stf;
};

TEST_F(ArchiveFileTest, SeekAtTheEntrySizeFails) {
    yFile file("data/gfx/icon.bmp", YF_READ);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 9u);
    EXPECT_TRUE(file.Seek(8));
    // The entry has 9 bytes, offsets 0 to 8. The refused seek leaves the position at 8, so the
    // read below still gets 'S', the last letter of ICONBYTES.
    EXPECT_FALSE(file.Seek(9));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'S');
}

TEST_F(ArchiveFileTest, ReadAllKeepsOrCopiesTheEntryData) {
    yFile file("data/gfx/icon.bmp", YF_READ);
    ASSERT_TRUE(file.IsOpen());
    uint32_t size = 0;
    uint8_t* kept = file.ReadAll(size, true);
    ASSERT_NE(kept, nullptr);
    // The kept buffer is the entry's own data, not a copy, so the caller must not delete it and
    // must not use it after Close. The copy made below outlives the file.
    EXPECT_EQ(kept, stf.FindFile(yString("data/gfx/icon.bmp"))->data);
    EXPECT_EQ(file.ReadAll(size, true), kept);
    uint8_t* copy = file.ReadAll(size, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, kept);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), size), "ICONBYTES");
    file.Close();
    EXPECT_EQ(stf.FindFile(yString("data/gfx/icon.bmp"))->data, nullptr) << "Close must release the entry";
    delete[] copy;
}

TEST_F(ArchiveFileTest, ExistsConsultsTheArchiveUnlessDiskOnly) {
    EXPECT_TRUE(yFile::Exists("data\\version.txt", YF_READ));
    // With YF_DISK_ONLY the archive is not asked, and the disk has no data/version.txt.
    EXPECT_FALSE(yFile::Exists("data\\version.txt", YF_READ | YF_DISK_ONLY));
    EXPECT_FALSE(yFile::Exists("data/missing.txt", YF_READ | YF_PREFER_ARCHIVE));
}

TEST_F(ArchiveFileTest, FlagsZeroStillOpensArchiveEntriesButNotDiskFiles) {
    ASSERT_TRUE(dir.Write("loose.txt", "x"));
    EXPECT_TRUE(yFile("data/version.txt", 0).IsOpen());
    // loose.txt is there on disk, so it is the missing YF_READ that keeps it shut.
    EXPECT_FALSE(yFile("loose.txt", 0).IsOpen());
}

// An entry closes on the archive that opened it, even after another became active.
TEST_F(ArchiveFileTest, EntryClosesOnTheArchiveThatServedIt) {
    yFile file("data/version.txt", YF_READ);
    ASSERT_TRUE(file.IsOpen());
    ySTF other;
    ASSERT_TRUE(other.Load("resource.dat", 0));
    ySTF::SetInstance(&other);
    yFile second("data/version.txt", YF_READ);  // handle 0 of the other archive
    ASSERT_TRUE(second.IsOpen());
    // Both files hold handle 0, each in its own archive. If Close went to the active archive, it
    // would close the entry under second: its openCount would fall from 1 to 0 and its data would
    // be released, while the count in stf stayed at 1.
    file.Close();
    ySTFEntry* entry = other.FindFile(yString("data/version.txt"));
    EXPECT_EQ(entry->openCount, 1);
    EXPECT_NE(entry->data, nullptr);
    EXPECT_EQ(stf.FindFile(yString("data/version.txt"))->openCount, 0);
    second.Close();
    // other goes out of scope here, before TearDown runs, so it must not remain the active
    // archive.
    ySTF::SetInstance(&stf);
}

}  // namespace
