// The document reader: pgf.loadString and pgf.loadFile turning XML into nested tables, and every way a document
// can fail (malformed, truncated, hostile, too deep, not enciphered) ending with no result and a clean stack.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PGFReader.h"
#include "PGFTestSupport.h"
#include "ZRBundle.h"
#include "ZRCrypto.h"

namespace {

using zrpgftest::DocumentEngine;

// Every enciphered file here is made under the fixture bundle's game key, which this process builds once.
class FixtureBundle : public ::testing::Environment {
 public:
  // Runs before any test, so the first getGameKey call, including the default argument of
  // enciphered(), builds the key from the fixture bundle.
  void SetUp() override { zrplatform::setMainBundle(zrtest::fixturePath("data/keybundle").string()); }
};
// Registering at static initialization hands ownership of the environment to gtest.
const auto* const kFixtureBundle = ::testing::AddGlobalTestEnvironment(new FixtureBundle);

// `plain` enciphered under `key` (the game key by default), padded with spaces to whole blocks as the
// enciphering tool does.
std::string enciphered(std::string plain, const uint8_t* key = ZRCrypto::getGameKey()) {
  // Adds (b - s % b) % b spaces for block length b and size s; the outer % b makes it zero when s
  // is already whole blocks, instead of adding a full extra block.
  plain.append((ZRCrypto::kBlockLength - plain.size() % ZRCrypto::kBlockLength) % ZRCrypto::kBlockLength, ' ');
  // encrypt returns a malloc'd buffer of the same length as its input, released here with free.
  std::unique_ptr<uint8_t, decltype(&free)> out(ZRCrypto::encrypt(plain.data(), plain.size(), key), free);
  return std::string(reinterpret_cast<const char*>(out.get()), plain.size());
}

// nested(3) gives "<e><e><e></e></e></e>": depth elements, each the only child of the one above.
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

class Reader : public ::testing::Test {
 protected:
  // dump() of what pgf.loadString makes of `xml`, with the number of results and the stack checked.
  std::string load(const std::string& xml) {
    engine.setText("doc", xml);
    // The stack height is taken before and compared after, so a load that leaves values on the Lua
    // stack fails the test.
    int top = lua_gettop(engine.L());
    std::string shape = engine.eval("dump(pgf.loadString(doc))");
    EXPECT_EQ(lua_gettop(engine.L()), top);
    return shape;
  }
  // select('#', ...) counts returned values, so a call that returns nothing (0) is told apart from
  // one that returns nil (1).
  int results(const std::string& call) { return int(engine.number("select('#', " + call + ")")); }

  zrtest::LogCapture log;
  DocumentEngine engine;
};

TEST_F(Reader, ElementsBecomeNestedTables) {
  const struct {
    const char* xml;
    const char* shape;
  } cases[] = {
      {R"(<a x="1"><b>hi</b></a>)", R"({[0]="a",x="1",{[0]="b","hi"}})"},
      {"<a>t<b/>u</a>", R"({[0]="a",{[0]="b"}})"},  // text beside children is dropped
      {"<a/>", R"({[0]="a"})"},
      {"<a></a>", R"({[0]="a"})"},
      {"<a> </a>", R"({[0]="a"," "})"},
      {"<a>\n  <b/>\n  <c/>\n</a>", R"({[0]="a",{[0]="b"},{[0]="c"}})"},
      {R"(<r><s n="1"/><s n="2">t</s><s><u/></s></r>)",
       R"({[0]="r",{[0]="s",n="1"},{[0]="s",n="2","t"},{[0]="s",{[0]="u"}}})"},
      {R"(<a z="3" y="2" x="1"/>)", R"({[0]="a",x="1",y="2",z="3"})"},
      {"<a><![CDATA[<c>&amp;]]></a>", R"({[0]="a","<c>&amp;"})"},
      {"<a>x &amp; y &#65;&#x42; &lt;&gt;&quot;&apos;</a>", R"({[0]="a","x & y AB <>\"'"})"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note --><a><?pi x?>v</a>\n", R"({[0]="a","v"})"},
      {"<a v=\"\xC3\xA9\">\xC3\xBC</a>", "{[0]=\"a\",v=\"\xC3\xA9\",\"\xC3\xBC\"}"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "{[0]=\"a\",\"\xC3\xA9\"}"},
      {"<ns:a xmlns:ns=\"urn:x\" ns:k=\"v\"/>", R"({[0]="ns:a",ns:k="v",xmlns:ns="urn:x"})"},
  };
  // The dump lists attributes in sorted order (z, y, x come out as x, y, z); whitespace-only text
  // is kept only when it is the sole content, and prefixed names stay as written.
  for (const auto& c : cases) EXPECT_EQ(load(c.xml), c.shape) << c.xml;
}

