/*
 * Starts a program with posix_spawnp, which looks it up in PATH, joins its two output streams in
 * one pipe, and reads that pipe until the child closes it before collecting the exit status. Death
 * by a signal or a failed start is reported as -1.
 */
#pragma once
// Runs a program with an argument vector and gives its standard output (and
// error), without a shell and without Qt in the test.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace zlvtest {

inline std::string RunTool(const std::string& program, const std::vector<std::string>& arguments,
                           int* exitCode = nullptr)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end, otherwise read would not see the end of file after
    // the child exits and the loop below would block.
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
        if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (exitCode) {
        *exitCode = -1;
    }
    close(pipeEnds[0]);
    return output;
}

} // namespace zlvtest
