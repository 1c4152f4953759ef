#include "platform/SideBySide.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/TestEnv.h"

namespace {

// Which parts throw, and what comes out: every part still runs once, and the lowest-numbered
// part's exception is the one thrown, whether it ran here or on a thread.
TEST(RunParts, EveryPartRunsAndTheFirstFailureComesOut) {
  struct C {
    size_t count;
    bool sideBySide;
    std::vector<size_t> throwing;
    int expected;  // index whose exception comes out, -1 none
  };
  const C cases[] = {
      {4, true, {}, -1}, {4, true, {2}, 2},  {4, true, {3, 1}, 1}, {4, true, {0, 3}, 0},
      {1, true, {0}, 0}, {5, false, {4}, 4}, {0, true, {}, -1},
  };
  for (const C& c : cases) {
    std::vector<std::atomic<int>> runs(c.count);
    int caught = -1;
    try {
      RunParts(c.count, c.sideBySide, [&](size_t i) {
        ++runs[i];
        for (size_t t : c.throwing)
          if (t == i) throw std::out_of_range(std::to_string(i));
      });
    } catch (const std::out_of_range& e) {
      caught = std::stoi(e.what());
    }
    EXPECT_EQ(caught, c.expected) << c.count << " parts";
    // Run in turn, a throw ends the walk at once; side by side every part has run.
    for (size_t i = 0; i < c.count; ++i)
      EXPECT_EQ(runs[i], !c.sideBySide && c.expected >= 0 && int(i) > c.expected ? 0 : 1)
          << c.count << " parts, part " << i;
  }
}

// Memory running out in one thread while the others go on: the caller gets bad_alloc once
// everything has stopped, so the memory the parts share can go.
TEST(RunParts, MemoryRunningOutInAThreadReachesTheCaller) {
  std::vector<int> shared(4, 0);
  bool told = false;
  try {
    RunParts(4, true, [&](size_t i) {
      if (i == 1) throw std::bad_alloc();
      shared[i] = int(i) + 10;
    });
  } catch (const std::bad_alloc&) {
    told = true;
  }
  EXPECT_TRUE(told);
  EXPECT_EQ(shared, (std::vector<int>{10, 0, 12, 13}));
}

// With no room for a thread's stack, no thread can start: every part runs on the caller's thread
// and nothing is thrown.
TEST(RunParts, PartsWithoutAThreadRunHere) {
  if (!testenv::AllocationsMeetLimits) GTEST_SKIP() << "address-space limits do not bind here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!testenv::LimitAddressSpace(1024 * 1024)) testenv::EndChild(false, "no limit");
        std::vector<std::atomic<int>> runs(6);
        bool ok = true;
        try {
          RunParts(6, true, [&](size_t i) { ++runs[i]; });
          SplitAmongThreads(0, 6, 4, [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) ++runs[k];
          });
        } catch (...) {
          ok = false;
        }
        for (auto& r : runs) ok = ok && r == 2;
        testenv::EndChild(ok, "a part did not run twice, or something was thrown");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

// The order pieces are written in, how many wait, and what stops the making.
class PiecesInOrder : public ::testing::TestWithParam<unsigned> {
 protected:
  std::function<void(size_t, QByteArray&)> Maker(std::function<void(size_t)> Also = {}) {
    return [this, Also](size_t k, QByteArray& Out) {
      const std::lock_guard<std::mutex> lock(m);
      ++made;
      maxWaiting = std::max(maxWaiting, made - writtenCount);
      if (Also) Also(k);
      Out = QByteArray::number(qulonglong(k)) + ';';
    };
  }
  std::function<bool(const QByteArray&)> Writer(size_t FailAt = size_t(-1)) {
    return [this, FailAt](const QByteArray& Piece) {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      const std::lock_guard<std::mutex> lock(m);
      ++writtenCount;
      written += Piece;
      return writtenCount - 1 != FailAt;
    };
  }
  static QByteArray Sequence(size_t Count) {
    QByteArray out;
    for (size_t k = 0; k < Count; ++k) out += QByteArray::number(qulonglong(k)) + ';';
    return out;
  }

  std::mutex m;
  size_t made = 0, writtenCount = 0, maxWaiting = 0;
  QByteArray written;
};

TEST_P(PiecesInOrder, WrittenInOrderWithAtMostTheWindowWaiting) {
  EXPECT_TRUE(RunPartsInOrder<QByteArray>(300, GetParam(), 5, Maker(), Writer()));
  EXPECT_EQ(written, Sequence(300));
  EXPECT_LE(maxWaiting, 5u);
}

TEST_P(PiecesInOrder, AMakersExceptionComesOutAndNothingAfterItIsWritten) {
  EXPECT_THROW(RunPartsInOrder<QByteArray>(300, GetParam(), 6, Maker([](size_t k) {
                 if (k == 57) throw std::bad_alloc();
               }),
                                            Writer()),
               std::bad_alloc);
  // Pieces made before it may be left unwritten once it is known; none after it is written.
  EXPECT_TRUE(Sequence(57).startsWith(written)) << written.toStdString();
  if (GetParam() == 0) {
    EXPECT_EQ(written, Sequence(57));
  }
}

TEST_P(PiecesInOrder, AFailedWriteStopsTheMakers) {
  EXPECT_FALSE(RunPartsInOrder<QByteArray>(300, GetParam(), 4, Maker(), Writer(20)));
  EXPECT_EQ(written, Sequence(21));
  // The makers stop within the window of the failed piece.
  EXPECT_LE(made, 21u + 4u);
}

INSTANTIATE_TEST_SUITE_P(Helpers, PiecesInOrder, ::testing::Values(0u, 1u, 4u));
