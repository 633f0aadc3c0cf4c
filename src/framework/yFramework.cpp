#include "framework/yFramework.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "config/yConfigFile.h"
#include "config/ySettings.h"
#include "core/yLog.h"
#include "core/yString.h"
#include "framework/yAppConfig.h"
#include "framework/yApplication.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gfx/yGfxTextHooks.h"
#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurface_SDL.h"
#include "input/yInputDevices.h"
#include "resources/yFile.h"
#include "resources/ySTF.h"
#include "text/yTextHooks.h"

namespace {

yFramework* activeFramework = nullptr;  // the process-wide framework

constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 4;
constexpr uint32_t kMaxLanguages = 999;
const char* const kVersionFile = "data\\version.txt";

// SDL's video drivers that show no window on the user's screen. SDL falls back to
// "offscreen" by itself when no X display can be opened; a start on any of them would
// run unseen, with no input, until killed.
const char* const kWindowlessDrivers[] = {"offscreen", "dummy", "evdev"};

bool IsWindowlessDriver(const char* name) {
    for (const char* windowless : kWindowlessDrivers)
        if (std::strcmp(name, windowless) == 0) return true;
    return false;
}

// Copies the first two characters of value (a missing one reads as zero) and a zero.
void CopyCode(char* out, const yString* value) {
    out[0] = value ? value->GetAt(0) : 0;
    out[1] = value ? value->GetAt(1) : 0;
    out[2] = 0;
}

}  // namespace

yFramework* yFramework::Instance() { return activeFramework; }
void yFramework::SetInstance(yFramework* framework) { activeFramework = framework; }

yFramework::yFramework()
    : mouseX(0),
      mouseY(0),
      mouseMotionX(0),
      mouseMotionY(0),
      leftButtonDown(false),
      leftButtonPressed(false),
      rightButtonDown(false),
      rightButtonPressed(false),
      mouseButtonSeen(false),
      arrowLeft(false),
      arrowRight(false),
      arrowUp(false),
      arrowDown(false),
      quit(false),
      eventMutex(nullptr),
      languageCode{' ', ' ', 0},
      languageCount(0),
      languageTable(nullptr),
      fullscreen(true),
      bitsPerPixel(16),
      width(640),
      height(480) {
    yLog("yFramework:yFramework, initializing yFramework v%d.%d", kVersionMajor, kVersionMinor);
    LoadArchive();
    LoadLanguages();
    LoadSettings();
    InitSDL();
    NameWindow();
    InitGraphics();
    InitInput();

    // Frame timer, then the event mutex; the input state starts afresh.
    timer = std::make_unique<yTimer>();
    yTimer::SetInstance(timer.get());
    eventMutex = SDL_CreateMutex();
    mouseX = 320;
    mouseY = 240;
    leftButtonDown = leftButtonPressed = false;
    rightButtonDown = rightButtonPressed = false;
    mouseButtonSeen = false;
    arrowLeft = arrowRight = arrowUp = arrowDown = false;
    quit = false;
}

void yFramework::LoadArchive() {
    // The archive is made active whatever the outcome: a missing archive leaves it
    // empty and every file comes from disk.
    archive = std::make_unique<ySTF>();
    archive->Load(appConfig.archiveName, 0);
    ySTF::SetInstance(archive.get());
}

void yFramework::LoadLanguages() {
    // The archive's copy of the version file wins over a disk copy.
    yConfigFile version;
    if (!version.Load(kVersionFile, YF_READ | YF_PREFER_ARCHIVE)) return;
    yConfigSection* section = version.FindSection("Language", nullptr);
    if (!section) return;

    if (version.HasKey(section, "language")) CopyCode(languageCode, version.GetValue(section, "language"));
    if (!version.HasKey(section, "language_count")) return;

    // Compared as unsigned: a negative count is as out of range as a huge one.
    uint32_t count = static_cast<uint32_t>(version.GetInt(section, "language_count"));
    if (count == 0) return;
    if (count > kMaxLanguages) count = kMaxLanguages;
    languageTable = new (std::nothrow) char[count * 3]();
    if (!languageTable) return;
    languageCount = count;

    yString key;
    for (uint32_t i = 0; i < languageCount; ++i) {
        key.Format("language_%03d", static_cast<int>(i));
        if (version.HasKey(section, key.CStr()))
            CopyCode(languageTable + i * 3, version.GetValue(section, key.CStr()));
    }
}

