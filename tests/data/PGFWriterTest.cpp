// The document writers: golden XML and JSON for the same element calls, statuses and refusals, round trips
// through the reader, file writers at exactly the path given, and writers that are closed, dropped or misused.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PGFTestSupport.h"

namespace {

using zrpgftest::DocumentEngine;

// The calls of the smallest document with a child: element a with x="1" holding an empty element b.
const char* const kSmallDocument = R"(
  w:startElement("a") w:writeAttribute("x", "1") w:startElement("b") w:endElement() w:endElement())";

// One engine serves every case of a test. Each case replaces the global w, so no writer state
// carries from one case to the next.
class Writer : public ::testing::Test {
 protected:
  // The text a new in-memory writer of `format` holds after `calls` (Lua using the writer `w`).
  std::string written(const char* format, const std::string& calls) {
    // A null format leaves the argument list empty, which is how the nullptr golden case checks
    // the default format.
    engine.run(std::string("w = pgf.writer.newToString(") + (format ? std::string("\"") + format + "\"" : "") + ")");
    engine.run(calls);
    // The text is read before close, because a closed writer returns no values from getString.
    std::string text = engine.eval("w:getString()");
    // Closing after each read keeps the writers of a loop from piling up until collection.
    engine.run("w:close()");
    return text;
  }
  std::string eval(const std::string& expression) { return engine.eval(expression); }

  // Declared before engine, so it is built first and destroyed last, and it captures log lines for
  // the engine's whole life.
  zrtest::LogCapture log;
  DocumentEngine engine;
};

// The same calls go to each format, so the JSON and XML shapes of one element tree can be compared
// case by case.
TEST_F(Writer, GoldenDocuments) {
  const struct {
    const char* format;
    std::string calls;
    std::string text;
  } cases[] = {
      {"json", kSmallDocument, R"({"_type":"a","x":"1","_children":[{"_type":"b"}]})"},
      {"json-pretty", kSmallDocument,
       "{\n\t\"_type\": \"a\",\n\t\"x\": \"1\",\n\t\"_children\": [\n\t\t{\n\t\t\t\"_type\": \"b\"\n\t\t}\n\t]\n}\n"},
      {"json", R"(w:startElement("a") w:writeTextValue("hi") w:endElement())", R"({"_type":"a","_text":"hi"})"},
      {"json", R"(w:startElement("a") w:startElement("b") w:endElement() w:startElement("c") w:endElement()
                  w:endElement())",
       R"({"_type":"a","_children":[{"_type":"b"},{"_type":"c"}]})"},
      // An attribute or a text after the children closes the children array.
      {"json", R"(w:startElement("a") w:startElement("b") w:endElement() w:writeAttribute("y", "2") w:endElement())",
       R"({"_type":"a","_children":[{"_type":"b"}],"y":"2"})"},
      {"json", R"(w:startElement("a") w:startElement("b") w:endElement() w:writeTextValue("t") w:endElement())",
       R"({"_type":"a","_children":[{"_type":"b"}],"_text":"t"})"},
      // Strings: quotes, backslashes and control characters escaped, "/" and UTF-8 as they are, numbers as text.
      {"json", "w:startElement('a') w:writeAttribute('v', 'q\"\\\\/\\n\\t\\1\\127\xC3\xA9') w:writeAttribute(1, 2.5) "
               "w:endElement()",
       "{\"_type\":\"a\",\"v\":\"q\\\"\\\\/\\n\\t\\u0001\x7F\xC3\xA9\",\"1\":\"2.5\"}"},
      {"xml", R"(w:startDocument() w:startElement("a") w:writeAttribute("x", "b&c\"<") w:writeTextValue("t<&>")
                 w:endElement() w:endDocument())",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"b&amp;c&quot;&lt;\">t&lt;&amp;&gt;</a>\n"},
      {"xml", std::string("w:startDocument()") + kSmallDocument + " w:endDocument()",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\"><b/></a>\n"},
      // Any other format, or none, writes XML.
      {"yaml", kSmallDocument, "<a x=\"1\"><b/></a>"},
      {nullptr, kSmallDocument, "<a x=\"1\"><b/></a>"},
  };
  // The calls are streamed with the failure so that a mismatch shows which script produced it.
  for (const auto& c : cases) EXPECT_EQ(written(c.format, c.calls), c.text) << c.calls;
}

