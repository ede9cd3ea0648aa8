// The bridge from the padwick device managers to the scripts. Managers report controller events on any thread;
// the proxy queues them and, from ZR_Update on the main thread, hands them one at a time to the scripts'
// joystickConnectedChanged, joystickButtonChanged and joystickAnalogAxisChanged. Each connected controller holds
// one of eight player slots, which the scripts know as "player1" to "player8".
#pragma once

#include <stdint.h>

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "IPDJoystickListener.h"
#include "PDBaseManager.h"
#include "ZRGameControllerProxy.h"

class ZRJoystickProxy : public padwick::IPDJoystickListener, public ZRGameControllerProxy {
 public:
  static constexpr uint32_t kFreeSlot = 0xFFFFFFFF;
  static constexpr int kPlayerSlots = 8;
  static constexpr int32_t kNoPlayer = -1;
  static constexpr int32_t kNoSlot = -1;
  // Connect, disconnect, button and both axis types.
  static constexpr unsigned kListenMask = 62;

  // Built over the null device manager unless given another one.
  ZRJoystickProxy();
  explicit ZRJoystickProxy(std::unique_ptr<padwick::PDBaseManager> manager);
  ~ZRJoystickProxy() override;
  ZRJoystickProxy(const ZRJoystickProxy&) = delete;
  ZRJoystickProxy& operator=(const ZRJoystickProxy&) = delete;

  // Listener operations: any thread. Each writes a trace word and queues a copy of the event.
  void onButtonDown(padwick::PDDeviceInputEvent event) override;
  void onButtonUp(padwick::PDDeviceInputEvent event) override;
  void onStickMove(padwick::PDDeviceInputEvent event) override;
  void onDisconnect(padwick::PDBaseEvent event) override;
  void onConnect(padwick::PDBaseEvent event) override;

  void pushDeviceEventToQueue(padwick::PDDeviceInputEvent& event);
  void pushConnectonEventToQueue(padwick::PDBaseEvent& event);

  // Main thread only from here on.
  void startListen();
  void startListening() override { startListen(); }
  // Frees every slot; events already queued stay queued.
  void stopListening() override;
  // Delivers the queued events once the game is ready; until then they wait.
  void update(ZR_State* state) override;

  // The 1-based player given to a newly connected device, or kNoPlayer when every slot is taken.
  int32_t assignPlayerFromID(ZR_State* state, uint32_t deviceID);
  bool isAmazonFireTVRemote(uint32_t deviceID);
  // Moves the device in fromSlot to toSlot (kNoSlot: to none), as far as the scripts accept each half.
  bool reassignPlayer(ZR_State* state, int32_t fromSlot, int32_t toSlot);
  bool setPlayerConnectionStatus(ZR_State* state, const std::string& playerName, bool connected,
                                 padwick::PDBaseDevice* device);
  static bool getPlayerString(std::string& text, int32_t playerNumber);

 private:
  std::unique_ptr<padwick::PDBaseEvent> takeFrontEvent();
  void deliver(ZR_State* state, const padwick::PDBaseEvent& event);
  void deliverConnect(ZR_State* state, uint32_t deviceID);
  void deliverDisconnect(ZR_State* state, uint32_t deviceID);
  void deliverButton(ZR_State* state, const padwick::PDDeviceInputEvent& event);
  void deliverAxis(ZR_State* state, const padwick::PDDeviceInputEvent& event);
  int32_t playerForInput(ZR_State* state, uint32_t deviceID);
  int32_t slotHolding(uint32_t deviceID) const;
  int32_t firstFreeSlotFrom(int32_t slot) const;
  bool holdsRemote(int32_t slot);

  std::unique_ptr<padwick::PDBaseManager> m_manager;
  std::deque<std::unique_ptr<padwick::PDBaseEvent>> m_queue;  // guarded by the process's queue lock
  std::array<uint32_t, kPlayerSlots> m_slots;
  bool m_listening = false;
};
