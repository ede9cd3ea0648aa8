// The proxy over a manager the test drives: what the scripts receive for each event, and how players are given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"

using namespace padwick;
using testing::ElementsAre;
using testing::IsEmpty;
using zrtest::FakeDevice;
using zrtest::ScriptedGame;

namespace {

// Devices with this name give up player1 to a gamepad, as the tests below show.
const char* const kRemoteName = "Amazon Fire TV Remote";

class JoystickProxy : public testing::Test {
 protected:
  // loadGame comes first because the proxy holds events back until `game` exists. startListen then
  // registers the proxy with the manager.
  void SetUp() override {
    game.loadGame();
    game.proxy.startListen();
  }

  // Plugs a device and delivers its connect event.
  FakeDevice* connect(const std::string& name, int32_t vendor = 1, int32_t product = 2) {
    // plug only queues the connect. The frame delivers it to the scripts.
    FakeDevice* device = game.manager.plug(name, vendor, product);
    game.frame();
    return device;
  }

  ScriptedGame game;
};

// The device is plugged and removed before any frame. Its connect is dropped, but its disconnect
// still arrives as player1 with "unknown" and -1 identifiers.
TEST(JoystickProxyQueue, ConnectOfADeviceGoneBeforeDeliveryIsSilentButItsDisconnectIsNot) {
  ScriptedGame game;
  game.loadGame();
  game.proxy.startListen();
  game.manager.unplug(game.manager.plug("brief"));
  game.frame();
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player1 false unknown -1 -1"));
}

// Before loadGame a frame delivers nothing, yet the queue is kept. After loading, both events
// arrive in order, and a further frame finds the queue empty.
TEST(JoystickProxyQueue, EventsWaitUntilTheGameIsReady) {
  ScriptedGame game;
  game.proxy.startListen();
  FakeDevice* pad = game.manager.plug("pad", 3, 4);
  game.manager.press(pad->getID(), PDInputButtonA);
  game.frame();
  EXPECT_THAT(game.takeCalls(), IsEmpty());

  game.loadGame();
  game.frame();
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player1 true pad 3 4", "button player1 buttonA true"));
  game.frame();
  EXPECT_THAT(game.takeCalls(), IsEmpty());
}

TEST_F(JoystickProxy, DeliversEachKindOfEventWithItsTraces) {
  // The proxy prints traces. The listener-side names are printed without newlines when events are
  // queued, and one line per event is printed when they are delivered.
  testing::internal::CaptureStdout();
  FakeDevice* pad = game.manager.plug("pad", 5, 6);
  game.frame();
  game.manager.press(pad->getID(), PDInputButtonA);
  game.manager.release(pad->getID(), PDInputButtonA);
  game.manager.move(pad->getID(), PDInputLeftStickX, 0.5f, PadwickEventAxis);
  game.manager.move(pad->getID(), PDInputRightTrigger, 0.25f, PadwickEventAxis2);
  game.manager.unplug(pad);
  game.frame();
  std::string traces = testing::internal::GetCapturedStdout();

  // 0.25 sent on the second axis type reaches the scripts as rightTrigger 0.2500.
  EXPECT_THAT(game.takeCalls(),
              ElementsAre("connected player1 true pad 5 6", "button player1 buttonA true",
                          "button player1 buttonA false", "axis player1 leftStickX 0.5000",
                          "axis player1 rightTrigger 0.2500", "connected player1 false unknown -1 -1"));
  EXPECT_EQ(traces,
            "onConnectConnect player1 "
            "OnButtonDownOnButtonUponStickMoveonStickMoveonDisconnect"
            "Button Pressed player1 buttonA 1\n"
            "Button Pressed player1 buttonA 0\n"
            "Axis move player1 leftStickX 0.500000\n"
            "Axis move player1 rightTrigger 0.250000\n"
            "Disconnect player1");
}

TEST_F(JoystickProxy, NamesEveryReportedControlAndDropsTheRest) {
  FakeDevice* pad = connect("pad");
  game.takeCalls();
  const uint32_t id = pad->getID();
  // Each pair is a raw input number and the name the scripts receive for it. Input 11 is left out
  // and tested below as unnamed.
  const std::pair<uint32_t, const char*> buttons[] = {
      {7, "dpadUp"},          {8, "dpadDown"},         {9, "dpadLeft"},          {10, "dpadRight"},
      {12, "buttonA"},        {13, "buttonB"},         {14, "buttonX"},          {15, "buttonY"},
      {16, "leftShoulder1"},  {17, "rightShoulder1"},  {18, "leftShoulder2"},    {19, "rightShoulder2"},
      {20, "select"},         {21, "start"},           {22, "leftStickClick"},   {23, "rightStickClick"},
  };
  const std::pair<uint32_t, const char*> axes[] = {{0, "leftStickX"},  {1, "leftStickY"},   {2, "rightStickX"},
                                                   {3, "rightStickY"}, {39, "leftTrigger"}, {40, "rightTrigger"}};
  std::vector<std::string> expected;
  for (auto [input, name] : buttons) {
    game.manager.press(id, PDDeviceInput{input});
    expected.push_back(std::string("button player1 ") + name + " true");
  }
  for (auto [input, name] : axes) {
    game.manager.move(id, PDDeviceInput{input}, -1.0f);
    expected.push_back(std::string("axis player1 ") + name + " -1.0000");
  }
  // Button index 4, inputs on either side of the buttons, axis inputs without a name, and an axis as a button.
  for (uint32_t input : {11u, 6u, 24u, 0u}) game.manager.press(id, PDDeviceInput{input});
  // None of these inputs adds to `expected`, so the exact comparison below shows they were all
  // dropped.
  for (uint32_t input : {4u, 5u, 12u, 38u, 41u, 43u}) game.manager.move(id, PDDeviceInput{input}, 0.5f);
  game.frame();
  // EXPECT_EQ on vectors also checks order, which proves delivery follows report order.
  EXPECT_EQ(game.takeCalls(), expected);
}

// Trace: the remote takes player1. When the pad arrives, the remote is disconnected from player1,
// reconnected as player2, and then the pad takes player1, which makes three calls.
TEST_F(JoystickProxy, GamepadTakesPlayerOneFromARemote) {
  FakeDevice* remote = connect(kRemoteName, 7, 8);
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player1 true Amazon Fire TV Remote 7 8"));

  FakeDevice* pad = connect("pad", 1, 2);
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player1 false Amazon Fire TV Remote 7 8",
                                            "connected player2 true Amazon Fire TV Remote 7 8",
                                            "connected player1 true pad 1 2"));

  game.manager.press(remote->getID(), PDInputButtonB);
  game.manager.press(pad->getID(), PDInputButtonA);
  game.frame();
  // Inputs follow the new slots: the remote's press arrives as player2.
  EXPECT_THAT(game.takeCalls(), ElementsAre("button player2 buttonB true", "button player1 buttonA true"));

  // A second remote does not displace anyone.
  connect(kRemoteName, 9, 9);
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player3 true Amazon Fire TV Remote 9 9"));
}

