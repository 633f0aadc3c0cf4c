/*
 * Checks the archive writer byte by byte, then runs the stfpack program and reads its output back
 * through ySTF and yFile. The layout test uses the writer's recorded placements to find each
 * record and data block, so it compares the offsets in the bytes with those the writer reports.
 * The packer tests run in a temporary folder with relative paths and judge failures by exit
 * status.
 */
#include "ySTFWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "resources/yFile.h"
#include "resources/ySTF.h"
#include "yTestDir.h"

namespace {

// Reads a little-endian value. The cast to uint8_t comes first because a plain char may be signed,
// and a byte such as 0xFF would otherwise spread ones over the higher bits.
uint32_t U32At(const std::string& bytes, uint32_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

TEST(ArchiveWriter, LayoutFollowsTheFormat) {
    ySTFWriter writer("data");
    ASSERT_TRUE(writer.AddFile("empty.txt", ""));
    ASSERT_TRUE(writer.AddFile("gfx\\icon.bmp", "ICON"));
    ASSERT_TRUE(writer.AddFile("next.txt", "NEXT!"));
    std::string bytes;
    ASSERT_TRUE(writer.Build(bytes));

    // Header: magic, zeros, directory size; the root record right after.
    EXPECT_EQ(bytes.substr(0, 3), "STF");
    EXPECT_EQ(bytes.substr(3, 21), std::string(21, '\0'));
    const ySTFWriter::Placement* root = writer.Find("data");
    ASSERT_NE(root, nullptr);
    // The header takes 3 magic bytes, 21 zeros and a 4-byte directory size: 3 + 21 + 4 = 28.
    EXPECT_EQ(root->record, 28u);
    uint32_t dirSize = U32At(bytes, 24);

    // Root record: marker, name "data", type 1, three entries.
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 255);
    EXPECT_EQ(bytes[29], 4);
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(bytes.substr(31, 4), "data");
    EXPECT_EQ(bytes[35], 1);
    EXPECT_EQ(U32At(bytes, 36), 3u);

    // An empty file has no offset field: the next record follows its size directly.
    const ySTFWriter::Placement* empty = writer.Find("data/empty.txt");
    const ySTFWriter::Placement* gfx = writer.Find("data/gfx");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(gfx, nullptr);
    EXPECT_EQ(empty->data, 0u);
    // The record is 17 bytes long: marker 1, name length 2, "empty.txt" 9, type 1 and size 4. An
    // offset field would push gfx four bytes further.
    EXPECT_EQ(gfx->record, empty->record + 1 + 2 + 9 + 1 + 4);

    // Data blocks follow the directory: first byte 0, back-reference to the record,
    // the size again, the bytes.
    const ySTFWriter::Placement* icon = writer.Find("data/gfx/icon.bmp");
    const ySTFWriter::Placement* next = writer.Find("data/next.txt");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(icon->data, 28 + dirSize);
    // Skipping marker, name length, the 8 characters of "icon.bmp", type and size leads to the
    // offset field, 16 bytes into the record.
    EXPECT_EQ(U32At(bytes, icon->record + 1 + 2 + 8 + 1 + 4), icon->data);
    for (const ySTFWriter::Placement* p : {icon, next}) {
        EXPECT_EQ(bytes[p->data], '\0');
        EXPECT_EQ(U32At(bytes, p->data + 1), p->record);
        EXPECT_EQ(U32At(bytes, p->data + 5), p->size);
    }
    EXPECT_EQ(bytes.substr(icon->data + 9, 4), "ICON");
    // Each block has 9 bytes before its contents (1 + 4 + 4), so the 4-byte icon fills 13 and the
    // next block starts right behind it without padding.
    EXPECT_EQ(next->data, icon->data + 9 + 4);
    EXPECT_EQ(bytes.size(), next->data + 9 + 5);
}

TEST(ArchiveWriter, RejectsPathsItCannotStore) {
    ySTFWriter writer("data");
    ASSERT_TRUE(writer.AddFile("gfx/icon.bmp", "x"));
    struct Case {
        const char* name;
        std::string path;
    };
    // The last name exceeds 65535, the largest length that the record's 16-bit field can hold.
    const Case cases[] = {
        {"twice", "gfx/icon.bmp"},
        {"twice with the other separator", "gfx\\icon.bmp"},
        {"below a file", "gfx/icon.bmp/x"},
        {"empty component", "gfx//a.txt"},
        {"empty path", ""},
        {"name too long", std::string(70000, 'n')},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writer.AddFile(c.path, "y", &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_TRUE(writer.AddFile("GFX/Icon.bmp", "z"));
    EXPECT_FALSE(writer.Warnings().empty()) << "names that differ only in case deserve a warning";
}

// The packer run as a user runs it: from the folder that holds data/.
TEST(Stfpack, PacksAFolderTheReaderServes) {
    yTestDir dir(true);
    ASSERT_TRUE(dir.Write("data/settings.txt", "[Video]\r\n"));
    ASSERT_TRUE(dir.Write("data/gfx/icon.bmp", "BM..."));
    ASSERT_TRUE(dir.Write("data/empty.txt", ""));
    ASSERT_TRUE(dir.MakeDir("data/fonts"));
    // The trailing slash must not become part of the root name, which is checked below to be plain
    // "data".
    ASSERT_EQ(std::system(STFPACK_PATH " data/ resource.dat"), 0);

    // Read from the archive alone: the disk copies are gone.
    ASSERT_EQ(std::system("rm -r data"), 0);
    ySTF stf;
    ASSERT_TRUE(stf.Load("resource.dat", 0));
    ASSERT_NE(stf.Root(), nullptr);
    EXPECT_STREQ(stf.Root()->name.CStr(), "data");
    // The folder holds no files, so it is found only if the packer writes a record for empty
    // directories too.
    EXPECT_NE(stf.FindDir("data/fonts"), nullptr);
    ySTF::SetInstance(&stf);
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"data\\settings.txt", "[Video]\r\n"},
        {"data/gfx/icon.bmp", "BM..."},
    };
    for (const Case& c : cases) {
        yFile file(c.path, YF_READ);
        ASSERT_TRUE(file.IsOpen()) << c.path;
        uint32_t size = 0;
        uint8_t* bytes = file.ReadAll(size, true);
        ASSERT_NE(bytes, nullptr) << c.path;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), c.expected) << c.path;
    }
    // The empty file is checked apart from the table because ReadAll returns null for it, which
    // the loop treats as a failure.
    EXPECT_TRUE(yFile("data/empty.txt", YF_READ).IsOpen());
    ySTF::SetInstance(nullptr);
}

TEST(Stfpack, RefusesBadArguments) {
    yTestDir dir(true);
    ASSERT_TRUE(dir.Write("data/a.txt", "a"));
    struct Case {
        const char* name;
        const char* arguments;
        int status;
    };
    const Case cases[] = {
        {"no arguments", "", 2},
        {"one argument", " data", 2},
        {"missing folder", " nothing out.dat", 1},
        {"output inside the folder", " data data/resource.dat", 1},
    };
    for (const Case& c : cases) {
        std::string command = std::string(STFPACK_PATH) + c.arguments + " 2>/dev/null";
        // The result of system is a wait status, not the exit code, so it must be checked for a
        // normal exit before the code is extracted.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
    }
    // The refusal has to come before the output is created, or a stray archive would remain inside
    // the folder being packed.
    EXPECT_FALSE(yFile::Exists("data/resource.dat", YF_READ));
}

}  // namespace
