#include "resources/ySTF.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "arrayRequests.h"
#include "resources/yFile.h"
#include "stfTestBytes.h"
#include "ySTFWriter.h"
#include "yTestDir.h"
#include "yTestLog.h"

namespace {

const char* const kInvalid = "ySTF:Load, invalid STF data file 'resource.dat'!";
// Far above any buffer these small fixtures need, far below what a lying size claims.
const size_t kNoHugeArray = 1u << 20;

// Reads a file through the file layer: its bytes, or "<not open>".
std::string ReadFile(const char* path, int flags) {
    yFile file(path, flags);
    if (!file.IsOpen()) return "<not open>";
    uint32_t size = 0;
    uint8_t* bytes = file.ReadAll(size, true);
    return bytes ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
}

int Count(const yArray& array) { return array.Count(); }

// Every archive test runs in a fresh current directory that holds "resource.dat" and
// whatever disk files the test writes below "data".
class ArchiveTest : public ::testing::Test {
protected:
    void TearDown() override { ySTF::SetInstance(nullptr); }

    // Writes the archive bytes to resource.dat and loads it.
    bool LoadBytes(const std::string& bytes) {
        EXPECT_TRUE(dir.Write("resource.dat", bytes));
        return stf.Load("resource.dat", 0);
    }
    bool LoadWriter(ySTFWriter& writer, std::string* bytes = nullptr) {
        std::string built;
        EXPECT_TRUE(writer.Build(built));
        if (bytes) *bytes = built;
        return LoadBytes(built);
    }
    ySTFEntry* Entry(const char* path) { return stf.FindFile(yString(path)); }

