/*
 * Writes small settings files into a test directory, loads them into ySettings and checks what the
 * getters then return. Each Load puts the fixed settings back to their defaults before the file's
 * values apply, whereas game values are kept from load to load and a file changes them only for
 * registered keys. An unusable resolution, colour depth or controller state is replaced, and for
 * the first two a log line is expected, which yTestLog captures. The second fixture attaches two
 * joysticks, publishes a yInputDevices list as the shared instance and checks which devices
 * ApplyControllerSelection leaves enabled.
 */
#include "config/ySettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/yInputDevices.h"
#include "yTestDir.h"
#include "yTestJoysticks.h"
#include "yTestLog.h"

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

std::string Str(const yString& s) { return s.CStr() ? s.CStr() : ""; }

// Program settings loaded from a settings file written for the test.
class SettingsTest : public testing::Test {
protected:
    // Writes bytes as the settings file and loads it; returns Load's result.
    bool LoadText(const std::string& bytes) {
        // The same file is overwritten each time, so a test can load several texts in turn. A
        // failed write gives false just like a failed load.
        if (!m_dir.Write("data/settings.txt", bytes)) return false;
        return m_settings.Load(m_dir.File("data/settings.txt").c_str());
    }
    // Loads a file holding one section with one line.
    bool LoadOne(const std::string& section, const std::string& line) {
        return LoadText(Lines({section, "{", line, "}"}));
    }

    // Checks with EXPECT throughout, so one call reports every setting that differs; why names the
    // step in the message.
    void ExpectDefaults(const char* why) {
        EXPECT_TRUE(m_settings.IsFullscreen()) << why;
        EXPECT_EQ(m_settings.GetBitsPerPixel(), 16) << why;
        EXPECT_EQ(m_settings.GetWidth(), 640) << why;
        EXPECT_EQ(m_settings.GetHeight(), 480) << why;
        EXPECT_EQ(Str(m_settings.GetTitle()), "") << why;
        EXPECT_EQ(Str(m_settings.GetIconFile()), "data/gfx/icon.bmp") << why;
        EXPECT_EQ(m_settings.GetSoundLevel(), 3) << why;
        EXPECT_EQ(m_settings.GetMusicLevel(), 2) << why;
        EXPECT_EQ(m_settings.GetControllerState(), 2) << why;
        EXPECT_EQ(m_settings.GetControllerDevice(), 0) << why;
        EXPECT_STREQ(m_settings.GetLanguage(), "US") << why;
    }

    yTestDir m_dir;
    // gtest makes a new fixture per test, so this starts with the defaults; within a test it keeps
    // its state from one load to the next.
    ySettings m_settings;
};

TEST_F(SettingsTest, DefaultsHoldWithoutAndWithAnEmptyFile) {
    ExpectDefaults("new");
    EXPECT_TRUE(LoadText(""));
    ExpectDefaults("empty file");
    // Both keys have known names, but a known key counts only inside its own section.
    EXPECT_TRUE(LoadText(Lines({"Unknown", "{", "fullscreen = false", "}", "bit_per_pixel = 8"})));
    ExpectDefaults("unknown section, key outside a section");
}

TEST_F(SettingsTest, AMissingFileFailsAndLeavesDefaultsAndGameValues) {
    m_settings.RegisterGameKey("avi");
    const yString f("false");
    m_settings.SetGameValue("avi", &f);
    // Moves one setting off its default first; otherwise the check after the failed load could not
    // show that a reset took place.
    ASSERT_TRUE(LoadOne("Video", "bit_per_pixel = 32"));
    ASSERT_EQ(m_settings.GetBitsPerPixel(), 32);

    EXPECT_FALSE(m_settings.Load(m_dir.File("data/none.txt").c_str()));
    ExpectDefaults("missing file");
    EXPECT_FALSE(m_settings.GetGameBool("avi"));
    // The value "false" holds no number and reads as 0, while an unregistered key would give -1.
    EXPECT_EQ(m_settings.GetGameInt("avi"), 0) << "the key is still registered";
    EXPECT_FALSE(m_settings.Load(nullptr));
}