// Each pad connect makes three calls, so seven pads give 1 + 7*3 = 22, and the remote ends in
// player8. With no slot left for it, the late pad takes player8 and the remote's later inputs
// reach no one.
TEST_F(JoystickProxy, RemoteLosesItsSlotWhenNoOtherIsFree) {
  FakeDevice* remote = connect(kRemoteName, 7, 8);
  for (int i = 1; i <= 7; ++i) connect("pad" + std::to_string(i));  // each pushes the remote one slot up
  std::vector<std::string> calls = game.takeCalls();
  ASSERT_EQ(calls.size(), 1u + 7 * 3);
  EXPECT_EQ(calls.back(), "connected player7 true pad7 1 2");

  connect("late pad");
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player8 false Amazon Fire TV Remote 7 8",
                                            "connected player8 true late pad 1 2"));
  game.manager.press(remote->getID(), PDInputButtonA);
  game.frame();
  EXPECT_THAT(game.takeCalls(), IsEmpty());
}

// All three connect calls fall within the first 20 refusals. The remote therefore keeps player1,
// as its button shows below, and the pad takes the next free slot, player2.
TEST_F(JoystickProxy, AssignmentEndsWhenTheScriptsRefuseToMoveARemote) {
  FakeDevice* remote = connect(kRemoteName, 7, 8);
  game.takeCalls();
  // Refuse every change for a while: an assignment that retried the same move would show many calls here.
  game.engine.run("local refusals = 0 function connectAnswer() refusals = refusals + 1 return refusals > 20 end");

  FakeDevice* pad = connect("pad", 1, 2);
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player1 false Amazon Fire TV Remote 7 8",
                                            "connected player2 true Amazon Fire TV Remote 7 8",
                                            "connected player2 true pad 1 2"));
  game.manager.press(remote->getID(), PDInputButtonA);
  game.manager.press(pad->getID(), PDInputButtonA);
  game.frame();
  EXPECT_THAT(game.takeCalls(), ElementsAre("button player1 buttonA true", "button player2 buttonA true"));
}

