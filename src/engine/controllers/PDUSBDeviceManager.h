// The base of the USB HID managers: what a HID usage of a known controller (by vendor and product ID) means.
#pragma once

#include <stdint.h>

#include <map>
#include <vector>

#include "PDBaseManager.h"

namespace padwick {

// One reading of a HID element: a raw value within minimum..maximum stands for the input.
struct PDUSBElementInfoMap {
  int64_t minimum;
  int64_t maximum;
  PDDeviceInput input;
  bool flag;
};

// vendor ID -> product ID -> HID usage (usage page * 65536 + usage) -> Value
template <class Value>
using PDUSBUsageTable = std::map<uint32_t, std::map<uint32_t, std::map<uint32_t, Value>>>;

class PDUSBDeviceManager : public PDBaseManager {
 public:
  PDUSBDeviceManager();
  ~PDUSBDeviceManager() override;
  void init() override;

 protected:
  PDUSBUsageTable<PDDeviceInput> m_buttonUsages;
  PDUSBUsageTable<std::vector<PDUSBElementInfoMap>> m_elementRanges;
};

}  // namespace padwick
