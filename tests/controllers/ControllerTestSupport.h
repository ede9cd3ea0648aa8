// Controllers made for the tests: devices with a chosen ID, name and USB identifiers, a listener that writes down
// every call, a device manager the test drives by hand, and a game whose scripts write down every joystick call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IPDJoystickListener.h"
#include "PDBaseManager.h"
#include "TestSupport.h"
#include "ZRJoystickProxy.h"

namespace zrtest {

class FakeDevice : public padwick::PDBaseDevice {
 public:
  FakeDevice(uint32_t id, std::string name, int32_t vendor = 1, int32_t product = 2, bool* deleted = nullptr)
      : m_id(id), m_name(std::move(name)), m_vendor(vendor), m_product(product), m_deleted(deleted) {}
  ~FakeDevice() override {
    if (m_deleted) *m_deleted = true;
  }
  uint32_t getID() const override { return m_id; }
  std::string getName() const override { return m_name; }
  int32_t getVendorID() const override { return m_vendor; }
  int32_t getProductID() const override { return m_product; }

 private:
  uint32_t m_id;
  std::string m_name;
  int32_t m_vendor;
  int32_t m_product;
  bool* m_deleted;
};

// Writes each call as "connect 4", "down 4 12 1.00 0.00", "up ...", "stick ...", "disconnect 4"
// (device ID, input, new and old value).
class RecordingListener : public padwick::IPDJoystickListener {
 public:
  void onButtonDown(padwick::PDDeviceInputEvent event) override { recordInput("down", event); }
  void onButtonUp(padwick::PDDeviceInputEvent event) override { recordInput("up", event); }
  void onStickMove(padwick::PDDeviceInputEvent event) override { recordInput("stick", event); }
  void onDisconnect(padwick::PDBaseEvent event) override { recordBase("disconnect", event); }
  void onConnect(padwick::PDBaseEvent event) override { recordBase("connect", event); }

  std::vector<std::string> calls;
  std::vector<padwick::PDDeviceInputEvent> inputs;
  std::vector<padwick::PDBaseEvent> connections;

 private:
  void recordInput(const char* kind, const padwick::PDDeviceInputEvent& event);
  void recordBase(const char* kind, const padwick::PDBaseEvent& event);
};

// A manager whose devices and inputs the test makes.
class TestDeviceManager : public padwick::PDBaseManager {
 public:
  FakeDevice* plug(const std::string& name, int32_t vendor = 1, int32_t product = 2);
  void unplug(FakeDevice* device) { removeDevice(device); }
  void press(uint32_t deviceID, padwick::PDDeviceInput input);
  void release(uint32_t deviceID, padwick::PDDeviceInput input);
  void move(uint32_t deviceID, padwick::PDDeviceInput input, float value,
            padwick::PadwickEventType type = padwick::PadwickEventAxis);

  // For tests that report from several threads: the device map must not change while they run, so a device is
  // known beforehand and its connect event is reported on its own.
  FakeDevice* know(const std::string& name, int32_t vendor = 1, int32_t product = 2);
  void announce(uint32_t deviceID);

  void listenForDevice(uint32_t deviceID, padwick::PadwickEventType type, padwick::IPDJoystickListener& listener) {
    m_deviceListeners[deviceID].emplace(type, &listener);
  }
};

// An engine over a script that writes down each joystick call in `calls`, with its own proxy (over a
// TestDeviceManager) installed in place of the process's while it lives.
class ScriptedGame {
 public:
  ScriptedGame();
  ~ScriptedGame();
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  void loadGame();  // makes `game`, so the proxy starts delivering
  void frame();     // ZR_Update
  // The calls the scripts received since the last take, as "connected player1 true pad 1 2",
  // "button player1 buttonA true" or "axis player1 leftStickX 0.5000".
  std::vector<std::string> takeCalls();
  size_t callCount();

  Engine engine;
  TestDeviceManager& manager;
  ZRJoystickProxy proxy;

 private:
  ScriptedGame(std::unique_ptr<TestDeviceManager> manager);
  ZRGameControllerProxy* m_previous;
};

}  // namespace zrtest
