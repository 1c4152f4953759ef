#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "components/TextPool.h"

// The text pool on its own: every text back as stored through replacing, dropping, packing and
// reserving, the pool sound after every step, and its block within three times the texts in use.
namespace {

// A pool beside the texts it should hold, checked whole after every step.
struct TPoolAndModel {
  TTextPool Pool;
  std::vector<uint32_t> Slots;
  std::vector<QString> Texts;

  explicit TPoolAndModel(size_t Count) : Slots(Count), Texts(Count) {}
  void Put(size_t I, const QString& Text) {
    Pool.Put(Slots[I], Text);
    Texts[I] = Text;
  }
  void Drop(size_t I) {
    Pool.Drop(Slots[I]);
    Texts[I].clear();
  }
  // Empty when sound and every text is as stored.
  QString Check() const {
    const QString wrong = Pool.CheckInvariants();
    if (!wrong.isEmpty()) return wrong;
    for (size_t i = 0; i < Slots.size(); ++i) {
      if (Pool.Text(Slots[i]) != Texts[i]) return QStringLiteral("text %1 changed").arg(i);
      if (Texts[i].isEmpty() != (Slots[i] == 0)) return QStringLiteral("text %1 keeps its slot").arg(i);
      QString line = QStringLiteral("<");
      Pool.AppendText(line, Slots[i]);
      if (line != QStringLiteral("<") + Texts[i]) return QStringLiteral("text %1 appended wrong").arg(i);
    }
    return {};
  }
};

const QString& LongText(char C) {
  // One character longer than an entry's length can tell: its length lies before its characters.
  static QString texts[3];
  QString& t = texts[C - 'a'];
  if (t.isEmpty()) t = QString((1 << 23), QLatin1Char(C));
  return t;
}

// Texts narrow and wide, short and too long for an entry, stored, replaced and dropped so that the
// block is packed with each kind in it, long texts after short ones: the pool is sound after every
// step and every text comes back.
TEST(TextPool, EveryStepLeavesThePoolSoundAndItsTextsIntact) {
  const QString wide = QStringLiteral("\u03A9 wide");
  const QString odd = QStringLiteral("\u0100");
  struct Step {
    const char* what;
    std::function<void(TPoolAndModel&)> run;
  };
  const Step steps[] = {
      {"a short text", [](TPoolAndModel& M) { M.Put(0, QStringLiteral("short")); }},
      {"a wide text after an odd length", [&](TPoolAndModel& M) { M.Put(1, wide); }},
      {"a long text", [](TPoolAndModel& M) { M.Put(2, LongText('a')); }},
      {"two more long texts", [](TPoolAndModel& M) {
         M.Put(3, LongText('b'));
         M.Put(4, LongText('c'));
       }},
      {"the two dropped", [](TPoolAndModel& M) {
         M.Drop(3);
         M.Drop(4);
       }},
      {"a store packs the block", [&](TPoolAndModel& M) {
         const size_t block = M.Pool.BlockBytes();
         M.Put(5, odd);
         EXPECT_LT(M.Pool.BlockBytes(), block);
       }},
      {"the long text replaced by itself", [](TPoolAndModel& M) { M.Put(2, LongText('b')); }},
      {"replaced by a short text: packed without the long one", [](TPoolAndModel& M) {
         M.Put(2, QStringLiteral("x"));
         EXPECT_LT(M.Pool.BlockBytes(), size_t(1) << 20);
       }},
      {"a reservation, then stores in it", [&](TPoolAndModel& M) {
         M.Pool.Reserve(3, 200);
         M.Put(6, QStringLiteral("in the room"));
         M.Put(0, QStringLiteral("replaced in the room"));
         M.Put(7, wide);  // wide: beyond what was reserved for, stored all the same
         M.Drop(5);
         M.Pool.EndReserve();
       }},
      {"all dropped but one", [](TPoolAndModel& M) {
         for (size_t i = 0; i < M.Slots.size(); ++i)
           if (i != 7) M.Drop(i);
       }},
      {"the last dropped", [](TPoolAndModel& M) {
         M.Drop(7);
         EXPECT_EQ(M.Pool.BlockBytes(), 0u);
       }},
      {"stored again", [&](TPoolAndModel& M) {
         M.Put(3, wide + odd);
         M.Put(4, QStringLiteral("again"));
       }},
  };
  TPoolAndModel m(8);
  for (const Step& s : steps) {
    s.run(m);
    ASSERT_EQ(m.Check(), QString()) << s.what;
  }
}

// Random stores, drops and reservations of short texts, a third of them wide, with the pools traded
// now and then: sound after every step.
TEST(TextPool, RandomStepsKeepThePoolSound) {
  std::mt19937 rng(55);
  TPoolAndModel a(300), b(300);
  auto text = [&] {
    QString t = QString::number(rng() % 100000);
    t += QString(int(rng() % 40), QLatin1Char('x'));
    if (rng() % 3 == 0) t += QChar(0x03A9 + int(rng() % 5));
    return t;
  };
  for (int step = 0; step < 20000; ++step) {
    TPoolAndModel& m = step % 2 ? a : b;
    const size_t i = rng() % m.Slots.size();
    switch (rng() % 10) {
      case 0: m.Drop(i); break;
      case 1: m.Pool.Reserve(rng() % 20, rng() % 500); break;
      case 2: m.Pool.EndReserve(); break;
      case 3:
        if (step % 97 == 0) {
          a.Pool.swap(b.Pool);
          std::swap(a.Slots, b.Slots);
          std::swap(a.Texts, b.Texts);
        }
        break;
      default: m.Put(i, text()); break;
    }
    ASSERT_EQ(m.Check(), QString()) << step;
  }
}

// The stated bound, at its edge: texts replaced round after round by texts as long leave the block
// at most three times the bytes in use and 8 KB after every store. Packing only when twice as many
// bytes are unused as used takes the block past it.
TEST(TextPool, ReplacedTextsKeepTheBlockWithinThreeTimesTheTextsInUse) {
  for (const int length : {20, 50, 333}) {
    constexpr size_t kTexts = 2000;
    TPoolAndModel m(kTexts);
    size_t most = 0;
    for (int round = 0; round < 12; ++round) {
      for (size_t i = 0; i < kTexts; ++i) {
        m.Put(i, QStringLiteral("%1 %2 ").arg(round).arg(i).leftJustified(length, QLatin1Char('.')));
        const size_t block = m.Pool.BlockBytes(), used = m.Pool.UsedBytes();
        ASSERT_LE(block, 3 * used + 8192) << length << " round " << round << " text " << i;
        if (round > 0) most = std::max(most, block * 100 / used);
      }
      ASSERT_EQ(m.Check(), QString()) << length << " round " << round;
    }
    // The bound is reached, not merely kept: the packing, not a slack, holds the block.
    EXPECT_GE(most, 220u) << length;
  }
}

// A reservation is room taken ahead: the stores it covers neither grow the block nor pack it, also
// where they leave most of it unused; its end gives the rest back.
TEST(TextPool, StoresWithinAReservationTakeNoMemory) {
  TPoolAndModel m(1000);
  for (size_t i = 0; i < 1000; ++i) m.Put(i, QStringLiteral("first text %1").arg(i, 6));
  const size_t texts = m.Pool.UsedBytes();
  m.Pool.Reserve(1000, 3 * texts);
  const size_t block = m.Pool.BlockBytes();
  EXPECT_GE(block, 4 * texts);
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < 1000; ++i) {
      m.Put(i, QStringLiteral("then text %1").arg(i, 7));
      ASSERT_EQ(m.Pool.BlockBytes(), block) << round << " " << i;
    }
  ASSERT_EQ(m.Check(), QString());
  m.Pool.EndReserve();
  m.Put(0, QStringLiteral("after"));
  EXPECT_LE(m.Pool.BlockBytes(), 3 * m.Pool.UsedBytes() + 8192);
  EXPECT_EQ(m.Check(), QString());
}

}  // namespace
