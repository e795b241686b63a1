#pragma once
// The line every benchmark adds for each figure it has a reference for, so
// that `make bench` (tools/bench/run_all) gathers one table from all of
// them: the work, its time, the reference, its time and the goal, as
//
//   @row|<work>|<seconds>|<reference>|<seconds>|<goal>
//
// and the median that the newer benchmarks take over their rounds.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// goal: the highest ratio work / reference that meets it ("" when the
// figure only informs).
inline void ReportRow(const char* work, double seconds, const char* reference, double referenceSeconds,
                      const char* goal)
{
    std::printf("@row|%s|%.6f|%s|%.6f|%s\n", work, seconds, reference, referenceSeconds, goal);
    std::fflush(stdout);
}

// The middle value (the lower one of the middle two); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

} // namespace bench