TEST_F(SettingsTest, EveryLoadStartsFromTheDefaults) {
    ASSERT_TRUE(LoadText(Lines({"Video", "{", "fullscreen = false", "bit_per_pixel = 32",
                                "resolution = 1024,768", "titel = T", "icon = i.bmp", "}",
                                "Language", "{", "language = DE", "}"})));
    ASSERT_FALSE(m_settings.IsFullscreen());
    ASSERT_TRUE(LoadText(Lines({"Audio", "{", "}"})));
    ExpectDefaults("second load");
}

struct ResolutionCase {
    const char* value;
    uint16_t width;
    uint16_t height;
    const char* log;  // the line the correction writes; "" for none
};

TEST_F(SettingsTest, ResolutionTakesTwoNumbersWithAMinimum) {
    // Both numbers are replaced when one of them is too small: 1024,400 becomes 640x480, not
    // 1024x480. The minimum itself is accepted. A second number that is missing or not set off by
    // a comma reads as 0, as in "800x600". 66176,66016 is 640,480 plus 65536 each, so a wrap to 16
    // bits would yield the fallback size and only the log line proves the range check; -1,-1 would
    // wrap to the acceptable 65535,65535.
    const ResolutionCase cases[] = {
        {"1024,768", 1024, 768, ""},
        {"800", 640, 480, "ySettings:Load, resolution 800,0 is below 640x480, using 640x480!"},
        {"800x600", 640, 480, "ySettings:Load, resolution 800,0 is below 640x480, using 640x480!"},
        {"1024,400", 640, 480, "ySettings:Load, resolution 1024,400 is below 640x480, using 640x480!"},
        {"600,800", 640, 480, "ySettings:Load, resolution 600,800 is below 640x480, using 640x480!"},
        {"640,480", 640, 480, ""},
        {"1024, 768", 1024, 768, ""},
        {"\"800,600\"", 800, 600, ""},
        {"", 640, 480, "ySettings:Load, resolution 0,0 is below 640x480, using 640x480!"},
        {"abc", 640, 480, "ySettings:Load, resolution 0,0 is below 640x480, using 640x480!"},
        {"65535,65535", 65535, 65535, ""},
        // A number that does not fit 16 bits counts as below the minimum; it never wraps.
        {"-1,-1", 640, 480, "ySettings:Load, resolution -1,-1 does not fit 0..65535, using 640x480!"},
        {"70000,600", 640, 480, "ySettings:Load, resolution 70000,600 does not fit 0..65535, using 640x480!"},
        {"800,65536", 640, 480, "ySettings:Load, resolution 800,65536 does not fit 0..65535, using 640x480!"},
        {"-800,600", 640, 480, "ySettings:Load, resolution -800,600 does not fit 0..65535, using 640x480!"},
        {"66176,66016", 640, 480, "ySettings:Load, resolution 66176,66016 does not fit 0..65535, using 640x480!"},
        {"99999999999,600", 640, 480,
         "ySettings:Load, resolution 2147483647,600 does not fit 0..65535, using 640x480!"},
    };
    for (const ResolutionCase& c : cases) {
        yTestLog log;
        ASSERT_TRUE(LoadOne("Video", std::string("resolution = ") + c.value));
        EXPECT_EQ(m_settings.GetWidth(), c.width)
            << c.value << ": expected " << c.width << ", got " << m_settings.GetWidth();
        EXPECT_EQ(m_settings.GetHeight(), c.height)
            << c.value << ": expected " << c.height << ", got " << m_settings.GetHeight();
        if (c.log[0]) {
            EXPECT_TRUE(log.Has(c.log)) << c.value << ":\n" << log.Dump();
        } else {
            EXPECT_TRUE(log.Messages().empty()) << c.value << ": nothing to correct\n" << log.Dump();
        }
    }
}

