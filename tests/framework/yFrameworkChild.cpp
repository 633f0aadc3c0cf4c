// A small program on the framework for the exit-code tests: it runs the real entry
// function with an application that ends after its first frame. Environment:
//   PG_CHILD_DECLINE=1       the start-up hook declines
//   PG_CHILD_NO_MUTEX=1      the framework's event mutex cannot be created
//   PG_CHILD_NO_FRAMEWORK=1  the framework object cannot be allocated
//   PG_CHILD_ALARM=<s>       the process is ended by SIGALRM after s seconds, so that a
//                            start-up that blocks ends as a failure instead of hanging
//   PG_CHILD_ARGUMENTS=1     the application writes the framework's arguments to standard
//                            error, one "argument <n>: <text>" line each
// After a declined start it checks that nothing of the system came up (exit 99 if
// something did).
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/yAppConfig.h"
#include "framework/yApplication.h"
#include "framework/yFramework.h"
#include "framework/yMain.h"

namespace {

bool applicationCreated = false;

bool EnvIs(const char* name, const char* value);

class yQuickApplication : public yApplication {
public:
    void Init() override {
        if (!EnvIs("PG_CHILD_ARGUMENTS", "1")) return;
        const std::vector<std::string>& arguments = yFramework::Instance()->Arguments();
        for (size_t i = 0; i < arguments.size(); ++i)
            std::fprintf(stderr, "argument %zu: %s\n", i, arguments[i].c_str());
        std::fprintf(stderr, "arguments: %zu\n", arguments.size());
    }
    void Frame() override { yFramework::Instance()->quit = true; }
    void HandleEvent(SDL_Event*) override {}
};

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

bool ChildPreStart() { return !EnvIs("PG_CHILD_DECLINE", "1"); }

}  // namespace

// The framework's calls, linked through -Wl,--wrap so that the child can make them fail.
extern "C" SDL_mutex* __real_SDL_CreateMutex();
extern "C" SDL_mutex* __wrap_SDL_CreateMutex() {
    if (EnvIs("PG_CHILD_NO_MUTEX", "1")) {
        SDL_SetError("no mutex for this test");
        return nullptr;
    }
    return __real_SDL_CreateMutex();
}

// operator new(size_t, const std::nothrow_t&): the framework object is the one
// allocation of its size that the entry function makes before anything else.
extern "C" void* __real__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept;
extern "C" void* __wrap__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept {
    if (size == sizeof(yFramework) && EnvIs("PG_CHILD_NO_FRAMEWORK", "1")) return nullptr;
    return __real__ZnwmRKSt9nothrow_t(size, tag);
}

const yAppConfig appConfig = {true, ChildPreStart, "resource.dat", "data\\settings.txt", nullptr};

yApplication* CreateApplication() {
    applicationCreated = true;
    return new yQuickApplication;
}

int main(int argc, char** argv) {
    if (const char* seconds = std::getenv("PG_CHILD_ALARM")) alarm(static_cast<unsigned>(std::atoi(seconds)));
    int rc = yMain(argc, argv);
    if (!ChildPreStart() && (SDL_WasInit(SDL_INIT_EVERYTHING) != 0 || applicationCreated ||
                             yFramework::Instance() != nullptr))
        return 99;
    return rc;
}
