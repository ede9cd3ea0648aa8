// The metrics record texts, compared whole: member order, escaping, times, the session length, custom dimensions
// and the upload header's device facts. Every record parses as strict JSON, whatever its texts hold.
#include <gtest/gtest.h>

#include "TallyraRecords.h"
#include "TelemetryFixtures.h"
#include "ZRTelemetryCrypto.h"

namespace {

using namespace zrtelemetry;

TEST(TallyraRecords, EscapingKeepsOrdinaryTextAndMakesEveryStringValidJson) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"Win", "Win"},
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"a\nb", "a\\nb"},
      {"\\\"", "\\\\\\\""},
      {"a\rb", "a\\u000db"},
      {"tab\there", "tab\\u0009here"},
      {std::string("nul\0x", 5), "nul\\u0000x"},
      {"Zoë ✓", "Zoë ✓"},
      {"bad\xff", "bad\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeString(c.text), c.escaped) << c.text;
    // Each escaped text, wrapped as a JSON string, must parse.
    EXPECT_EQ(zrtest::jsonError("[\"" + escapeString(c.text) + "\"]"), "") << c.text;
  }
}

TEST(TallyraRecords, EventRecords) {
  const CustomDimensions none;
  // The time 1000.9 is truncated to 1000. With no attributes, the attrs member is left out.
  EXPECT_EQ(eventRecord("U1", "K", "S", "Win", 1000.9, none, nullptr, nullptr),
            R"({"dt":"e","u":"U1","au":"K","su":"S","n":"Win","ct":1000})");
  const Attributes empty;
  // An empty attribute map still writes "attrs":{}, so no attributes and empty attributes differ.
  EXPECT_EQ(eventRecord("U1", "K", "S", "Win", 1000, none, &empty, nullptr),
            R"({"dt":"e","u":"U1","au":"K","su":"S","n":"Win","ct":1000,"attrs":{}})");
  const Attributes attributes = {{"z", "1"}, {"k\"", "v\\"}, {"a", "line\nbreak"}};
  CustomDimensions dimensions;
  dimensions[2] = "x\"";
  // Attributes come out in the order given. The dimension sits after ct and before attrs and
  // rattrs.
  EXPECT_EQ(eventRecord("U1", "K", "S", "a\"b\\c\nd", 1000, dimensions, &attributes, &empty),
            R"({"dt":"e","u":"U1","au":"K","su":"S","n":"a\"b\\c\nd","ct":1000,"c2":"x\"",)"
            R"("attrs":{"z":"1","k\"":"v\\","a":"line\nbreak"},"rattrs":{}})");
}

TEST(TallyraRecords, SessionStartCloseFlowAndOptRecords) {
  CustomDimensions dimensions;
  dimensions[0] = "a";
  dimensions[2] = "x";
  EXPECT_EQ(sessionStartRecord("S", 1000.5, 1, dimensions),
            R"({"dt":"s","u":"S","ct":1000,"nth":1,"c0":"a","c2":"x"})");
  // ctl is the session length, 3 here. The flow text is placed inside fl as given.
  EXPECT_EQ(closeRecord("S", "U2", 1000.0, 1003.7, "\"menu\",\"game\"", dimensions),
            R"({"dt":"c","su":"S","u":"U2","ss":1000,"ct":1003,"ctl":3,"fl":["menu","game"],"c0":"a","c2":"x"})");
  // A 0.9-second session has no length, so ctl is left out.
  EXPECT_EQ(closeRecord("S", "U2", 1000.0, 1000.9, "", {}),
            R"({"dt":"c","su":"S","u":"U2","ss":1000,"ct":1000,"fl":[]})");
  // flowEntry builds one object keyed by its type letter, with the name escaped.
  EXPECT_EQ(flowRecord("U3", 1000, flowEntry('e', "A") + "," + flowEntry('s', "m\"n"), ""),
            R"({"dt":"f","u":"U3","ss":1000,"nw":[{"e":"A"},{"s":"m\"n"}],"od":[]})");
  EXPECT_EQ(optRecord("K", false, 1200.2), R"({"dt":"o","au":"K","optin":false,"ct":1200})");
  EXPECT_EQ(optRecord("K", true, 1200), R"({"dt":"o","au":"K","optin":true,"ct":1200})");
}

TEST(TallyraRecords, SessionLengthIsWholeSecondsFromOneTo399999) {
  struct Case {
    double start, close;
    std::optional<int64_t> length;
  };
  // 1000.5 to 1003.7 yields 2, not the 3 that truncating the 3.2-second difference would give.
  // Results of zero, of 400000 and above, or below zero give no length.
  const Case cases[] = {
      {1000.0, 1003.7, 3},       {1000.5, 1003.7, 2},   {1000.0, 1000.9, std::nullopt},
      {0, 400000, std::nullopt}, {0, 399999.5, 399999}, {1003.7, 1000.0, std::nullopt},  // the clock set back
  };
  for (const auto& c : cases) EXPECT_EQ(sessionLength(c.start, c.close), c.length) << c.start << " " << c.close;
}

TEST(TallyraRecords, HeaderCarriesTheDeviceFactsInOrder) {
  HeaderFacts facts;
  facts.installId = "INSTALL";
  facts.applicationKey = "1-2";
  facts.appVersion = "1.0";
  facts.systemIdentifier = "VENDOR";
  facts.deviceModel = "Board";
  facts.osVersion = "12";
  facts.machine = "x86_64";
  facts.userId = "1";
  facts.liveApp = false;
  facts.macDigest = "mac";
  facts.languageName = "English";
  facts.countryName = "United States";
  facts.countryCode = "US";
  const std::string udid = ZRCrypto::createDigestStringForString("VENDOR");
  const std::string header = headerRecord(1, 999.9, "U9", facts);
  // pa is 999.9 truncated. devid appears twice: the user id, then the username or null. Without a
  // free-memory figure, dmem is the largest int64.
  EXPECT_EQ(header, R"({"seq":1,"pa":999,"dt":"h","u":"U9","attrs":{"dt":"a","iu":"INSTALL","au":"1-2","av":"1.0",)"
                    R"("lv":"iOS_2.5","du":"VENDOR","udid":")" +
                        udid +
                        R"(","dp":"Board","dov":"12","dmo":"x86_64","devid":"1","devid":null,"ari":null,"ra":"no",)"
                        R"("dwid":"mac","dmem":9223372036854775807,"dll":"English","dlc":"United States","dc":"US"}})");

  facts.username = "Bob \"the\" \\ Builder";
  facts.liveApp = true;
  facts.freeMemory = 1234;
  const std::string live = headerRecord(2, 999, "U9", facts);
  // The username is escaped like any other text.
  EXPECT_NE(live.find(R"("devid":"1","devid":"Bob \"the\" \\ Builder")"), std::string::npos) << live;
  // A live app sets ra to "yes".
  EXPECT_NE(live.find(R"("ra":"yes")"), std::string::npos);
  EXPECT_NE(live.find(R"("dmem":1234,)"), std::string::npos);
  EXPECT_EQ(zrtest::jsonError(live), "");
}

}  // namespace