struct FlagCase {
    const char* value;
    bool fullscreen;
};

TEST_F(SettingsTest, FullscreenReadsTheNumberOfTheValue) {
    // Only the number 1 means true, so "2" is false. The default is true, and each load restores
    // it, so a false result shows that the key was read; an empty value also counts as read and
    // gives false.
    const FlagCase cases[] = {{"1", true},      {"TRUE", true},  {"true", true},
                              {"1.0", true},    {"yes", false},  {"0", false},
                              {"false", false}, {"2", false},    {"\"true\"", false},
                              {"", false}};
    for (const FlagCase& c : cases) {
        ASSERT_TRUE(LoadOne("Video", std::string("fullscreen = ") + c.value));
        EXPECT_EQ(m_settings.IsFullscreen(), c.fullscreen) << c.value;
    }
}

// The display draws in 16, 24 or 32 bits; any other depth failed it (7, 48) or drew the
// GUI wrongly (8, 0), so it is taken as 32, with a log line.
TEST_F(SettingsTest, BitsPerPixelIsSixteenTwentyFourOrThirtyTwo) {
    // The fraction is dropped first: 32.9 passes as 32. 288 is 256 + 32 and 272 is 256 + 16, so
    // storing them in 8 bits before the check would let them through as 32 and 16. A value without
    // a number reads as 0, and 1e300 is held at the 32-bit maximum.
    const struct {
        const char* value;
        uint8_t bits;
        const char* logged;  // the depth the log line names; "" for no line
    } cases[] = {{"32", 32, ""},     {"24", 24, ""},     {"16", 16, ""},   {"32.9", 32, ""},
                 {"16.5", 16, ""},   {"7", 32, "7"},     {"8", 32, "8"},   {"0", 32, "0"},
                 {"48", 32, "48"},   {"15", 32, "15"},   {"288", 32, "288"}, {"272", 32, "272"},
                 {"-1", 32, "-1"},   {"x", 32, "0"},     {"1e300", 32, "2147483647"}};
    for (const auto& c : cases) {
        yTestLog log;
        ASSERT_TRUE(LoadOne("video", std::string("BIT_PER_PIXEL = ") + c.value));
        EXPECT_EQ(m_settings.GetBitsPerPixel(), c.bits) << c.value;
        if (c.logged[0]) {
            EXPECT_TRUE(log.Has(std::string("ySettings:Load, bit_per_pixel ") + c.logged +
                                " is not 16, 24 or 32, using 32!"))
                << c.value << "\n" << log.Dump();
        } else {
            EXPECT_TRUE(log.Messages().empty()) << c.value << "\n" << log.Dump();
        }
    }
    // Without the key the default stays, unlogged.
    yTestLog log;
    ASSERT_TRUE(LoadOne("Video", "fullscreen = false"));
    EXPECT_EQ(m_settings.GetBitsPerPixel(), 16);
    EXPECT_TRUE(log.Messages().empty()) << log.Dump();
}

