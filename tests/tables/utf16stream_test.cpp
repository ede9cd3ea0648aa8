/*
 * Checks a UTF-16 unit stream that reads its own copy of a string. `get` hands out units one at a
 * time and then an end marker. The first read past the end sets eof and the second sets fail.
 * `getline` fills a field up to a delimiter, with the same eof-then-fail order. A text unit that
 * equals the end marker is still read as text.
 */
#include <gtest/gtest.h>

#include "TextHelpers.h"
#include "utf16stream.h"

using tablestest::units;

TEST(Utf16Stream, GetReadsUnitsThenTheEnd) {
  utf16stream stream(utf16(u"ab"));
  EXPECT_EQ(stream.get(), u'a');
  EXPECT_EQ(stream.get(), u'b');
  EXPECT_FALSE(stream.eof());
  EXPECT_EQ(stream.get(), utf16stream::kEndMarker);
  EXPECT_TRUE(stream.eof());
  EXPECT_FALSE(stream.fail());
  EXPECT_EQ(stream.get(), utf16stream::kEndMarker);
  EXPECT_TRUE(stream.fail());
}

TEST(Utf16Stream, GetlineSplitsOnTheDelimiter) {
  utf16stream stream(utf16(u"x,y"));
  // The field starts non-empty, so the test shows that getline replaces its content rather than
  // appending to it.
  utf16 field(u"stale");
  stream.getline(field, u',');
  EXPECT_EQ(units(field), u"x");
  EXPECT_FALSE(stream.eof());
  stream.getline(field, u',');
  EXPECT_EQ(units(field), u"y");
  EXPECT_TRUE(stream.eof());
  EXPECT_FALSE(stream.fail());
  // A read after eof leaves the field empty rather than keeping "y", and only this read sets fail.
  stream.getline(field, u',');
  EXPECT_EQ(units(field), u"");
  EXPECT_TRUE(stream.fail());
}

// U+1F3FF ends in the unit 0xDFFF, the value `get` gives at the end: the stream must not stop there.
TEST(Utf16Stream, AUnitEqualToTheEndMarkerIsText) {
  utf16 text(u"a\U0001F3FFb,c");
  utf16stream stream(text);
  utf16 field;
  stream.getline(field, u',');
  EXPECT_EQ(units(field), u"a\U0001F3FFb");
  EXPECT_EQ(std::string(field.utf8()), "a\xF0\x9F\x8F\xBF" "b");
  stream.getline(field, u',');
  EXPECT_EQ(units(field), u"c");
  EXPECT_TRUE(stream.eof());
}

TEST(Utf16Stream, KeepsItsOwnCopy) {
  utf16 text(u"ab");
  utf16stream stream(text);
  text.clear();
  EXPECT_EQ(stream.get(), u'a');
}
