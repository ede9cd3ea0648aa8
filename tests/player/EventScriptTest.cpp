/*
 * Checks that EventScript turns text, one event per line as a frame number, a kind and its
 * arguments, into ReplayEvents that eventsAt hands back frame by frame in file order. Blank lines
 * and lines starting with # add no event, and leading blanks before the frame number are allowed.
 * parse names the first bad line by its number and refuses values outside fixed bounds. load reads
 * a file, refusing folders, missing files and files over a size bound, before parsing it.
 */
#include <gtest/gtest.h>

#include "EventScript.h"
#include "TestSupport.h"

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
  // Ten events from twelve lines of text: the comment line and the empty line add none.
  EXPECT_EQ(script.size(), 10u);
  auto frame3 = script.eventsAt(3);
  ASSERT_EQ(frame3.size(), 2u);
  EXPECT_EQ(frame3[0].kind, Kind::TouchDown);  // file order within a frame
  EXPECT_EQ(frame3[0].touchId, 1);
  EXPECT_EQ(frame3[0].y, 20.5);
  EXPECT_EQ(frame3[1].kind, Kind::TouchMove);
  // accel puts its values in the same x and y fields a touch uses, so frame 6's second value, -1,
  // is its y.
  EXPECT_EQ(script.eventsAt(6)[0].y, -1);
  auto pauses = script.eventsAt(7);
  EXPECT_EQ(pauses[0].kind, Kind::SystemPause);
  EXPECT_EQ(pauses[1].kind, Kind::BehaviorPause);
  EXPECT_EQ(script.eventsAt(9)[0].orientation, 3u);
  auto event = script.eventsAt(10)[0];
  EXPECT_EQ(event.name, "InAppRestore");
  EXPECT_EQ(event.values, (std::vector<std::string>{"a", "b"}));
  // A frame that no line names gives an empty list, not an error.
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
  // resize keeps its two numbers as width and height, in the order written.
  EXPECT_EQ(script.eventsAt(3)[0].width, 480);
  EXPECT_EQ(script.eventsAt(3)[0].height, 320);
}

// A press's title is the rest of its line, blanks inside and at the end included; a Windows line end is not.
TEST(EventScript, APressNamesItsControlByTheRestOfTheLine) {
  EventScript script;
  std::string error;
  // Frame 2's title starts after the blanks that follow press yet keeps its trailing blank, while
  // frame 3's \r goes with the line end.
  ASSERT_TRUE(script.parse("1 press OK\n2 press   Not now \n3 press Play again\r\n", &error)) << error;
  const std::vector<std::pair<long, std::string>> expected = {{1, "OK"}, {2, "Not now "}, {3, "Play again"}};
  for (const auto& [frame, title] : expected) {
    auto events = script.eventsAt(frame);
    ASSERT_EQ(events.size(), 1u) << frame;
    EXPECT_EQ(events[0].kind, Kind::Press) << frame;
    EXPECT_EQ(events[0].name, title) << frame;
  }
}

// Typed text is the rest of its line after one blank, further blanks kept; keys are named.
TEST(EventScript, TypedTextKeepsItsBlanksAndKeysAreNamed) {
  EventScript script;
  std::string error;
  // Exactly one separator, blank or tab, is dropped after text: frame 3's two tabs leave one, and
  // frame 2 keeps a leading and a trailing blank but loses its \r.
  ASSERT_TRUE(script.parse("1 text Zoë\n2 text  Jr \r\n3 text\t\tx\n4 key backspace\n4 key left\n5 key return\n"
                           "5 key escape\n5 key right\n",
                           &error))
      << error;
  const std::vector<std::pair<long, std::string>> texts = {{1, "Zoë"}, {2, " Jr "}, {3, "\tx"}};
  for (const auto& [frame, text] : texts) {
    ASSERT_EQ(script.eventsAt(frame).size(), 1u) << frame;
    EXPECT_EQ(script.eventsAt(frame)[0].kind, Kind::Text) << frame;
    EXPECT_EQ(script.eventsAt(frame)[0].name, text) << frame;
  }
  std::vector<zroverlay::EditKey> keys;
  // Keys are gathered frame by frame in the order returned, so the check also confirms file order
  // within frames 4 and 5.
  for (long frame : {4, 5})
    for (const auto& event : script.eventsAt(frame)) keys.push_back(event.key);
  using zroverlay::EditKey;
  EXPECT_EQ(keys, (std::vector<EditKey>{EditKey::Backspace, EditKey::Left, EditKey::Return, EditKey::Escape,
                                        EditKey::Right}));
}

