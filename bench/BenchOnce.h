#pragma once
// Whether the benchmark program runs once, for the least time
// (scripts/bench-once sets KORR_BENCH_ONCE=1): a benchmark whose set-up or
// whose one iteration alone takes long then works on a smaller input. Its
// figures then mean nothing; the run shows that it links, runs and ends.
#include <cstdlib>

namespace korr::bench {

inline bool runsOnce()
{
    const char* once = std::getenv("KORR_BENCH_ONCE");
    return once && once[0] == '1';
}

} // namespace korr::bench