// In JSON a refusal returns 0 and success returns 1. In XML only -1 marks a failure, so a passing
// status is checked as "not -1".
TEST_F(Writer, StatusesAndRefusals) {
  const struct {
    const char* format;
    const char* calls;    // the last expression's value is checked
    const char* status;   // "ok" for any XML status other than -1
    const char* logLine;  // a refusal line, when one is expected
  } cases[] = {
      {"json", "return w:startDocument()", "0", nullptr},
      {"json", "w:startElement('a') return w:endDocument()", "0", nullptr},
      {"json", "return w:startElement('a')", "1", nullptr},
      {"json", "w:startElement('a') return w:writeAttribute('x', 'y')", "1", nullptr},
      {"json", "w:startElement('a') w:startElement('b') w:endElement() w:writeAttribute('y', '2') "
               "return w:startElement('c')",
       "0", "keys must be strings"},
      {"json", "w:startElement('a') w:endElement() return w:startElement('b')", "0",
       "complete document has been generated"},
      {"json", "return w:endElement()", "0", nullptr},
      {"json", "return w:writeAttribute('x', 'y')", "0", nullptr},
      {"json", "return w:writeTextValue('t')", "0", nullptr},
      {"json", "w:startElement('a') return w:writeAttribute('x', nil)", "0", nullptr},
      {"json", "return w:startElement(nil)", "0", nullptr},
      {"xml", "return w:startElement('a')", "ok", nullptr},
      {"xml", "return w:endElement()", "-1", nullptr},
      {"xml", "return w:startElement(nil)", "-1", nullptr},
      {"xml", "w:startElement('a') return w:writeAttribute('x', nil)", "-1", nullptr},
      {"xml", "w:startElement('a') return w:writeTextValue(nil)", "-1", nullptr},
  };
  for (const auto& c : cases) {
    // Cleared per case, so a log line expected by one case can't be satisfied by an earlier case.
    log.clear();
    engine.run(std::string("w = pgf.writer.newToString('") + c.format + "')");
    // The calls are wrapped in a function so that their own return statement works; result then
    // holds its first value.
    engine.run(std::string("result = (function() ") + c.calls + " end)()");
    std::string status = eval("result");
    // "ok" stands for any status except -1, because XML writers may return other success values.
    if (std::string(c.status) == "ok")
      EXPECT_NE(status, "-1") << c.calls;
    else
      EXPECT_EQ(status, c.status) << c.calls;
    // The whole log is printed on failure, so the actual refusal text is visible.
    if (c.logLine) EXPECT_TRUE(log.contains(c.logLine)) << c.calls << "\n" << log.text();
    engine.run("w:close()");
  }
}

// In the first expectation, c is refused because it comes after y. Its z, t and child d are
// dropped, its endElement closes nothing, and k still lands on a.
TEST_F(Writer, RefusedElementsLeaveTheDocumentWhole) {
  // A child refused after its parent's children were closed writes nothing, and its end closes nothing.
  EXPECT_EQ(written("json", R"(w:startElement("a") w:startElement("b") w:endElement() w:writeAttribute("y", "2")
                               w:startElement("c") w:writeAttribute("z", "3") w:writeTextValue("t")
                               w:startElement("d") w:endElement() w:endElement() w:writeAttribute("k", "v")
                               w:endElement())"),
            R"({"_type":"a","_children":[{"_type":"b"}],"y":"2","k":"v"})");
  // Nesting deeper than the generator allows is refused level by level, and the document still closes.
  std::string text = written("json", R"(
      for i = 1, 200 do w:startElement("e") end
      for i = 1, 200 do w:endElement() end)");
  EXPECT_TRUE(log.contains("max depth exceeded"));
  // Equal counts of braces and of brackets show that each opened object and array was closed,
  // despite the refusals.
  EXPECT_EQ(std::count(text.begin(), text.end(), '{'), std::count(text.begin(), text.end(), '}'));
  EXPECT_EQ(std::count(text.begin(), text.end(), '['), std::count(text.begin(), text.end(), ']'));
  // Plain "json" ends on the closing brace with no newline, unlike json-pretty.
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(std::count(text.begin(), text.end(), '{'), 64);  // 63 levels of children below the first
}

TEST_F(Writer, XMLRoundTripsThroughTheReader) {
  engine.run(R"(
    w = pgf.writer.newToString("xml")
    w:startDocument()
    w:startElement("project") w:writeAttribute("title", "Tom & Jerry <\"2\">") w:writeAttribute("amp", "&#38;")
    w:startElement("scene") w:writeAttribute("name", "title") w:writeTextValue("a < b & c > d \xC3\xA9")
    w:endElement()
    w:startElement("scene") w:startElement("actor") w:endElement() w:endElement()
    w:endElement()
    w:endDocument()
    text = w:getString()
    w:close())");
  // The reader gives attributes as sorted keys and the text as an array item after them. "&#38;"
  // comes back as written, because the writer escaped its ampersand.
  EXPECT_EQ(eval("dump(pgf.loadString(text))"),
            R"({[0]="project",amp="&#38;",title="Tom & Jerry <\"2\">",)"
            "{[0]=\"scene\",name=\"title\",\"a < b & c > d \xC3\xA9\"},{[0]=\"scene\",{[0]=\"actor\"}}}");
}