    yTestDir dir{true};
    yTestLog log;
    ySTF stf;
};

// An archive of the usual shape: data/{settings.txt, empty.txt, gfx/icon.bmp, fonts/arial.ttf}.
std::unique_ptr<ySTFWriter> UsualArchive() {
    std::unique_ptr<ySTFWriter> writer(new ySTFWriter("data"));
    writer->AddFile("settings.txt", "SETTINGS");
    writer->AddFile("empty.txt", "");
    writer->AddFile("gfx/icon.bmp", "ICON");
    writer->AddFile("fonts/arial.ttf", "FONT");
    return writer;
}

// ---- lookups ----------------------------------------------------------------------

TEST_F(ArchiveTest, FileLookupsIgnoreSeparatorKindAndLetterCase) {
    ASSERT_TRUE(LoadWriter(*UsualArchive()));
    struct Case {
        const char* path;
        const char* entry;  // expected entry name, null for none
    };
    const Case cases[] = {
        {"data/gfx/icon.bmp", "icon.bmp"},
        {"DATA\\GFX\\ICON.BMP", "icon.bmp"},
        {"Data\\gfx/Icon.Bmp", "icon.bmp"},
        {"data\\settings.txt", "settings.txt"},
        {"gfx/icon.bmp", nullptr},         // the root's name is required
        {"data/gfx/icon.bm", nullptr},     // names compare at equal length
        {"data/gfx/icon.bmpx", nullptr},
        {"data/fonts/icon.bmp", nullptr},  // right name, wrong folder
        {"/data/gfx/icon.bmp", nullptr},
        {"data//gfx/icon.bmp", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        ySTFEntry* entry = Entry(c.path);
        if (!c.entry) {
            EXPECT_EQ(entry, nullptr) << c.path << ": expected no entry, got " << entry->name.CStr();
        } else {
            ASSERT_NE(entry, nullptr) << c.path << ": expected " << c.entry << ", got none";
            EXPECT_STREQ(entry->name.CStr(), c.entry) << c.path;
        }
    }
}

TEST_F(ArchiveTest, DirectoryLookups) {
    ASSERT_TRUE(LoadWriter(*UsualArchive()));
    ySTFDir* root = stf.Root();
    ASSERT_NE(root, nullptr);
    ySTFDir* gfx = stf.FindDir("data/gfx");
    ASSERT_NE(gfx, nullptr);
    EXPECT_EQ(gfx->parent, root);
    struct Case {
        const char* path;
        ySTFDir* expected;
    };
    const Case cases[] = {
        {"", root},           {"data", root},          {"DATA/", root},
        {"data\\GFX\\", gfx}, {"data/gfx", gfx},       {"gfx", nullptr},
        {"/data", nullptr},   {"data//gfx", nullptr},  {"data/gfx/icon.bmp", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stf.FindDir(c.path), c.expected) << "path '" << c.path << "'";
    }
    EXPECT_EQ(stf.FindDir(nullptr), nullptr);
}

TEST_F(ArchiveTest, RootNameIsTheFirstPathComponent) {
    ySTFWriter writer("res");
    writer.AddFile("gfx/icon.bmp", "ICON");
    ASSERT_TRUE(LoadWriter(writer));
    EXPECT_EQ(Entry("data/gfx/icon.bmp"), nullptr);
    EXPECT_NE(Entry("RES/gfx/icon.bmp"), nullptr);
}

// ---- malformed header and directory ----------------------------------------------

TEST_F(ArchiveTest, InvalidHeaderOrDirectoryLeavesTreeEmptyAndFilesComeFromDisk) {
    std::string valid;
    ASSERT_TRUE(UsualArchive()->Build(valid));
    uint32_t dirSize = static_cast<uint32_t>(valid[24] & 0xFF) | (static_cast<uint32_t>(valid[25] & 0xFF) << 8);

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", ""});
    std::string badMagic = valid;
    badMagic[2] = 'X';
    cases.push_back({"bad magic", badMagic});
    cases.push_back({"cut inside the header", valid.substr(0, 20)});
    cases.push_back({"cut inside the directory size", valid.substr(0, 26)});
    cases.push_back({"cut inside the directory", valid.substr(0, 28 + dirSize - 1)});
    std::string past = valid;
    PatchU32(past, 24, static_cast<uint32_t>(valid.size()));  // one directory longer than the file
    cases.push_back({"directory size past the end", past});
    std::string huge = valid;
    PatchU32(huge, 24, 0xFFFFFFFFu);
    cases.push_back({"directory size 0xFFFFFFFF", huge});

    ASSERT_TRUE(dir.Write("data/gfx/icon.bmp", "disk icon"));
    for (const Case& c : cases) {
        log.Clear();
        ASSERT_TRUE(dir.Write("resource.dat", c.bytes));
        ResetArrayRequests();
        EXPECT_FALSE(stf.Load("resource.dat", 0)) << c.name;
        EXPECT_LT(LargestArrayRequest(), kNoHugeArray) << c.name << ": allocated what the size field claims";
        EXPECT_TRUE(log.Has(kInvalid)) << c.name << ": expected the invalid-file line, got:\n" << log.Dump();
        EXPECT_EQ(stf.Root(), nullptr) << c.name;
        ySTF::SetInstance(&stf);
        EXPECT_EQ(ReadFile("data/gfx/icon.bmp", YF_READ), "disk icon") << c.name;
        EXPECT_EQ(ReadFile("data/gfx/icon.bmp", YF_READ | YF_PREFER_ARCHIVE), "disk icon") << c.name;
        EXPECT_EQ(ReadFile("data/settings.txt", YF_READ), "<not open>") << c.name;
        ySTF::SetInstance(nullptr);
    }
}

TEST_F(ArchiveTest, MissingArchiveIsQuiet) {
    EXPECT_FALSE(stf.Load("resource.dat", 0));
    EXPECT_EQ(stf.Root(), nullptr);
    EXPECT_TRUE(log.Messages().empty()) << log.Dump();
}

TEST_F(ArchiveTest, DirectorySizeZeroGivesEmptyTreeAndNoMerge) {
    ASSERT_TRUE(dir.Write("data/a.txt", "disk a"));
    EXPECT_TRUE(LoadBytes(RawDir().Archive(0)));
    EXPECT_EQ(stf.Root(), nullptr);
    EXPECT_EQ(Entry("data/a.txt"), nullptr);  // no disk merge
    EXPECT_TRUE(log.Messages().empty()) << log.Dump();
    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/a.txt", YF_READ), "disk a");
}

TEST_F(ArchiveTest, DirectorySizeThatCutsARecordKeepsTheRecordsBefore) {
    ySTFWriter writer("data");
    writer.AddFile("a.txt", "AAA");
    writer.AddFile("b.txt", "BBB");
    std::string bytes;
    ASSERT_TRUE(writer.Build(bytes));
    // The directory claims to end three bytes into b.txt's record.
    PatchU32(bytes, 24, writer.Find("data/b.txt")->record - 28 + 3);
    EXPECT_TRUE(LoadBytes(bytes));
    EXPECT_TRUE(log.Messages().empty()) << log.Dump();
    ASSERT_NE(Entry("data/a.txt"), nullptr);
    EXPECT_EQ(Entry("data/b.txt"), nullptr);
    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/a.txt", YF_READ), "AAA");
}

TEST_F(ArchiveTest, TruncatedDataBlockMakesOnlyThatEntryUnopenable) {
    std::string bytes;
    std::unique_ptr<ySTFWriter> writer = UsualArchive();
    ASSERT_TRUE(writer->Build(bytes));
    // The last block is fonts/arial.ttf; cut its last byte off the file.
    ASSERT_EQ(writer->Find("data/fonts/arial.ttf")->data + 9 + 4, bytes.size());
    ASSERT_TRUE(LoadBytes(bytes.substr(0, bytes.size() - 1)));
    EXPECT_EQ(stf.OpenEntry(yString("data/fonts/arial.ttf"), YF_READ), -1);
    EXPECT_EQ(Entry("data/fonts/arial.ttf")->openCount, 0);
    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/gfx/icon.bmp", YF_READ), "ICON");
    EXPECT_EQ(ReadFile("data/fonts/arial.ttf", YF_READ), "<not open>");
}

// Records that break the format inside a nested directory end the parse of that
// directory only; its parent goes on from the position reached.
TEST_F(ArchiveTest, MalformedNestedRecordEndsOnlyItsDirectory) {
    struct Case {
        const char* name;
        RawDir dir;
    };
    Case cases[] = {
        {"bad marker", RawDir().Dir("data", 3).File("a.txt", 0).Dir("sub", 2).Byte(0).File("d.txt", 0)},
        {"unknown type", RawDir().Dir("data", 3).File("a.txt", 0).Dir("sub", 2).Head("x", 7).File("d.txt", 0)},
    };
    for (Case& c : cases) {
        EXPECT_TRUE(LoadBytes(c.dir.Archive())) << c.name;
        ySTFDir* sub = stf.FindDir("data/sub");
        ASSERT_NE(sub, nullptr) << c.name;
        EXPECT_EQ(Count(sub->files) + Count(sub->subdirs), 0) << c.name;
        EXPECT_NE(Entry("data/a.txt"), nullptr) << c.name;
        EXPECT_NE(Entry("data/d.txt"), nullptr) << c.name << ": the parent must go on after sub";
        EXPECT_EQ(Entry("data/sub/d.txt"), nullptr) << c.name;
        EXPECT_EQ(Count(stf.Root()->files), 2) << c.name;
    }
}

// After a bad marker the parent reads on from just past it; what follows is garbage
// here, so the parent ends too, keeps what it read, and the disk merge still runs.
TEST_F(ArchiveTest, BadMarkerInWriterArchiveKeepsEarlierEntriesAndMergesDisk) {
    ySTFWriter writer("data");
    writer.AddFile("a.txt", "AAA");
    writer.AddFile("sub/b.txt", "BBB");
    writer.AddFile("sub/c.txt", "CCC");
    writer.AddFile("d.txt", "DDD");
    std::string bytes;
    ASSERT_TRUE(writer.Build(bytes));
    bytes[writer.Find("data/sub/b.txt")->record] = 0;
    ASSERT_TRUE(dir.Write("data/d.txt", "disk d"));

    EXPECT_TRUE(LoadBytes(bytes));
    EXPECT_NE(Entry("data/a.txt"), nullptr);
    ASSERT_NE(stf.FindDir("data/sub"), nullptr);
    EXPECT_EQ(Entry("data/sub/b.txt"), nullptr);
    EXPECT_EQ(Entry("data/sub/c.txt"), nullptr);
    ySTFEntry* d = Entry("data/d.txt");
    ASSERT_NE(d, nullptr);  // from the disk merge
    EXPECT_TRUE(d->onDisk);
    EXPECT_EQ(d->size, 0u);
    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/a.txt", YF_READ), "AAA");
    EXPECT_EQ(ReadFile("data/d.txt", YF_READ), "disk d");
}

// A record that runs over the end of the directory ends the parse like a bad marker.
// The parse gets a buffer of exactly the directory's size, so a read past its end is
// caught by the address sanitizer.
TEST_F(ArchiveTest, RecordsRunningOverTheEndEndTheParse) {
    struct Case {
        const char* name;
        RawDir dir;
        int rootFiles;  // files the root keeps
    };
    Case cases[] = {
        {"name length past the end", RawDir().Dir("data", 2).File("a.txt", 0).Byte(255).U16(0xFFFF).Byte('x'), 1},
        {"file size cut", RawDir().Dir("data", 2).File("a.txt", 0).Head("b.txt", 0).U16(5), 1},
        {"offset cut", RawDir().Dir("data", 2).File("a.txt", 0).Head("b.txt", 0).U32(5).U16(0), 1},
        {"type byte missing", RawDir().Dir("data", 2).File("a.txt", 0).Byte(255).U16(1).Byte('b'), 1},
        {"count far too large", RawDir().Dir("data", 0xFFFFFFFFu).File("a.txt", 0).File("b.txt", 0), 2},
        {"entry count cut", RawDir().Head("data", 1).U16(1), 0},
        {"nested count far too large",
         RawDir().Dir("data", 2).Dir("sub", 0xFFFFFFFFu).File("a.txt", 0).File("b.txt", 0), 0},
    };
    for (Case& c : cases) {
        const std::string& bytes = c.dir.bytes;
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        ySTFDir* root = new ySTFDir;
        ySTF::ParseDirectory(exact.get(), static_cast<uint32_t>(bytes.size()), root);
        EXPECT_EQ(Count(root->files), c.rootFiles) << c.name;
        ySTF::FreeTree(root);

        EXPECT_TRUE(LoadBytes(c.dir.Archive())) << c.name;
        EXPECT_FALSE(log.HasSubstring("invalid STF")) << c.name;
        ASSERT_NE(stf.Root(), nullptr) << c.name;
        EXPECT_EQ(Count(stf.Root()->files), c.rootFiles) << c.name;
    }
}

// Builds a chain of depth nested directories below "data", parses it and reports the
// depth reached; runs on a small stack so that a recursive parse would overflow it.
struct DeepRun {
    uint32_t depth = 0;       // directories to nest
    uint32_t reached = 0;     // depth found after the parse
};

void* ParseDeep(void* arg) {
    DeepRun* run = static_cast<DeepRun*>(arg);
    RawDir raw;
    raw.Dir("data", 1);
    for (uint32_t i = 1; i <= run->depth; i++) raw.Dir("d", i < run->depth ? 1 : 0);
    ySTFDir* root = new ySTFDir;
    ySTF::ParseDirectory(reinterpret_cast<const uint8_t*>(raw.bytes.data()),
                         static_cast<uint32_t>(raw.bytes.size()), root);
    for (ySTFDir* node = root; node->subdirs.Count() > 0;) {
        node = static_cast<ySTFDir*>(node->subdirs.Get(0));
        run->reached++;
    }
    ySTF::FreeTree(root);
    return nullptr;
}

TEST(ArchiveParse, DeepNestingDoesNotExhaustTheStack) {
    DeepRun run;
    run.depth = 20000;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &ParseDeep, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.reached, run.depth);
}

// ---- disk merge and precedence ----------------------------------------------------

TEST_F(ArchiveTest, DiskCopiesTakePrecedenceUnlessArchiveIsPreferred) {
    ySTFWriter writer("data");
    writer.AddFile("both.txt", "archive both");
    writer.AddFile("archive-only.txt", "archive only");
    writer.AddFile("gfx/icon.bmp", "ICON");
    ASSERT_TRUE(dir.Write("data/both.txt", "disk both"));
    ASSERT_TRUE(dir.Write("data/disk-only.txt", "disk only"));
    ASSERT_TRUE(dir.Write("data/newdir/x.txt", "disk x"));
    ASSERT_TRUE(LoadWriter(writer));
    ySTF::SetInstance(&stf);

    // The merge marks the archive's copy and adds empty marked entries for disk files.
    ASSERT_NE(Entry("data/both.txt"), nullptr);
    EXPECT_TRUE(Entry("data/both.txt")->onDisk);
    EXPECT_FALSE(Entry("data/archive-only.txt")->onDisk);
    ySTFEntry* diskOnly = Entry("data/disk-only.txt");
    ASSERT_NE(diskOnly, nullptr);
    EXPECT_TRUE(diskOnly->onDisk);
    EXPECT_EQ(diskOnly->size, 0u);
    ASSERT_NE(stf.FindDir("data/newdir"), nullptr);
    EXPECT_EQ(stf.FindDir("data/newdir")->parent, stf.Root());
    EXPECT_NE(Entry("data/newdir/x.txt"), nullptr);

    struct Case {
        const char* path;
        int flags;
        const char* expected;
    };
    const Case cases[] = {
        {"data/both.txt", YF_READ, "disk both"},
        {"data/both.txt", YF_READ | YF_PREFER_ARCHIVE, "archive both"},
        {"data\\archive-only.txt", YF_READ, "archive only"},
        {"data/archive-only.txt", YF_READ | YF_DISK_ONLY, "<not open>"},
        {"data/disk-only.txt", YF_READ, "disk only"},
        {"data/disk-only.txt", YF_READ | YF_PREFER_ARCHIVE, ""},  // an empty archive entry
        {"data/newdir/x.txt", YF_READ, "disk x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadFile(c.path, c.flags), c.expected) << c.path << " with flags " << c.flags;
    }

    // The empty stand-in opens as an archive entry with no bytes.
    yFile stand(yString("data/disk-only.txt"), YF_READ | YF_PREFER_ARCHIVE);
    ASSERT_TRUE(stand.IsOpen());
    char byte;
    EXPECT_EQ(stand.Read(&byte, 1), 0u);
    EXPECT_EQ(stand.Size(), 0u);

    struct Exists {
        const char* path;
        int flags;
        bool expected;
    };
    const Exists exists[] = {
        {"data/both.txt", YF_READ, false},
        {"data/both.txt", YF_READ | YF_PREFER_ARCHIVE, true},
        {"data/archive-only.txt", YF_READ, true},
        {"data/missing.txt", YF_READ | YF_PREFER_ARCHIVE, false},
        {"gfx/icon.bmp", YF_READ | YF_PREFER_ARCHIVE, false},
    };
    for (const Exists& e : exists) {
        EXPECT_EQ(stf.ExistsEntry(yString(e.path), e.flags), e.expected) << e.path << " with flags " << e.flags;
    }
}

TEST_F(ArchiveTest, DiskFilesCreatedAfterLoadDoNotDisplaceTheArchive) {
    ySTFWriter writer("data");
    writer.AddFile("settings.txt", "archive");
    ASSERT_TRUE(LoadWriter(writer));
    ASSERT_TRUE(dir.Write("data/settings.txt", "disk"));
    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/settings.txt", YF_READ), "archive");
}

// Disk names are case-sensitive here, archive names are not: a disk copy spelled in
// other letters marks the entry, yet the archive's own spelling must still read.
TEST_F(ArchiveTest, DiskCopyInOtherLettersDoesNotHideTheArchiveEntry) {
    ySTFWriter writer("data");
    writer.AddFile("gfx/icon.bmp", "ICON");
    ASSERT_TRUE(dir.Write("data/GFX/Icon.bmp", "disk icon"));
    ASSERT_TRUE(dir.Write("data/Only.txt", "disk only"));
    ASSERT_TRUE(LoadWriter(writer));
    ySTF::SetInstance(&stf);
    ASSERT_TRUE(Entry("data/gfx/icon.bmp")->onDisk);

    EXPECT_EQ(ReadFile("data/GFX/Icon.bmp", YF_READ), "disk icon");
    EXPECT_EQ(ReadFile("data/gfx/icon.bmp", YF_READ), "ICON");
    EXPECT_TRUE(yFile::Exists("data/gfx/icon.bmp", YF_READ));
    // A stand-in for a disk file holds no bytes to fall back on.
    EXPECT_EQ(ReadFile("data/only.txt", YF_READ), "<not open>");
    EXPECT_FALSE(yFile::Exists("data/only.txt", YF_READ));
    EXPECT_EQ(ReadFile("data/Only.txt", YF_READ), "disk only");
}

// A root whose name is no single folder name must not send the merge through other
// folders ("" would search the top of the file system, ".." the folder above).
TEST_F(ArchiveTest, RootNamesThatNameNoFolderAreNotMerged) {
    ASSERT_TRUE(dir.Write("a/b/f.txt", "f"));
    ASSERT_TRUE(dir.Write("top.txt", "t"));
    // The empty name comes last: merged, it would walk the whole file system.
    const char* names[] = {".", "..", "a/b", "a\\b", ""};
    for (const char* name : names) {
        ySTFWriter writer(name);
        writer.AddFile("x.txt", "X");
        ASSERT_TRUE(LoadWriter(writer)) << "root '" << name << "'";
        ASSERT_NE(stf.Root(), nullptr);
        ASSERT_EQ(Count(stf.Root()->subdirs), 0) << "root '" << name << "' was merged with a disk folder";
        ASSERT_EQ(Count(stf.Root()->files), 1) << "root '" << name << "' was merged with a disk folder";
    }
    // A bad root record leaves a root without a name; no merge either.
    ASSERT_TRUE(LoadBytes(RawDir().Head("data", 0).U32(0).Archive()));
    ASSERT_NE(stf.Root(), nullptr);
    EXPECT_EQ(stf.Root()->name.Length(), 0u);
    EXPECT_EQ(Count(stf.Root()->subdirs) + Count(stf.Root()->files), 0);
}

// Every folder path of a tree, "/"-joined from the root's name, sorted.
std::vector<std::string> FolderPaths(const ySTFDir* root) {
    std::vector<std::string> paths;
    std::vector<std::pair<const ySTFDir*, std::string>> pending{{root, root ? root->name.CStr() : ""}};
    while (root && !pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        paths.push_back(path);
        yArrayIter iter;
        for (void* d = node->subdirs.IterFirst(iter); d; d = node->subdirs.IterNext(iter)) {
            const ySTFDir* sub = static_cast<const ySTFDir*>(d);
            pending.push_back({sub, path + "/" + sub->name.CStr()});
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The first few items of a list and its length, for messages.
std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (size_t i = 0; i < items.size() && i < 6; ++i) s += (i ? ", " : "") + items[i];
    if (items.size() > 6) s += ", ... (" + std::to_string(items.size()) + " in all)";
    return "{" + s + "}";
}

// A link back to a folder on the way down repeats that folder's tree below itself at
// every level; two of them make about 2^40 paths and Load never returns. Both the
// merge at Load and the packer skip such links, and agree on the folders they keep:
// what stfpack packs from a tree is what the merge of that tree gives.
TEST_F(ArchiveTest, LinksBackToAFolderOnTheWayDownAreSkippedByMergeAndPacker) {
    struct LinkSpec {
        const char* path;    // below the test folder
        std::string target;  // as the link holds it
    };
    struct Case {
        const char* name;
        std::vector<LinkSpec> links;
        std::vector<std::string> folders;  // folders of the tree, sorted
    };
    const std::string absoluteData = dir.File("data");
    const Case cases[] = {
        {"link to the root", {{"data/self", "."}}, {"data", "data/gfx"}},
        {"link from below to the folder above", {{"data/gfx/up", ".."}}, {"data", "data/gfx"}},
        {"link to its own folder", {{"data/gfx/here", "../gfx"}}, {"data", "data/gfx"}},
        {"absolute link to the root", {{"data/gfx/root", absoluteData}}, {"data", "data/gfx"}},
        {"link out of the tree and back", {{"data/out", "../elsewhere"}, {"elsewhere/back", "../data"}},
         {"data", "data/gfx", "data/out"}},
        {"link to a sibling is kept; its links back are not", {{"data/art", "gfx"}, {"data/gfx/up", ".."}},
         {"data", "data/art", "data/gfx"}},
        {"two links to the root", {{"data/a", "."}, {"data/b", "."}}, {"data", "data/gfx"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.File("data"));
        std::filesystem::remove_all(dir.File("elsewhere"));
        ASSERT_TRUE(dir.Write("data/gfx/icon.bmp", "disk icon"));
        ASSERT_TRUE(dir.Write("elsewhere/note.txt", "note"));
        for (const LinkSpec& l : c.links) ASSERT_TRUE(dir.Link(l.path, l.target)) << c.name << ": " << l.path;

        // Reading: an archive of data/gfx/icon.bmp merged with the disk tree. (ASSERT:
        // with one failed case the next would never end.)
        ySTFWriter archive("data");
        archive.AddFile("gfx/icon.bmp", "ICON");
        ASSERT_TRUE(LoadWriter(archive)) << c.name;
        const std::vector<std::string> merged = FolderPaths(stf.Root());
        ASSERT_EQ(merged, c.folders) << c.name << ": expected the merge to give " << Joined(c.folders)
                                     << ", got " << Joined(merged);
        EXPECT_TRUE(Entry("data/gfx/icon.bmp")->onDisk) << c.name;

        // Writing: the same tree packed.
        ySTFWriter packer("data");
        ASSERT_TRUE(packer.AddTree("data")) << c.name;
        std::string bytes;
        ASSERT_TRUE(packer.Build(bytes)) << c.name;
        ySTFDir* packedRoot = new ySTFDir;
        ySTF::ParseDirectory(reinterpret_cast<const uint8_t*>(bytes.data()) + 28,
                             static_cast<uint32_t>(bytes.size() - 28), packedRoot);
        const std::vector<std::string> packed = FolderPaths(packedRoot);
        ySTF::FreeTree(packedRoot);
        ASSERT_EQ(packed, c.folders) << c.name << ": expected the packer to keep " << Joined(c.folders)
                                     << ", got " << Joined(packed);
    }
}

// ---- entries ------------------------------------------------------------------------

TEST_F(ArchiveTest, OpeningTwiceLoadsOnceAndLastCloseFrees) {
    ASSERT_TRUE(LoadWriter(*UsualArchive()));
    ySTFEntry* icon = Entry("data/gfx/icon.bmp");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->data, nullptr);

    int32_t first = stf.OpenEntry(yString("data/gfx/icon.bmp"), YF_READ);
    ASSERT_NE(first, -1);
    uint8_t* loaded = icon->data;
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(icon->ownsData);
    int32_t second = stf.OpenEntry(yString("DATA/GFX/ICON.BMP"), YF_READ);
    ASSERT_NE(second, -1);
    EXPECT_NE(second, first);
    EXPECT_EQ(icon->data, loaded) << "the second open loaded the data again";
    EXPECT_EQ(icon->openCount, 2);

    stf.CloseEntry(first);
    EXPECT_EQ(icon->data, loaded);
    uint32_t size = 0;
    uint8_t* kept = stf.ReadAllEntry(second, size, true);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(kept), size), "ICON");

    stf.CloseEntry(second);
    EXPECT_EQ(icon->data, nullptr);
    EXPECT_FALSE(icon->ownsData);
    EXPECT_EQ(icon->openCount, 0);
    stf.CloseEntry(second);  // already closed: nothing
    EXPECT_EQ(icon->openCount, 0);
}

TEST_F(ArchiveTest, SeekReadAndReadAllOnAnEntry) {
    ASSERT_TRUE(LoadWriter(*UsualArchive()));
    int32_t handle = stf.OpenEntry(yString("data/settings.txt"), YF_READ);
    ASSERT_NE(handle, -1);
    char buffer[16] = {};
    EXPECT_EQ(stf.ReadEntry(handle, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "SET");
    EXPECT_EQ(stf.ReadEntry(handle, buffer, 16), 5u);
    EXPECT_EQ(std::string(buffer, 5), "TINGS");
    EXPECT_EQ(stf.ReadEntry(handle, buffer, 16), 0u);
    EXPECT_TRUE(stf.SeekEntry(handle, 7));
    EXPECT_EQ(stf.ReadEntry(handle, buffer, 16), 1u);
    EXPECT_EQ(buffer[0], 'S');
    EXPECT_FALSE(stf.SeekEntry(handle, 8));  // at the size
    EXPECT_EQ(stf.ReadEntry(handle, nullptr, 4), 0u);

    uint32_t size = 0;
    uint8_t* copy = stf.ReadAllEntry(handle, size, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, Entry("data/settings.txt")->data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), size), "SETTINGS");
    stf.CloseEntry(handle);
    EXPECT_EQ(copy[0], 'S');  // the caller's copy outlives the entry's data
    delete[] copy;
}

TEST_F(ArchiveTest, UnknownHandlesAreHarmless) {
    ASSERT_TRUE(LoadWriter(*UsualArchive()));
    char buffer[4];
    uint32_t size = 99;
    for (int32_t handle : {-1, 0, 7, 1000}) {
        EXPECT_FALSE(stf.SeekEntry(handle, 0)) << handle;
        EXPECT_EQ(stf.ReadEntry(handle, buffer, 4), 0u) << handle;
        EXPECT_EQ(stf.ReadAllEntry(handle, size, true), nullptr) << handle;
        EXPECT_EQ(size, 0u) << handle;
        stf.CloseEntry(handle);
    }
}

// An empty file has no offset in its record: the next record follows its size field.
TEST_F(ArchiveTest, EmptyEntryHasNoDataAndNoOffset) {
    RawDir raw;
    raw.Dir("data", 2).File("empty.txt", 0);
    // next.txt's block follows the directory directly.
    uint32_t dirSize = static_cast<uint32_t>(raw.bytes.size()) + 1 + 2 + 8 + 1 + 8;
    uint32_t nextRecord = 28 + static_cast<uint32_t>(raw.bytes.size());
    raw.File("next.txt", 4, 28 + dirSize);
    ASSERT_EQ(raw.bytes.size(), dirSize);
    std::string bytes = raw.Archive();
    RawDir block;
    block.Byte(0).U32(nextRecord).U32(4);
    bytes += block.bytes + "NEXT";
    ASSERT_TRUE(LoadBytes(bytes));

    int32_t empty = stf.OpenEntry(yString("data/empty.txt"), YF_READ);
    ASSERT_NE(empty, -1);
    uint32_t size = 1;
    EXPECT_EQ(stf.ReadAllEntry(empty, size, true), nullptr);
    EXPECT_EQ(size, 0u);
    char c;
    EXPECT_EQ(stf.ReadEntry(empty, &c, 1), 0u);
    EXPECT_FALSE(stf.SeekEntry(empty, 0));
    stf.CloseEntry(empty);

    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/next.txt", YF_READ), "NEXT");
    EXPECT_EQ(ReadFile("data/empty.txt", YF_READ), "");
}

TEST_F(ArchiveTest, DataBlockThatDisagreesIsUnopenableAndDiskServes) {
    std::unique_ptr<ySTFWriter> writer = UsualArchive();
    std::string bytes;
    ASSERT_TRUE(writer->Build(bytes));
    PatchU32(bytes, writer->Find("data/gfx/icon.bmp")->data + 5, 5);  // directory says 4
    ASSERT_TRUE(LoadBytes(bytes));

    EXPECT_EQ(stf.OpenEntry(yString("data/gfx/icon.bmp"), YF_READ), -1);
    ySTFEntry* icon = Entry("data/gfx/icon.bmp");
    EXPECT_EQ(icon->openCount, 0);
    EXPECT_EQ(icon->data, nullptr);
    EXPECT_TRUE(log.HasSubstring("ySTF:OpenEntry")) << log.Dump();
    // The failed open left no handle behind: the next one is handle 0.
    EXPECT_EQ(stf.OpenEntry(yString("data/settings.txt"), YF_READ), 0);

    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/gfx/icon.bmp", YF_READ), "<not open>");
    ASSERT_TRUE(dir.Write("data/gfx/icon.bmp", "disk icon"));
    EXPECT_EQ(ReadFile("data/gfx/icon.bmp", YF_READ | YF_PREFER_ARCHIVE), "disk icon");
}

// Sizes and offsets that point past the file are refused before anything is allocated
// for them (a 4 GiB allocation would abort under the address sanitizer).
TEST_F(ArchiveTest, BlockSizesAndOffsetsPastTheFileAreRefused) {
    struct Case {
        const char* name;
        uint32_t size;         // size in the record and the block
        uint32_t offsetDelta;  // added to the real block offset
    };
    const Case cases[] = {
        {"size 0xFFFFFFFF", 0xFFFFFFFFu, 0},
        {"size one past the end", 5, 0},
        {"offset past the end", 4, 0x7FFFFFF0u},
    };
    for (const Case& c : cases) {
        RawDir raw;
        raw.Dir("data", 1);
        uint32_t dirSize = static_cast<uint32_t>(raw.bytes.size()) + 1 + 2 + 5 + 1 + 8;
        raw.File("f.bin", c.size, 28 + dirSize + c.offsetDelta);
        std::string bytes = raw.Archive();
        RawDir block;
        block.Byte(0).U32(28 + static_cast<uint32_t>(raw.bytes.size()) - 17).U32(c.size);
        bytes += block.bytes + "DATA";
        ASSERT_TRUE(LoadBytes(bytes)) << c.name;
        ResetArrayRequests();
        EXPECT_EQ(stf.OpenEntry(yString("data/f.bin"), YF_READ), -1) << c.name;
        EXPECT_LT(LargestArrayRequest(), kNoHugeArray) << c.name << ": allocated what the size field claims";
        EXPECT_EQ(Entry("data/f.bin")->openCount, 0) << c.name;
    }
}

TEST_F(ArchiveTest, LoadAgainAndResetFreeEverything) {
    ASSERT_TRUE(LoadWriter(*UsualArchive()));
    int32_t handle = stf.OpenEntry(yString("data/gfx/icon.bmp"), YF_READ);
    ASSERT_NE(handle, -1);

    ySTFWriter other("data");
    other.AddFile("other.txt", "OTHER");
    ASSERT_TRUE(LoadWriter(other));
    EXPECT_EQ(Entry("data/gfx/icon.bmp"), nullptr);
    char c;
    EXPECT_EQ(stf.ReadEntry(handle, &c, 1), 0u);  // the old handle went with the old tree
    ySTF::SetInstance(&stf);
    EXPECT_EQ(ReadFile("data/other.txt", YF_READ), "OTHER");

    stf.OpenEntry(yString("data/other.txt"), YF_READ);  // left open: Reset frees it
    stf.Reset();
    EXPECT_EQ(stf.Root(), nullptr);
    EXPECT_EQ(Entry("data/other.txt"), nullptr);
}

TEST(ArchiveInstance, DestroyedArchiveIsNoLongerActive) {
    ySTF* archive = new ySTF;
    ySTF::SetInstance(archive);
    EXPECT_EQ(ySTF::Instance(), archive);
    delete archive;
    EXPECT_EQ(ySTF::Instance(), nullptr);
}

}  // namespace
