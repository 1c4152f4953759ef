#pragma once
// The one way work is split among threads. Whatever a part throws (memory running out, mostly) is
// carried out to the caller once every part has ended, and every thread started is joined: a
// throw never leaves a thread running on memory its caller is about to free, and never ends the
// process.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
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

// Make(k, Slot) makes piece k into a slot (as the piece Window before it left it) and Take(Slot)
// takes the pieces in order, false to stop: pieces are made on up to Helpers threads of their own
// (RunParts') and on the caller's while it waits for the next, and taken on the caller's; at most
// Window pieces are made and not yet taken. A maker's or the taker's exception stops the others and
// comes out here once all have ended; no piece after the one that failed is taken.
template <class TSlot, class FMake, class FTake>
bool RunPartsInOrder(size_t Pieces, unsigned Helpers, size_t Window, FMake&& Make, FTake&& Take) {
  Window = std::max<size_t>(Window, 1);
  std::vector<TSlot> room(Window);
  std::vector<char> ready(Window, 0);
  std::mutex mutex;
  std::condition_variable made, freed;
  size_t claimed = 0, taken = 0;
  bool stop = false, ok = true;
  auto claimable = [&] { return claimed < Pieces && claimed < taken + Window; };
  // Piece k's slot is its own from its claim until it is taken: the piece Window earlier is taken
  // by then.
  auto makeOne = [&](std::unique_lock<std::mutex>& Lock) {
    const size_t k = claimed++;
    TSlot& slot = room[k % Window];
    Lock.unlock();
    Make(k, slot);
    Lock.lock();
    ready[k % Window] = 1;
    made.notify_one();
  };
  const std::thread::id caller = std::this_thread::get_id();
  RunParts(size_t(Helpers) + 1, Helpers > 0, [&](size_t Part) {
    std::unique_lock<std::mutex> lock(mutex);
    try {
      if (Part > 0) {
        // A helper whose thread could not be started runs before the taker on the caller's
        // thread: it would wait for the taker for good, so it leaves the making to the others.
        if (std::this_thread::get_id() == caller) return;
        for (;;) {
          freed.wait(lock, [&] { return stop || claimable() || claimed >= Pieces; });
          if (stop || claimed >= Pieces) return;
          makeOne(lock);
        }
      }
      while (taken < Pieces && !stop) {
        const size_t s = taken % Window;
        if (ready[s]) {
          lock.unlock();
          const bool put = Take(room[s]);
          lock.lock();
          ready[s] = 0;
          ++taken;
          if (!put) {
            ok = false;
            break;
          }
          freed.notify_one();
        } else if (claimable()) {
          makeOne(lock);
        } else {
          made.wait(lock, [&] { return stop || ready[s]; });
        }
      }
      // Taken, stopped or failed: the helpers end.
      stop = true;
      freed.notify_all();
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      stop = true;
      made.notify_all();
      freed.notify_all();
      throw;
    }
  });
  return ok;
}
