// A small timing loop for window code under Wine: runs a case until it has
// taken a second (at least three times) and prints the mean and the fastest
// run per iteration.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace frame_timing {

inline double now_ms() {
  static const double per_ms = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / per_ms;
}

struct Result {
  double mean_ms = 0;
  double fastest_ms = 0;
  int iterations = 0;
};

inline Result run(const std::string& name, const std::function<void()>& body, double budget_ms = 1000) {
  body();  // warm caches
  Result r;
  r.fastest_ms = 1e300;
  double total = 0;
  while (r.iterations < 3 || total < budget_ms) {
    const double start = now_ms();
    body();
    const double took = now_ms() - start;
    total += took;
    r.fastest_ms = std::min(r.fastest_ms, took);
    ++r.iterations;
  }
  r.mean_ms = total / r.iterations;
  std::printf("%-40s %10.3f ms mean %10.3f ms fastest %8d iterations\n", name.c_str(), r.mean_ms, r.fastest_ms,
              r.iterations);
  std::fflush(stdout);
  return r;
}

}  // namespace frame_timing
