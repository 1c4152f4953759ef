#pragma once
// Contenders timed in rounds: every round runs each contender once, the first of the round
// changing from round to round, so that a change of the machine's load falls on all of them
// alike. The first contender is the program itself: its times are the benchmark's (manual time).
// x_<peer> is the median over the rounds of the program's time / the peer's time in that round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
};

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

inline double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t m = V.size() / 2;
  return V.size() % 2 ? V[m] : (V[m - 1] + V[m]) / 2;
}

// Runs the rounds. Missing peers are left out and named in the label. MemoryCounter names the
// largest memory figure of each contender (<name>_<MemoryCounter>, times MemoryScale); empty
// for none. Each contender's thread count is told as <name>_threads.
inline void RunRounds(benchmark::State& state, std::vector<TContender> Contenders,
                      const std::string& MemoryCounter = std::string(), double MemoryScale = 1) {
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
    if (k > 0) {
      std::vector<double> ratios;
      for (size_t i = 0; i < rounds; ++i) ratios.push_back(runs[0][i].seconds / std::max(runs[k][i].seconds, 1e-9));
      state.counters["x_" + name] = Median(ratios);
    }
    double mem = 0;
    for (const TRun& r : runs[k]) mem = std::max(mem, r.memory);
    if (!MemoryCounter.empty() && mem > 0) state.counters[name + "_" + MemoryCounter] = mem * MemoryScale;
    if (runs[k].back().threads > 1) state.counters[name + "_threads"] = runs[k].back().threads;
  }
}

}  // namespace benchrounds