TEST_F(Writer, FileWritersWriteAtExactlyThePathGiven) {
  zrtest::TempDir folder;
  // The path grows by 200-byte folders until it is over 1100 bytes long, so only the full path is
  // long, not any single name.
  std::string longFolder = folder.str();
  while (longFolder.size() < 1100) longFolder += "/" + std::string(200, 'd');
  std::filesystem::create_directories(longFolder);
  const std::string names[] = {
      folder.str() + "/plain",
      folder.str() + "/sp%41ce",
      folder.str() + "/what?#x",
      longFolder + "/long",
      "relative",
  };
  std::filesystem::path cwd = std::filesystem::current_path();
  // The change is undone after the loops. It uses EXPECT and not ASSERT, so a failing case still
  // reaches the restore.
  std::filesystem::current_path(folder.path());
  for (const char* format : {"xml", "json", "json-pretty"}) {
    // The in-memory text of the same format and calls is the reference that each file must match
    // byte for byte.
    std::string expected = written(format, kSmallDocument);
    for (const auto& name : names) {
      std::string path = name + "." + format;
      // The path and format go in through setText, so no Lua quoting or escaping can alter them.
      engine.setText("path", path);
      engine.setText("format", format);
      engine.run("w = pgf.writer.newToFile(path, format)");
      engine.run(kSmallDocument);
      // File writers keep no string, so getString yields nil.
      EXPECT_EQ(eval("w:getString()"), "nil");
      engine.run("w:close()");
      // The file is read only after close, because close is what completes the file.
      EXPECT_EQ(zrtest::readFile(path), expected) << path;
    }
  }
  std::filesystem::current_path(cwd);
  // Shows that "%41" in the name was not decoded into a letter.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "spAce.xml"));
}

TEST_F(Writer, FilesThatCannotBeOpenedGiveNil) {
  zrtest::TempDir folder;
  for (const char* format : {"xml", "json"}) {
    engine.setText("format", format);
    engine.setText("path", folder.str() + "/missing/doc");
    // A path whose parent folder doesn't exist gives nil instead of a writer.
    EXPECT_EQ(eval("pgf.writer.newToFile(path, format)"), "nil");
    engine.setText("path", folder.str());
    // A path naming an existing folder also gives nil.
    EXPECT_EQ(eval("pgf.writer.newToFile(path, format)"), "nil");
    EXPECT_EQ(eval("pgf.writer.newToFile(nil, format)"), "nil");
  }
}

TEST_F(Writer, ClosedAndForeignWritersAreLeftAlone) {
  engine.run(R"(
    w = pgf.writer.newToString("json")
    w:close()
    w:close()
    pgf.writer.close(nil)
    pgf.writer.close({})
    pgf.writer.close(io.stdout))");
  // Each call must return no values at all, not even nil. This covers methods on a closed writer,
  // a table or file passed as a writer, and missing arguments.
  for (const char* call : {"w:startDocument()", "w:endDocument()", "w:startElement('a')", "w:endElement()",
                           "w:writeAttribute('x', 'y')", "w:writeTextValue('t')", "w:getString()",
                           "pgf.writer.startElement({}, 'a')", "pgf.writer.getString(io.stdout)",
                           "pgf.writer.endElement()", "pgf.writer.startElement('a')"})
    EXPECT_EQ(eval(std::string("select('#', ") + call + ")"), "0") << call;
  // Method calls on a writer resolve through __index to the pgf.writer table.
  EXPECT_EQ(eval("getmetatable(pgf.writer.newToString()).__index == pgf.writer"), "true");
  engine.run("pgf.writer.newToString():close()");
  // Every writer shares the one metatable kept in the registry under 'pgf.writerMT'.
  EXPECT_EQ(eval("getmetatable(pgf.writer.newToString()) == debug.getregistry()['pgf.writerMT']"), "true");
}

TEST_F(Writer, UnbalancedCallsDoNotBreakTheWriter) {
  for (const char* format : {"xml", "json"}) {
    // Ends before starts, repeated starts and endDocument with elements still open must neither
    // raise an error nor leave the writer empty.
    std::string text = written(format, R"(
        w:endDocument() w:endElement() w:endElement()
        w:startDocument() w:startDocument()
        w:startElement("a") w:startElement("b") w:endDocument() w:endDocument())");
    EXPECT_FALSE(text.empty()) << format;
  }
}

TEST_F(Writer, DroppedFileWritersStillFinishTheirFile) {
  zrtest::TempDir folder;
  for (const char* format : {"xml", "json"}) {
    std::string path = folder.str() + "/dropped." + format;
    engine.setText("path", path);
    engine.setText("format", format);
    // w is local to this chunk, so once run returns no reference to the writer remains and it is
    // never closed by hand.
    engine.run("local w = pgf.writer.newToFile(path, format)" + std::string(kSmallDocument));
    // Two full collections give the writer's finalizer a chance to run and finish the file before
    // it is read.
    engine.run("collectgarbage('collect') collectgarbage('collect')");
    EXPECT_EQ(zrtest::readFile(path), written(format, kSmallDocument)) << format;
  }
}

}  // namespace