// Eight pads fill every slot. The ninth device's press, move and unplug produce no calls at all.
TEST_F(JoystickProxy, NinthControllerGetsNoPlayer) {
  for (int i = 1; i <= 8; ++i) connect("pad" + std::to_string(i));
  std::vector<std::string> calls = game.takeCalls();
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[7], "connected player8 true pad8 1 2");

  FakeDevice* ninth = connect("pad9");
  game.manager.press(ninth->getID(), PDInputButtonA);
  game.manager.move(ninth->getID(), PDInputLeftStickX, 1.0f);
  game.manager.unplug(ninth);
  game.frame();
  EXPECT_THAT(game.takeCalls(), IsEmpty());
}

// The first device's disconnect frees player1, so the third device takes player1 rather than
// player3.
TEST_F(JoystickProxy, DisconnectFreesTheSlotForTheNextController) {
  FakeDevice* first = connect("first");
  connect("second");
  game.manager.unplug(first);
  game.frame();
  connect("third");
  EXPECT_THAT(game.takeCalls(),
              ElementsAre("connected player1 true first 1 2", "connected player2 true second 1 2",
                          "connected player1 false unknown -1 -1", "connected player1 true third 1 2"));
}

// playerType is read at delivery time, so setting it before the frame sends the second device's
// inputs to player1.
TEST_F(JoystickProxy, PlayerTypeOneSendsEveryControlToPlayerOne) {
  connect("first");
  FakeDevice* second = connect("second");
  game.takeCalls();
  game.engine.run("game.attributes.playerType._value = 1");
  game.manager.press(second->getID(), PDInputStart);
  game.manager.move(second->getID(), PDInputRightStickY, 0.75f);
  game.frame();
  EXPECT_THAT(game.takeCalls(), ElementsAre("button player1 start true", "axis player1 rightStickY 0.7500"));
}

// Stopping frees every slot, so the queued connect is still delivered and takes player1. The press
// made after stopping is never queued.
TEST_F(JoystickProxy, StoppingFreesEverySlotAndKeepsQueuedEvents) {
  FakeDevice* first = connect("first");
  FakeDevice* second = game.manager.plug("second");  // queued, not yet delivered
  game.proxy.stopListening();
  game.manager.press(first->getID(), PDInputButtonA);  // no longer heard
  game.frame();
  EXPECT_THAT(game.takeCalls(),
              ElementsAre("connected player1 true first 1 2", "connected player1 true second 1 2"));

  // Listening again hears of every device the manager knows.
  game.manager.unplug(second);  // unheard
  game.proxy.startListen();
  game.frame();
  // The second device's disconnect was never heard, so it keeps player1, and the first device,
  // announced again, gets player2.
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player2 true first 1 2"));
}

// ZR_Play starts listening, so a device plugged afterwards is delivered by ZR_Update even with a
// zero step. ZR_Stop stops it, so the later press never arrives.
TEST_F(JoystickProxy, EntryPointsStartStopAndDrainTheInstalledProxy) {
  game.proxy.stopListening();
  ZR_Play(game.engine.state());
  FakeDevice* pad = game.manager.plug("pad");
  ZR_Update(game.engine.state(), 0.0);
  ZR_Stop(game.engine.state());
  game.manager.press(pad->getID(), PDInputButtonA);
  ZR_Update(game.engine.state(), 0.0);
  EXPECT_THAT(game.takeCalls(), ElementsAre("connected player1 true pad 1 2"));
}

}  // namespace
