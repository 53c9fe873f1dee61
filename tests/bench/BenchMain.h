// The main() of a Google Benchmark program on the built content.
#pragma once

#include "tests/bench/BenchContent.h"

#include <benchmark/benchmark.h>

inline int RunBenchmarksInTheBuild(int argc, char** argv)
{
    EnterBenchBuild();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
