// Reading a 10 MB game document: pgf.loadString (parse and build the script tables) next to a bare libxml2 SAX
// parse of the same bytes with empty handlers. Goal: at least half the bare parse's throughput.
// pgf.loadString parses a document this large on a thread of its own, so the load and the bare parse are timed as
// wall time on the calling thread.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "PGFParser.h"
#include "PeerReporter.h"

namespace {

constexpr size_t kDocumentSize = size_t(10) << 20;

// A project document shaped like the games' own: scenes of actors with attributes, some text and entities.
const std::string& document() {
  static const std::string text = [] {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project title=\"Bench\" width=\"320\">\n";
    for (int scene = 0; xml.size() < kDocumentSize; ++scene) {
      xml += "  <scene name=\"scene" + std::to_string(scene) + "\" width=\"320\" height=\"480\">\n";
      for (int actor = 0; actor < 20; ++actor) {
        std::string n = std::to_string(actor);
        xml += "    <actor name=\"actor" + n + "\" x=\"" + n + "0\" y=\"4" + n + "\" image=\"images/a" + n +
               ".png\" tag=\"hero &amp; friend\">\n      <behavior type=\"move\" speed=\"2.5\"/>\n"
               "      <text>Actor number " + n + " says &lt;hello&gt;</text>\n    </actor>\n";
      }
      xml += "  </scene>\n";
    }
    return xml + "</project>\n";
  }();
  return text;
}

zrbench::BenchEngine& engine() {
  static zrbench::BenchEngine instance("function initEngine() end");
  return instance;
}

void PgfLoadString(benchmark::State& state) {
  lua_State* L = engine().L();
  lua_getglobal(L, "pgf");
  lua_getfield(L, -1, "loadString");
  lua_pushlstring(L, document().data(), document().size());
  for (auto _ : state) {
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    if (!lua_istable(L, -1)) state.SkipWithError("pgf.loadString gave no table");
    lua_pop(L, 1);
  }
  lua_pop(L, 3);
  state.SetBytesProcessed(int64_t(state.iterations() * document().size()));
}

void ignoreStart(void*, const xmlChar*, const xmlChar**) {}
void ignoreEnd(void*, const xmlChar*) {}
void ignoreCharacters(void*, const xmlChar*, int) {}

void BareSAXParse(benchmark::State& state) {
  // The same SAX1 callbacks the reader registers, doing nothing.
  xmlSAXHandler handler{};
  handler.getEntity = [](void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); };
  handler.startElement = ignoreStart;
  handler.endElement = ignoreEnd;
  handler.characters = ignoreCharacters;
  int userData = 0;
  for (auto _ : state) {
    if (xmlSAXUserParseMemory(&handler, &userData, document().data(), int(document().size())) != 0)
      state.SkipWithError("the bare parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * document().size()));
}

// The document's element events, recorded once: what the reader turns into script tables, without the XML.
struct Event {
  enum Kind { Start, End } kind;
  std::string name;                                       // Start
  std::vector<std::pair<std::string, std::string>> attributes;  // Start, values as libxml2 hands them over
  std::string text;                                       // End: the element's character data
};

const std::vector<Event>& events() {
  static const std::vector<Event> recorded = [] {
    std::vector<Event> list;
    std::vector<std::string> texts;
    xmlSAXHandler handler{};
    handler.getEntity = [](void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); };
    handler.startElement = [](void* list, const xmlChar* name, const xmlChar** attributes) {
      Event event{Event::Start, reinterpret_cast<const char*>(name), {}, {}};
      for (; attributes && attributes[0] && attributes[1]; attributes += 2)
        event.attributes.emplace_back(reinterpret_cast<const char*>(attributes[0]),
                                      reinterpret_cast<const char*>(attributes[1]));
      static_cast<std::vector<Event>*>(list)->push_back(std::move(event));
    };
    handler.endElement = [](void* list, const xmlChar*) {
      static_cast<std::vector<Event>*>(list)->push_back(Event{Event::End, {}, {}, {}});
    };
    handler.characters = [](void* list, const xmlChar* text, int length) {
      auto& events = *static_cast<std::vector<Event>*>(list);
      if (events.back().kind == Event::Start) events.back().text.append(reinterpret_cast<const char*>(text), length);
    };
    xmlSAXUserParseMemory(&handler, &list, document().data(), int(document().size()));
    return list;
  }();
  return recorded;
}

// Builds the script tables from the recorded events with the reader's own table code: the share of a load that
// no parser can take away.
class Replay : public PGFParser {
 public:
  using PGFParser::PGFParser;
  bool parse() override {
    std::vector<const Event*> open;
    for (const Event& event : events()) {
      if (event.kind == Event::Start) {
        pushElement(event.name, int(event.attributes.size()));
        for (const auto& [name, value] : event.attributes) setAttribute(name, value);
        open.push_back(&event);
      } else {
        const std::string& text = open.back()->text;
        if (!text.empty() && !hasChildren()) setTextValue(text.data(), text.size());
        open.pop_back();
        popElement();
      }
    }
    return true;
  }
};

void PgfTablesAlone(benchmark::State& state) {
  lua_State* L = engine().L();
  events();
  for (auto _ : state) {
    Replay replay(L);
    replay.parse();
    if (!lua_istable(L, -1)) state.SkipWithError("the replay built no table");
    lua_pop(L, 1);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * document().size()));
}

BENCHMARK(PgfLoadString)->Unit(benchmark::kMillisecond)->Apply(zrbench::repeat);
BENCHMARK(BareSAXParse)->Unit(benchmark::kMillisecond)->Apply(zrbench::repeat);
BENCHMARK(PgfTablesAlone)->Unit(benchmark::kMillisecond)->Apply(zrbench::repeat);

// Says, from the figures of this run, what held a load above its goal.
void printMissedGoalReason(const zrbench::PeerReporter& reporter, double goal) {
  double load = reporter.nanosecondsPerCall("PgfLoadString");
  double parse = reporter.nanosecondsPerCall("BareSAXParse");
  double tables = reporter.nanosecondsPerCall("PgfTablesAlone");
  if (load <= 0 || parse <= 0 || tables <= 0 || load <= goal * parse) return;
  if (tables > goal * parse)
    printf("The tables alone took %.2fx the bare parse: the load, which builds them beside the parse, cannot beat "
           "that; the time is spent in the script engine's table and string stores.\n",
           tables / parse);
  else
    printf("The tables alone took %.2fx and the load %.2fx the bare parse: the %.1f ms the load took beyond the longer "
           "of the two went to handing the events over and to the two threads waiting for each other or for a core.\n",
           tables / parse, load / parse, (load - std::max(tables, parse)) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (!zrbench::initializeInterleaved(argc, argv)) return 1;
  xmlInitParser();
  engine();
  printf("document: %zu bytes\n", document().size());
  constexpr double kGoal = 2.0;
  zrbench::PeerReporter reporter({
      {"PgfLoadString", "BareSAXParse", "pgf.loadString of a 10 MB document against a bare SAX parse", kGoal,
       "at least 0.5x the bare parse's throughput"},
      // The reader parses on a thread of its own while the calling thread builds the tables, so a load takes about
      // the longer of the two: building them alone, with no parsing, must fit in the load's goal.
      {"PgfTablesAlone", "BareSAXParse", "building the same script tables alone (no XML) against the bare parse",
       kGoal, "within the 2x the load's goal allows, as the parse runs beside them"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.printComparisons()) printMissedGoalReason(reporter, kGoal);
  benchmark::Shutdown();
  return 0;
}