TEST_F(Reader, AmpersandsInAttributesArriveSingle) {
  const struct {
    const char* xml;
    const char* shape;
  } cases[] = {
      {R"(<a x="p&amp;q" y="&lt;"/>)", R"({[0]="a",x="p&q",y="<"})"},
      {R"(<a x="&#38;"/>)", R"({[0]="a",x="&"})"},
      {R"(<a x="&amp;&amp;&amp;"/>)", R"({[0]="a",x="&&&"})"},
      // The text "&#38;" written in a document stays that text.
      {R"(<a x="&amp;#38;"/>)", R"({[0]="a",x="&#38;"})"},
      {R"(<a x="1 &amp;amp; 2"/>)", R"({[0]="a",x="1 &amp; 2"})"},
  };
  // Each reference is decoded exactly once: "&amp;amp;" becomes "&amp;", not "&".
  for (const auto& c : cases) EXPECT_EQ(load(c.xml), c.shape) << c.xml;
}

TEST_F(Reader, LongTextIsKeptWhole) {
  // Entity references and CDATA split the text into many pieces; none of them may be lost.
  std::string xml = "<a>", text;
  // Each round adds 13 characters of text, so 2000 rounds give 26000, above the asserted 20000.
  for (int i = 0; i < 2000; ++i) {
    xml += "0123456789&amp;<![CDATA[<>]]>";
    text += "0123456789&<>";
  }
  xml += "</a>";
  ASSERT_GT(text.size(), 20000u);
  engine.setText("doc", xml);
  engine.setText("expected", text);
  // Compared inside Lua rather than through dump, and the length check below catches extra
  // characters as well.
  EXPECT_EQ(engine.eval("pgf.loadString(doc)[1] == expected"), "true");
  EXPECT_EQ(engine.number("#pgf.loadString(doc)[1]"), double(text.size()));
}

TEST_F(Reader, OneResultOnSuccessNoneOnFailure) {
  engine.setText("good", "<a/>");
  engine.setText("bad", "<a>");
  EXPECT_EQ(results("pgf.loadString(good)"), 1);
  EXPECT_EQ(results("pgf.loadString(bad)"), 0);
  // A missing argument and a table argument both give no result rather than an error.
  EXPECT_EQ(results("pgf.loadString()"), 0);
  EXPECT_EQ(results("pgf.loadString({})"), 0);
  // The text is the last argument; pgf.parser holds the same functions.
  EXPECT_EQ(engine.eval("pgf.loadString(bad, good)[0]"), "a");
  EXPECT_EQ(engine.eval("pgf.parser.loadString == pgf.loadString and pgf.parser.loadFile == pgf.loadFile"), "true");
}

TEST_F(Reader, MalformedAndTruncatedDocumentsGiveNothing) {
  const char* const cases[] = {
      "",
      "   ",
      "not xml",
      "<a><b></a>",
      "<a>",
      "<a x=\"1></a>",
      "<a/><b/>",
      "<a>\xFF\xFE</a>",
      "<a>&bogus;</a>",
      "<a>&#0;</a>",
  };
  for (const char* xml : cases) {
    log.clear();
    EXPECT_EQ(load(xml), "nil") << xml;
    // Empty and whitespace-only inputs are only required to give nil; the rest must also log the
    // parse error.
    if (*xml && std::string(xml) != "   ") EXPECT_TRUE(log.contains("Error Parsing <string> ")) << xml;
  }
  // Every prefix of a document cut short fails cleanly.
  const std::string whole = R"(<?xml version="1.0"?><r a="1"><s>text &amp; more</s><![CDATA[x]]></r>)";
  // Every prefix from the empty string up to one character short fails; the full text then
  // succeeds, so the failures come from the cut.
  for (size_t cut = 0; cut < whole.size(); ++cut) EXPECT_EQ(load(whole.substr(0, cut)), "nil") << cut;
  EXPECT_NE(load(whole), "nil");
}

TEST_F(Reader, ErrorLineNamesTheDocumentAndTheFault) {
  log.clear();
  load("<a><b></a>");
  ASSERT_FALSE(log.lines().empty());
  // rfind with position 0 tests for a prefix: the line must start with this text.
  EXPECT_EQ(log.lines()[0].rfind("Error Parsing <string> ", 0), 0u) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("mismatch"), std::string::npos) << log.lines()[0];
}

TEST_F(Reader, EntitiesBeyondThePredefinedOnesNeverExpand) {
  zrtest::TempDir outside;
  std::string secret = outside.write("secret.txt", "SECRET-CONTENT");
  std::string dtd = outside.write("ext.dtd", "<!ENTITY e \"SECRET-CONTENT\">");
  // Entity l0 is "lol" and each of l1 to l9 is ten references to the one before, so &l9; would
  // expand to 10^9 copies of "lol".
  std::string bomb = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      for (int j = 0; j < 10; ++j) refs += "&l" + std::to_string(i - 1) + ";";
      return refs;
    }() + "\">";
  bomb += "]><a>&l9;</a>";

  const std::string cases[] = {
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a v=\"&e;\"/>",
      bomb,
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + secret + "\">]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><a>&e;</a>",
      "<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>&e;</a>",
  };
  // Each case must show neither the secret text nor "lol", in the result or in the log.
  for (const auto& xml : cases) {
    log.clear();
    std::string shape = load(xml);
    EXPECT_EQ(shape.find("SECRET"), std::string::npos) << xml;
    EXPECT_EQ(shape.find("lol"), std::string::npos) << xml;
    EXPECT_FALSE(log.contains("SECRET-CONTENT")) << xml;
    // Only a document that merely refers to an external subset may still read, without the entity.
    if (xml.find("<!DOCTYPE a SYSTEM") == 0)
      EXPECT_EQ(shape, R"({[0]="a"})");
    else
      EXPECT_EQ(shape, "nil") << xml;
  }
}

