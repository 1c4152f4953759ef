#pragma once
// The one way work is split among threads. Whatever a part throws (memory running out, mostly) is
// carried out to the caller once every part has ended, and every thread started is joined: a
// throw never leaves a thread running on memory its caller is about to free, and never ends the
// process.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// Work(i) for every i below Count: on threads of their own when SideBySide (part 0 on the
// caller's), else in turn here. A part whose thread cannot be started (no memory for its stack)
// runs here instead. The first part's exception, by index, is thrown here after all have ended.
template <class F>
void RunParts(size_t Count, bool SideBySide, F&& Work) {
  if (!SideBySide || Count <= 1) {
    for (size_t i = 0; i < Count; ++i) Work(i);
    return;
  }
  std::vector<std::exception_ptr> failed(Count);
  auto part = [&Work, &failed](size_t i) noexcept {
    try {
      Work(i);
    } catch (...) {
      failed[i] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(Count - 1);  // nothing is started yet should this throw
  for (size_t i = 1; i < Count; ++i) {
    try {
      pool.emplace_back(part, i);
    } catch (...) {
      part(i);
    }
  }
  part(0);
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

// Work(From, To) on consecutive parts of [First, Last), one part per thread (at most Threads),
// every index in exactly one part; with one thread on the caller's.
template <class F>
void SplitAmongThreads(size_t First, size_t Last, unsigned Threads, F&& Work) {
  if (Last <= First) return;
  const size_t n = Last - First;
  const size_t per = (n + std::max(Threads, 1u) - 1) / std::max(Threads, 1u);
  const size_t parts = (n + per - 1) / per;
  RunParts(parts, parts > 1, [&](size_t i) {
    const size_t from = First + i * per;
    Work(from, std::min(Last, from + per));
  });
}