// A settings file saved with LF line ends (any Linux editor), with CR alone or with
// CR LF, as 8-bit text or as UTF-16 with its mark, gives the same settings.
TEST_F(SettingsTest, EveryLineEndFormReadsTheSameSettings) {
    const std::vector<std::string> lines = {
        "; the tool's settings",       "Video",       "{", "fullscreen = false", "bit_per_pixel = 24",
        "resolution = 1024,768",       "titel = Gauge", "icon = data/gfx/other.bmp", "}",
        "GameController",              "{",           "state = 3", "device_number = 1", "}",
        "Language",                    "{",           "language = DE", "}",
        "Game",                        "{",           "avi = TRUE", "resolution = 320", "}"};
    auto join = [&](const std::string& end) {
        std::string s;
        for (const std::string& l : lines) s += l + end;
        return s;
    };
    auto utf16 = [](const std::string& bytes) {
        std::string s = "\xFF\xFE";
        for (char c : bytes) {
            s += c;
            // Appended as a character; the same zero written as a string literal would add
            // nothing.
            s += '\0';
        }
        return s;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", join("\r\n")},
        {"LF", join("\n")},
        {"CR", join("\r")},
        {"LF without a last line end", join("\n").substr(0, join("\n").size() - 1)},
        {"CR LF, UTF-16", utf16(join("\r\n"))},
        {"LF, UTF-16", utf16(join("\n"))},
        {"CR, UTF-16", utf16(join("\r"))},
    };
    m_settings.RegisterGameKey("avi");
    // The name is also a key of Video; the two must not mix, so Game reads 320 while the width
    // stays 1024.
    m_settings.RegisterGameKey("resolution");
    for (const auto& c : cases) {
        // Game values outlast a load, so they are put back to a neutral text before each case;
        // without this, a later case could pass on values read by an earlier one.
        const yString none("none");
        m_settings.SetGameValue("avi", &none);
        m_settings.SetGameValue("resolution", &none);
        ASSERT_TRUE(LoadText(c.bytes)) << c.name;
        EXPECT_FALSE(m_settings.IsFullscreen()) << c.name;
        EXPECT_EQ(m_settings.GetBitsPerPixel(), 24) << c.name;
        EXPECT_EQ(m_settings.GetWidth(), 1024) << c.name;
        EXPECT_EQ(m_settings.GetHeight(), 768) << c.name;
        EXPECT_EQ(Str(m_settings.GetTitle()), "Gauge") << c.name;
        EXPECT_EQ(Str(m_settings.GetIconFile()), "data/gfx/other.bmp") << c.name;
        EXPECT_EQ(m_settings.GetControllerState(), 3) << c.name;
        EXPECT_EQ(m_settings.GetControllerDevice(), 1) << c.name;
        EXPECT_STREQ(m_settings.GetLanguage(), "DE") << c.name;
        EXPECT_TRUE(m_settings.GetGameBool("avi")) << c.name;
        EXPECT_EQ(m_settings.GetGameInt("resolution"), 320) << c.name;
    }
}

TEST_F(SettingsTest, TitleAndIconAreCopiedFromTheValues) {
    // The unquoted title keeps its two inner spaces; the icon loses its quotes.
    ASSERT_TRUE(LoadText(Lines({"Video", "{", "titel = Pitch  Gauge", "icon = \"data/gfx/other.bmp\"", "}"})));
    EXPECT_EQ(Str(m_settings.GetTitle()), "Pitch  Gauge");
    EXPECT_EQ(Str(m_settings.GetIconFile()), "data/gfx/other.bmp");

    // A key with an empty value still counts as set: it clears the icon name rather than leaving
    // the default data/gfx/icon.bmp.
    ASSERT_TRUE(LoadText(Lines({"Video", "{", "titel =   ", "icon =", "}"})));
    EXPECT_EQ(m_settings.GetTitle().Length(), 0u);
    EXPECT_EQ(m_settings.GetIconFile().Length(), 0u) << "an empty icon value means no icon";

    // A UTF-16 file: the title keeps characters above 255.
    const std::u16string text = u"Video\r\n{\r\ntitel = Winkel \u2220\r\n}\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    ASSERT_TRUE(LoadText(bytes));
    const yString title = m_settings.GetTitle();
    EXPECT_EQ(Str(title), "Winkel ?");
    EXPECT_EQ(title.GetAtW(7), 0x2220);
}

TEST_F(SettingsTest, AudioLevelsAreRead) {
    ASSERT_TRUE(LoadText(Lines({"Audio", "{", "volume_sound = 7", "volume_music = 0", "}"})));
    EXPECT_EQ(m_settings.GetSoundLevel(), 7);
    EXPECT_EQ(m_settings.GetMusicLevel(), 0);
}