void yFramework::LoadSettings() {
    settings = std::make_unique<ySettings>();
    ySettings::SetInstance(settings.get());
    if (appConfig.registerGameDefaults) appConfig.registerGameDefaults(settings.get());
    settings->Load(appConfig.settingsFile);
    fullscreen = settings->IsFullscreen();
    bitsPerPixel = settings->GetBitsPerPixel();
    width = settings->GetWidth();
    height = settings->GetHeight();
}

void yFramework::InitSDL() {
    // Audio is initialised as the system always did, but never used. A machine
    // without a working audio back-end must still start the tool, so audio comes up
    // as a subsystem of its own after timer and video, and its failure is only
    // logged. (SDL 1.2 on SDL2 cannot retry a failed SDL_Init: a second call reports
    // success without starting anything.)
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        yLog("yFramework:yFramework, Could not initialize SDL!");
        AbortStartup();
    }
    // A video driver without windows is no display for the tool: the start fails as
    // when SDL cannot start at all.
    char driver[32] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver) || IsWindowlessDriver(driver)) {
        yLog("yFramework:yFramework, video driver '%s' shows no window", driver);
        yLog("yFramework:yFramework, Could not initialize SDL!");
        AbortStartup();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        yLog("yFramework:yFramework, SDL audio unavailable (%s), starting without it", SDL_GetError());
}

void yFramework::KeepWindowHandle() {
    // What SDL reports now; no window yet means no handle, never a stale one.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window)
        yNativeWindow::Set(info.info.x11.display, info.info.x11.window);
    else
        yNativeWindow::Set(nullptr, 0);
}

void yFramework::NameWindow() {
    // Native window handle for the display back-end and the application's cursor.
    KeepWindowHandle();

    SDL_EnableUNICODE(1);
    yString title = settings->GetTitle();
    SDL_WM_SetCaption(title.CStr() ? title.CStr() : "", nullptr);

    // The icon goes through a temporary surface object; SDL keeps its own copy.
    yString iconFile = settings->GetIconFile();
    if (iconFile.Length() == 0) return;
    ySurface_SDL icon;
    if (icon.Load(iconFile.CStr()) && icon.GetSDLSurface()) SDL_WM_SetIcon(icon.GetSDLSurface(), nullptr);
}

void yFramework::InitGraphics() {
    yGfx::SetTextHooks(yTextHooks());
    gfx = std::make_unique<yGfx_SDL_DirectX>();
    yGfx::SetInstance(gfx.get());
    if (!gfx->Init(width, height, bitsPerPixel, fullscreen, appConfig.windowFrame)) AbortStartup();
    // Under X11 SDL makes its window with the video mode, so the handle is known only
    // now; it is taken again.
    KeepWindowHandle();
}

void yFramework::InitInput() {
    inputDevices = std::make_unique<yInputDevices>();
    yInputDevices::SetInstance(inputDevices.get());
    if (inputDevices->GetDeviceCount() > 1)
        settings->ApplyControllerSelection();
    else
        settings->SetControllerState(0);
}

void yFramework::AbortStartup() {
    // Whatever exists at this point of start-up goes, in the shutdown's order.
    settings.reset();
    ySettings::SetInstance(nullptr);
    archive.reset();
    ySTF::SetInstance(nullptr);
    delete[] languageTable;
    languageTable = nullptr;
    languageCount = 0;
    FreeEvents(postedEvents);
    FreeEvents(eventQueue);
    postedEvents.Clear();
    eventQueue.Clear();
    gfx.reset();
    yGfx::SetInstance(nullptr);
    SDL_Quit();
    yNativeWindow::Set(nullptr, 0);
    std::exit(1);
}

yFramework::~yFramework() {
    settings.reset();
    ySettings::SetInstance(nullptr);
    inputDevices.reset();
    yInputDevices::SetInstance(nullptr);
    archive.reset();
    ySTF::SetInstance(nullptr);
    if (eventMutex) SDL_DestroyMutex(eventMutex);
    eventMutex = nullptr;
    FreeEvents(postedEvents);
    FreeEvents(eventQueue);
    timer.reset();
    yTimer::SetInstance(nullptr);
    gfx.reset();
    yGfx::SetInstance(nullptr);
    delete[] languageTable;
    languageTable = nullptr;
    languageCount = 0;
    SDL_Quit();
    // SDL closed the display connection: the handle must not outlive it.
    yNativeWindow::Set(nullptr, 0);
    postedEvents.Clear();
    eventQueue.Clear();
}

const char* yFramework::GetLanguage(uint32_t i) const {
    return i < languageCount ? languageTable + i * 3 : nullptr;
}

void yFramework::FreeEvents(yArray& table) {
    yArrayIter it;
    for (void* e = table.IterFirst(it); e; e = table.IterNext(it)) {
        table.Release(it.current);
        delete static_cast<SDL_Event*>(e);
    }
}

