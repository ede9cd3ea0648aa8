// Input values as listeners receive them: raw values scaled into -1..1, normalised values kept within it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ControllerTestSupport.h"

using namespace padwick;
using zrtest::RecordingListener;
using zrtest::TestDeviceManager;

namespace {

// The input event that a listener for both axis types hears while `report` runs on a fresh manager.
template <class Report>
PDDeviceInputEvent heardAxis(Report report) {
  // A fresh manager and listener for each case keep the cases apart.
  TestDeviceManager manager;
  RecordingListener listener;
  manager.ListenForAllJoysticksForEventTypes(PadwickEventAxis | PadwickEventAxis2, listener);
  report(manager);
  EXPECT_EQ(listener.inputs.size(), 1u);
  // If nothing was heard, a default event is returned so the value checks fail instead of indexing
  // an empty vector.
  return listener.inputs.empty() ? PDDeviceInputEvent(PadwickEventAxis, PDEventAction{0}, 0, 0, 0, 0, 0, {})
                                 : listener.inputs[0];
}

// Raw values and the range that inputOnDeviceChanged scales them against.
struct RawCase {
  const char* name;
  int newValue, oldValue;
  long minimum, maximum;
  float expectedNew, expectedOld;
};

void PrintTo(const RawCase& c, std::ostream* out) { *out << c.name; }

class RawValues : public testing::TestWithParam<RawCase> {};

TEST_P(RawValues, AreScaledIntoTheUnitRange) {
  const RawCase& c = GetParam();
  PDDeviceInputEvent event = heardAxis([&c](TestDeviceManager& manager) {
    manager.inputOnDeviceChanged(PadwickEventAxis, PDEventAction{0}, PDInputLeftStickX, 3, 9, c.newValue, c.oldValue,
                                 c.minimum, c.maximum);
  });
  EXPECT_FLOAT_EQ(event.newValue, c.expectedNew);
  EXPECT_FLOAT_EQ(event.oldValue, c.expectedOld);
  // The device ID and control ID pass through unchanged.
  EXPECT_EQ(event.deviceID, 3u);
  EXPECT_EQ(event.controlID, 9u);
  EXPECT_EQ(event.input, PDInputLeftStickX);
}

// The expected values follow 2*(v-min)/(max-min)-1. For example, 125 in 100..200 gives 2*25/100-1
// = -0.5, and 5 in 0..10 gives 0. When the minimum equals the maximum, both values come out as -1.
INSTANTIATE_TEST_SUITE_P(
    Normalising, RawValues,
    testing::Values(RawCase{"MinimumAndMaximum", 0, 255, 0, 255, -1.0f, 1.0f},
                    RawCase{"Midpoint", 5, 0, 0, 10, 0.0f, -1.0f},
                    RawCase{"SignedRange", 32767, -32768, -32768, 32767, 1.0f, -1.0f},
                    RawCase{"QuarterOfAnOffsetRange", 125, 175, 100, 200, -0.5f, 0.5f},
                    RawCase{"EqualMinimumAndMaximum", 7, 3, 7, 7, -1.0f, -1.0f},
                    RawCase{"OutsideTheRangeIsClamped", 300, -40, 0, 255, 1.0f, -1.0f}),
    [](const testing::TestParamInfo<RawCase>& info) { return info.param.name; });

struct NormalisedCase {
  const char* name;
  float value;
  float expected;
};

void PrintTo(const NormalisedCase& c, std::ostream* out) { *out << c.name; }

class NormalisedValues : public testing::TestWithParam<NormalisedCase> {};

TEST_P(NormalisedValues, ReachListenersWithinTheUnitRange) {
  const NormalisedCase& c = GetParam();
  PDDeviceInputEvent event = heardAxis([&c](TestDeviceManager& manager) {
    // The range is 0..0 here. The normalised path ignores it and only clamps, so NaN arrives as -1
    // and infinity as 1.
    manager.inputOnDeviceChangedWithNormilzedValues(PadwickEventAxis2, PDEventAction{0}, PDInputRightTrigger, 1, 0,
                                                    c.value, c.value, 0, 0);
  });
  EXPECT_FLOAT_EQ(event.newValue, c.expected);
  EXPECT_FLOAT_EQ(event.oldValue, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clamping, NormalisedValues,
    testing::Values(NormalisedCase{"Inside", 0.25f, 0.25f}, NormalisedCase{"AboveOne", 1.5f, 1.0f},
                    NormalisedCase{"BelowMinusOne", -3.0f, -1.0f},
                    NormalisedCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), -1.0f},
                    NormalisedCase{"Infinite", std::numeric_limits<float>::infinity(), 1.0f}),
    [](const testing::TestParamInfo<NormalisedCase>& info) { return info.param.name; });

TEST(PadwickEvents, InputEventKeepsItsFieldsAndClampsEachValueOnItsOwn) {
  // This constructor takes the old value before the new one, unlike the input helpers, which take
  // the new value first. So -7 is the old value and is clamped to -1, while 0.5 is kept.
  PDDeviceInputEvent event(PadwickEventButton, PDEventActionDown, 1234, 5, 6, -7.0f, 0.5f, PDInputStart);
  EXPECT_EQ(event.getEventType(), PadwickEventButton);
  EXPECT_EQ(event.getAction(), PDEventActionDown);
  EXPECT_EQ(event.getTimestamp(), 1234u);
  EXPECT_EQ(event.deviceID, 5u);
  EXPECT_EQ(event.controlID, 6u);
  EXPECT_FLOAT_EQ(event.oldValue, -1.0f);
  EXPECT_FLOAT_EQ(event.newValue, 0.5f);
  EXPECT_EQ(event.input, PDInputStart);
}

}  // namespace