TEST_F(Reader, NothingIsFetchedFromTheNetwork) {
  int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 is left in the zeroed address, so the kernel picks a free port, which getsockname reads
  // back for the URL.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(server, 4), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.dtd";

  load("<!DOCTYPE a SYSTEM \"" + url + "\"><a>&e;</a>");
  load("<!DOCTYPE a [<!ENTITY e SYSTEM \"" + url + "\">]><a>&e;</a>");
  load("<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><a/>");
  // The socket is non-blocking, so accept returns at once: below zero if no connection is queued,
  // and otherwise any connect the reader made would be accepted here.
  EXPECT_LT(accept(server, nullptr, nullptr), 0) << "the reader connected to " << url;
  close(server);
}

TEST_F(Reader, NestingPastTheExpectedDepthWarnsOncePerLevel) {
  EXPECT_EQ(load(nested(100)).find("?"), std::string::npos);
  EXPECT_EQ(log.count("WARNING! stack size has grown past expected levels"), 0u);

  engine.setText("doc", nested(150));
  std::string depth = engine.eval(R"((function()
    local t, n = pgf.loadString(doc), 0
    while t do n = n + 1; t = t[1] end
    return n end)())");
  EXPECT_EQ(depth, "150");
  // 150 levels warn once for each level from 100 to 149, which is 50 lines.
  EXPECT_EQ(log.count("WARNING! stack size has grown past expected levels"), 50u);
  EXPECT_TRUE(log.contains("WARNING! stack size has grown past expected levels( 100 )"));
  EXPECT_TRUE(log.contains("WARNING! stack size has grown past expected levels( 149 )"));

  // libxml2's own depth limit ends deeper documents cleanly.
  EXPECT_EQ(load(nested(300)), "nil");
  EXPECT_EQ(load(nested(100000)), "nil");
}

