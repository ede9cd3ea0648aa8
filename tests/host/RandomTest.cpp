#include <gtest/gtest.h>

#include <random>

#include "ZREngine.h"
#include "ZRRandom.h"

TEST(Random, SeededSequencesRepeat) {
  ZRRandom a(1), b(2);
  a.seed(42);
  b.seed(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.draw(1, 6), b.draw(1, 6));
}

TEST(Random, DrawKeepsTheLowBitsOfEachOutputAndRetriesOutOfRange) {
  // MT19937 seeded with 42 gives 1608637542 (low 3 bits 6) and then 3421126067 (low 3 bits 3).
  std::mt19937 reference(42);
  EXPECT_EQ(reference(), 1608637542u);
  ZRRandom random(0);
  random.seed(42);
  EXPECT_EQ(random.draw(1, 6), 4);  // 6 is out of a range of 6 values and is drawn again
  random.seed(42);
  EXPECT_EQ(random.draw(0, 255), 1608637542 & 0xff);  // a power-of-two range never retries
  random.seed(42);
  EXPECT_EQ(random.draw(5, 5), 5);  // no output used...
  EXPECT_EQ(random.draw(0, 255), 1608637542 & 0xff);  // ...so the next draw still takes the first
}

TEST(Random, DrawStaysInRange) {
  std::mt19937 engine(7);
  struct Case {
    int32_t low, high;
  } cases[] = {{-3, 3}, {0, 1}, {100, 1000}, {INT32_MIN, INT32_MAX}, {-1, 0}};
  for (const auto& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      int32_t value = zrUniformDraw(engine, c.low, c.high);
      ASSERT_GE(value, c.low);
      ASSERT_LE(value, c.high);
    }
  }
}

TEST(Random, UnseededGeneratorsDiffer) {
  ZRRandom a, b;
  int same = 0;
  for (int i = 0; i < 8; ++i) same += a.draw(0, 1 << 30) == b.draw(0, 1 << 30);
  EXPECT_LT(same, 8);
}

TEST(Random, TheEngineGeneratorIsTheNewestLiveStatesAndOtherwiseTheProcessOne) {
  ZRRandom* processRandom = &zrEngineRandom();
  EXPECT_EQ(&zrEngineRandom(), processRandom) << "the same one every time";
  ZR_State* older = ZR_NewState();
  ZR_State* newer = ZR_NewState();
  ASSERT_TRUE(older && newer);
  EXPECT_EQ(&zrEngineRandom(), newer->random);
  ZR_DestroyState(older);
  EXPECT_EQ(&zrEngineRandom(), newer->random) << "destroying another state leaves it alone";
  // A seed given to the state's generator is the one native draws follow.
  newer->random->seed(42);
  int32_t drawn = zrEngineRandom().draw(0, 255);
  EXPECT_EQ(drawn, 1608637542 & 0xff);
  ZR_DestroyState(newer);
  EXPECT_EQ(&zrEngineRandom(), processRandom);
  EXPECT_LE(zrEngineRandom().draw(0, 9), 9);
}
