#pragma once

#include <cstdint>

#include "core/yList.h"
#include "core/yString.h"

// The program settings: window (fullscreen, colour depth, size, caption, icon), joystick
// selection, and the named game settings that the application registers for itself.
//
// Created by the framework and filled with defaults; the application registers its game
// keys; then Load reads "data\settings.txt". Every key of the file is optional: a key the
// file lacks keeps its default, out-of-range values are corrected (with a log line) or
// ignored.
//
// File keys, each in its section at the top level of the file:
//   Video          fullscreen, bit_per_pixel (16, 24 or 32; any other value gives 32),
//                  resolution ("w,h"; below 640x480, negative or above 65535 gives
//                  640x480), titel, icon
//   Audio          volume_sound, volume_music
//   GameController state (only 0-3 taken), device_number
//   Language       language (its first two characters)
//   Game           every registered game key
//
// Main thread only.
class ySettings {
public:
    // Controller state values (GameController "state"); 0 and 1 both enable no joystick.
    enum : int32_t {
        kControllerNone = 0,      // no joystick enabled
        kControllerAll = 2,       // every joystick enabled
        kControllerSelected = 3,  // only the joystick at list position "device_number"
        kControllerMax = 3,       // largest state the file may set
    };

    // Empty game-key list, then SetDefaults.
    ySettings();
    // Frees every game key record. Clears Instance() when it points here.
    ~ySettings();
    ySettings(const ySettings&) = delete;
    ySettings& operator=(const ySettings&) = delete;

    // Every field but the game keys to its default.
    void SetDefaults();
    // SetDefaults, then the settings file at path. False when it cannot be opened (the
    // fields then hold their defaults, the game keys their values).
    bool Load(const char* path);

    bool IsFullscreen() const { return m_fullscreen; }
    uint8_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    // Copies of the window title and the icon file name.
    yString GetTitle() const { return m_title; }
    yString GetIconFile() const { return m_iconFile; }
    int32_t GetSoundLevel() const { return m_soundLevel; }
    int32_t GetMusicLevel() const { return m_musicLevel; }
    int32_t GetControllerState() const { return m_controllerState; }
    int32_t GetControllerDevice() const { return m_controllerDevice; }
    // Two characters and a terminating zero ("US" by default).
    const char* GetLanguage() const { return m_language; }

    // Stores the controller state unchanged.
    void SetControllerState(int32_t state) { m_controllerState = state; }
    // Enables or disables every joystick of yInputDevices::Instance() by the controller
    // state: 2 all, 3 only the one at list position controller device, else none. The
    // keyboard is never changed. No input devices: nothing.
    void ApplyControllerSelection();

    // Appends a game key with an empty value. Null: nothing. A name registered twice
    // gets a second record that lookups never reach.
    void RegisterGameKey(const char* name);
    // The first game key called name (case-folded) gets a copy of value (null: empty).
    // Null name or no such key: nothing.
    void SetGameValue(const char* name, const yString* value);
    // True when the first game key called name has the value "true", case-folded.
    bool GetGameBool(const char* name);
    // The first number in the value of the first game key called name (0 when it has
    // none); -1 for a null name or an unknown key.
    int32_t GetGameInt(const char* name);

    // The process-wide program settings (null while none). The framework creates the
    // object and sets it; whoever destroys it clears it.
    static ySettings* Instance();
    static void SetInstance(ySettings* settings);

private:
    // One named game setting.
    struct GameKey {
        yString name;   // as registered
        yString value;  // registered default, or the file's value
    };
    // The first game key called name, case-folded; null for a null name or none.
    GameKey* FindGameKey(const char* name);

    bool m_fullscreen = true;         // Video "fullscreen"
    uint8_t m_bitsPerPixel = 16;      // Video "bit_per_pixel": 16, 24 or 32
    uint16_t m_width = 640;           // Video "resolution", first number
    uint16_t m_height = 480;          // Video "resolution", second number
    yString m_title;                  // Video "titel"
    yString m_iconFile;               // Video "icon"
    int32_t m_soundLevel = 3;         // Audio "volume_sound" (kept, not used)
    int32_t m_musicLevel = 2;         // Audio "volume_music" (kept, not used)
    int32_t m_controllerState = kControllerAll;  // GameController "state"
    int32_t m_controllerDevice = 0;   // GameController "device_number": a device list position
    char m_language[3] = {'U', 'S', 0};  // Language "language", two characters and a zero
    yList m_gameKeys;                 // GameKey pointers, owned, in registration order
};
