#pragma once
// Contenders timed in rounds: every round runs each contender once, the first of the round
// changing from round to round, so that a change of the machine's load falls on all of them
// alike. The first contender is the program itself: its times are the benchmark's (manual time).
// x_<peer> is the median over the rounds of the program's time / the peer's time in that round,
// x_<peer>_lo and x_<peer>_hi the least and the largest of those ratios; <name>_s is a
// contender's median time and <name>_spread the range of its times over that median. A
// contender may tell a check figure of its result (a sum of the numbers it read, of the order it
// sorted to): a peer's that differs from the program's fails the benchmark.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchrounds {

struct TRun {
  bool ok = false;
  double seconds = 0;
  double memory = 0;  // bytes, as the contender tells it; 0 for none
  int threads = 1;
  double check = std::nan("");  // a figure of the result to compare with the program's; NaN for none
};

// Rounds a benchmark runs at least: few enough rounds that one slow one moves the median are too
// few to trust.
inline constexpr int kRounds = 5;

struct TContender {
  TContender(std::string Name, std::function<TRun()> Run, std::string Missing = std::string())
      : name(std::move(Name)), run(std::move(Run)), missing(std::move(Missing)) {}
  std::string name;
  std::function<TRun()> run;
  std::string missing;  // why the peer cannot run (not installed); empty when it can
};

inline double Seconds(std::chrono::steady_clock::time_point From) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

// The processor time this process has taken, for jobs of one thread: unlike the wall clock it
// does not count the time other programs on a loaded machine take the processor away.
inline double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t m = V.size() / 2;
  return V.size() % 2 ? V[m] : (V[m - 1] + V[m]) / 2;
}

// Runs the rounds. Missing peers are left out and named in the label. MemoryCounter names the
// largest memory figure of each contender (<name>_<MemoryCounter>, times MemoryScale); empty
// for none. Each contender's thread count is told as <name>_threads.
// Check figures agree within CheckTolerance of the larger (sums of a million numbers differ in
// their last bits with the order they were added in).
inline void RunRounds(benchmark::State& state, std::vector<TContender> Contenders,
                      const std::string& MemoryCounter = std::string(), double MemoryScale = 1,
                      double CheckTolerance = 1e-9) {
  std::string missing;
  for (auto it = Contenders.begin(); it != Contenders.end();) {
    if (it->missing.empty()) {
      ++it;
      continue;
    }
    missing += (missing.empty() ? "" : "; ") + it->name + " missing: " + it->missing;
    it = Contenders.erase(it);
  }
  if (!missing.empty()) {
    state.SetLabel(missing);
    std::fprintf(stderr, "peers skipped: %s\n", missing.c_str());
  }
  const size_t n = Contenders.size();
  std::vector<std::vector<TRun>> runs(n);
  size_t rounds = 0;
  for (auto _ : state) {
    bool ok = true;
    for (size_t j = 0; j < n && ok; ++j) {
      const size_t k = (rounds + j) % n;
      runs[k].push_back(Contenders[k].run());
      ok = runs[k].back().ok;
      if (!ok) state.SkipWithError((Contenders[k].name + " failed").c_str());
    }
    if (!ok) break;
    state.SetIterationTime(runs[0].back().seconds);
    ++rounds;
  }
  if (rounds == 0) return;
  for (size_t k = 0; k < n; ++k) {
    const std::string& name = Contenders[k].name;
    std::vector<double> times;
    for (const TRun& r : runs[k]) times.push_back(r.seconds);
    const double median = Median(times);
    state.counters[name + "_s"] = median;
    state.counters[name + "_spread"] =
        (*std::max_element(times.begin(), times.end()) - *std::min_element(times.begin(), times.end())) /
        std::max(median, 1e-9);
    if (k > 0) {
      std::vector<double> ratios;
      for (size_t i = 0; i < rounds; ++i) ratios.push_back(runs[0][i].seconds / std::max(runs[k][i].seconds, 1e-9));
      state.counters["x_" + name] = Median(ratios);
      state.counters["x_" + name + "_lo"] = *std::min_element(ratios.begin(), ratios.end());
      state.counters["x_" + name + "_hi"] = *std::max_element(ratios.begin(), ratios.end());
      // The peer's result against the program's, round by round.
      for (size_t i = 0; i < rounds; ++i) {
        const double ours = runs[0][i].check, theirs = runs[k][i].check;
        if (std::isnan(ours) || std::isnan(theirs)) continue;
        if (std::fabs(ours - theirs) > CheckTolerance * std::max({std::fabs(ours), std::fabs(theirs), 1.0})) {
          char why[160];
          std::snprintf(why, sizeof why, "%s disagrees: %.17g against %.17g", name.c_str(), theirs, ours);
          state.SkipWithError(why);
          return;
        }
      }
    }
    double mem = 0;
    for (const TRun& r : runs[k]) mem = std::max(mem, r.memory);
    if (!MemoryCounter.empty() && mem > 0) state.counters[name + "_" + MemoryCounter] = mem * MemoryScale;
    if (runs[k].back().threads > 1) state.counters[name + "_threads"] = runs[k].back().threads;
  }
}

}  // namespace benchrounds
