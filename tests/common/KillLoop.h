// Kill-loop check for files that must survive a crash: a child process saves in a loop and is
// killed with SIGKILL at a random moment; after each kill the caller loads the file and checks
// that it holds a whole save (the old one or the new one), never a mix or a cut file.
#pragma once

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

// save(i) performs the i-th save in the child (i counts from 0); check(round) runs in the
// parent after the child has been killed. The delay before each kill is drawn from
// [0, maxDelayMicroseconds), with a fixed seed so that a failure can be repeated.
template <class Save, class Check>
void RunKillLoop(int rounds, unsigned maxDelayMicroseconds, Save save, Check check) {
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