TEST_F(SettingsTest, ControllerStateTakesOnlyZeroToThree) {
    // Outside 0 to 3 the state falls back to 2. "3.5" loses its fraction and stays valid as 3, and
    // "x" reads as 0, which is a valid state itself and so is not replaced.
    const struct {
        const char* value;
        int32_t state;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 2}, {"-1", 2}, {"3.5", 3}, {"x", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadText(Lines({"GameController", "{", std::string("state = ") + c.value,
                                    "device_number = 5", "}"})));
        EXPECT_EQ(m_settings.GetControllerState(), c.state)
            << c.value << ": expected " << c.state << ", got " << m_settings.GetControllerState();
        EXPECT_EQ(m_settings.GetControllerDevice(), 5);
    }
    // The setter does no range check; the fallback to 2 belongs to Load.
    m_settings.SetControllerState(17);
    EXPECT_EQ(m_settings.GetControllerState(), 17) << "stored unchanged";
}

TEST_F(SettingsTest, LanguageIsTwoCharactersAndAZero) {
    // At most two characters are kept, in the file's own case. An empty value gives an empty
    // language, while a section without the key leaves the default US.
    const struct {
        const char* line;
        const char* language;
    } cases[] = {{"language = DE", "DE"}, {"language = deutsch", "de"}, {"language = X", "X"},
                 {"language = \"\"", ""}, {"other = FR", "US"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadOne("Language", c.line));
        EXPECT_STREQ(m_settings.GetLanguage(), c.language) << c.line;
    }
}

TEST_F(SettingsTest, SectionsCountOnlyAtTheTopLevel) {
    ASSERT_TRUE(LoadText(Lines({"Outer", "{", "Video", "{", "bit_per_pixel = 32", "}", "}"})));
    EXPECT_EQ(m_settings.GetBitsPerPixel(), 16);
}

