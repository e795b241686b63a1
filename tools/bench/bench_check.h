#pragma once
// What the engine benchmarks share around their steps: the time one step
// takes, and the check that ends the run when a step failed.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>

#include "korvax/korvax.h"

namespace bench {

// Seconds the work takes.
inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A failed step. Thrown through the run up to main, which ends with 1, so
// that what the run set up (a server, its folder) is taken down on the way.
struct Failed {};

// Says which step failed, with the engine's last error, under the
// program's name; throws Failed.
inline void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s failed (error %d)\n", program_invocation_short_name, what, KORVAX_GetLastError());
        throw Failed{};
    }
}

} // namespace bench
