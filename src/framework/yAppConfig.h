#pragma once

class ySettings;

// The application's fixed choices, read by the entry function and the framework
// constructor. Every application defines exactly one record named appConfig.
struct yAppConfig {
    bool windowFrame;                              // window-frame argument of yGfx::Init
    bool (*preStart)();                            // start-up hook; false: nothing starts, exit 0
    const char* archiveName;                       // resource archive, e.g. "resource.dat"
    const char* settingsFile;                      // settings file, e.g. "data\\settings.txt"
    bool (*registerGameDefaults)(ySettings* settings);  // game keys before the settings load
};

// Defined by the application.
extern const yAppConfig appConfig;
