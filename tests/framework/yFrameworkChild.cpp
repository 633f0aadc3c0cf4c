// A small program on the framework for the exit-code tests: it runs the real entry
// function with an application that ends after its first frame. Environment:
//   PG_CHILD_DECLINE=1   the start-up hook declines
// After a declined start it checks that nothing of the system came up (exit 99 if
// something did).
#include <SDL.h>

#include <cstdlib>

#include "framework/yAppConfig.h"
#include "framework/yApplication.h"
#include "framework/yFramework.h"
#include "framework/yMain.h"

namespace {

bool applicationCreated = false;

class yQuickApplication : public yApplication {
public:
    void Init() override {}
    void Frame() override { yFramework::Instance()->quit = true; }
    void HandleEvent(SDL_Event*) override {}
};

bool ChildPreStart() {
    const char* decline = std::getenv("PG_CHILD_DECLINE");
    return !(decline && decline[0] == '1');
}

}  // namespace

const yAppConfig appConfig = {true, ChildPreStart, "resource.dat", "data\\settings.txt", nullptr};

yApplication* CreateApplication() {
    applicationCreated = true;
    return new yQuickApplication;
}

int main(int argc, char** argv) {
    int rc = yMain(argc, argv);
    if (!ChildPreStart() && (SDL_WasInit(SDL_INIT_EVERYTHING) != 0 || applicationCreated ||
                             yFramework::Instance() != nullptr))
        return 99;
    return rc;
}
