// The proxy's player slots: which controller is which player, and moving a remote out of a gamepad's way.
#include <bitset>

#include "ZRJoystickProxy.h"

using namespace padwick;

namespace {

bool isSlot(int32_t slot) { return slot >= 0 && slot < ZRJoystickProxy::kPlayerSlots; }

}  // namespace

bool ZRJoystickProxy::getPlayerString(std::string& text, int32_t playerNumber) {
  if (playerNumber == kNoPlayer) return false;
  text = "player" + std::to_string(playerNumber);
  return true;
}

bool ZRJoystickProxy::isAmazonFireTVRemote(uint32_t deviceID) {
  PDBaseDevice* device = m_manager->getDevice(deviceID);
  return device && device->getName() == "Amazon Fire TV Remote";
}

bool ZRJoystickProxy::setPlayerConnectionStatus(ZR_State* state, const std::string& playerName, bool connected,
                                                PDBaseDevice* device) {
  if (!device || playerName.empty()) return false;
  return ZR_JoystickConnectedChanged(state, playerName.c_str(), connected, device->getName().c_str(),
                                     device->getVendorID(), device->getProductID());
}

int32_t ZRJoystickProxy::slotHolding(uint32_t deviceID) const {
  for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
    if (m_slots[slot] == deviceID) return slot;
  }
  return kNoSlot;
}

int32_t ZRJoystickProxy::firstFreeSlotFrom(int32_t slot) const {
  for (; slot < kPlayerSlots; ++slot) {
    if (m_slots[slot] == kFreeSlot) return slot;
  }
  return kNoSlot;
}

bool ZRJoystickProxy::holdsRemote(int32_t slot) {
  return m_slots[slot] != kFreeSlot && isAmazonFireTVRemote(m_slots[slot]);
}

// A gamepad takes the lowest slot that is free or held by a remote; the remote moves to the next free slot above,
// or loses its slot when there is none. The scripts may refuse a move: each remote's slot is then asked about
// only once per assignment and otherwise counts as taken, so the search always ends.
int32_t ZRJoystickProxy::assignPlayerFromID(ZR_State* state, uint32_t deviceID) {
  const bool newIsRemote = isAmazonFireTVRemote(deviceID);
  std::bitset<kPlayerSlots> moveAsked;
  for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
    if (!newIsRemote && !moveAsked[slot] && holdsRemote(slot)) {
      moveAsked[slot] = true;
      int32_t freeSlot = firstFreeSlotFrom(slot);
      if (freeSlot != kNoSlot) {
        reassignPlayer(state, slot, freeSlot);
        slot = -1;  // look again from the first slot
        continue;
      }
      reassignPlayer(state, slot, kNoSlot);
      m_slots[slot] = deviceID;
      return slot + 1;
    }
    if (m_slots[slot] == kFreeSlot) {
      m_slots[slot] = deviceID;
      return slot + 1;
    }
  }
  return kNoPlayer;
}

bool ZRJoystickProxy::reassignPlayer(ZR_State* state, int32_t fromSlot, int32_t toSlot) {
  std::string fromPlayer;
  if (!isSlot(fromSlot) || !getPlayerString(fromPlayer, fromSlot + 1)) return false;
  const uint32_t deviceID = m_slots[fromSlot];
  PDBaseDevice* device = m_manager->getDevice(deviceID);
  if (device && setPlayerConnectionStatus(state, fromPlayer, false, device)) m_slots[fromSlot] = kFreeSlot;
  std::string toPlayer;
  if (isSlot(toSlot) && getPlayerString(toPlayer, toSlot + 1) &&
      setPlayerConnectionStatus(state, toPlayer, true, device)) {
    m_slots[toSlot] = deviceID;
    return true;
  }
  return false;
}
