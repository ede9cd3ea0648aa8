/*
 * Reads a provisioning profile file as raw bytes, cuts out the XML property list it carries and
 * parses it. type() then classifies the profile from that list.
 */
#include "ZRProvisioningProfile.h"

#include <fstream>
#include <sstream>

#include "ZRBundle.h"

namespace zrshell {

std::unique_ptr<ZRProvisioningProfile> ZRProvisioningProfile::initWithContentsOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  const size_t start = text.find("<?xml version=");
  if (start == std::string::npos) return nullptr;
  static const std::string kEnd = "</plist>";
  // The end tag is searched from the start marker, so it must follow it. The cut keeps the tag:
  // with start 10 and end 100 it takes 98 bytes, up to the tag's last character.
  const size_t end = text.find(kEnd, start);
  if (end == std::string::npos) return nullptr;
  zrplatform::PropertyList data = zrplatform::PropertyList::parse(text.substr(start, end + kEnd.size() - start));
  if (!data.valid()) return nullptr;
  return std::unique_ptr<ZRProvisioningProfile>(new ZRProvisioningProfile(path, std::move(data)));
}

std::unique_ptr<ZRProvisioningProfile> ZRProvisioningProfile::mainBundleProfile() {
  // Without a bundle path, nothing is looked for at the filesystem root.
  if (zrplatform::mainBundlePath().empty()) return nullptr;
  return initWithContentsOfFile(zrplatform::mainBundlePath() + "/embedded.mobileprovision");
}

int ZRProvisioningProfile::type() const {
  // An absent answer counts as false, so the check falls through to the device list.
  if (entitlements().boolean("get-task-allow").value_or(false)) return 0;
  if (m_plistData.has("ProvisionedDevices")) return 1;
  return 2;
}

}  // namespace zrshell
