// The entry function's exit codes, each in a child process of its own: a normal end,
// any command line, a declined start, SDL that cannot start or can show no window, a
// graphics system that cannot start, a machine without audio. Every start that fails
// tells the user why; data files that are no regular files do not hold the start up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "yTestApp.h"
#include "yTestDir.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Env = std::vector<std::pair<std::string, const char*>>;

// A child started by StartChild; Finish waits for it.
struct Child {
    pid_t pid = -1;
    int err = -1;  // read end of its standard error
};

struct ChildResult {
    int exitCode = -1000;  // exit status, or -1000 when the child did not exit normally
    int signal = 0;        // the signal that ended it, or 0
    std::string log;       // standard error: the system's log lines and the boxes' texts
};

// Starts the child program in folder with the log on standard error and message boxes
// on standard error only, then the given extra environment (a value of null removes
// the variable) and arguments.
Child StartChild(const std::string& folder, const Env& env, const std::vector<std::string>& args) {
    Child child;
    int err[2];
    if (pipe(err) != 0) return child;
    pid_t pid = fork();
    if (pid == 0) {
        close(err[0]);
        dup2(err[1], 2);
        if (chdir(folder.c_str()) != 0) _exit(120);
        setenv("PITCHGAUGE_LOG", "stderr", 1);
        // A start-up message box would wait for a user; its text goes to the log.
        setenv("PITCHGAUGE_MESSAGEBOX", "stderr", 1);
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value, 1);
            else
                unsetenv(name.c_str());
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(PG_FRAMEWORK_CHILD));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PG_FRAMEWORK_CHILD, argv.data());
        _exit(121);
    }
    close(err[1]);
    child.pid = pid;
    child.err = err[0];
    return child;
}

ChildResult Finish(Child& child) {
    ChildResult result;
    if (child.pid < 0) return result;
    char buf[4096];
    ssize_t n;
    while ((n = read(child.err, buf, sizeof buf)) > 0) result.log.append(buf, static_cast<size_t>(n));
    close(child.err);
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    if (WIFEXITED(status)) result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

ChildResult RunChild(const std::string& folder, const Env& env, const std::vector<std::string>& args = {}) {
    Child child = StartChild(folder, env, args);
    return Finish(child);
}

TEST(EntryExitCodes, EachWayOfEndingGivesItsCode) {
    struct Case {
        const char* name;
        std::string settings;
        Env env;
        std::vector<std::string> args;
        int expected;
        const char* logLine;  // a line the log must hold, or null
    };
    const Case cases[] = {
        {"normal start and end", TestSettings(), {}, {}, 0, "yFramework:yFramework, initializing yFramework v0.4"},
        {"command line with switches and file names is ignored", TestSettings(), {},
         {"--fullscreen", "-w", "1", "data\\settings.txt", "/no/such/file", "-"}, 0, nullptr},
        {"declined start-up hook, without even a display", TestSettings(),
         {{"PG_CHILD_DECLINE", "1"}, {"DISPLAY", nullptr}}, {}, 0, nullptr},
        {"SDL cannot start", TestSettings(), {{"SDL_VIDEODRIVER", "no_such_driver"}}, {}, 1,
         "yFramework:yFramework, Could not initialize SDL!"},
        {"no display: SDL's own fall-back shows no window", TestSettings(), {{"DISPLAY", nullptr}}, {}, 1,
         "yFramework:yFramework, Could not initialize SDL!"},
        {"no display that answers", TestSettings(), {{"DISPLAY", ":65000"}}, {}, 1,
         "yFramework:yFramework, Could not initialize SDL!"},
        {"offscreen driver asked for", TestSettings(), {{"SDL_VIDEODRIVER", "offscreen"}}, {}, 1,
         "yFramework:yFramework, video driver 'offscreen' shows no window"},
        {"dummy driver asked for", TestSettings(), {{"SDL_VIDEODRIVER", "dummy"}}, {}, 1,
         "yFramework:yFramework, video driver 'dummy' shows no window"},
        {"no audio back-end still starts", TestSettings(), {{"SDL_AUDIODRIVER", "no_such_driver"}}, {}, 0,
         "yFramework:yFramework, SDL audio unavailable"},
        {"graphics system cannot start: a mode that cannot be set", TestSettings("20000,20000"), {}, {}, 1,
         "yGfx_SDL_DirectX:Init, no SDL surface was found!"},
        {"the event mutex cannot be created", TestSettings(), {{"PG_CHILD_NO_MUTEX", "1"}}, {}, 1,
         "yFramework:yFramework, failed to create event mutex!"},
        {"no memory for the framework", TestSettings(), {{"PG_CHILD_NO_FRAMEWORK", "1"}}, {}, -1,
         "yMain, no memory for the framework!"},
        // Settings the display cannot use are corrected, and the program starts.
        {"a depth that fails the display is taken as 32", TestSettings("800,600", 7), {}, {}, 0,
         "yGfx_SDL_DirectX:Init, Created Display Mode: 800x600 @ 32 Bit (8,8,8, 8)"},
        {"a depth that draws wrongly is taken as 32", TestSettings("800,600", 8), {}, {}, 0,
         "yGfx_SDL_DirectX:Init, Created Display Mode: 800x600 @ 32 Bit (8,8,8, 8)"},
        {"a negative resolution gives the smallest window", TestSettings("-1,-1"), {}, {}, 0,
         "yGfx_SDL_DirectX:Init, Created Display Mode: 640x480 @ 32 Bit (8,8,8, 8)"},
        {"a resolution beyond 16 bits gives the smallest window", TestSettings("70000,600"), {}, {}, 0,
         "yGfx_SDL_DirectX:Init, Created Display Mode: 640x480 @ 32 Bit (8,8,8, 8)"},
    };
    for (const Case& c : cases) {
        yTestDir dir;
        ASSERT_TRUE(dir.Write("data/settings.txt", c.settings));
        ChildResult r = RunChild(dir.Path(), c.env, c.args);
        EXPECT_EQ(r.exitCode, c.expected) << c.name << ": expected exit code " << c.expected << ", got "
                                          << r.exitCode << "\nlog:\n" << r.log;
        if (c.logLine) {
            EXPECT_NE(r.log.find(c.logLine), std::string::npos)
                << c.name << ": log lacks \"" << c.logLine << "\":\n" << r.log;
        }
    }
}

// The words after the program's name reach the application through the framework, each
// as it was given (spaces, an empty word and a switch included), the program's name not
// among them.
TEST(EntryExitCodes, TheArgumentsReachTheApplicationThroughTheFramework) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;  // the lines the application writes
    };
    const Case cases[] = {
        {"none", {}, "arguments: 0\n"},
        {"one file name", {"take 3.mp4"}, "argument 0: take 3.mp4\narguments: 1\n"},
        {"several, an empty one among them", {"--fullscreen", "", "a.avi"},
         "argument 0: --fullscreen\nargument 1: \nargument 2: a.avi\narguments: 3\n"},
    };
    for (const Case& c : cases) {
        yTestDir dir;
        ASSERT_TRUE(dir.Write("data/settings.txt", TestSettings()));
        ChildResult r = RunChild(dir.Path(), {{"PG_CHILD_ARGUMENTS", "1"}, {"PITCHGAUGE_LOG", nullptr}}, c.args);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.log;
        EXPECT_NE(r.log.find(c.expected), std::string::npos) << c.name << ": expected\n" << c.expected << "got\n"
                                                              << r.log;
    }
}

