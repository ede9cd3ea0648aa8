// The base device manager: registration, dispatch by event type, and the devices it owns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "ControllerTestSupport.h"
#include "PDUSBNullJoystickDeviceManager.h"

using namespace padwick;
using testing::ElementsAre;
using zrtest::FakeDevice;
using zrtest::RecordingListener;
using zrtest::TestDeviceManager;

namespace {

// The mask under which the "all" listener below hears connect, disconnect, button and both axis
// events.
constexpr unsigned kAllTypes = 62;

// Devices are added with IDs 9 and then 4, before anyone listens. Registering for connects replays
// them sorted by ID, each with a nonzero timestamp.
TEST(PadwickManager, ListeningForConnectsFirstAnnouncesKnownDevicesInIdOrder) {
  TestDeviceManager manager;
  manager.addDevice(new FakeDevice(9, "late"));
  manager.addDevice(new FakeDevice(4, "early"));
  RecordingListener listener;
  manager.ListenForAllJoysticksForEventTypes(kAllTypes, listener);
  EXPECT_THAT(listener.calls, ElementsAre("connect 4", "connect 9"));
  for (const PDBaseEvent& event : listener.connections) {
    EXPECT_EQ(event.getEventType(), PadwickEventConnect);
    EXPECT_EQ(event.getAction(), PDEventActionConnection);
    EXPECT_NE(event.getTimestamp(), 0u);
  }

  RecordingListener inputsOnly;
  manager.ListenForAllJoysticksForEventTypes(PadwickEventButton, inputsOnly);
  // A listener for buttons only gets no replay of known devices.
  EXPECT_TRUE(inputsOnly.calls.empty());
}

TEST(PadwickManager, DispatchesEachTypeToTheListenersOfThatType) {
  TestDeviceManager manager;
  RecordingListener all, buttons, sticks;
  manager.ListenForAllJoysticksForEventTypes(kAllTypes, all);
  manager.ListenForAllJoysticksForEventTypes(PadwickEventButton, buttons);
  manager.ListenForAllJoysticksForEventTypes(PadwickEventAxis | PadwickEventAxis2, sticks);

  FakeDevice* pad = manager.plug("pad");
  const std::string id = std::to_string(pad->getID());
  manager.press(pad->getID(), PDInputButtonA);
  manager.release(pad->getID(), PDInputButtonA);
  // Action 3 is not down, so it is recorded as "up" like a release.
  manager.inputOnDeviceChangedWithNormilzedValues(PadwickEventButton, PDEventAction{3}, PDInputButtonB,
                                                  pad->getID(), 0, 1, 0, 0, 1);
  manager.move(pad->getID(), PDInputLeftStickY, 0.5f, PadwickEventAxis);
  manager.move(pad->getID(), PDInputRightTrigger, -0.5f, PadwickEventAxis2);
  // An input type on an event that carries no input, and a type nobody registers for, reach no one.
  PDBaseEvent bare(PadwickEventButton, PDEventActionDown, 0, pad->getID());
  manager.updateEvent(bare);
  PDDeviceInputEvent unknown(PadwickEventType{64}, PDEventActionDown, 0, pad->getID(), 0, 1, 0, PDInputButtonA);
  manager.updateEvent(unknown);
  manager.unplug(pad);

  // The "all" listener has exactly seven entries, so neither the bare event nor type 64 reached
  // it.
  EXPECT_THAT(all.calls, ElementsAre("connect " + id, "down " + id + " 12 1.00 0.00", "up " + id + " 12 0.00 1.00",
                                     "up " + id + " 13 1.00 0.00", "stick " + id + " 1 0.50 0.00",
                                     "stick " + id + " 40 -0.50 0.00", "disconnect " + id));
  EXPECT_THAT(buttons.calls, ElementsAre("down " + id + " 12 1.00 0.00", "up " + id + " 12 0.00 1.00",
                                         "up " + id + " 13 1.00 0.00"));
  EXPECT_THAT(sticks.calls, ElementsAre("stick " + id + " 1 0.50 0.00", "stick " + id + " 40 -0.50 0.00"));
}

// The connect reaches `twice` once per registration, which gives two calls. One unlisten call
// removes both entries, while `other` hears connect, down, stick and disconnect, which gives four.
TEST(PadwickManager, RegisteringTwiceDeliversTwiceAndUnlisteningRemovesEveryEntry) {
  TestDeviceManager manager;
  RecordingListener twice, other;
  manager.ListenForAllJoysticksForEventTypes(kAllTypes, twice);
  manager.ListenForAllJoysticksForEventTypes(kAllTypes, twice);
  manager.ListenForAllJoysticksForEventTypes(kAllTypes, other);
  FakeDevice* pad = manager.plug("pad");
  EXPECT_EQ(twice.calls.size(), 2u);

  manager.UnListenForAllJoysticksForEventTypes(kAllTypes, twice);
  manager.press(pad->getID(), PDInputButtonA);
  manager.move(pad->getID(), PDInputLeftStickX, 0.1f, PadwickEventAxis2);
  manager.unplug(pad);
  EXPECT_EQ(twice.calls.size(), 2u);
  EXPECT_EQ(other.calls.size(), 4u);
}

TEST(PadwickManager, UnlisteningOneTypeKeepsTheOthers) {
  TestDeviceManager manager;
  RecordingListener listener;
  manager.ListenForAllJoysticksForEventTypes(kAllTypes, listener);
  manager.UnListenForAllJoysticksForEventType(PadwickEventButton, listener);
  FakeDevice* pad = manager.plug("pad");
  manager.press(pad->getID(), PDInputButtonA);
  manager.move(pad->getID(), PDInputLeftStickX, 0.0f);
  ASSERT_EQ(listener.calls.size(), 2u);
  // rfind with position 0 returns 0 only when the string starts with the prefix.
  EXPECT_EQ(listener.calls[0].rfind("connect", 0), 0u);
  EXPECT_EQ(listener.calls[1].rfind("stick", 0), 0u);
}

// The per-device listener hears its own device's press and move. It hears neither the other
// device's press nor the unplug, even though it registered for disconnect.
TEST(PadwickManager, PerDeviceListenersHearOnlyInputsOfTheirDevice) {
  TestDeviceManager manager;
  FakeDevice* pad = manager.plug("pad");
  FakeDevice* other = manager.plug("other");
  RecordingListener listener;
  for (PadwickEventType type : {PadwickEventConnect, PadwickEventDisconnect, PadwickEventButton, PadwickEventAxis})
    manager.listenForDevice(pad->getID(), type, listener);
  const std::string id = std::to_string(pad->getID());

  manager.press(pad->getID(), PDInputButtonX);
  manager.move(pad->getID(), PDInputLeftStickX, 0.25f);
  manager.press(other->getID(), PDInputButtonX);
  manager.unplug(pad);
  EXPECT_THAT(listener.calls, ElementsAre("down " + id + " 14 1.00 0.00", "stick " + id + " 0 0.25 0.00"));
}

// A listener that stops listening from inside a call, as a listener that handles one event only would.
class OneShotListener : public RecordingListener {
 public:
  // Keeps the manager so it can unregister itself during its first button-down call.
  explicit OneShotListener(PDBaseManager& manager) : m_manager(manager) {}
  void onButtonDown(PDDeviceInputEvent event) override {
    RecordingListener::onButtonDown(event);
    m_manager.UnListenForAllJoysticksForEventTypes(kAllTypes, *this);
  }

