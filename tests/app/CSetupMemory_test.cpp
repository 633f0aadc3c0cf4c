// The set-up remembered between runs: where the state file lies, its text written and
// read back item for item, files that are damaged in every way a file can be (none of
// them used), the file written through a temporary one that never stays behind, and the
// set-up taken from and given to the gauge's model.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CGaugeModel.h"
#include "app/CSetupMemory.h"
#include "core/yString.h"
#include "yTestDir.h"
#include "yTestEnvironment.h"
#include "yTestLog.h"

namespace {

// Binary mode keeps every byte as it lies on disk, so the comparison with Format covers the "\r\n"
// line ends too. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists hidden names too, so a temporary file left behind is seen whatever it is called. A folder
// that cannot be opened gives an empty list, just like an empty one. The order is readdir's, so
// sort the result before comparing more than one name.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A set-up in which every item differs from the start's.
CGaugeSetup Changed() {
    CGaugeSetup s;
    s.pivotX = -7;
    s.pivotY = 451;
    s.colourStep = 2;
    s.zeroSet = true;
    // Same compares this value exactly, so the text must carry enough digits to give back the very
    // same double; one rounded to a few decimals would fail.
    s.zero = -9.926245506651814;
    s.fanMirrored = true;
    s.pictureTurned = true;
    s.pictureStretched = true;
    // The name holds a non-ASCII letter, quotes and an equals sign, the characters most likely to
    // upset a reader that splits lines at "=" and strips quotes.
    s.camera = "Caméra \"USB\" = 2";
    return s;
}

::testing::AssertionResult Same(const CGaugeSetup& a, const CGaugeSetup& b) {
    // Collects every item that differs instead of stopping at the first, so one failure message
    // tells the whole difference. The zero angle is compared even when zeroSet is false on both
    // sides, so set-ups without a zero must hold the same number there.
    std::ostringstream d;
    if (a.pivotX != b.pivotX || a.pivotY != b.pivotY) d << " pivot";
    if (a.colourStep != b.colourStep) d << " colour";
    if (a.zeroSet != b.zeroSet || a.zero != b.zero) d << " zero";
    if (a.fanMirrored != b.fanMirrored) d << " facing";
    if (a.pictureTurned != b.pictureTurned) d << " turn";
    if (a.pictureStretched != b.pictureStretched) d << " stretch";
    if (a.camera != b.camera) d << " camera '" << a.camera << "' / '" << b.camera << "'";
    if (d.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differ in" << d.str();
}

// The text of a valid file with one line replaced (or, with to empty, left out).
std::string WithLine(const std::string& from, const std::string& to) {
    std::string text = CSetupMemory::Format(Changed());
    // Finds the first occurrence anywhere in the text, not only at the start of a line, so the key
    // passed must not occur earlier in the file.
    const size_t at = text.find(from);
    if (at == std::string::npos) return "no line " + from;
    const size_t end = text.find("\r\n", at);
    // The two extra characters take the line's "\r\n" along, so leaving a line out does not leave
    // a blank one in its place.
    text.replace(at, end + 2 - at, to.empty() ? "" : to + "\r\n");
    return text;
}

}  // namespace

TEST(SetupMemoryPlace, TheUsersFolderOfTheProgram) {
    yTestEnvironment saved{"HOME", "XDG_CONFIG_HOME"};
    struct Case {
        const char* name;
        const char* config;  // XDG_CONFIG_HOME, null: unset
        const char* home;    // HOME, null: unset
        std::string path;
    };
    // Only an absolute XDG_CONFIG_HOME counts; relative, empty and unset ones all fall back to
    // .config under HOME. With no usable HOME either, the path is empty, which Save and Load
    // refuse further down.
    const Case cases[] = {
        {"XDG_CONFIG_HOME absolute", "/cfg/x", "/home/u", "/cfg/x/pitchgauge/state.txt"},
        {"XDG_CONFIG_HOME with a slash at its end", "/cfg/", "/home/u", "/cfg/pitchgauge/state.txt"},
        {"XDG_CONFIG_HOME relative does not count", "cfg", "/home/u", "/home/u/.config/pitchgauge/state.txt"},
        {"XDG_CONFIG_HOME empty", "", "/home/u", "/home/u/.config/pitchgauge/state.txt"},
        {"XDG_CONFIG_HOME unset", nullptr, "/home/u", "/home/u/.config/pitchgauge/state.txt"},
        {"neither", nullptr, nullptr, ""},
        {"no HOME, XDG_CONFIG_HOME relative", "cfg", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Unset and empty are different states of the environment, and setenv needs a string, so
        // null goes to unsetenv.
        if (k.config) setenv("XDG_CONFIG_HOME", k.config, 1); else unsetenv("XDG_CONFIG_HOME");
        if (k.home) setenv("HOME", k.home, 1); else unsetenv("HOME");
        EXPECT_EQ(CSetupMemory::StatePath(), k.path);
    }
}

// Written and read back, every item comes back as it was; the start's set-up too.
TEST(SetupMemoryText, EveryItemReadsBackAsWritten) {
    const CGaugeSetup start;
    CGaugeSetup noZero = Changed();
    noZero.zeroSet = false;
    // Without a zero the file says "none" and the angle reads back as 0.0, so the expected set-up
    // must hold 0.0 too for Same to agree.
    noZero.zero = 0.0;
    CGaugeSetup vertical = Changed();
    vertical.zero = 90.0;
    vertical.camera = "";
    CGaugeSetup black = start;
    black.colourStep = 1;
    // The two ends of the 16-bit range must still be accepted; the damaged files below show 40000
    // refused.
    black.pivotX = 32767;
    black.pivotY = -32768;
    for (const CGaugeSetup& s : {start, Changed(), noZero, vertical, black}) {
        const std::string text = CSetupMemory::Format(s);
        // Starts from other values and a camera name no set-up here uses, so an item that Parse
        // accepts but forgets to store shows up as a difference.
        CGaugeSetup read = Changed();
        read.camera = "left over";
        std::string why;
        ASSERT_TRUE(CSetupMemory::Parse(text, &read, &why)) << why << "\n" << text;
        EXPECT_TRUE(Same(read, s)) << text;
    }
    // The text as the user reads it.
    EXPECT_EQ(CSetupMemory::Format(start).substr(CSetupMemory::Format(start).find("pivot")),
              "pivot = 200,300\r\ncolour = white\r\nzero = none\r\nfacing = right\r\npicture_turned = false\r\n"
              "picture_stretched = false\r\ncamera = \"\"\r\n");
}

// Letter case, spaces, other line ends, comments and keys of no item do not matter.
TEST(SetupMemoryText, WrittenByHandItReadsTheSame) {
    // Mixes "\n", "\r\n" and a lone "\r" as line ends. The quotes inside the camera's name are not
    // escaped: only the outermost pair delimits it, so the name may hold quotes of its own.
    const std::string text =
        "; by hand\nPIVOT =  -7 , 451 \nColour=RED\n\nunknown = 5\nzero = -9.926245506651814\rFacing = Left\n"
        "picture_turned = TRUE\r\npicture_stretched = true\ncamera = \"Caméra \"USB\" = 2\"\n";
    CGaugeSetup read;
    std::string why;
    ASSERT_TRUE(CSetupMemory::Parse(text, &read, &why)) << why;
    EXPECT_TRUE(Same(read, Changed()));
}

// A missing or malformed item makes the whole file unused, whichever item it is.
TEST(SetupMemoryText, ADamagedFileIsNotUsedAtAll) {
    const std::string valid = CSetupMemory::Format(Changed());
    struct Case {
        const char* name;
        std::string text;
        const char* item;  // the item the reason names
    };
    // The item named is the first one that fails in the file's order, so an empty text reports the
    // pivot. The binary text needs its length of 12 given, because it holds zero bytes that would
    // end a plain literal early. The limits for zero match the angle's range: 90 is accepted
    // above, -90 and 90.5 are not.
    const Case cases[] = {
        {"empty", "", "pivot"},
        {"not text", std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe\x00\x13", 12), "pivot"},
        {"cut in the camera's name", valid.substr(0, valid.size() - 3), "camera"},
        {"cut after the colour", valid.substr(0, valid.find("zero")), "zero"},
        {"no pivot", WithLine("pivot", ""), "pivot"},
        {"a pivot of one number", WithLine("pivot", "pivot = 200"), "pivot"},
        {"a pivot beyond 16 bits", WithLine("pivot", "pivot = 40000,300"), "pivot"},
        {"a pivot of words", WithLine("pivot", "pivot = 2OO,300"), "pivot"},
        {"a colour of no cycle", WithLine("colour", "colour = purple"), "colour"},
        {"a colour in quotes", WithLine("colour", "colour = \"red\""), "colour"},
        {"a zero of a word", WithLine("zero", "zero = flat"), "zero"},
        {"a zero beyond 90", WithLine("zero", "zero = 90.5"), "zero"},
        {"a zero of -90", WithLine("zero", "zero = -90"), "zero"},
        {"a zero in hexadecimal", WithLine("zero", "zero = 0x10"), "zero"},
        {"a zero that is no number", WithLine("zero", "zero = nan"), "zero"},
        {"a zero with more after it", WithLine("zero", "zero = 2.5 deg"), "zero"},
        {"a facing up", WithLine("facing", "facing = up"), "facing"},
        {"a turn of 1", WithLine("picture_turned", "picture_turned = 1"), "picture_turned"},
        {"no stretch", WithLine("picture_stretched", ""), "picture_stretched"},
        {"a camera without quotes", WithLine("camera", "camera = Blue camera"), "camera"},
        {"a camera that is a block", WithLine("camera", "camera\r\n{\r\nx = 1\r\n}"), "camera"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CGaugeSetup read;
        std::string why;
        EXPECT_FALSE(CSetupMemory::Parse(k.text, &read, &why));
        // The quotes are part of the search, so the item's whole name must stand in the reason.
        EXPECT_NE(why.find(std::string("'") + k.item + "'"), std::string::npos) << why;
        // Where only the camera is damaged, all items before it were well formed. The set-up must
        // still be untouched, so Parse may hand over its values only once the last item has been
        // read.
        EXPECT_TRUE(Same(read, CGaugeSetup())) << "a damaged file changed the set-up";
    }
}

// A camera name that cannot stand on its line is not remembered (logged); the rest is.
TEST(SetupMemoryText, ANameThatCannotStandInTheFileIsLeftOut) {
    // A line break, a control character and sheer length are three separate grounds for dropping
    // the name. Format then writes an empty name instead of failing, so the other items survive.
    for (const std::string& name : {std::string("two\nlines"), std::string("tab\there"), std::string(2000, 'x')}) {
        yTestLog log;
        CGaugeSetup s = Changed();
        s.camera = name;
        CGaugeSetup read;
        // The reason is optional: Parse is given null for it here.
        ASSERT_TRUE(CSetupMemory::Parse(CSetupMemory::Format(s), &read, nullptr));
        s.camera = "";
        EXPECT_TRUE(Same(read, s));
        EXPECT_TRUE(log.HasSubstring("CSetupMemory:Format, the camera's name cannot stand in the state file"))
            << log.Dump();
    }
}

// ---- on disk --------------------------------------------------------------------------

TEST(SetupMemoryFile, SavedThroughATemporaryFileIntoFoldersMadeForIt) {
    yTestDir dir;
    const std::string path = dir.File("config/pitchgauge/state.txt");
    ASSERT_TRUE(CSetupMemory::Save(path, Changed()));
    EXPECT_EQ(ReadAll(path), CSetupMemory::Format(Changed()));
    // Exactly one name may be left, which shows that the temporary file is gone after a successful
    // save.
    EXPECT_EQ(Names(dir.File("config/pitchgauge")), std::vector<std::string>{"state.txt"});
    struct stat info;
    ASSERT_EQ(stat(dir.File("config").c_str(), &info), 0);
    // The mask keeps the permission bits only, since st_mode also holds the file type. Both levels
    // are checked because Save makes both.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folders made are the user's own";
    ASSERT_EQ(stat(dir.File("config/pitchgauge").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Saved again: replaced whole, nothing beside it.
    ASSERT_TRUE(CSetupMemory::Save(path, CGaugeSetup()));
    EXPECT_EQ(ReadAll(path), CSetupMemory::Format(CGaugeSetup()));
    EXPECT_EQ(Names(dir.File("config/pitchgauge")), std::vector<std::string>{"state.txt"});
    // Starts from the changed set-up, so Load has to bring every item back to the start's value.
    CGaugeSetup read = Changed();
    ASSERT_TRUE(CSetupMemory::Load(path, &read));
    EXPECT_TRUE(Same(read, CGaugeSetup()));
}

// A file where the folder should be, or a folder where the file should be: nothing is
// written (logged), and nothing is left over.
TEST(SetupMemoryFile, ASaveThatCannotBeWrittenLeavesEverythingAsItWas) {
    yTestDir dir;
    // A plain file stands where the first folder of the path should be, so no folder can be made
    // beneath it. It must keep its content.
    ASSERT_TRUE(dir.Write("plain", "a file, not a folder"));
    yTestLog log;
    EXPECT_FALSE(CSetupMemory::Save(dir.File("plain/pitchgauge/state.txt"), Changed()));
    EXPECT_TRUE(log.HasSubstring("CSetupMemory:Save, cannot make the folder")) << log.Dump();
    EXPECT_EQ(ReadAll(dir.File("plain")), "a file, not a folder");

    // The file's own name is taken by a folder that is not empty. The folder around it can be
    // written to, so a temporary file can be made there, and the listing below shows that it is
    // removed again when the save fails.
    ASSERT_TRUE(dir.MakeDir("p/state.txt/inside"));
    // Cleared so that the message of the step before cannot satisfy the next check.
    log.Clear();
    EXPECT_FALSE(CSetupMemory::Save(dir.File("p/state.txt"), Changed()));
    EXPECT_TRUE(log.HasSubstring("CSetupMemory:Save, cannot write the state file")) << log.Dump();
    std::vector<std::string> names = Names(dir.File("p"));
    EXPECT_EQ(names, std::vector<std::string>{"state.txt"}) << "a temporary file stayed";

    log.Clear();
    // An empty path is what StatePath gives when the environment names no folder.
    EXPECT_FALSE(CSetupMemory::Save("", Changed()));
    EXPECT_TRUE(log.HasSubstring("CSetupMemory:Save, no folder for the state file")) << log.Dump();
}

// Every file that is not used leaves the set-up as it was and says why in the log.
TEST(SetupMemoryFile, AFileThatIsNotUsedSaysWhy) {
    yTestDir dir;
    ASSERT_TRUE(dir.Write("broken.txt", WithLine("colour", "colour = purple")));
    // The text in front is valid and a line starting with a semicolon is a comment, so nothing but
    // the length can be the reason for refusing this file.
    ASSERT_TRUE(dir.Write("long.txt", CSetupMemory::Format(Changed()) + std::string(CSetupMemory::kFileLimit, ';')));
    ASSERT_TRUE(dir.MakeDir("folder.txt"));
    // Opening a FIFO for reading normally blocks until something writes to it, and nothing does
    // here. A Load that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(dir.File("fifo.txt").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", dir.File("none.txt"), "CSetupMemory:Load, no state file '"},
        {"broken", dir.File("broken.txt"), "is broken (a 'colour' that is not well formed) and is not used"},
        {"too long", dir.File("long.txt"), "is broken (it is longer than 65536 bytes) and is not used"},
        {"a folder", dir.File("folder.txt"), "CSetupMemory:Load, cannot read the state file"},
        {"a FIFO, never waited for", dir.File("fifo.txt"), "is not a regular file"},
        {"no place", "", "CSetupMemory:Load, no folder for the state file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        yTestLog log;
        CGaugeSetup read;
        EXPECT_FALSE(CSetupMemory::Load(k.path, &read));
        EXPECT_TRUE(Same(read, CGaugeSetup()));
        EXPECT_TRUE(log.HasSubstring(k.logged)) << log.Dump();
    }
}

// ---- the model ------------------------------------------------------------------------

TEST(SetupMemoryModel, TakenFromTheModelAndGivenBack) {
    CGaugeModel model;
    CGaugeSetup s = Changed();
    // Changed has -7 here, which Give would move onto the display; 450 lies inside 800 columns and
    // comes through unaltered, so the whole set-up can be compared afterwards.
    s.pivotX = 450;
    CSetupMemory::Give(s, &model, 800, 600);
    EXPECT_EQ(model.pivotX, 450);
    EXPECT_EQ(model.pivotY, 451);
    EXPECT_EQ(model.colourStep, 2);
    // Give sets the colour itself along with the step: step 2, written as "red" in the file, is
    // 200, 50, 50.
    EXPECT_EQ(model.lineColour[0], 200);
    EXPECT_EQ(model.lineColour[1], 50);
    EXPECT_EQ(model.lineColour[2], 50);
    EXPECT_TRUE(model.zeroSet);
    EXPECT_EQ(model.zero, s.zero);
    EXPECT_TRUE(model.fanMirrored);
    EXPECT_TRUE(model.pictureTurned);
    EXPECT_TRUE(model.pictureStretched);
    s.camera = "";
    // Take gets null for the camera and leaves the name empty, hence the expected set-up without
    // one.
    EXPECT_TRUE(Same(CSetupMemory::Take(model, nullptr), s));

    // A pivot the display cannot show comes back within the limits of the keys: on the
    // display, at row 200 or below, 50 rows above the bottom or higher.
    s.pivotX = -7;
    s.pivotY = 30000;
    CSetupMemory::Give(s, &model, 640, 480);
    // On a 640 x 480 display -7 moves to the first column, and 30000 to 480 - 50 = 430.
    EXPECT_EQ(model.pivotX, 0);
    EXPECT_EQ(model.pivotY, 430);
    s.pivotX = 900;
    s.pivotY = 10;
    CSetupMemory::Give(s, &model, 800, 600);
    // On 800 x 600 the last column is 799, and row 10 moves down to the upper limit of 200.
    EXPECT_EQ(model.pivotX, 799);
    EXPECT_EQ(model.pivotY, 200);
}

TEST(SetupMemoryModel, NamesAreUtf8OfTheirUtf16) {
    // The three characters take two, three and four bytes. The last is a surrogate pair in UTF-16,
    // so its two units must be joined before they are encoded.
    EXPECT_EQ(CSetupMemory::Utf8(yString(u"Cam\u00E9ra \u20AC \U0001F3A5")), "Cam\xC3\xA9ra \xE2\x82\xAC \xF0\x9F\x8E\xA5");
    const char16_t lone[] = {u'a', char16_t(0xD800), u'b', 0};
    // Half a surrogate pair has no UTF-8 form and becomes U+FFFD, while the letters around it
    // stay. The literal is split because "b" is a hexadecimal digit and would otherwise be read as
    // part of the escape before it.
    EXPECT_EQ(CSetupMemory::Utf8(yString(lone)), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(CSetupMemory::Utf8(yString()), "");
}