// Without the log on standard error (as the tool runs for a user), every start that
// fails still says why: the start-up box's title and text, which go to standard error
// as well as into the box.
TEST(EntryExitCodes, EveryFailedStartTellsTheUserWhy) {
    struct Case {
        const char* name;
        std::string settings;
        Env env;
        int expected;
        const char* told;  // the box's text, or its start
    };
    const Case cases[] = {
        {"SDL cannot start", TestSettings(), {{"SDL_VIDEODRIVER", "no_such_driver"}}, 1,
         "Framework Test cannot start: SDL does not start ("},
        {"no display", TestSettings(), {{"DISPLAY", nullptr}}, 1,
         "Framework Test cannot start: no window can be shown (video driver 'offscreen'); is DISPLAY set to a "
         "running X server?"},
        {"a windowless driver", TestSettings(), {{"SDL_VIDEODRIVER", "dummy"}}, 1,
         "Framework Test cannot start: no window can be shown (video driver 'dummy')"},
        {"a window the display cannot make", TestSettings("20000,20000"), {}, 1,
         "The display cannot open a window of 20000 x 20000 pixels at 32 bits per pixel ("},
        {"a fullscreen picture the display cannot make", TestSettings("20000,20000", 24, true), {}, 1,
         "The display cannot open a fullscreen picture of 20000 x 20000 pixels at 24 bits per pixel ("},
        {"no OpenGL library", TestSettings(), {{"SDL_OPENGL_LIBRARY", "/nonexistent/libGL-missing.so"}}, 1,
         "This Program requires OpenGL 1.3 or higher."},
        {"the event mutex cannot be created", TestSettings(), {{"PG_CHILD_NO_MUTEX", "1"}}, 1,
         "Framework Test cannot start: the event mutex cannot be created (no mutex for this test)"},
        {"no memory for the framework", TestSettings(), {{"PG_CHILD_NO_FRAMEWORK", "1"}}, -1,
         "The program cannot start: there is not enough memory."},
    };
    for (const Case& c : cases) {
        yTestDir dir;
        ASSERT_TRUE(dir.Write("data/settings.txt", c.settings));
        Env env = c.env;
        env.emplace_back("PITCHGAUGE_LOG", nullptr);
        ChildResult r = RunChild(dir.Path(), env);
        EXPECT_EQ(r.exitCode, c.expected) << c.name << "\nstandard error:\n" << r.log;
        EXPECT_EQ(r.log.find("yFramework:"), std::string::npos) << c.name << ": log lines without the log switch:\n"
                                                               << r.log;
        EXPECT_NE(r.log.find(std::string("Initialisation Error\n") + c.told), std::string::npos)
            << c.name << ": standard error lacks the box \"" << c.told << "\":\n" << r.log;
    }
}

