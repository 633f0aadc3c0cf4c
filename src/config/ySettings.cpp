#include "config/ySettings.h"

#include <new>

#include "config/yConfigFile.h"
#include "core/yLog.h"
#include "input/yInputDevices.h"

namespace {

ySettings* s_instance = nullptr;  // the process-wide program settings, or null

constexpr uint16_t kMinWidth = 640;   // smallest window the program accepts
constexpr uint16_t kMinHeight = 480;
constexpr int32_t kMaxExtent = 65535;  // the largest width or height the fields hold
constexpr uint8_t kFallbackBits = 32;  // the depth taken for one the display cannot use

// The colour depths the display back-end draws in.
bool IsUsableDepth(int32_t bits) { return bits == 16 || bits == 24 || bits == 32; }
const char* const kDefaultIcon = "data/gfx/icon.bmp";

}  // namespace

ySettings* ySettings::Instance() { return s_instance; }

void ySettings::SetInstance(ySettings* settings) { s_instance = settings; }

ySettings::ySettings() { SetDefaults(); }

ySettings::~ySettings() {
    // Deleting records during the walk works because Next reads the list's nodes, not the records;
    // Clear then frees the nodes.
    for (void* p = m_gameKeys.First(); p; p = m_gameKeys.Next()) delete static_cast<GameKey*>(p);
    m_gameKeys.Clear();
    // Another object may have been set as the instance; the test leaves its pointer alone.
    if (s_instance == this) s_instance = nullptr;
}

void ySettings::SetDefaults() {
    m_fullscreen = true;
    m_bitsPerPixel = 16;
    m_width = kMinWidth;
    m_height = kMinHeight;
    m_title.Clear();
    m_iconFile.Assign(kDefaultIcon);
    m_soundLevel = 3;
    m_musicLevel = 2;
    m_controllerState = kControllerAll;
    m_controllerDevice = 0;
    m_language[0] = 'U';
    m_language[1] = 'S';
    m_language[2] = 0;
}

bool ySettings::Load(const char* path) {
    SetDefaults();
    yConfigFile file;
    if (!file.Load(path, 0)) return false;

    if (yConfigSection* video = file.FindSection("Video", nullptr)) {
        if (file.HasKey(video, "fullscreen")) m_fullscreen = file.GetBool(video, "fullscreen");
        if (file.HasKey(video, "bit_per_pixel")) {
            // Any other depth fails the display or draws wrongly: the best one is taken.
            const int32_t bits = file.GetInt(video, "bit_per_pixel");
            if (IsUsableDepth(bits)) {
                m_bitsPerPixel = static_cast<uint8_t>(bits);
            } else {
                yLog("ySettings:Load, bit_per_pixel %d is not 16, 24 or 32, using %d!", static_cast<int>(bits),
                     kFallbackBits);
                m_bitsPerPixel = kFallbackBits;
            }
        }
        if (file.HasKey(video, "resolution")) {
            // A number that does not fit its 16-bit field (a negative one among them)
            // counts as below the minimum, rather than wrapping to some other size.
            const yString resolution(file.GetValue(video, "resolution"));
            const int32_t width = resolution.GetIntField(0);
            const int32_t height = resolution.GetIntField(1);
            if (width < 0 || width > kMaxExtent || height < 0 || height > kMaxExtent) {
                yLog("ySettings:Load, resolution %d,%d does not fit 0..%d, using %dx%d!", static_cast<int>(width),
                     static_cast<int>(height), kMaxExtent, kMinWidth, kMinHeight);
                m_width = kMinWidth;
                m_height = kMinHeight;
            } else if (width < kMinWidth || height < kMinHeight) {
                yLog("ySettings:Load, resolution %d,%d is below %dx%d, using %dx%d!", static_cast<int>(width),
                     static_cast<int>(height), kMinWidth, kMinHeight, kMinWidth, kMinHeight);
                m_width = kMinWidth;
                m_height = kMinHeight;
            } else {
                m_width = static_cast<uint16_t>(width);
                m_height = static_cast<uint16_t>(height);
            }
        }
        if (file.HasKey(video, "titel")) m_title.Assign(file.GetValue(video, "titel"));
        if (file.HasKey(video, "icon")) m_iconFile.Assign(file.GetValue(video, "icon"));
    }

    if (yConfigSection* audio = file.FindSection("Audio", nullptr)) {
        if (file.HasKey(audio, "volume_sound")) m_soundLevel = file.GetInt(audio, "volume_sound");
        if (file.HasKey(audio, "volume_music")) m_musicLevel = file.GetInt(audio, "volume_music");
    }

    if (yConfigSection* controller = file.FindSection("GameController", nullptr)) {
        if (file.HasKey(controller, "state")) {
            const int32_t state = file.GetInt(controller, "state");
            if (state >= 0 && state <= kControllerMax) m_controllerState = state;
        }
        if (file.HasKey(controller, "device_number")) {
            m_controllerDevice = file.GetInt(controller, "device_number");
        }
    }

    if (yConfigSection* language = file.FindSection("Language", nullptr)) {
        if (file.HasKey(language, "language")) {
            const yString* value = file.GetValue(language, "language");
            m_language[0] = value->GetAt(0);
            m_language[1] = value->GetAt(1);
            m_language[2] = 0;
        }
    }

    if (yConfigSection* game = file.FindSection("Game", nullptr)) {
        for (void* p = m_gameKeys.First(); p; p = m_gameKeys.Next()) {
            GameKey* key = static_cast<GameKey*>(p);
            if (file.HasKey(game, key->name.CStr())) {
                key->value.Assign(file.GetValue(game, key->name.CStr()));
            }
        }
    }
    return true;
}