void yFramework::Run() {
    application.reset(CreateApplication());
    if (!application) return;
    application->Init();
    while (!quit) {
        timer->Update();
        leftButtonPressed = false;
        rightButtonPressed = false;
        Event_Process();
        application->Frame();
    }
    application.reset();
}

bool yFramework::Event_Post(const SDL_Event* event) {
    if (!event) return false;
    SDL_Event* copy = new (std::nothrow) SDL_Event;
    if (!copy) return false;
    std::memcpy(copy, event, sizeof(SDL_Event));
    if (SDL_mutexP(eventMutex) != 0) {
        yLog("yFramework:Event_Post, failed to lock event mutex!");
        delete copy;
        return false;
    }
    bool posted = postedEvents.Add(copy) >= 0;
    SDL_mutexV(eventMutex);
    if (!posted) delete copy;
    return posted;
}

void yFramework::Event_Process() {
    // 1. Posted events join the queue, under the mutex.
    if (SDL_mutexP(eventMutex) != 0) {
        yLog("yFramework:Event_Process, failed to lock event mutex!");
        return;
    }
    yArrayIter it;
    for (void* e = postedEvents.IterFirst(it); e; e = postedEvents.IterNext(it)) {
        int id = eventQueue.ClaimId(eventQueue.Count());
        if (id < 0) continue;  // stays posted for a later pass, not lost
        eventQueue.Set(id, e);
        postedEvents.Release(it.current);
    }
    if (SDL_mutexV(eventMutex) != 0) {
        yLog("yFramework:Event_Process, failed to unlock event mutex!");
        return;
    }

    // 2. SDL's pending events.
    Event_ManualPoll();

    // 3. Dispatch in arrival order: input state, input devices, application.
    for (void* e = eventQueue.IterFirst(it); e; e = eventQueue.IterNext(it)) {
        SDL_Event* event = static_cast<SDL_Event*>(e);
        if (TrackInput(*event)) {
            bool consumed = inputDevices && inputDevices->HandleEvent(event);
            if (!consumed && application) application->HandleEvent(event);
        }
        eventQueue.Release(it.current);
        delete event;
    }
}

void yFramework::Event_ManualPoll() {
    SDL_Event polled;
    while (SDL_PollEvent(&polled)) {
        if (polled.type == SDL_QUIT) {
            quit = true;
            return;
        }
        SDL_Event* copy = new (std::nothrow) SDL_Event;
        if (!copy) {
            yLog("yFramework:Event_ManualPoll, unable to alloc memory for SDL_Event!");
            return;
        }
        std::memcpy(copy, &polled, sizeof(SDL_Event));
        int id = eventQueue.ClaimId(eventQueue.Count());
        if (id < 0) {
            yLog("yFramework:Event_ManualPoll, failed to add event to ID array!");
            delete copy;
            continue;
        }
        eventQueue.Set(id, copy);
    }
}

namespace {

// The arrow keys and the input-state field each one holds.
struct ArrowKey {
    SDLKey key;
    bool yFramework::*field;
};
const ArrowKey kArrowKeys[] = {
    {SDLK_LEFT, &yFramework::arrowLeft},
    {SDLK_RIGHT, &yFramework::arrowRight},
    {SDLK_UP, &yFramework::arrowUp},
    {SDLK_DOWN, &yFramework::arrowDown},
};

}  // namespace

bool yFramework::TrackInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            for (const ArrowKey& arrow : kArrowKeys)
                if (event.key.keysym.sym == arrow.key) this->*arrow.field = (event.type == SDL_KEYDOWN);
            return true;
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& m = event.motion;
            mouseX = static_cast<int16_t>(m.x);
            mouseY = static_cast<int16_t>(m.y);
            // The horizontal sum restarts when the direction reverses; the vertical
            // one does not. All in 16 bits.
            if ((m.xrel > 0 && mouseMotionX < 0) || (m.xrel < 0 && mouseMotionX > 0)) mouseMotionX = 0;
            mouseMotionX = static_cast<int16_t>(mouseMotionX + m.xrel);
            mouseMotionY = static_cast<int16_t>(mouseMotionY + m.yrel);
            return m.xrel != 0 || m.yrel != 0;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            mouseButtonSeen = true;
            if (event.button.button == SDL_BUTTON_LEFT) {
                leftButtonDown = down;
                if (down) leftButtonPressed = true;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                rightButtonDown = down;
                if (down) rightButtonPressed = true;
            }
            return true;
        }
        default:
            return true;
    }
}