// The top-level window titled title on dpy, or 0.
Window FindWindow(Display* dpy, const char* title) {
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(dpy, children[i], &name) && name) {
                if (std::strcmp(name, title) == 0) found = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
    }
    return found;
}

// As a user starts it: a failed start shows its box on the display and ends only once
// the user has confirmed it.
TEST(EntryExitCodes, AFailedStartShowsItsBoxUntilTheUserConfirmsIt) {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    yTestDir dir;
    ASSERT_TRUE(dir.Write("data/settings.txt", TestSettings("20000,20000")));
    Child child = StartChild(dir.Path(), {{"PITCHGAUGE_MESSAGEBOX", nullptr}}, {});
    ASSERT_GT(child.pid, 0);

    // Wait for the box (bounded: a child that ends without one fails the test).
    Window box = 0;
    bool ended = false;
    for (int i = 0; i < 1000 && !box && !ended; ++i) {
        usleep(10000);
        box = FindWindow(dpy, "Initialisation Error");
        ended = waitpid(child.pid, nullptr, WNOHANG) == child.pid;
    }
    if (ended) child.pid = -1;
    EXPECT_FALSE(ended) << "the program ended without waiting for the user";
    ASSERT_NE(box, 0u) << "no box titled \"Initialisation Error\" appeared";
    EXPECT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << "the program waits while the box shows";

    XEvent ev{};
    ev.xkey.type = KeyPress;
    ev.xkey.display = dpy;
    ev.xkey.window = box;
    ev.xkey.root = DefaultRootWindow(dpy);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(dpy, XK_Return);
    XSendEvent(dpy, box, True, KeyPressMask, &ev);
    XFlush(dpy);
    const ChildResult r = Finish(child);
    EXPECT_EQ(r.exitCode, 1) << r.log;
    EXPECT_NE(r.log.find("Initialisation Error\nThe display cannot open a window of 20000 x 20000 pixels"),
              std::string::npos)
        << r.log;
    XCloseDisplay(dpy);
}

// A settings file, a version file, an archive and an icon that are FIFOs would each
// hold the start up for ever (an open for reading waits for a writer). Each is refused
// with a log line and the program starts with its defaults. The child ends itself by
// SIGALRM after a minute, so that a start that blocks fails the test instead of hanging.
TEST(EntryExitCodes, DataFilesThatAreFifosDoNotHoldTheStartUp) {
    yTestDir dir;
    ASSERT_TRUE(dir.MakeDir("data/gfx"));
    for (const char* name : {"data/settings.txt", "data/version.txt", "resource.dat", "data/gfx/icon.bmp"})
        ASSERT_EQ(mkfifo(dir.File(name).c_str(), 0600), 0) << name;
    const ChildResult r = RunChild(dir.Path(), {{"PG_CHILD_ALARM", "60"}});
    EXPECT_EQ(r.signal, 0) << "the start was held up and ended by signal " << r.signal << ":\n" << r.log;
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const lines[] = {
        "yFile:Open, 'resource.dat' is not a regular file!",
        "yFile:Open, 'data/version.txt' is not a regular file!",
        "yConfigFile:Load, cannot open data\\version.txt!",
        "yFile:Open, 'data/settings.txt' is not a regular file!",
        "yConfigFile:Load, cannot open data\\settings.txt!",
        "yFile:Open, 'data/gfx/icon.bmp' is not a regular file!",
        // The defaults: fullscreen, 640 x 480, 16 bits.
        "yGfx_SDL:Init, Created Display Mode: 640x480 @ 16 Bit",
    };
    for (const char* line : lines) EXPECT_NE(r.log.find(line), std::string::npos) << "lacks \"" << line << "\":\n" << r.log;
}

TEST(EntryExitCodes, DeclinedStartWritesNothing) {
    yTestDir dir;
    ChildResult r = RunChild(dir.Path(), {{"PG_CHILD_DECLINE", "1"}}, {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log.find("yFramework"), std::string::npos) << "the framework started:\n" << r.log;
}

}  // namespace