// Each case is parsed by a fresh script and must fail with exactly this message; lines count from
// 1, and a line of blanks and \r after press or text counts as no argument.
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
      {"1 text", "line 1: text takes the text to type"},
      {"1 text \r", "line 1: text takes the text to type"},
      {"1 key", "line 1: key takes return, escape, backspace, left or right"},
      {"1 key Return", "line 1: key takes return, escape, backspace, left or right"},
      {"1 key left left", "line 1: unexpected \"left\" after key"},
      // Numbers no device gives: refused, never handed to the game.
      {"1 accel 1e308 0 0", "line 1: accel: X, Y and Z are g from -100 to 100"},
      {"1 accel 0 0 -100.5", "line 1: accel: X, Y and Z are g from -100 to 100"},
      {"1 touchdown 1 -1e308 5", "line 1: touchdown: X and Y are pixels from -100000 to 100000"},
      {"1 touchmove 1 5 100001", "line 1: touchmove: X and Y are pixels from -100000 to 100000"},
      {"1000000001 play", "line 1: frame numbers go up to 1000000000"},
  };
  for (const auto& c : cases) {
    EventScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// The bounds are inclusive: frame 1000000000, accelerations of -100 and 100 g and touch positions
// of -100000 and 100000 are all read.
TEST(EventScript, TheLargestNumbersAllowedAreRead) {
  EventScript script;
  std::string error;
  ASSERT_TRUE(script.parse("1000000000 accel -100 100 0\n1 touchdown 1 -100000 100000\n", &error)) << error;
  EXPECT_EQ(script.eventsAt(1000000000)[0].x, -100);
  EXPECT_EQ(script.eventsAt(1)[0].y, 100000);
}

TEST(EventScript, TooManyEventsAreRefused) {
  std::string text;
  // kMostEvents play lines reach the limit exactly; the message below shows that limit is 250000.
  for (size_t i = 0; i < zrplayer::kMostEvents; ++i) text += "1 play\n";
  EventScript script;
  std::string error;
  // A comment after the limit is still accepted, since only events count.
  ASSERT_TRUE(script.parse(text + "# a comment is no event\n", &error)) << error;
  EXPECT_EQ(script.size(), zrplayer::kMostEvents);
  // A fresh script, so its count starts from zero; the one extra event fails on the line after the
  // last allowed one.
  EXPECT_FALSE(EventScript().parse(text + "2 play\n", &error));
  EXPECT_EQ(error, "line 250001: more than 250000 events");
}

// A folder, or a file over the size bound, is refused as a file that cannot be read is.
TEST(EventScript, AFolderOrAnOversizedFileIsRefused) {
  zrtest::TempDir dir;
  std::string error;
  // A folder gets the same message as a file that cannot be read.
  EXPECT_FALSE(EventScript().load(dir.str(), &error));
  EXPECT_EQ(error, "cannot read the events file " + dir.str());
  // The filler plus the line end and the six bytes of 1 play make exactly kMostEventsFileBytes,
  // and the filler is one long comment line, so one event is read.
  const std::string atBound = dir.write("full.events", std::string(zrplayer::kMostEventsFileBytes - 7, '#') + "\n1 play");
  EventScript full;
  EXPECT_TRUE(full.load(atBound, &error)) << error;
  EXPECT_EQ(full.size(), 1u);
  // One byte past the bound is refused with the bound named, 8388608 bytes.
  const std::string over = dir.write("over.events", std::string(zrplayer::kMostEventsFileBytes + 1, '#'));
  EXPECT_FALSE(EventScript().load(over, &error));
  EXPECT_EQ(error, over + ": the events file is larger than 8388608 bytes");
}

TEST(EventScript, MissingFileIsNamed) {
  EventScript script;
  std::string error;
  // A path that does not exist is named in full in the error.
  EXPECT_FALSE(script.load("/nonexistent/events.txt", &error));
  EXPECT_EQ(error, "cannot read the events file /nonexistent/events.txt");
}