// Documents large enough to be parsed on a thread of their own while the tables are built.
class LargeDocument : public Reader {
 protected:
  // `root` holding copies of `pieces` in turn until the document passes `size` bytes; `expected` gets the dump
  // the same pieces give when each is loaded alone, as small documents are.
  std::string repeat(const std::vector<std::string>& pieces, size_t size, std::string* expected = nullptr) {
    std::vector<std::string> shapes;
    // Each piece is loaded alone first, through the small-document path, and those dumps form the
    // expected result.
    for (const std::string& piece : pieces) shapes.push_back(load(piece));
    std::string xml = "<root>";
    if (expected) *expected = R"({[0]="root")";
    // Pieces are appended in turn until the text passes size; the expected dump joins each piece's
    // shape with commas in the same order.
    for (size_t i = 0; xml.size() < size; ++i) {
      xml += pieces[i % pieces.size()];
      if (expected) *expected += "," + shapes[i % pieces.size()];
    }
    if (expected) *expected += "}";
    return xml + "</root>";
  }
};

TEST_F(LargeDocument, GivesTheTablesItsPartsGiveAlone) {
  const std::vector<std::string> pieces = {
      R"(<actor name="a&amp;b" x="10" tag="&lt;hero&gt;"><behavior type="move"/><text>says &lt;hi&gt;</text></actor>)",
      "<s>t<u/>u</s>",
      "<e/>",
      "<t> </t>",
      "<c><![CDATA[<x>&amp;]]> and &#65;</c>",
      "<n><n><n k=\"v\">deep</n></n></n>",
      "<long>" + std::string(70000, 'x') + "</long>",  // one text longer than a whole batch
  };
  std::string expected;
  // 3 << 20 is 3 MiB, large enough for the separate-thread path.
  std::string xml = repeat(pieces, size_t(3) << 20, &expected);
  EXPECT_EQ(load(xml), expected);
}

