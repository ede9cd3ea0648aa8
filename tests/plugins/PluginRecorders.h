// What the banner and posting tests share: a recorder of metrics tags, a recorder of the addresses opened outside the player,
// a small picture file, and a shell whose game has one plug-in of the player's list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "TallyraRecords.h"
#include "ZRURLOpener.h"

namespace zrtest {

// Records every plug-in metrics tag while it exists, as "name" followed by " key=value" for each attribute.
class TagRecorder {
 public:
  TagRecorder();
  ~TagRecorder();
  std::vector<std::string> take();
  int count(const std::string& line) const;

 private:
  std::vector<std::string> m_tags;
};

// Stands in for the desktop's opener while it exists; answers `accept` for every address.
class OpenerRecorder : public zrshell::URLOpener {
 public:
  explicit OpenerRecorder(bool accept = true);
  ~OpenerRecorder() override;
  bool openURL(const std::string& url) override;
  std::vector<std::string> opened;

 private:
  bool m_accept;
};

// Writes a width × height PNG of one colour (R, G, B, A) under `dir`; returns its path.
std::string writePicture(const TempDir& dir, const std::string& relative, int width, int height,
                         std::array<uint8_t, 4> colour);

// A shell whose plug-in list holds only `P`, launched.
template <class P>
std::unique_ptr<ShellHarness> launchWithPlugin(const ShellOptions& options, void (*prepare)(const TempDir&) = nullptr) {
  auto shell = std::make_unique<ShellHarness>(options);
  if (prepare) prepare(shell->bundle());
  shell->controller().setPluginFactories({zrshell::ZRPluginFactory::of<P>()});
  shell->launch();
  return shell;
}

// The plug-in the shell's manager made under P's identifier.
template <class P>
P& pluginOf(ShellHarness& shell) {
  return static_cast<P&>(*shell.controller().pluginManager()->pluginForIndentifier(P::pluginIdentifier()));
}

}  // namespace zrtest
