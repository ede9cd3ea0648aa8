// Helpers shared by the game-data tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZRCryptoBase.h"

namespace zrdatatest {

enum class Algorithm { MD5 = 0, SHA1 = 1, SHA256 = 2 };

std::unique_ptr<zr::ZRCryptoBase> makeContext(Algorithm algorithm);
std::string toHex(const uint8_t* data, size_t count);
std::vector<uint8_t> fromHex(const std::string& hex);
std::string digestHex(Algorithm algorithm, const std::string& message);
std::string hmacHex(Algorithm algorithm, const std::string& key, const std::string& message);
// n bytes of a fixed pattern that is not periodic in the block size.
std::string patternBytes(size_t n);

}  // namespace zrdatatest
