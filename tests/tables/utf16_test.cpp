/*
 * Tests utf16, a text of UTF-16 units with a terminator whose UTF-8 form, read through utf8() and
 * the mirror helper, must follow every edit. expectedMirror derives that UTF-8 independently, and
 * expectInStep checks units, size, terminator and UTF-8 together after an operation. Cases cover
 * conversion from UTF-8 with bad input replaced by U+FFFD, and inserts, erases and substrings at
 * out-of-range positions. They also cover searches, case-insensitive comparison and its folding,
 * copies and moves, and a long random edit run checked against a std::u16string model.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "TextHelpers.h"
#include "utf16.h"

using tablestest::exactCopy;
using tablestest::mirror;
using tablestest::units;

namespace {

// The mirror a text must have, written independently of the engine: a valid pair as one 4-byte sequence, a lone
// surrogate as U+FFFD, other units as 1 to 3 bytes.
std::string expectedMirror(const std::u16string& text) {
  std::string bytes;
  // Encodes one code point by range: U+20AC gives 0xE0|2, 0x80|2 and 0x80|0x2C, i.e. E2 82 AC.
  auto put = [&](uint32_t c) {
    if (c < 0x80) {
      bytes += char(c);
    } else if (c < 0x800) {
      bytes += char(0xC0 | (c >> 6));
      bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += char(0xE0 | (c >> 12));
      bytes += char(0x80 | ((c >> 6) & 0x3F));
      bytes += char(0x80 | (c & 0x3F));
    } else {
      bytes += char(0xF0 | (c >> 18));
      bytes += char(0x80 | ((c >> 12) & 0x3F));
      bytes += char(0x80 | ((c >> 6) & 0x3F));
      bytes += char(0x80 | (c & 0x3F));
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool high = c >= 0xD800 && c <= 0xDBFF;
    bool low = c >= 0xDC00 && c <= 0xDFFF;
    // A high unit followed by a low one is one code point: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      put(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      // Any unpaired surrogate, including a high one at the very end, becomes U+FFFD.
      put(high || low ? 0xFFFD : c);
    }
  }
  return bytes;
}

void expectInStep(const utf16& text, const std::u16string& model) {
  // A failed ASSERT here only leaves this helper; callers that loop must check HasFatalFailure
  // themselves.
  ASSERT_EQ(units(text), model);
  EXPECT_EQ(text.size(), static_cast<long>(model.size()));
  // The terminator must still sit right after the last unit after each edit.
  EXPECT_EQ(text.c_str()[text.size()], 0);
  EXPECT_EQ(mirror(text), expectedMirror(model));
}

}  // namespace

TEST(Utf16, EmptyTextHasOnlyTerminators) {
  // A null const char* is taken as empty text, like the three other empty forms.
  for (const utf16& text : {utf16(), utf16(u""), utf16(""), utf16(static_cast<const char*>(nullptr))}) {
    EXPECT_EQ(text.size(), 0);
    EXPECT_EQ(text.c_str()[0], 0);
    EXPECT_EQ(text.utf8()[0], 0);
  }
}

TEST(Utf16, MirrorOfUnits) {
  struct Case {
    std::u16string input;
    std::string mirror;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},           // a pair is one 4-byte sequence
      {u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
      {std::u16string(1, 0xD83D), "\xEF\xBF\xBD"},   // lone high surrogate
      {std::u16string(1, 0xDE00), "\xEF\xBF\xBD"},   // lone low surrogate
      {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // Units are stored as given, lone surrogates included; only the UTF-8 form replaces them. The
  // reversed pair DE00 D83D is two lone halves, giving two replacements.
  for (const auto& c : cases) {
    utf16 text(c.input.c_str());
    EXPECT_EQ(units(text), c.input);
    EXPECT_EQ(text.size(), static_cast<long>(c.input.size()));
    EXPECT_EQ(mirror(text), c.mirror);
  }
}

TEST(Utf16, FromUtf8) {
  struct Case {
    std::string input;
    std::u16string units;
    std::string mirror;
  } cases[] = {
      {"abc", u"abc", "abc"},
      {"\xC3\xA9", u"\u00E9", "\xC3\xA9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},  // two units, mirrored back to the same bytes
      {"abc\xE2", u"abc\uFFFD", "abc\xEF\xBF\xBD"},             // truncated at the end
      {"\xF0\x9F", u"\uFFFD", "\xEF\xBF\xBD"},
      {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},
      {"\xFF" "a", u"\uFFFDa", "\xEF\xBF\xBD" "a"},
      {"\xC0\xAF", u"\uFFFD", "\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", u"\uFFFD", "\xEF\xBF\xBD"},              // an encoded surrogate
      {"\xE2\x82" "x", u"\uFFFDx", "\xEF\xBF\xBD" "x"},
  };
  // Each bad sequence becomes one U+FFFD. A truncated or overlong sequence yields one unit, not
  // one per byte, and the byte after a broken prefix, like the x after E2 82, is kept.
  for (const auto& c : cases) {
    auto input = exactCopy(c.input);
    utf16 text(input.get());
    EXPECT_EQ(units(text), c.units) << c.input;
    EXPECT_EQ(mirror(text), c.mirror) << c.input;
    // Text of a known length ends at a zero byte, and replaces what a text held before.
    std::string withTail = c.input + std::string("\0tail", 5);
    // The earlier text is longer and holds a pair, so assignUtf8 must drop both its units and its
    // UTF-8 form.
    utf16 reused("a previous, longer text \xF0\x9F\x98\x80");
    reused.assignUtf8(withTail);
    EXPECT_EQ(units(reused), c.units) << c.input;
    EXPECT_EQ(mirror(reused), c.mirror) << c.input;
  }
}

TEST(Utf16, ValidUtf8RoundTrips) {
  for (const char* input : {"plain", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "x\xF0\x9F\x98\x80y\xF0\x9F\x8F\xBF"}) {
    utf16 text(input);
    EXPECT_EQ(mirror(text), input);
    EXPECT_EQ(mirror(utf16(text.c_str())), input);
    // A length of -1 means up to the end, so this copies the whole text.
    EXPECT_EQ(mirror(text.substr(0, -1)), input);
  }
}

TEST(Utf16, AppendCompletesAPairInTheMirror) {
  utf16 text("a");
  // Alone, the high half shows as U+FFFD; adding the low half must turn both into one 4-byte
  // sequence, not append to what was there.
  text += char16_t(0xD83D);
  EXPECT_EQ(mirror(text), "a\xEF\xBF\xBD");
  text += char16_t(0xDE00);
  EXPECT_EQ(mirror(text), "a\xF0\x9F\x98\x80");
  text += u'\0';  // not text
  // The zero unit is not added: "a" and the two halves make 3.
  EXPECT_EQ(text.size(), 3);
}

TEST(Utf16, InsertUnits) {
  struct Case {
    const char16_t* text;
    long pos;
    const char16_t* inserted;
    std::u16string result;
  } cases[] = {
      {u"abc", 3, u"XY", u"abcXY"},  // count − 1
      {u"abc", 4, u"XY", u"abcXY"},  // count
      {u"abc", 0, u"\u00E9", u"\u00E9abc"},
      {u"abc", 1, u"\U0001F600", u"a\U0001F600bc"},
      {u"abc", 5, u"XY", u"abc"},   // beyond count: nothing
      {u"abc", -1, u"XY", u"abc"},  // negative: nothing
      {u"abc", 1, u"", u"abc"},
  };
  // Positions 3 and 4 both append to the three units; 5 and -1 change nothing.
  for (const auto& c : cases) {
    utf16 text(c.text);
    text.insert(c.pos, c.inserted);
    expectInStep(text, c.result);
  }
}

TEST(Utf16, InsertUtf8SplittingAPair) {
  utf16 text(u"\U0001F600");
  // Inserting between the halves leaves two lone surrogates, each shown as U+FFFD.
  text.insert(1, "\xC3\xA9");  // between the two halves
  expectInStep(text, std::u16string{0xD83D, 0x00E9, 0xDE00});
  text.erase(1, 1);  // the halves meet again
  expectInStep(text, u"\U0001F600");
}

TEST(Utf16, InsertRepeatedUnit) {
  struct Case {
    long pos;
    long n;
    std::u16string result;
  } cases[] = {
      {1, 2, u"a--bc"}, {-5, 1, u"-abc"}, {2, 1, u"ab-c"}, {3, 1, u"abc-"}, {9, 2, u"abc--"}, {1, 0, u"abc"},
      {1, -3, u"abc"},
  };
  // Unlike inserting text, the position is clamped: -5 inserts at the front and 9 at the end. A
  // count of 0 or less inserts nothing.
  for (const auto& c : cases) {
    utf16 text(u"abc");
    text.insert(c.pos, c.n, u'-');
    expectInStep(text, c.result);
  }
}

TEST(Utf16, Erase) {
  struct Case {
    long pos;
    long n;
    std::u16string result;
  } cases[] = {
      {1, 100, u"a"}, {0, 1, u"bc"}, {1, 1, u"ac"}, {1, LONG_MAX, u"a"}, {-1, 1, u"abc"}, {3, 1, u"abc"},
      {0, 0, u"abc"}, {0, -2, u"abc"},
  };
  // A count past the end erases to the end; a start of -1 or at the size, or a count of 0 or less,
  // erases nothing.
  for (const auto& c : cases) {
    utf16 text(u"abc");
    text.erase(c.pos, c.n);
    expectInStep(text, c.result);
  }
}

TEST(Utf16, Find) {
  struct Case {
    const char16_t* text;
    const char16_t* needle;
    long first;
    long found;
  } cases[] = {
      {u"xa", u"ab", 0, -1}, {u"xab", u"ab", 0, 1}, {u"x", u"", 0, 0},     {u"abab", u"ab", 1, 2},
      {u"abc", u"c", 3, -1}, {u"abc", u"a", -1, -1}, {u"", u"", 0, -1},    {u"abc", u"bcd", 0, -1},
  };
  // The result is the index or -1. An empty needle is found at the start of "x" but not in empty
  // text, and a start at or past the size, or negative, finds nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(utf16(c.text).find(c.needle, c.first), c.found) << c.first;
  }
}

TEST(Utf16, FindFirstOf) {
  struct Case {
    const char16_t* text;
    long first;
    long found;
  } cases[] = {
      {u"a\\b|c", 0, 1}, {u"a\\b|c", 2, 3}, {u"abc", 0, -1}, {u"a|", 2, -1}, {u"a|", 3, -1}, {u"|", -1, -1},
  };
  // Finds whichever of '|' or '\' comes first from the start; a start at or past the size, or
  // negative, gives -1.
  for (const auto& c : cases) {
    EXPECT_EQ(utf16(c.text).find_first_of(u"|\\", c.first), c.found) << c.first;
  }
}

TEST(Utf16, Substr) {
  struct Case {
    long off;
    long len;
    std::u16string result;
  } cases[] = {
      {1, -1, u"bc"}, {3, 1, u""}, {-1, 2, u""}, {0, 2, u"ab"}, {1, 100, u"bc"}, {0, 0, u""}, {4, 1, u""},
      {0, LONG_MAX, u"abc"},
  };
  // A length of -1 runs to the end. A start at or past the size, or negative, gives empty text,
  // and a length past the end, even LONG_MAX, is cut to what remains.
  for (const auto& c : cases) {
    expectInStep(utf16(u"abc").substr(c.off, c.len), c.result);
  }
}

TEST(Utf16, CaseInsensitiveComparison) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int result;
  } cases[] = {
      {u"FALSE", u"false", 0},   {u"\u00DF", u"\u1E9E", 0}, {u"\u0130", u"i", 0},     {u"a", u"B", -1},
      {u"B", u"a", 1},           {u"ab", u"abc", -1},       {u"abc", u"ab", 1},       {u"", u"", 0},
      {u"K", u"\u212A", 0},      {u"\u03A3", u"\u03C2", 0}, {u"\U0001F600", u"\U0001F600", 0},
  };
  // Units are folded before comparing, so "a" against "B" is -1, though 'a' is above 'B' as a raw
  // unit. A shorter prefix compares less, and the Kelvin sign, U+0130 and final sigma fold to
  // match.
  for (const auto& c : cases) {
    EXPECT_EQ((utf16::compareBuffers<char16_t, char16_t, false>(c.a, c.b)), c.result)
        << std::string(utf16(c.a).utf8()) << " / " << utf16(c.b).utf8();
  }
}

TEST(Utf16, ExactComparisonAgainstUtf8) {
  struct Case {
    const char16_t* a;
    const char* b;
    int result;
  } cases[] = {
      {u"PurchaseTable", "PurchaseTable", 0},
      {u"PurchaseTable", "purchaseTable", -1},
      {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9", 0},
      {u"x\U0001F600", "x\xF0\x9F\x98\x80", 0},
      {u"ab", "abc", -1},
  };
  // With exactness on, UTF-16 is compared against UTF-8 by code point and case counts: 'P' below
  // 'p' gives -1.
  for (const auto& c : cases) {
    EXPECT_EQ((utf16::compareBuffers<char16_t, char, true>(c.a, c.b)), c.result) << c.b;
  }
}

TEST(Utf16, ToLower) {
  struct Case {
    unsigned int in;
    unsigned int out;
  } cases[] = {
      {0x41, 0x61},     {0x61, 0x61},     {0x3A3, 0x3C3},   {0x3C2, 0x3C3},   {0x13F8, 0x13F8}, {0xA7AE, 0xA7AE},
      {0x1C90, 0x1C90}, {0x1F88, 0x1F80}, {0x1FFC, 0x1FF3}, {0x212A, 0x6B},   {0x1E9E, 0xDF},   {0x130, 0x69},
      {0xB5, 0x3BC},    {0xC0, 0xE0},     {0x10400, 0x10400}, {0x5B, 0x5B},
  };
  // Uppercase and title-case letters fold to their lowercase, e.g. 0x1F88 to 0x1F80. 0x13F8,
  // 0xA7AE, 0x1C90, 0x10400 above U+FFFF and 0x5B, one past 'Z', come back unchanged.
  for (const auto& c : cases) EXPECT_EQ(utf16::tolower(c.in), c.out) << std::hex << c.in;
}

TEST(Utf16, FoldsExactlyTheBmpSet) {
  int folded = 0;
  // Counts the BMP code points tolower changes; 1033 pins the size of the folding table.
  for (unsigned int c = 0; c <= 0xFFFF; ++c) folded += utf16::tolower(c) != c;
  EXPECT_EQ(folded, 1033);
}

TEST(Utf16, CopiesAreDeepAndMovesLeaveAnEmptyText) {
  utf16 original("abc");
  utf16 copy(original);
  copy += u'd';
  EXPECT_EQ(mirror(original), "abc");
  EXPECT_EQ(mirror(copy), "abcd");
  copy = copy;  // self-assignment changes nothing
  EXPECT_EQ(mirror(copy), "abcd");

  // The moved-from text must be empty with its terminator and UTF-8 form, and still usable for
  // appends.
  utf16 moved(std::move(copy));
  EXPECT_EQ(mirror(moved), "abcd");
  expectInStep(copy, u"");
  copy += u'x';
  expectInStep(copy, u"x");
  original = std::move(moved);
  EXPECT_EQ(mirror(original), "abcd");
  expectInStep(moved, u"");
}

// Random edits against a std::u16string model, with units that make and break surrogate pairs: the units must
// match the model and the mirror its encoding after every step.
TEST(Utf16, RandomEditsKeepTheMirrorInStep) {
  const char16_t alphabet[] = {u'a', u'z', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xD83C, 0xDFFF};
  const char* utf8Pieces[] = {"q", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x82", "ab\xE2\x82\xAC"};
  const std::u16string utf8PieceUnits[] = {u"q", u"\u00E9", u"\U0001F600", u"\uFFFD", u"ab\u20AC"};
  // A fixed seed makes each run take the same 4000 steps.
  std::mt19937 random(7);
  auto pick = [&](long n) { return static_cast<long>(random() % static_cast<unsigned long>(n)); };
  utf16 text;
  std::u16string model;
  for (int step = 0; step < 4000; ++step) {
    // Positions are picked up to the size + 1, so inserts past the end are tried; the model clamps
    // them with min to match the append.
    long count = static_cast<long>(model.size()) + 1;
    switch (pick(6)) {
      case 0: {
        char16_t c = alphabet[pick(8)];
        text += c;
        model += c;
        break;
      }
      case 1: {
        std::u16string piece{alphabet[pick(8)], alphabet[pick(8)]};
        long pos = pick(count + 1);
        text.insert(pos, piece.c_str());
        model.insert(std::min<size_t>(pos, model.size()), piece);
        break;
      }
      case 2: {
        long which = pick(5);
        long pos = pick(count + 1);
        // The piece E2 82 is cut short, so its expected units are one U+FFFD.
        text.insert(pos, utf8Pieces[which]);
        model.insert(std::min<size_t>(pos, model.size()), utf8PieceUnits[which]);
        break;
      }
      case 3: {
        long pos = pick(count);
        long n = pick(4);
        text.erase(pos, n);
        // A start equal to the size erases nothing in utf16, so the model is left alone then.
        if (pos < count - 1) model.erase(pos, n);
        break;
      }
      case 4: {
        long off = pick(count);
        // Lengths run from -1 to 3: -1 means to the end and 0 gives empty text.
        long len = pick(5) - 1;
        utf16 part = text.substr(off, len);
        std::u16string expected = len == -1 ? model.substr(off) : len < 1 ? u"" : model.substr(off, len);
        expectInStep(part, expected);
        break;
      }
      case 5:
        // Clearing past 40 units keeps the text short, so edits keep hitting its ends.
        if (model.size() > 40) {
          text.clear();
          model.clear();
        }
        break;
    }
    expectInStep(text, model);
    // expectInStep's ASSERT only returns from the helper, so the loop stops here rather than
    // piling up failures after the first mismatch.
    if (HasFatalFailure()) return;
  }
}
