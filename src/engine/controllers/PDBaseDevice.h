// A connected controller as the managers and the proxy see it. Concrete devices come with a real device manager,
// which supplies their IDs, names and USB identifiers.
#pragma once

#include <stdint.h>

#include <string>

namespace padwick {

class PDBaseDevice {
 public:
  virtual ~PDBaseDevice() = default;
  virtual uint32_t getID() const = 0;
  virtual std::string getName() const = 0;
  virtual int32_t getVendorID() const = 0;
  virtual int32_t getProductID() const = 0;
};

}  // namespace padwick
