#include "framework/yFramework.h"

#include <SDL_syswm.h>

#include <cstdarg>
#include <cstdio>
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
#include "gfx/yMessageBox.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurface_SDL.h"
#include "input/yInputDevices.h"
#include "resources/yDataFolders.h"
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

// A start-up failure is told to the user through the display back-end's message box,
// whose text goes to standard error as well (and only there when no box can be shown,
// as without a display), so that the user learns why nothing appeared: the log call
// discards its messages. The text begins with the window title.
void TellUser(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void TellUser(const char* format, ...) {
    const ySettings* settings = ySettings::Instance();
    const yString title = settings ? settings->GetTitle() : yString();
    char reason[768];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    char text[1024];
    std::snprintf(text, sizeof text, "%s cannot start: %s", title.Length() > 0 ? title.CStr() : "The program",
                  reason);
    yMessageBox::Show(yMessageBox::kStartupTitle, text);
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
      m_eventMutex(nullptr),
      m_languageCode{' ', ' ', 0},
      m_languageCount(0),
      m_languageTable(nullptr),
      m_fullscreen(true),
      m_bitsPerPixel(16),
      m_width(640),
      m_height(480) {
    yLog("yFramework:yFramework, initializing yFramework v%d.%d", kVersionMajor, kVersionMinor);
    LoadArchive();
    LoadLanguages();
    LoadSettings();
    InitSDL();
    NameWindow();
    InitGraphics();
    InitInput();

    // Frame timer, then the event mutex; the input state starts afresh.
    m_timer = std::make_unique<yTimer>();
    yTimer::SetInstance(m_timer.get());
    m_eventMutex = SDL_CreateMutex();
    if (!m_eventMutex) {
        // Without it no pass could take its events, not even a quit.
        yLog("yFramework:yFramework, failed to create event mutex!");
        TellUser("the event mutex cannot be created (%s)", SDL_GetError());
        AbortStartup();
    }
    mouseX = 320;
    mouseY = 240;
    leftButtonDown = leftButtonPressed = false;
    rightButtonDown = rightButtonPressed = false;
    mouseButtonSeen = false;
    arrowLeft = arrowRight = arrowUp = arrowDown = false;
    quit = false;
}

void yFramework::LoadArchive() {
    // Data files the current folder lacks come from the user's and the installed data
    // folders, read from the environment once, now.
    m_dataFolders = std::make_unique<yDataFolders>(yDataFolders::Standard());
    yDataFolders::SetInstance(m_dataFolders.get());
    // The archive is made active whatever the outcome: a missing archive leaves it
    // empty and every file comes from disk.
    m_archive = std::make_unique<ySTF>();
    m_archive->Load(appConfig.archiveName, 0);
    ySTF::SetInstance(m_archive.get());
}

void yFramework::LoadLanguages() {
    // The archive's copy of the version file wins over a disk copy.
    yConfigFile version;
    if (!version.Load(kVersionFile, YF_READ | YF_PREFER_ARCHIVE)) return;
    yConfigSection* section = version.FindSection("Language", nullptr);
    if (!section) return;

    if (version.HasKey(section, "language")) CopyCode(m_languageCode, version.GetValue(section, "language"));
    if (!version.HasKey(section, "language_count")) return;

    // Compared as unsigned: a negative count is as out of range as a huge one.
    uint32_t count = static_cast<uint32_t>(version.GetInt(section, "language_count"));
    if (count == 0) return;
    if (count > kMaxLanguages) count = kMaxLanguages;
    m_languageTable = new (std::nothrow) char[count * 3]();
    if (!m_languageTable) return;
    m_languageCount = count;

    yString key;
    for (uint32_t i = 0; i < m_languageCount; ++i) {
        key.Format("language_%03d", static_cast<int>(i));
        if (version.HasKey(section, key.CStr()))
            CopyCode(m_languageTable + i * 3, version.GetValue(section, key.CStr()));
    }
}

void yFramework::LoadSettings() {
    m_settings = std::make_unique<ySettings>();
    ySettings::SetInstance(m_settings.get());
    if (appConfig.registerGameDefaults) appConfig.registerGameDefaults(m_settings.get());
    m_settings->Load(appConfig.settingsFile);
    m_fullscreen = m_settings->IsFullscreen();
    m_bitsPerPixel = m_settings->GetBitsPerPixel();
    m_width = m_settings->GetWidth();
    m_height = m_settings->GetHeight();
}

void yFramework::InitSDL() {
    // Audio is initialised as the system always did, but never used. A machine
    // without a working audio back-end must still start the tool, so audio comes up
    // as a subsystem of its own after timer and video, and its failure is only
    // logged. (SDL 1.2 on SDL2 cannot retry a failed SDL_Init: a second call reports
    // success without starting anything.)
    // The display back-end chooses how SDL's video presents, before video starts.
    yGfx_SDL_DirectX::PrepareVideo(m_fullscreen);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        yLog("yFramework:yFramework, Could not initialize SDL!");
        TellUser("SDL does not start (%s)", SDL_GetError());
        AbortStartup();
    }
    // A video driver without windows is no display for the tool: the start fails as
    // when SDL cannot start at all.
    char driver[32] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver) || IsWindowlessDriver(driver)) {
        yLog("yFramework:yFramework, video driver '%s' shows no window", driver);
        yLog("yFramework:yFramework, Could not initialize SDL!");
        TellUser("no window can be shown (video driver '%s'); is DISPLAY set to a running X server?", driver);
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
    yString title = m_settings->GetTitle();
    SDL_WM_SetCaption(title.CStr() ? title.CStr() : "", nullptr);

    // The icon goes through a temporary surface object; SDL keeps its own copy.
    yString iconFile = m_settings->GetIconFile();
    if (iconFile.Length() == 0) return;
    ySurface_SDL icon;
    if (icon.Load(iconFile.CStr()) && icon.GetSDLSurface()) SDL_WM_SetIcon(icon.GetSDLSurface(), nullptr);
}