TEST_F(SettingsTest, GameKeysTakeTheFileValuesOfRegisteredKeysOnly) {
    m_settings.RegisterGameKey("avi");
    m_settings.RegisterGameKey("resolution");
    const yString no("false"), width("640");
    m_settings.SetGameValue("avi", &no);
    m_settings.SetGameValue("resolution", &width);

    // The key matches its registered name regardless of case. A file cannot add keys, so "unknown"
    // stays unregistered and gives -1.
    ASSERT_TRUE(LoadText(Lines({"Game", "{", "RESOLUTION = 800,600", "unknown = 5", "}"})));
    EXPECT_EQ(m_settings.GetGameInt("resolution"), 800);
    EXPECT_FALSE(m_settings.GetGameBool("avi")) << "absent from the file: registered value kept";
    EXPECT_EQ(m_settings.GetGameInt("unknown"), -1) << "not registered: ignored";

    // GetGameBool looks at the text and not at the number: true counts in capitals or small
    // letters, and "1" does not, unlike for fullscreen. Quotes are removed when the file is read,
    // so the quoted form counts as well.
    const struct {
        const char* value;
        bool avi;
    } cases[] = {{"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}, {"", false},
                 {"\"True\"", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadOne("Game", std::string("avi = ") + c.value));
        EXPECT_EQ(m_settings.GetGameBool("avi"), c.avi) << c.value;
    }
    EXPECT_EQ(m_settings.GetGameInt("resolution"), 800) << "kept from the file before";
}

TEST_F(SettingsTest, GameValueLookupsAndEdges) {
    EXPECT_EQ(m_settings.GetGameInt("x"), -1);
    EXPECT_FALSE(m_settings.GetGameBool("x"));
    m_settings.RegisterGameKey(nullptr);
    m_settings.RegisterGameKey("Speed");
    // This name differs from the one before only in case. Setting and reading both stop at the
    // first match, so the second record plays no part below.
    m_settings.RegisterGameKey("speed");
    EXPECT_EQ(m_settings.GetGameInt("speed"), 0) << "registered with an empty value";

    // The number need not come first: the search passes over "fast " to 12 and ignores the 30.
    const yString fast("fast 12, 30"), slow("7");
    m_settings.SetGameValue("SPEED", &fast);
    EXPECT_EQ(m_settings.GetGameInt("speed"), 12) << "the first number of the value";
    m_settings.SetGameValue("speed", &slow);
    EXPECT_EQ(m_settings.GetGameInt("Speed"), 7) << "the first record is the one set and read";
    m_settings.SetGameValue("spee", &fast);
    EXPECT_EQ(m_settings.GetGameInt("speed"), 7) << "names must match in length";
    m_settings.SetGameValue(nullptr, &fast);
    // The key stays registered, so it now reads as 0 and not as -1.
    m_settings.SetGameValue("speed", nullptr);
    EXPECT_EQ(m_settings.GetGameInt("speed"), 0) << "null value empties it";
    EXPECT_EQ(m_settings.GetGameInt(nullptr), -1);
    EXPECT_FALSE(m_settings.GetGameBool(nullptr));

    // A registered key that the file has twice takes the first value.
    ASSERT_TRUE(LoadText(Lines({"Game", "{", "speed = 3", "speed = 4", "}"})));
    EXPECT_EQ(m_settings.GetGameInt("speed"), 3);
}

TEST(SettingsInstance, IsClearedByTheObjectItPointsTo) {
    // Relies on no other test leaving an instance behind.
    EXPECT_EQ(ySettings::Instance(), nullptr);
    std::unique_ptr<ySettings> settings(new ySettings);
    ySettings::SetInstance(settings.get());
    EXPECT_EQ(ySettings::Instance(), settings.get());
    {
        // Its destructor must leave the instance alone, as the instance is another object; only
        // the destructor of settings, called by reset, may clear it.
        ySettings other;
    }
    EXPECT_EQ(ySettings::Instance(), settings.get());
    settings.reset();
    EXPECT_EQ(ySettings::Instance(), nullptr);
}

// The controller selection over a real yInputDevices with two SDL joysticks.
class ControllerSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_joysticks.Available()) << m_joysticks.Error();
        // Counts the machine's own joysticks before adding two, so that the tests can mask them.
        // The device list is created afterwards and must hold the keyboard, those m_real joysticks
        // and the two new ones, hence m_real + 3.
        m_real = m_joysticks.Count();
        ASSERT_TRUE(m_joysticks.Attach(2, 4, 0));
        ASSERT_TRUE(m_joysticks.Attach(2, 4, 0));
        m_devices.reset(new yInputDevices);
        ASSERT_EQ(m_devices->GetDeviceCount(), static_cast<uint32_t>(m_real + 3));
        yInputDevices::SetInstance(m_devices.get());
    }
    // Runs before the members are destroyed, so the instance does not outlive the list it points
    // to.
    void TearDown() override { yInputDevices::SetInstance(nullptr); }

    // "K" or "k" for the keyboard, then "J"/"j" per joystick: capital when enabled.
    std::string Enabled() const {
        std::string s;
        for (uint32_t i = 0; i < m_devices->GetDeviceCount(); ++i) {
            const yInputDevice* d = m_devices->GetDevice(i);
            const char c = d->kind == YID_KEYBOARD ? 'k' : 'j';
            s += d->enabled ? static_cast<char>(c - 32) : c;
        }
        return s;
    }
    // The expected pattern for the attached joysticks, after the machine's own.
    std::string Expect(const std::string& keyboard, const std::string& ours) const {
        return keyboard + std::string(m_real, '?') + ours;
    }
    // Enabled() with the machine's own joysticks shown as "?".
    std::string Got() const {
        std::string s = Enabled();
        // Position 0 is the keyboard and 1 to m_real are the machine's own, whose state is not
        // compared. With one such joystick, "KJJj" becomes "K?Jj".
        for (int i = 1; i <= m_real; ++i) s[i] = '?';
        return s;
    }

    // Declared before m_devices and therefore destroyed after it, so this object outlives the
    // device list built on its joysticks.
    yTestJoysticks m_joysticks;
    std::unique_ptr<yInputDevices> m_devices;
    int m_real = 0;
    yTestDir m_dir;
};

