/*
 * Tests the URL allow-list: allowedURLSchemes reads the permitted schemes from an Info.plist,
 * falling back to http, https and mailto; isURLAllowed checks an address against such a list;
 * openExternalURL hands only allowed addresses to the installed URLOpener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZRPropertyList.h"
#include "ZRURLOpener.h"

using zrshell::isURLAllowed;

TEST(URLOpener, OpensOnlyWellFormedAddressesOfAllowedSchemes) {
  const std::vector<std::string> schemes = zrshell::allowedURLSchemes(zrplatform::PropertyList{});
  // An empty property list gives the three default schemes, in this order.
  ASSERT_EQ(schemes, (std::vector<std::string>{"http", "https", "mailto"}));
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.org/page", true},  {"HTTP://example.org", true},   {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false}, {"ftp://example.org", false},
      {"example.org/page", false},         {"", false},                    {":http", false},
      {"-https://example.org", false},     {"ht tp://example.org", false}, {"https://example.org/a b", false},
      {"https://example.org/\n", false},   {"h@ttp://example.org", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isURLAllowed(c.url, schemes), c.allowed) << c.url;
}

TEST(URLOpener, TheBundleCanNameItsOwnSchemes) {
  zrplatform::PropertyList info = zrplatform::PropertyList::parse(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ZRAllowedURLSchemes</key>"
      "<array><string>HTTPS</string><string>steam</string></array></dict></plist>");
  const std::vector<std::string> schemes = zrshell::allowedURLSchemes(info);
  // The bundle's names come back lowercased and replace the defaults rather than adding to them,
  // so http is refused.
  EXPECT_EQ(schemes, (std::vector<std::string>{"https", "steam"}));
  EXPECT_TRUE(isURLAllowed("steam://run/1", schemes));
  EXPECT_FALSE(isURLAllowed("http://example.org", schemes));
}

TEST(URLOpener, HandsAllowedAddressesToTheOpenerAndRefusesOthers) {
  // The recorder accepts everything, so a false from openExternalURL shows the refusal comes
  // before the opener is asked.
  struct Recorder : zrshell::URLOpener {
    std::vector<std::string> opened;
    bool openURL(const std::string& url) override {
      opened.push_back(url);
      return true;
    }
  } recorder;
  zrshell::setURLOpener(&recorder);
  EXPECT_TRUE(zrshell::openExternalURL("https://example.org/"));
  EXPECT_FALSE(zrshell::openExternalURL("file:///etc/passwd"));
  // Cleared before recorder leaves scope, so no later call reaches the local object.
  zrshell::setURLOpener(nullptr);
  EXPECT_EQ(recorder.opened, (std::vector<std::string>{"https://example.org/"}));
}
