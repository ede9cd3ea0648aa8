// Controllers reporting from several threads while the main thread delivers: every event arrives once, and each
// device's events arrive in the order it reported them. Run under ThreadSanitizer too (ZR_TSAN).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "ControllerTestSupport.h"

using namespace padwick;
using zrtest::FakeDevice;
using zrtest::ScriptedGame;
using zrtest::TestDeviceManager;

namespace {

constexpr int kThreads = 4;
constexpr int kEventsPerThread = 300;

// The i-th event a device reports: every fourth a button going down or up, the others stick moves whose value
// tells i apart from its neighbours.
struct Step {
  bool isButton;
  PDDeviceInput input;
  bool down;
  float value;

  static Step at(int i) {
    if (i % 4 == 3) {
      static constexpr PDDeviceInput kButtons[] = {PDInputButtonA, PDInputButtonB, PDInputButtonX, PDInputButtonY};
      return {true, kButtons[(i / 8) % 4], (i / 4) % 2 == 0, 0};
    }
    return {false, PDInputLeftStickX, false, static_cast<float>(i % 200) / 100.0f - 1.0f};
  }

  void report(TestDeviceManager& manager, uint32_t deviceID) const {
    if (!isButton) return manager.move(deviceID, input, value);
    if (down) return manager.press(deviceID, input);
    manager.release(deviceID, input);
  }

  // The call the scripts write down for it.
  std::string call(const std::string& player) const {
    static const std::map<PDDeviceInput, std::string> kNames = {{PDInputButtonA, "buttonA"},
                                                                {PDInputButtonB, "buttonB"},
                                                                {PDInputButtonX, "buttonX"},
                                                                {PDInputButtonY, "buttonY"}};
    if (isButton) return "button " + player + " " + kNames.at(input) + (down ? " true" : " false");
    char text[64];
    snprintf(text, sizeof text, "axis %s leftStickX %.4f", player.c_str(), static_cast<double>(value));
    return text;
  }
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> found;
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

TEST(JoystickProxyThreads, EventsFromSeveralThreadsArriveOnceEachInOrder) {
  ScriptedGame game;
  game.loadGame();
  game.proxy.startListen();
  std::vector<FakeDevice*> pads;
  for (int t = 0; t < kThreads; ++t) pads.push_back(game.manager.know("pad" + std::to_string(t)));

  testing::internal::CaptureStdout();  // the traces of a few thousand events
  std::atomic<int> reporting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&game, &reporting, id = pads[t]->getID()] {
      game.manager.announce(id);
      for (int i = 0; i < kEventsPerThread; ++i) Step::at(i).report(game.manager, id);
      --reporting;
    });
  }
  const size_t expectedCount = kThreads * (kEventsPerThread + 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((reporting > 0 || game.callCount() < expectedCount) && std::chrono::steady_clock::now() < deadline)
    game.frame();
  for (std::thread& thread : threads) thread.join();
  game.frame();
  testing::internal::GetCapturedStdout();

  std::vector<std::string> calls = game.takeCalls();
  ASSERT_EQ(calls.size(), expectedCount);
  // Each device's connect names its player; its inputs then follow in order.
  std::map<std::string, std::string> padOfPlayer;
  std::map<std::string, std::vector<std::string>> received;  // by pad
  for (const std::string& call : calls) {
    std::vector<std::string> parts = words(call);
    ASSERT_GE(parts.size(), 4u) << call;
    if (parts[0] == "connected") {
      ASSERT_EQ(parts[2], "true") << call;
      ASSERT_TRUE(padOfPlayer.emplace(parts[1], parts[3]).second) << "player given twice: " << call;
    } else {
      ASSERT_TRUE(padOfPlayer.count(parts[1])) << "input before its connect: " << call;
      received[padOfPlayer[parts[1]]].push_back(call);
    }
  }
  ASSERT_EQ(padOfPlayer.size(), static_cast<size_t>(kThreads));
  for (const auto& [player, pad] : padOfPlayer) {
    std::vector<std::string> expected;
    for (int i = 0; i < kEventsPerThread; ++i) expected.push_back(Step::at(i).call(player));
    EXPECT_EQ(received[pad], expected) << pad;
  }
}

}  // namespace
