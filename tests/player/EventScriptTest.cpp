#include <gtest/gtest.h>

#include "EventScript.h"

using zrplayer::EventScript;
using Kind = zrplayer::ReplayEvent::Kind;

TEST(EventScript, ReadsEveryKindOfEventAtItsFrame) {
  EventScript script;
  std::string error;
  ASSERT_TRUE(script.parse(R"(# a comment
      3 touchdown 1 10 20.5
      3 touchmove 1 11 21
      4 touchup 1 11 21

      5 touchcancel
      6 accel 0.1 -1 0
      7 pause system
      7 pause behavior
      8 play
      9 orientation 3
      10 event InAppRestore a b
  )",
                           &error))
      << error;
  EXPECT_EQ(script.size(), 10u);
  auto frame3 = script.eventsAt(3);
  ASSERT_EQ(frame3.size(), 2u);
  EXPECT_EQ(frame3[0].kind, Kind::TouchDown);  // file order within a frame
  EXPECT_EQ(frame3[0].touchId, 1);
  EXPECT_EQ(frame3[0].y, 20.5);
  EXPECT_EQ(frame3[1].kind, Kind::TouchMove);
  EXPECT_EQ(script.eventsAt(6)[0].y, -1);
  auto pauses = script.eventsAt(7);
  EXPECT_EQ(pauses[0].kind, Kind::SystemPause);
  EXPECT_EQ(pauses[1].kind, Kind::BehaviorPause);
  EXPECT_EQ(script.eventsAt(9)[0].orientation, 3u);
  auto event = script.eventsAt(10)[0];
  EXPECT_EQ(event.name, "InAppRestore");
  EXPECT_EQ(event.values, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(script.eventsAt(0).empty());
}

TEST(EventScript, ReadsTheWindowsEvents) {
  EventScript script;
  std::string error;
  ASSERT_TRUE(script.parse("1 focus lost\n1 focus gained\n2 background\n2 foreground\n3 resize 480 320\n"
                           "4 memorywarning\n5 interruption begin\n5 interruption end\n",
                           &error))
      << error;
  const std::vector<std::pair<long, std::vector<Kind>>> expected = {
      {1, {Kind::FocusLost, Kind::FocusGained}}, {2, {Kind::Background, Kind::Foreground}}, {3, {Kind::Resize}},
      {4, {Kind::MemoryWarning}}, {5, {Kind::InterruptionBegin, Kind::InterruptionEnd}}};
  for (const auto& [frame, kinds] : expected) {
    auto events = script.eventsAt(frame);
    ASSERT_EQ(events.size(), kinds.size()) << frame;
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(events[i].kind, kinds[i]) << frame;
  }
  EXPECT_EQ(script.eventsAt(3)[0].width, 480);
  EXPECT_EQ(script.eventsAt(3)[0].height, 320);
}

// A press's title is the rest of its line, blanks inside and at the end included; a Windows line end is not.
TEST(EventScript, APressNamesItsControlByTheRestOfTheLine) {
  EventScript script;
  std::string error;
  ASSERT_TRUE(script.parse("1 press OK\n2 press   Not now \n3 press Play again\r\n", &error)) << error;
  const std::vector<std::pair<long, std::string>> expected = {{1, "OK"}, {2, "Not now "}, {3, "Play again"}};
  for (const auto& [frame, title] : expected) {
    auto events = script.eventsAt(frame);
    ASSERT_EQ(events.size(), 1u) << frame;
    EXPECT_EQ(events[0].kind, Kind::Press) << frame;
    EXPECT_EQ(events[0].name, title) << frame;
  }
}

TEST(EventScript, NamesTheFirstBadLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"touchdown 1 2 3", "line 1: a line starts with the frame number (0 or more)"},
      {"-1 play", "line 1: a line starts with the frame number (0 or more)"},
      {"1 play\n2", "line 2: missing event after the frame number"},
      {"1 touchdown 1 2", "line 1: touchdown takes ID X Y"},
      {"1 touchdown 0 2 3", "line 1: touch ids start at 1"},
      {"1 accel 1 2", "line 1: accel takes X Y Z"},
      {"1 pause", "line 1: pause takes system or behavior"},
      {"1 orientation 7", "line 1: orientation takes a code from 0 to 6"},
      {"1 event", "line 1: event takes a name"},
      {"1 jump", "line 1: unknown event \"jump\""},
      {"1 play now", "line 1: unexpected \"now\" after play"},
      {"1 focus", "line 1: focus takes lost or gained"},
      {"1 interruption start", "line 1: interruption takes begin or end"},
      {"1 resize 0 10", "line 1: resize takes a width and a height in pixels, each from 1 to 8192"},
      {"1 resize 9000 10", "line 1: resize takes a width and a height in pixels, each from 1 to 8192"},
      {"1 background now", "line 1: unexpected \"now\" after background"},
      {"1 press", "line 1: press takes the title of a control"},
      {"1 press  \r", "line 1: press takes the title of a control"},
  };
  for (const auto& c : cases) {
    EventScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(EventScript, MissingFileIsNamed) {
  EventScript script;
  std::string error;
  EXPECT_FALSE(script.load("/nonexistent/events.txt", &error));
  EXPECT_EQ(error, "cannot read the events file /nonexistent/events.txt");
}