void yFramework::InitGraphics() {
    yGfx::SetTextHooks(yTextHooks());
    m_gfx = std::make_unique<yGfx_SDL_DirectX>();
    yGfx::SetInstance(m_gfx.get());
    // The back-end's Init tells the user itself why it failed.
    if (!m_gfx->Init(m_width, m_height, m_bitsPerPixel, m_fullscreen, appConfig.windowFrame)) AbortStartup();
    // Under X11 SDL makes its window with the video mode, so the handle is known only
    // now; it is taken again.
    KeepWindowHandle();
}

void yFramework::InitInput() {
    m_inputDevices = std::make_unique<yInputDevices>();
    yInputDevices::SetInstance(m_inputDevices.get());
    if (m_inputDevices->GetDeviceCount() > 1)
        m_settings->ApplyControllerSelection();
    else
        m_settings->SetControllerState(0);
}

void yFramework::AbortStartup() {
    // Whatever exists at this point of start-up goes, as at the shutdown.
    Teardown();
    std::exit(1);
}

yFramework::~yFramework() { Teardown(); }

void yFramework::Teardown() {
    // The shutdown's order. After a failed start the parts not made yet are null and
    // their steps do nothing.
    m_settings.reset();
    ySettings::SetInstance(nullptr);
    m_inputDevices.reset();
    yInputDevices::SetInstance(nullptr);
    m_archive.reset();
    ySTF::SetInstance(nullptr);
    m_dataFolders.reset();
    yDataFolders::SetInstance(nullptr);
    if (m_eventMutex) SDL_DestroyMutex(m_eventMutex);
    m_eventMutex = nullptr;
    FreeEvents(m_postedEvents);
    FreeEvents(m_eventQueue);
    m_timer.reset();
    yTimer::SetInstance(nullptr);
    m_gfx.reset();
    yGfx::SetInstance(nullptr);
    delete[] m_languageTable;
    m_languageTable = nullptr;
    m_languageCount = 0;
    SDL_Quit();
    // SDL closed the display connection: the handle must not outlive it.
    yNativeWindow::Set(nullptr, 0);
    m_postedEvents.Clear();
    m_eventQueue.Clear();
}

const char* yFramework::GetLanguage(uint32_t i) const {
    return i < m_languageCount ? m_languageTable + i * 3 : nullptr;
}

void yFramework::FreeEvents(yArray& table) {
    yArrayIter it;
    for (void* e = table.IterFirst(it); e; e = table.IterNext(it)) {
        table.Release(it.current);
        delete static_cast<SDL_Event*>(e);
    }
}

void yFramework::Run() {
    m_application.reset(CreateApplication());
    if (!m_application) return;
    m_application->Init();
    while (!quit) {
        m_timer->Update();
        leftButtonPressed = false;
        rightButtonPressed = false;
        Event_Process();
        m_application->Frame();
    }
    m_application.reset();
}

void yFramework::SetArguments(int argc, char** argv) {
    // The program's own name (argv[0]) is not an argument; a null entry ends the list.
    m_arguments.clear();
    for (int i = 1; argv && i < argc && argv[i]; ++i) m_arguments.emplace_back(argv[i]);
}

bool yFramework::Event_Post(const SDL_Event* event) {
    if (!event) return false;
    SDL_Event* copy = new (std::nothrow) SDL_Event;
    if (!copy) return false;
    std::memcpy(copy, event, sizeof(SDL_Event));
    if (SDL_mutexP(m_eventMutex) != 0) {
        yLog("yFramework:Event_Post, failed to lock event mutex!");
        delete copy;
        return false;
    }
    bool posted = m_postedEvents.Add(copy) >= 0;
    SDL_mutexV(m_eventMutex);
    if (!posted) delete copy;
    return posted;
}

void yFramework::Event_Process() {
    // 1. Posted events join the queue, under the mutex.
    if (SDL_mutexP(m_eventMutex) != 0) {
        yLog("yFramework:Event_Process, failed to lock event mutex!");
        return;
    }
    yArrayIter it;
    for (void* e = m_postedEvents.IterFirst(it); e; e = m_postedEvents.IterNext(it)) {
        int id = m_eventQueue.ClaimId(m_eventQueue.Count());
        if (id < 0) continue;  // stays posted for a later pass, not lost
        m_eventQueue.Set(id, e);
        m_postedEvents.Release(it.current);
    }
    if (SDL_mutexV(m_eventMutex) != 0) {
        yLog("yFramework:Event_Process, failed to unlock event mutex!");
        return;
    }

    // 2. SDL's pending events.
    Event_ManualPoll();

    // 3. Dispatch in arrival order: input state, input devices, application.
    for (void* e = m_eventQueue.IterFirst(it); e; e = m_eventQueue.IterNext(it)) {
        SDL_Event* event = static_cast<SDL_Event*>(e);
        if (TrackInput(*event)) {
            bool consumed = m_inputDevices && m_inputDevices->HandleEvent(event);
            if (!consumed && m_application) m_application->HandleEvent(event);
        }
        m_eventQueue.Release(it.current);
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
        int id = m_eventQueue.ClaimId(m_eventQueue.Count());
        if (id < 0) {
            yLog("yFramework:Event_ManualPoll, failed to add event to ID array!");
            delete copy;
            continue;
        }
        m_eventQueue.Set(id, copy);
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
