/*
 * Checks that the player's plug-in factory list gives its identifiers in exactly this order and
 * spelling, case included, so any reordering, renaming, addition or removal fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZRPlayerPlugins.h"

TEST(PlayerPlugins, AreListedInCreationOrder) {
  std::vector<std::string> identifiers;
  for (const auto& factory : zrplugins::playerPluginFactories()) identifiers.push_back(factory.identifier);
  EXPECT_EQ(identifiers, (std::vector<std::string>{"openUrl", "keyboardinput", "metrics", "Buzz",
                                                   "fullscreenadmanager", "bannerAd", "gameCenter",
                                                   "os7InAppPurchase", "showMoreGame", "Twitter"}));
}
