// Kill-loop check for files that must survive a crash: a child process saves in a loop and is
// killed with SIGKILL at a random moment; after each kill the caller loads the file and checks
// that it holds a whole save (the old one or the new one), never a mix or a cut file.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

// save(i) performs the i-th save (i counts from 0); saves of odd and even i must write
// different contents. The parent first saves twice (i = 0, 1) to learn how long a save takes;
// each child then saves from i = 0, so its first save changes the file. check(round) runs in
// the parent after the child has been killed. The delay before each kill is drawn from the
// first three saves' time, with a fixed seed so that a failure can be repeated.
template <class Save, class Check> void RunKillLoop(int rounds, Save save, Check check) {
    const auto start = std::chrono::steady_clock::now();
    save(0);
    save(1);
    const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count() /
                         2;
    const unsigned maxDelayMicroseconds = 1000 + 3 * static_cast<unsigned>(perSave);
    std::mt19937 random(19);
    std::uniform_int_distribution<unsigned> delay(0, maxDelayMicroseconds - 1);
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (unsigned i = 0;; ++i)
                save(i);
            _exit(0);
        }
        if (child < 0)
            std::abort();
        usleep(delay(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        check(round);
    }
}
