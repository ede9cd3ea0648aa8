// The provisioning profile shipped in the bundle ("embedded.mobileprovision"): how the game was distributed
// (0 development, 1 ad hoc, 2 store), read from the property list the file carries as plain text between other
// data. The profile's signature is not checked, so its answers label reports and decide nothing else.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZRPropertyList.h"

namespace zrshell {

class ZRProvisioningProfile {
 public:
  // Null when the file cannot be read or holds no property list between "<?xml version=" and "</plist>".
  static std::unique_ptr<ZRProvisioningProfile> initWithContentsOfFile(const std::string& path);
  // The main bundle's "embedded.mobileprovision", when it has one.
  static std::unique_ptr<ZRProvisioningProfile> mainBundleProfile();

  // 0 when the entitlements allow debugging ("get-task-allow"), else 1 when devices are listed, else 2.
  int type() const;
  std::optional<std::string> name() const { return m_plistData.string("Name"); }
  zrplatform::PropertyList entitlements() const { return m_plistData.dictionary("Entitlements"); }
  std::optional<std::string> applicationIdentifier() const { return entitlements().string("application-identifier"); }
  std::vector<std::string> developerCertificates() const { return m_plistData.dataArray("DeveloperCertificates"); }
  const std::string& path() const { return m_path; }
  const zrplatform::PropertyList& plistData() const { return m_plistData; }
  void setPlistData(zrplatform::PropertyList data) { m_plistData = std::move(data); }

 private:
  ZRProvisioningProfile(std::string path, zrplatform::PropertyList data)
      : m_path(std::move(path)), m_plistData(std::move(data)) {}

  std::string m_path;
  zrplatform::PropertyList m_plistData;
};

}  // namespace zrshell
