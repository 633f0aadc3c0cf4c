// The entry function's exit codes, each in a child process of its own: a normal end,
// any command line, a declined start, SDL that cannot start or can show no window, a
// graphics system that cannot start, a machine without audio.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "yTestApp.h"
#include "yTestDir.h"

namespace {

struct ChildResult {
    int exitCode = -1000;  // exit status, or -1000 when the child did not exit normally
    std::string log;       // standard error: the system's log lines
};

// Runs the child program in folder with the given extra environment (a value of
// null removes the variable) and arguments.
ChildResult RunChild(const std::string& folder, const std::vector<std::pair<std::string, const char*>>& env,
                     const std::vector<std::string>& args) {
    ChildResult result;
    int err[2];
    if (pipe(err) != 0) return result;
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
    char buf[4096];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) result.log.append(buf, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
    return result;
}

TEST(EntryExitCodes, EachWayOfEndingGivesItsCode) {
    struct Case {
        const char* name;
        std::string settings;
        std::vector<std::pair<std::string, const char*>> env;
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

// Without the log on standard error, a start that can show no window still says why.
TEST(EntryExitCodes, NoDisplayIsToldOnStandardErrorWithoutTheLog) {
    yTestDir dir;
    ASSERT_TRUE(dir.Write("data/settings.txt", TestSettings()));
    ChildResult r = RunChild(dir.Path(), {{"DISPLAY", nullptr}, {"PITCHGAUGE_LOG", nullptr}}, {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.log.find("yFramework:"), std::string::npos) << "log lines without the log switch:\n" << r.log;
    EXPECT_NE(r.log.find("no window can be shown"), std::string::npos) << "standard error:\n" << r.log;
}

TEST(EntryExitCodes, DeclinedStartWritesNothing) {
    yTestDir dir;
    ChildResult r = RunChild(dir.Path(), {{"PG_CHILD_DECLINE", "1"}}, {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.log.find("yFramework"), std::string::npos) << "the framework started:\n" << r.log;
}

}  // namespace
