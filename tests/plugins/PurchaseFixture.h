// A game view controller over the recording engine script with the purchase plug-in loaded, its scripts' purchase
// table "PurchaseTable" (5 rows: gem (consumable), hat, map, an empty identifier, gem again), and events logged
// with the table's column 4 as the script reads it on the event.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "ZROS7InAppPurchaseSupport.h"

namespace zrtest {

// Points the XDG folders at a fresh temporary folder for the whole test program.
void isolateUserFolders();

class PurchaseGame {
 public:
  // Loads the plug-in over `store` (null: the player's own store for the bundle).
  explicit PurchaseGame(std::shared_ptr<zrplugins::Store> store, const std::string& bundleFile = "",
                        const std::string& bundleText = "");
  ~PurchaseGame();

  ShellHarness& shell() { return *m_shell; }
  zrplugins::ZROS7InAppPurchaseSupport& plugin() { return *m_plugin; }
  // callbacks.callExternalFunction(arguments).
  void call(const std::string& arguments);
  // Runs what the main queue holds (store answers, events raised later).
  void drain();
  // "play" and "event NAME(VALUES) STATES" lines since the last read; STATES is column 4 of rows 1-5, "|"-joined.
  std::vector<std::string> events();
  // Column 4 of rows 1-5 now.
  std::string states();
  // The text of row `row`, column `column` (both from 1).
  std::string cell(int row, int column);
  // The values changedFromC was called with, since the last read.
  std::vector<std::string> reports();

 private:
  std::unique_ptr<ShellHarness> m_shell;
  std::shared_ptr<zrplugins::ZROS7InAppPurchaseSupport> m_plugin;
};

}  // namespace zrtest
