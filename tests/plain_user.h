#pragma once
// Runs a piece of a test as a user without special rights. Root may write
// every file, so under root the piece runs in a child process that drops to
// the user "nobody" (65534); otherwise it runs here. The piece returns its
// failures as bits (0: none); the caller checks that value. A child never
// returns into the test: it ends with _exit.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace test {

constexpr int kCannotDropRights = 0x80;

inline int RunAsPlainUser(const std::function<int()>& piece)
{
    if (::geteuid() != 0)
        return piece();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(kCannotDropRights);
        ::_exit(piece() & 0x7f);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace test
