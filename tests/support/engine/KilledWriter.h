// KilledWriter: a child process that writes until it is killed at an arbitrary moment, for
// tests of what a store keeps across a crash in the middle of a commit.
//
//   KillWhileWriting(3 + attempt * 5, [&](auto underWay) {
//       KeyValueStore store(path);
//       for (int round = 0;; ++round) { ... store.Save(); if (round == 4) underWay(); }
//   });
//   KeyValueStore reopened(path);   // holds what the child committed, whole
//
// The child runs `write` and never returns from it; it calls `underWay()` once writing has
// started, and is killed (SIGKILL) `delayMs` later. Returns false (with a test failure) when
// the child could not be made or did not die of the signal.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace engine::testing {

template <class Write>
bool KillWhileWriting(int delayMs, Write&& write) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        ADD_FAILURE() << "no pipe";
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        return false;
    }
    if (child == 0) {
        close(pipeFd[0]);
        write([&] {
            char c = 1;
            if (::write(pipeFd[1], &c, 1) != 1) _exit(3);
        });
        _exit(4);  // a write loop that ends is a fault of the test
    }
    close(pipeFd[1]);
    char c = 0;
    const bool started = read(pipeFd[0], &c, 1) == 1;
    close(pipeFd[0]);
    if (started) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(started) << "the child never said it was writing";
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    return started && WIFSIGNALED(status);
}

}  // namespace engine::testing
