// VirtualDisplay: gives the tests of this folder an X display. When DISPLAY is unset and Xvfb
// is installed, starts a private Xvfb (the server picks a free display number) for the life of
// the test program and stops it at the end; otherwise SDL falls back to its offscreen driver,
// which Mesa also serves. Tests that need GL call RequireGl() first: it skips only when no GL
// context can be made at all.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/sdl/GlWindow.h"

namespace engine::testing {

class VirtualDisplay final : public ::testing::Environment {
public:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            // Quiet: Xvfb reports harmless keymap and font warnings on stderr.
            std::freopen("/dev/null", "w", stderr);
            // -noreset: by default the server resets when its last client leaves, and refuses
            // connections meanwhile; a test that probes the display and then opens a window
            // would otherwise find it gone now and then.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes the display number once it accepts clients; EOF means it did not start.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            waitpid(pid, nullptr, 0);
            return;
        }
        server_ = pid;
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    void TearDown() override {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = -1;
        unsetenv("DISPLAY");
    }

private:
    pid_t server_ = -1;
};

// Registers the display once per test program.
inline const bool kVirtualDisplayRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new VirtualDisplay);
    return true;
}();

}  // namespace engine::testing

// Opens a hidden GL window of `size` into `window`, or skips the test when this machine has no GL.
#define REQUIRE_GL_WINDOW(window, pixels)                                                          \
    do {                                                                                            \
        if (!(window).Open({.title = "test", .size = (pixels), .visible = false, .resizable = false})) \
            GTEST_SKIP() << "no OpenGL here: " << (window).error();                                \
    } while (0)
