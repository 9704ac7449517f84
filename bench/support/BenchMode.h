#pragma once
// ZRV_BENCH_SHORT=1 runs a benchmark once in a few iterations, so the test suite
// sees a benchmark that breaks; the figures are printed, never judged.

#include <QtGlobal>

inline bool ShortBenchRun() { return qEnvironmentVariableIntValue("ZRV_BENCH_SHORT") == 1; }

// The full count, or the short run's.
inline int BenchCount(int full, int inShortRun) { return ShortBenchRun() ? inShortRun : full; }
