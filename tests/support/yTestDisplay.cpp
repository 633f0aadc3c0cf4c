#include "yTestDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

yTestDisplay::~yTestDisplay() { Stop(); }

bool yTestDisplay::Start(const std::string& geometry) {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("yTestDisplay: pipe");
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("yTestDisplay: fork");
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // Quiet the server; its messages are noise in test output.
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(),
               "-nolisten", "tcp", "+extension", "GLX", "-noreset", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    m_pid = pid;

    // The server writes its display number and a line end once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        int r = poll(&p, 1, 20000);
        if (r <= 0) break;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0) break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        std::fprintf(stderr, "yTestDisplay: Xvfb did not start (geometry %s)\n", geometry.c_str());
        Stop();
        return false;
    }
    number.pop_back();
    m_name = ":" + number;
    return true;
}

void yTestDisplay::Stop() {
    if (m_pid > 0) {
        // The server only notes a SIGTERM and acts on it when it next wakes; one that
        // lands just before it goes to sleep waiting for clients leaves it asleep for
        // good. So the signal is repeated until the server has gone, and after about
        // ten seconds of that the server is killed outright.
        kill(m_pid, SIGTERM);
        for (int round = 1;; ++round) {
            int status = 0;
            pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid || (r < 0 && errno != EINTR)) break;
            if (r == 0) {
                usleep(50 * 1000);
                kill(m_pid, round < 200 ? SIGTERM : SIGKILL);
            }
        }
    }
    m_pid = -1;
    m_name.clear();
}

void yTestDisplay::Export() const { setenv("DISPLAY", m_name.c_str(), 1); }
