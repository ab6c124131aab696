// Runs the registered benchmarks and then prints how each of ours compares with
// its anchor (the same work done by another engine) measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

// "ours" and "anchor" are benchmark names without their arguments; runs are
// paired by their first argument (the size of the work).
struct Anchor_pair {
  std::string ours;
  std::string anchor;
  std::string what;         // printed, e.g. "load"
  std::string anchor_name;  // printed, e.g. "SQLite"
};

class Recording_reporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const double t = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto [it, added] = seconds.emplace(r.benchmark_name(), t);
      if (!added && t < it->second) it->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // CPU seconds per iteration by full benchmark name ("BM_load/100000"), the
  // least of the repetitions (--benchmark_repetitions): on a shared machine
  // that varies less than the wall clock or the mean.
  std::map<std::string, double> seconds;
};

// The first argument of a run of `family`, or "" when the name is another family's.
inline std::string size_of(const std::string& name, const std::string& family) {
  if (name.compare(0, family.size() + 1, family + "/") != 0) return {};
  const std::string rest = name.substr(family.size() + 1);
  return rest.substr(0, rest.find('/'));
}

inline std::string time_text(double seconds) {
  char buf[32];
  if (seconds >= 1.0)
    std::snprintf(buf, sizeof buf, "%.2f s", seconds);
  else if (seconds >= 1e-3)
    std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
  return buf;
}

inline void print_ratios(const Recording_reporter& reporter, const std::vector<Anchor_pair>& pairs) {
  std::printf("\nAgainst the anchors of this run (CPU time; above 1: ours is faster):\n");
  for (const Anchor_pair& p : pairs) {
    for (const auto& [name, ours] : reporter.seconds) {
      const std::string size = size_of(name, p.ours);
      if (size.empty()) continue;
      for (const auto& [anchor_name, anchor] : reporter.seconds) {
        if (size_of(anchor_name, p.anchor) != size) continue;
        std::printf("  %-22s %9s: ours %10s, %s %10s, ratio %.2f\n", p.what.c_str(), size.c_str(),
                    time_text(ours).c_str(), p.anchor_name.c_str(), time_text(anchor).c_str(), anchor / ours);
        break;
      }
    }
  }
  std::fflush(stdout);
}

// Unless the command line says otherwise, each benchmark runs five times with the
// repetitions of all of them in random order, so that ours and its anchor meet
// the same moments of a shared machine, and the least of each is compared. Each
// runs `warmup_seconds` untimed first, so that neither side is timed with a cold
// page cache or an allocator that has not grown yet (set here rather than per
// benchmark, so that a run's name still ends with its size).
inline int run_with_anchors(int argc, char** argv, const std::vector<Anchor_pair>& pairs, double warmup_seconds) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static std::string warmup;
  warmup = "--benchmark_min_warmup_time=" + std::to_string(warmup_seconds);
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + (argc > 0 ? 1 : 0), {repetitions, interleaving, warmup.data()});  // later flags win
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter, pairs);
  return 0;
}

}  // namespace bench_support
