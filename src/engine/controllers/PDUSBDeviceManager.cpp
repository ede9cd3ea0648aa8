#include "PDUSBDeviceManager.h"

namespace padwick {

namespace {

constexpr uint32_t kButtonPage = 0x90000;
constexpr uint32_t kGenericDesktopY = 0x10031;

}  // namespace

// Only the mapping of the controller 0079:0011 is known; the tables hold no entry for any other controller.
PDUSBDeviceManager::PDUSBDeviceManager() {
  auto& buttons = m_buttonUsages[0x0079][0x0011];
  buttons[kButtonPage | 0x1] = PDInputButtonY;
  buttons[kButtonPage | 0x2] = PDInputButtonB;
  buttons[kButtonPage | 0x3] = PDInputButtonA;
  buttons[kButtonPage | 0x4] = PDInputButtonX;
  buttons[kButtonPage | 0x5] = PDInputLeftShoulder1;
  buttons[kButtonPage | 0x6] = PDInputRightShoulder1;
  buttons[kButtonPage | 0x9] = PDInputSelect;
  buttons[kButtonPage | 0xA] = PDInputStart;

  m_elementRanges[0x0079][0x0011][kGenericDesktopY] = {
      {0, 0, PDInputDpadUp, true},
      {255, 255, PDInputDpadDown, true},
      {127, 127, static_cast<PDDeviceInput>(43), false},
  };
}

PDUSBDeviceManager::~PDUSBDeviceManager() = default;

void PDUSBDeviceManager::init() { PDBaseManager::init(); }

}  // namespace padwick