TEST_F(LargeDocument, ErrorsAndWarningsKeepTheirOrder) {
  std::string xml = repeat({R"(<s n="1">text</s>)"}, size_t(1) << 20);
  // Inserted just before "</root>", so the depth warnings come shortly before the mismatch at the
  // very end of a 1 MiB document.
  xml.insert(xml.size() - std::string("</root>").size(), nested(101) + "<a><b></a>");
  log.clear();
  EXPECT_EQ(load(xml), "nil");
  // The two warnings must come before the error line, in the order the parse met them.
  ASSERT_GE(log.lines().size(), 3u) << log.text();
  EXPECT_NE(log.lines()[0].find("levels( 100 )"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[1].find("levels( 101 )"), std::string::npos) << log.lines()[1];
  EXPECT_EQ(log.lines()[2].rfind("Error Parsing <string> ", 0), 0u) << log.lines()[2];
  EXPECT_NE(log.lines()[2].find("mismatch"), std::string::npos) << log.lines()[2];
}

TEST_F(LargeDocument, AStackThatCannotGrowEndsTheLoadWhereItFailed) {
  // The script stack is all but full, so the tables stop at a shallow depth; the malformed tail that the parse
  // would reach later must not be reported, as the parse ends there.
  std::string xml = repeat({"<s>text</s>"}, size_t(2) << 20);
  // The 40 nested elements go right after "<root>", so the shallow depth is reached early in the
  // parse.
  xml.insert(std::string("<root>").size(), nested(40));
  xml.insert(xml.size() - std::string("</root>").size(), "<a><b></a>");
  lua_State* L = engine.L();
  int top = lua_gettop(L);
  // Chosen so that the stack holds 7990 values in total once filled.
  const int filled = 7990 - top;
  // lua_checkstack grows the stack first; pushing that many values without it would overflow.
  ASSERT_TRUE(lua_checkstack(L, filled));
  for (int i = 0; i < filled; ++i) lua_pushboolean(L, 1);
  log.clear();
  // Called through the C entry point so the stack can be inspected right after the failure.
  EXPECT_FALSE(PGFLoadString(L, xml.data(), xml.size()));
  // On failure the pushed booleans are still there and nothing is added, so the loader restores
  // the height it found.
  EXPECT_EQ(lua_gettop(L), top + filled);
  EXPECT_FALSE(log.contains("Error Parsing")) << log.text();
  // The stack is returned to its earlier height before the same document is loaded again with room
  // to grow.
  lua_settop(L, top);

  // With room on the stack the same load reaches the tail.
  EXPECT_EQ(load(xml), "nil");
  EXPECT_TRUE(log.contains("Error Parsing <string> ")) << log.text();
}

class FileReader : public Reader {
 protected:
  int resultsFor(const std::string& contents) {
    // Every call writes over the same doc.bin, so each case reads only its own contents.
    std::string path = files.write("doc.bin", contents);
    engine.setText("path", path);
    return results("pgf.loadFile(path)");
  }
  std::string loadFile(const std::string& contents) {
    engine.setText("path", files.write("doc.bin", contents));
    return engine.eval("dump(pgf.loadFile(path))");
  }
  zrtest::TempDir files;
};

TEST_F(FileReader, EncipheredDocumentsAreRead) {
  const struct {
    std::string plain;
    const char* shape;
  } cases[] = {
      {R"(<a x="1"><b>hi</b></a>)", R"({[0]="a",x="1",{[0]="b","hi"}})"},
      {"<a>t</a>  \n\t\r\n   ", R"({[0]="a","t"})"},
      {std::string("<a>t</a>\0<junk", 15), R"({[0]="a","t"})"},
      {std::string("<a>t</a>\n\0\0\0\0\0\0\0", 16), R"({[0]="a","t"})"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project title=\"T\" width=\"320\"/>\n",
       R"({[0]="project",title="T",width="320"})"},
  };
  // Trailing whitespace, a NUL with anything after it, and trailing NULs after the document are
  // all ignored once the file is deciphered.
  for (const auto& c : cases) EXPECT_EQ(loadFile(enciphered(c.plain)), c.shape) << c.plain;
}

TEST_F(FileReader, FilesThatCannotBeReadGiveNothing) {
  uint8_t otherKey[ZRCrypto::kGameKeyLength];
  // A key made from other ids and text, so a file enciphered under it does not decipher with the
  // game key.
  ZRCrypto::makeGameKey(1, 2, "another key text", otherKey);
  const struct {
    const char* what;
    std::string contents;
  } cases[] = {
      {"empty", ""},
      {"plain text", "<a>plain, not enciphered</a>"},
      {"plain text of whole blocks", "<a>0123456789ab</a>            "},
      {"another key", enciphered("<a>t</a>", otherKey)},
      {"cut short", enciphered("<a>0123456789abcdef</a>").substr(0, 16)},
      {"not whole blocks", enciphered("<a>t</a>") + "x"},
  };
  for (const auto& c : cases) {
    int top = lua_gettop(engine.L());
    EXPECT_EQ(resultsFor(c.contents), 0) << c.what;
    // The stack height must be unchanged after each failed file as well.
    EXPECT_EQ(lua_gettop(engine.L()), top) << c.what;
  }
  engine.setText("path", files.str() + "/missing.bin");
  EXPECT_EQ(results("pgf.loadFile(path)"), 0);
  EXPECT_EQ(results("pgf.loadFile()"), 0);
  // A folder path must give no result, as a missing file does.
  engine.setText("path", files.str());  // a folder
  EXPECT_EQ(results("pgf.loadFile(path)"), 0);
}

TEST_F(FileReader, ErrorLinesNameTheFile) {
  std::string path = files.write("broken.bin", enciphered("<a><b></a>"));
  engine.setText("path", path);
  EXPECT_EQ(results("pgf.loadFile(path)"), 0);
  // For a file, the error line names its path where a string load names "<string>".
  EXPECT_TRUE(log.contains("Error Parsing " + path + " ")) << log.text();
}

}  // namespace
