#pragma once
// What the benchmarks share. Thread CPU time: the machine may be busy with other work, and a step
// preempted half way would otherwise count the other work too.
#include <ctime>

namespace bench {

inline double cpuNow() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The thread CPU seconds f takes.
template <class F>
double timed(F&& f) {
  const double t = cpuNow();
  f();
  return cpuNow() - t;
}

// How a figure against its goal is printed.
inline const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace bench
