/*
 * Gives the framework the start-up table and the application it asks for, and turns its calls into
 * records and optional hooks in one shared script. A test resets and fills the script, runs the
 * framework, then reads back what was called and in what order.
 */
#include "yTestApp.h"

#include "framework/yAppConfig.h"

namespace {

// Built on first use and kept until the process ends, so the records outlive the application,
// whose destructor still writes to them.
yTestAppScript& Script() {
    static yTestAppScript script;
    return script;
}

bool IsWindowEvent(Uint8 type) {
    return type == SDL_ACTIVEEVENT || type == SDL_VIDEOEXPOSE || type == SDL_VIDEORESIZE ||
           type == SDL_SYSWMEVENT;
}

class yTestApplication : public yApplication {
public:
    ~yTestApplication() override {
        Script().destroyed++;
        Script().calls.push_back("destroy");
        if (Script().onDestroy) Script().onDestroy();
    }
    void Init() override {
        Script().inits++;
        Script().calls.push_back("init");
        if (Script().onInit) Script().onInit();
    }
    void Frame() override {
        // The hook gets the count before the increment: the first call passes 0 while frames
        // already reads 1.
        int pass = Script().frames++;
        Script().calls.push_back("frame");
        if (Script().onFrame) Script().onFrame(pass);
    }
    void HandleEvent(SDL_Event* event) override {
        if (IsWindowEvent(event->type)) return;
        Script().events.push_back(*event);
        Script().calls.push_back("event");
        if (Script().onEvent) Script().onEvent(event);
    }
};

bool TestPreStart() { return Script().preStart ? Script().preStart() : true; }

bool TestRegisterDefaults(ySettings* settings) {
    if (Script().registerDefaults) Script().registerDefaults(settings);
    return true;
}

}  // namespace

const yAppConfig appConfig = {true, TestPreStart, "resource.dat", "data\\settings.txt",
                              TestRegisterDefaults};

yApplication* CreateApplication() {
    Script().calls.push_back("create");
    if (Script().onCreate) Script().onCreate();
    // Tested after the hook, so onCreate can still set it; "create" is recorded even when null is
    // returned.
    if (Script().createNothing) return nullptr;
    return new yTestApplication;
}

yTestAppScript& TestApp() { return Script(); }
// Replaces hooks and records together, while references from TestApp stay valid. Calling it inside
// a hook would destroy the function that is running.
void ResetTestApp() { Script() = yTestAppScript(); }

std::string TestSettings(const std::string& resolution, int bits, bool fullscreen,
                         const std::string& extraVideo) {
    std::string s = "Video\r\n{\r\n";
    s += std::string("fullscreen = ") + (fullscreen ? "true" : "false") + "\r\n";
    s += "bit_per_pixel = " + std::to_string(bits) + "\r\n";
    s += "resolution = " + resolution + "\r\n";
    s += "titel = Framework Test\r\n";
    s += extraVideo;
    s += "}\r\n";
    return s;
}
