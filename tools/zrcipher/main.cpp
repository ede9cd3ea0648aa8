// zrcipher: enciphers or deciphers a game file under a bundle's game key, the way the player reads it.
//
//   zrcipher encipher BUNDLE INPUT OUTPUT   pads INPUT with spaces to whole 16-byte blocks, then enciphers it
//   zrcipher decipher BUNDLE INPUT OUTPUT   writes the plaintext, padding included
//
// The key comes from BUNDLE/Info.plist: ZRUserID, ZRAppID and, when present, ZRGameKeyText.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "ZRBundle.h"
#include "ZRCrypto.h"

namespace {

int usage() {
  fprintf(stderr, "usage: zrcipher encipher|decipher BUNDLE INPUT OUTPUT\n");
  return 2;
}

std::optional<std::string> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

bool writeFile(const char* path, const uint8_t* data, size_t length) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(length));
  out.close();
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return usage();
  const std::string verb = argv[1];
  const bool encipher = verb == "encipher";
  if (!encipher && verb != "decipher") return usage();
  const char *bundle = argv[2], *inputPath = argv[3], *outputPath = argv[4];

  zrplatform::setMainBundle(bundle);
  if (!zrplatform::mainBundleInfo().valid()) {
    fprintf(stderr, "zrcipher: %s has no readable Info.plist\n", bundle);
    return 1;
  }
  auto input = readFile(inputPath);
  if (!input) {
    fprintf(stderr, "zrcipher: cannot read %s: %s\n", inputPath, strerror(errno));
    return 1;
  }
  if (encipher)
    input->resize((input->size() + ZRCrypto::kBlockLength - 1) / ZRCrypto::kBlockLength * ZRCrypto::kBlockLength, ' ');

  const uint8_t* key = ZRCrypto::getGameKey();
  std::unique_ptr<uint8_t, decltype(&free)> result(
      encipher ? ZRCrypto::encrypt(input->data(), input->size(), key) : ZRCrypto::decrypt(input->data(), input->size()),
      free);
  if (!result) {
    fprintf(stderr, "zrcipher: cannot %s %s\n", verb.c_str(), inputPath);
    return 1;
  }
  if (!writeFile(outputPath, result.get(), input->size())) {
    fprintf(stderr, "zrcipher: cannot write %s\n", outputPath);
    return 1;
  }
  return 0;
}
