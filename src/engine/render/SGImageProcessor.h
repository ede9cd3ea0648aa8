// Reads image files (the engine's "zrimage" container or any format FreeImage reads) into pixel buffers, probes
// their size without decoding, and tells which resolution variant the main screen wants.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SGImageBuffer.h"

class SGImageProcessor {
 public:
  // Import flags.
  enum : uint32_t {
    Rotate = 1,
    FlipHorizontally = 2,
    FlipVertically = 4,
    AdjustGamma = 8,
    AdjustBrightness = 16,
    AdjustContrast = 32,
    Invert = 64,
    Premultiplied = 128,  // the file's colours are already multiplied by alpha
  };

  // A buffer of the file's pixels (bottom row first, R, G, B, A, premultiplied where the flag says so), or null.
  std::unique_ptr<SGImageBuffer> import(const std::string& path, uint32_t flags, bool useVariants) const;
  // The file's size in pixels from its header; false (outputs untouched) when it cannot be read.
  bool readDimensions(const std::string& path, bool useVariants, int32_t* width, int32_t* height) const;

  static bool isRetinaDisplay();
  static bool isRetinaDisplay3X();

  // Settings of the optional adjustments.
  double brightness = 1.0;
  double contrast = 1.0;
  double rotation = 0.0;  // degrees
  double gamma = 0.0;
};