TEST_F(ControllerSelectionTest, StateChoosesTheEnabledJoysticks) {
    const struct {
        const char* name;
        int32_t state;
        int32_t device;  // relative to the first attached joystick's list position
        const char* joysticks;
    } cases[] = {
        {"state 2: all", 2, 0, "JJ"},
        {"state 0: none", 0, 0, "jj"},
        {"state 1: none", 1, 0, "jj"},
        {"state 3, first", 3, 0, "Jj"},
        {"state 3, second", 3, 1, "jJ"},
        {"state 3, the keyboard's position", 3, -1, "jj"},
        {"state 3, past the list", 3, 2, "jj"},
        {"state 17: none", 17, 0, "jj"},
    };
    for (const auto& c : cases) {
        ySettings settings;
        // All start enabled, so a small j in the result must come from the selection.
        for (uint32_t i = 0; i < m_devices->GetDeviceCount(); ++i) m_devices->SetDeviceEnabled(i, true);
        // Through the file for device_number, so that it is read as the framework reads it.
        ASSERT_TRUE(m_dir.Write("s.txt", Lines({"GameController", "{",
                                               "device_number = " + std::to_string(m_real + 1 + c.device),
                                               "}"})));
        ASSERT_TRUE(settings.Load(m_dir.File("s.txt").c_str()));
        // Set after Load, because Load would turn 17 into 2.
        settings.SetControllerState(c.state);
        // Position m_real is the keyboard's 0 only when the machine has no joysticks; otherwise it
        // is the machine's last joystick. Either way both attached ones end up disabled.
        if (c.device == -1) {
            EXPECT_EQ(settings.GetControllerDevice(), m_real);
        }
        settings.ApplyControllerSelection();
        EXPECT_EQ(Got(), Expect("K", c.joysticks))
            << c.name << ": expected " << Expect("K", c.joysticks) << ", got " << Got();
    }
}

TEST_F(ControllerSelectionTest, TheSettingsFileSelectsTheFirstJoystick) {
    ySettings settings;
    ASSERT_TRUE(m_dir.Write("s.txt", Lines({"GameController", "{", "state = 3",
                                           "device_number = " + std::to_string(m_real + 1), "}"})));
    ASSERT_TRUE(settings.Load(m_dir.File("s.txt").c_str()));
    settings.ApplyControllerSelection();
    EXPECT_EQ(Got(), Expect("K", "Jj"));
}

TEST_F(ControllerSelectionTest, TheKeyboardIsNeverChanged) {
    ySettings settings;
    // Tried both ways: enabling all joysticks must not enable the keyboard, and disabling them all
    // must not disable it.
    m_devices->SetDeviceEnabled(0, false);
    settings.SetControllerState(2);
    settings.ApplyControllerSelection();
    EXPECT_EQ(Got(), Expect("k", "JJ"));
    m_devices->SetDeviceEnabled(0, true);
    settings.SetControllerState(0);
    settings.ApplyControllerSelection();
    EXPECT_EQ(Got(), Expect("K", "jj"));
}

TEST_F(ControllerSelectionTest, WithoutInputDevicesNothingHappens) {
    // Only the shared pointer is cleared; m_devices still lives, so Got can show that nothing
    // changed from the all-enabled start.
    yInputDevices::SetInstance(nullptr);
    ySettings settings;
    settings.SetControllerState(0);
    settings.ApplyControllerSelection();
    EXPECT_EQ(Got(), Expect("K", "JJ"));
}

}  // namespace
