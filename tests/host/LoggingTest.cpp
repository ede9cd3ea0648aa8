/*
 * Routes the LOGE, LOGD and LOGI macros into a LogCapture and compares what they wrote: the
 * separator after each tag, the silence on a null tag or format, and where long messages are cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ZRLog.h"

using zrtest::LogCapture;

TEST(Logging, SeparatorsShowTheFunctionChosen) {
  LogCapture log;
  LOGE("Tag", "error %d", 1);
  LOGD("Tag", "debug %s", "x");
  LOGI("info %c", 'y');
  EXPECT_EQ(log.text(), "Tag : error 1\nTag: debug x\ninfo y\n");
}

TEST(Logging, MissingTagOrFormatWritesNothing) {
  LogCapture log;
  LOGE(nullptr, "x");
  LOGE("Tag", nullptr);
  LOGD(nullptr, "x");
  LOGD("Tag", nullptr);
  LOGI(nullptr);
  LOGI("%s", "");  // a non-empty format with an empty result still writes its line
  LOGI("");
  // Only LOGI("%s", "") wrote, giving one empty line; the empty format of LOGI("") wrote nothing.
  EXPECT_EQ(log.lines(), std::vector<std::string>{""});
}

TEST(Logging, LongMessagesAreCutAt4094Characters) {
  LogCapture log;
  std::string message(5000, 'm');
  LOGE("T", "%s", message.c_str());
  LOGI("%s", message.c_str());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "T : " + std::string(4094, 'm'));
  EXPECT_EQ(log.lines()[1], std::string(4094, 'm'));
}