void ySettings::ApplyControllerSelection() {
    yInputDevices* devices = yInputDevices::Instance();
    if (!devices) return;
    for (uint32_t i = 0; i < devices->GetDeviceCount(); ++i) {
        const yInputDevice* device = devices->GetDevice(i);
        if (!device || device->kind != YID_JOYSTICK) continue;
        // i counts every device, not joysticks alone: with a keyboard at position 0 and a joystick
        // at 1, device number 1 picks the joystick. The 64-bit comparison keeps a negative device
        // number from matching any position.
        const bool enabled =
            m_controllerState == kControllerAll ||
            (m_controllerState == kControllerSelected && static_cast<int64_t>(i) == m_controllerDevice);
        devices->SetDeviceEnabled(i, enabled);
    }
}

void ySettings::RegisterGameKey(const char* name) {
    if (!name) return;
    GameKey* key = new (std::nothrow) GameKey;
    if (!key) {
        yLog("ySettings:RegisterGameKey, no memory for %s!", name);
        return;
    }
    key->name.Assign(name);
    // A record that did not get into the list has no owner, so it is freed here.
    if (!m_gameKeys.Append(key)) {
        yLog("ySettings:RegisterGameKey, no memory for %s!", name);
        delete key;
    }
}

ySettings::GameKey* ySettings::FindGameKey(const char* name) {
    if (!name) return nullptr;
    for (void* p = m_gameKeys.First(); p; p = m_gameKeys.Next()) {
        GameKey* key = static_cast<GameKey*>(p);
        if (key->name.EqualsNoCase(name)) return key;
    }
    return nullptr;
}

void ySettings::SetGameValue(const char* name, const yString* value) {
    GameKey* key = FindGameKey(name);
    if (!key) return;
    if (value) {
        key->value.Assign(value);
    } else {
        key->value.Clear();
    }
}

bool ySettings::GetGameBool(const char* name) {
    const GameKey* key = FindGameKey(name);
    // The word itself is required: "1" is false here, unlike in yConfigFile::GetBool, which tests
    // for the number 1.0.
    return key && key->value.EqualsNoCase("true");
}

int32_t ySettings::GetGameInt(const char* name) {
    const GameKey* key = FindGameKey(name);
    return key ? key->value.GetIntField(0) : -1;
}
