// Fuzzes the program settings as the framework reads them: the input is written as
// data/settings.txt in a folder of its own and loaded through ySettings::Load by the
// framework's name for it, with the application's game keys registered first. Checks
// what the settings promise whatever the file holds:
//   - the file loads (it is there and regular);
//   - the colour depth is 16, 24 or 32, the window at least 640 x 480, the controller
//     state 0 to 3, the language two characters at most;
//   - a usable depth and a usable resolution in the Video section are kept exactly;
//   - the same text with CR LF line ends turned into LF, or into CR, gives the same
//     settings (8-bit text only; UTF-16 keeps its units).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/yConfigFile.h"
#include "config/ySettings.h"
#include "yFuzzPaths.h"

namespace {

std::string g_folder;                               // private working folder of the fuzzer
const char* const kDiskName = "data/settings.txt";  // where the input is written
const char* const kName = "data\\settings.txt";     // the name the framework loads it by

void RemoveFolder() {
    std::remove(kDiskName);
    rmdir("data");
    if (!g_folder.empty() && chdir("/") == 0) rmdir(g_folder.c_str());
}

std::string Text(const yString& s) { return s.CStr() ? std::string(s.CStr(), s.Length()) : std::string(); }

// Every field the settings hold, as one comparable text.
std::string Fields(ySettings& s) {
    std::string out;
    out += s.IsFullscreen() ? "F1" : "F0";
    out += "|" + std::to_string(s.GetBitsPerPixel()) + "|" + std::to_string(s.GetWidth()) + "x" +
           std::to_string(s.GetHeight());
    out += "|" + Text(s.GetTitle()) + "|" + Text(s.GetIconFile());
    out += "|" + std::to_string(s.GetSoundLevel()) + "|" + std::to_string(s.GetMusicLevel());
    out += "|" + std::to_string(s.GetControllerState()) + "|" + std::to_string(s.GetControllerDevice());
    out += "|" + std::string(s.GetLanguage(), 2);
    out += "|" + std::to_string(s.GetGameBool("avi")) + "|" + std::to_string(s.GetGameInt("resolution"));
    return out;
}

// Writes bytes as the settings file and loads them as the framework does.
std::string Load(const std::string& bytes, ySettings& settings) {
    FILE* out = std::fopen(kDiskName, "wb");
    if (!out) abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) abort();
    std::fclose(out);
    settings.RegisterGameKey("avi");
    settings.RegisterGameKey("resolution");
    const yString avi("false"), resolution("640");
    settings.SetGameValue("avi", &avi);
    settings.SetGameValue("resolution", &resolution);
    if (!settings.Load(kName)) abort();  // the file is there and regular
    return Fields(settings);
}

std::string Replace(const std::string& bytes, const std::string& from, const std::string& to) {
    std::string out;
    size_t at = 0;
    for (size_t found; (found = bytes.find(from, at)) != std::string::npos; at = found + from.size())
        out += bytes.substr(at, found - at) + to;
    return out + bytes.substr(at);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    yFuzzResolvePaths(argc, argv);
    char folder[] = "/tmp/pg-settings-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0 || mkdir("data", 0700) != 0) abort();
    g_folder = folder;
    atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    ySettings settings;
    const std::string fields = Load(bytes, settings);
    const uint8_t bits = settings.GetBitsPerPixel();
    if (bits != 16 && bits != 24 && bits != 32) abort();
    if (settings.GetWidth() < 640 || settings.GetHeight() < 480) abort();
    if (settings.GetControllerState() < 0 || settings.GetControllerState() > 3) abort();
    if (std::strlen(settings.GetLanguage()) > 2) abort();

    // What the file asks for, read by the parser alone: a usable value is kept as it is.
    yConfigFile file;
    if (!file.Load(kName, 0)) abort();
    if (yConfigSection* video = file.FindSection("Video", nullptr)) {
        if (file.HasKey(video, "bit_per_pixel")) {
            const int32_t asked = file.GetInt(video, "bit_per_pixel");
            if ((asked == 16 || asked == 24 || asked == 32) && bits != asked) abort();
        }
        if (file.HasKey(video, "resolution")) {
            const yString* value = file.GetValue(video, "resolution");
            const int32_t w = value->GetIntField(0), h = value->GetIntField(1);
            const bool usable = w >= 640 && w <= 65535 && h >= 480 && h <= 65535;
            if (usable && (settings.GetWidth() != w || settings.GetHeight() != h)) abort();
            if (!usable && (settings.GetWidth() != 640 || settings.GetHeight() != 480)) abort();
        }
    }

    // The line-end forms read alike.
    const bool wide = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    if (!wide && bytes.find("\r\n") != std::string::npos) {
        for (const char* end : {"\n", "\r"}) {
            ySettings other;
            if (Load(Replace(bytes, "\r\n", end), other) != fields) abort();
        }
    }
    return 0;
}