 private:
  PDBaseManager& m_manager;
};

// On the first press, `first` unregisters during dispatch, yet `second` and `last` still receive
// it, so removal skips no one. On the second press only `last` remains. Device 7 was never added,
// which shows inputs are dispatched without a known device.
TEST(PadwickManager, ListenerMayUnregisterWhileAnEventIsHandedOut) {
  TestDeviceManager manager;
  OneShotListener first(manager), second(manager);
  RecordingListener last;
  manager.ListenForAllJoysticksForEventTypes(PadwickEventButton, first);
  manager.ListenForAllJoysticksForEventTypes(PadwickEventButton, second);
  manager.ListenForAllJoysticksForEventTypes(PadwickEventButton, last);
  manager.press(7, PDInputButtonA);
  manager.press(7, PDInputButtonB);
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(second.calls.size(), 1u);
  EXPECT_EQ(last.calls.size(), 2u);
}

// Null arguments to removeDevice and addDevice are accepted without effect. removeDevice deletes
// its device, and the manager's destructor deletes the devices still held.
TEST(PadwickManager, OwnsItsDevices) {
  bool removedDeleted = false, keptDeleted = false;
  {
    TestDeviceManager manager;
    manager.removeDevice(nullptr);
    manager.addDevice(nullptr);
    EXPECT_EQ(manager.getDevice(42), nullptr);

    auto* removed = new FakeDevice(42, "removed", 1, 2, &removedDeleted);
    auto* kept = new FakeDevice(43, "kept", 1, 2, &keptDeleted);
    manager.addDevice(removed);
    manager.addDevice(kept);
    EXPECT_EQ(manager.getDevice(42), removed);
    manager.removeDevice(removed);
    EXPECT_TRUE(removedDeleted);
    EXPECT_EQ(manager.getDevice(42), nullptr);
    EXPECT_EQ(manager.getDevice(43), kept);
    EXPECT_FALSE(keptDeleted);
  }
  EXPECT_TRUE(keptDeleted);
}

// Two managers draw from one counter, so IDs taken in turn are consecutive across instances.
TEST(PadwickManager, NextIdsComeFromOneCounterForTheProcess) {
  TestDeviceManager first, second;
  uint32_t a = first.getNextID();
  uint32_t b = second.getNextID();
  uint32_t c = first.getNextID();
  EXPECT_GE(a, 1u);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
}

// init prints a single INFO line. Neither connect replays nor inputs ever reach a listener.
TEST(PadwickManager, NullManagerAnnouncesItselfAndReportsNothing) {
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  {
    PDUSBNullJoystickDeviceManager manager;
    manager.init();
    RecordingListener listener;
    manager.ListenForAllJoysticksForEventTypes(kAllTypes, listener);
    EXPECT_TRUE(listener.calls.empty());
    manager.UnListenForAllJoysticksForEventTypes(kAllTypes, listener);
  }
  std::cout.rdbuf(saved);
  EXPECT_EQ(out.str(), "INFO:Using Null Joystick DeviceManager Joysticks will not work\n");
}

}  // namespace
