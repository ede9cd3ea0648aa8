// Ports natively: the kinds a port does not convert to, text forms that need room, which setters mark, lazy
// computation, connections with the references they hold, and the table of live nodes that script handles are
// checked against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <memory>
#include <vector>

#include "SGColorNode.h"
#include "SGPorts.h"
#include "SGSpriteNode.h"
#include "TestSupport.h"
#include "wrap_scenegraph.h"

namespace {

// A node that doubles its input, counting its computations and noting its destruction.
class CountingNode : public SGNode {
 public:
  explicit CountingNode(int* destroyed = nullptr) : m_destroyed(destroyed) {
    addOutputPort(&output, SGPortValueType::NUMBER);
    addOutputPort(&colorOutput, SGPortValueType::COLOR);
    addInputPort(&input, SGPortValueType::NUMBER);
    addInputPort(&text, SGPortValueType::STRING);
    addInputPort(&color, SGPortValueType::COLOR);
    addInputPort(&sound, SGPortValueType::SOUND);
  }
  ~CountingNode() override {
    if (m_destroyed) ++*m_destroyed;
  }
  void compute() override {
    ++computations;
    output.storeValue(input.numberValue() * 2.0f);
    colorOutput.storeValue(color.colorValue());
  }

  SGNumberPort output;
  SGColorPort colorOutput;
  SGNumberPort input;
  SGStringPort text;
  SGColorPort color;
  SGSoundPort sound;
  int computations = 0;

 private:
  int* m_destroyed;
};

// Nodes are reference counted: tests hold them the way a space does and let go with release.
using Held = std::unique_ptr<CountingNode, ReleaseObject>;
Held makeNode(int* destroyed = nullptr) { return Held(new CountingNode(destroyed)); }

TEST(PortsTest, KindsAPortDoesNotConvertToReadAsTheDefaults) {
  Held node = makeNode();
  node->color.storeValue(SGColor{0.5f, 0.25f, 0.0f, 1.0f});
  EXPECT_EQ(node->color.stringValue(), "");
  EXPECT_EQ(node->color.numberValue(), 0.0f);
  EXPECT_EQ(node->color.intValue(), 0);
  EXPECT_FALSE(node->color.boolValue());
  EXPECT_EQ(node->color.soundValue(), nullptr);
  for (SGPort* port : std::initializer_list<SGPort*>{&node->input, &node->text, &node->sound}) {
    EXPECT_EQ(port->colorValue(), (SGColor{1.0f, 1.0f, 1.0f, 1.0f}));
    SGImage image = port->imageValue();
    EXPECT_EQ(image.texture, 0u);
    EXPECT_EQ(image.rect.x1, 0.0f);
  }
  EXPECT_EQ(node->sound.numberValue(), 0.0f);
  EXPECT_EQ(node->sound.stringValue(), "");
}

TEST(PortsTest, NumberTextsHaveRoomForAnyFloatAndNumbersOutOfIntegerRangeClamp) {
  struct Case {
    float stored;
    const char* text;
    int32_t integer;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.00",
       std::numeric_limits<int32_t>::max()},
      {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440.00",
       std::numeric_limits<int32_t>::min()},
      {inf, "inf", std::numeric_limits<int32_t>::max()},
      {-inf, "-inf", std::numeric_limits<int32_t>::min()},
      {std::nanf(""), "nan", 0},
      {2.745f, "2.74", 2},  // 2.745 as a float lies just below 2.745
      {-0.004f, "-0.00", 0},
  };
  Held node = makeNode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    node->input.storeValue(c.stored);
    EXPECT_EQ(node->input.stringValue(), c.text);
    EXPECT_EQ(node->input.intValue(), c.integer);
    EXPECT_TRUE(node->input.boolValue());
  }
}

// A process locale whose decimal point is a comma, as a library that sets the user's locale may leave it.
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(PortsTest, TextsAreReadAndWrittenInTheClassicLocaleWhateverTheProcessLocale) {
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  Held node = makeNode();
  node->input.storeValue(2.5f);
  node->text.storeValue("1.25");
  std::string text = node->input.stringValue();
  float number = node->text.numberValue();
  std::locale::global(previous);
  EXPECT_EQ(text, "2.50");
  EXPECT_EQ(number, 1.25f);
}

TEST(PortsTest, ScalarsAndTextMarkOnlyWhenTheyChangeColoursAndSoundsAlways) {
  Held node = makeNode();
  node->output.numberValue();  // computes: the node is clean now
  struct Case {
    const char* name;
    std::function<void()> store;
    bool marks;
  };
  const Case cases[] = {
      {"same number", [&] { node->input.setValue(0.0f); }, false},
      {"new number", [&] { node->input.setValue(1.0f); }, true},
      {"NaN", [&] { node->input.setValue(std::nanf("")); }, true},
      {"NaN again", [&] { node->input.setValue(std::nanf("")); }, true},
      {"same text", [&] { node->text.setStringValue(""); }, false},
      {"new text", [&] { node->text.setStringValue("a"); }, true},
      {"same colour", [&] { node->color.setColorValue(node->color.colorValue()); }, true},
      {"sound", [&] { node->sound.setValue(std::shared_ptr<SGSound>()); }, true},
      {"stored number", [&] { node->input.storeValue(5.0f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.store();
    EXPECT_EQ(node->isDirty(), c.marks);
    node->output.numberValue();
    EXPECT_FALSE(node->isDirty());
  }
}

TEST(PortsTest, ANodeComputesOnceWhenReadAfterAnyNumberOfChanges) {
  Held node = makeNode();
  EXPECT_TRUE(node->isDirty());
  EXPECT_EQ(node->computations, 0);
  node->input.setValue(1.0f);
  node->input.setValue(2.0f);
  EXPECT_EQ(node->computations, 0);  // nothing computes until something reads
  EXPECT_EQ(node->output.numberValue(), 4.0f);
  EXPECT_EQ(node->output.numberValue(), 4.0f);
  EXPECT_EQ(node->computations, 1);
}

TEST(PortsTest, MarkingReachesEverythingDownstreamAndStopsAtADirtyNode) {
  Held first = makeNode(), second = makeNode(), third = makeNode();
  second->input.setValue(&first->output);
  third->input.setValue(&second->output);
  first->input.setValue(1.0f);
  EXPECT_EQ(third->output.numberValue(), 8.0f);
  EXPECT_EQ(first->computations + second->computations + third->computations, 3);

  first->input.setValue(2.0f);
  EXPECT_TRUE(second->isDirty());
  EXPECT_TRUE(third->isDirty());
  EXPECT_EQ(third->output.numberValue(), 16.0f);

  // The middle node is dirty already: a change upstream does not walk on to the (clean) last node.
  second->setDirty(true);
  third->setDirty(false);
  first->input.setValue(3.0f);
  EXPECT_FALSE(third->isDirty());
}

TEST(PortsTest, ColourChangesReachAConsumerThroughAColourNode) {
  auto* colorNode = new SGColorNode();
  Held consumer = makeNode();
  consumer->color.setValue(&colorNode->output);
  colorNode->release();  // the connection holds it now
  EXPECT_EQ(consumer->colorOutput.colorValue(), (SGColor{1.0f, 1.0f, 1.0f, 1.0f}));
  colorNode->r.setValue(0.25f);
  EXPECT_TRUE(colorNode->isDirty());
  EXPECT_TRUE(consumer->isDirty());
  EXPECT_EQ(consumer->colorOutput.colorValue(), (SGColor{0.25f, 1.0f, 1.0f, 1.0f}));
}

TEST(PortsTest, ConnectingMarksNothingAndReadsThroughTheSourceUntilDisconnected) {
  Held source = makeNode(), consumer = makeNode();
  source->input.setValue(0.75f);
  consumer->text.storeValue("own");
  consumer->output.numberValue();
  consumer->text.setValue(&source->output);
  EXPECT_FALSE(consumer->isDirty());
  EXPECT_EQ(consumer->text.stringValue(), "1.50");  // the number port's text form
  EXPECT_EQ(consumer->text.numberValue(), 1.5f);
  consumer->text.disconnect();
  EXPECT_EQ(consumer->text.stringValue(), "own");
  EXPECT_TRUE(source->output.destinations().empty());
}

TEST(PortsTest, AConnectionHoldsTheSourceNodeUntilDisconnectedOrDestroyed) {
  int destroyed = 0;
  Held consumer = makeNode();
  auto* source = new CountingNode(&destroyed);
  consumer->input.setValue(&source->output);
  EXPECT_EQ(source->referenceCount(), 2);
  source->release();
  EXPECT_EQ(destroyed, 0);
  consumer->input.setValue(nullptr);
  EXPECT_EQ(destroyed, 1);

  auto* other = new CountingNode(&destroyed);
  consumer->input.setValue(&other->output);
  other->release();
  consumer.reset();  // destroying the consumer's ports lets the source go
  EXPECT_EQ(destroyed, 2);
}

TEST(PortsTest, ReconnectingLetsTheOldSourceGo) {
  Held a = makeNode(), b = makeNode(), consumer = makeNode();
  consumer->input.setValue(&a->output);
  consumer->input.setValue(&b->output);
  EXPECT_EQ(a->referenceCount(), 1);
  EXPECT_TRUE(a->output.destinations().empty());
  EXPECT_EQ(b->referenceCount(), 2);
  consumer->output.numberValue();
  a->input.setValue(9.0f);  // no longer reaches the consumer
  EXPECT_FALSE(consumer->isDirty());
  consumer->input.setValue(&b->output);  // the same source again changes nothing
  EXPECT_EQ(b->referenceCount(), 2);
  EXPECT_EQ(b->output.destinations().size(), 1u);
}

TEST(PortsTest, AConnectionThatWouldCloseALoopIsRefused) {
  zrtest::LogCapture log;
  Held a = makeNode(), b = makeNode(), c = makeNode();
  b->input.setValue(&a->output);
  c->input.setValue(&b->output);
  struct Case {
    const char* name;
    SGPort* port;
    SGPort* source;
  };
  const Case cases[] = {
      {"port to itself", &a->input, &a->input},
      {"input to its own output", &a->input, &a->output},
      {"around three nodes", &a->input, &c->output},
      {"input to a port reading through it", &a->text, &b->input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SGPort* before = c.port->source();
    c.port->setValue(c.source);
    EXPECT_EQ(c.port->source(), before);
  }
  EXPECT_EQ(log.count("connection refused"), 4u);
  EXPECT_EQ(a->referenceCount(), 2);  // held by b's input only
  a->input.setValue(1.0f);            // marking still ends
  EXPECT_EQ(c->output.numberValue(), 8.0f);
}

}  // namespace

// Handles and port tables find nodes through the table of live nodes: every node is found, by address and by its
// serial, while it lives and never after, whatever order nodes come and go in.
TEST(LiveNodesTest, EveryLiveNodeIsFoundAndNoneOnceGone) {
  std::vector<std::unique_ptr<SGNode>> nodes;
  for (int i = 0; i < 5000; ++i) nodes.push_back(std::make_unique<SGNode>());
  std::vector<const void*> gone;
  std::vector<uint64_t> serials;
  // Removes every third node, from a scrambled starting point, so entries leave from the middle of probe runs.
  for (size_t i = 7; i < nodes.size(); i += 3) {
    gone.push_back(nodes[i].get());
    serials.push_back(nodes[i]->serial());
    nodes[i].reset();
  }
  for (int i = 0; i < 1000; ++i) nodes.push_back(std::make_unique<SGNode>());
  for (const auto& node : nodes) {
    if (!node) continue;
    ASSERT_EQ(SGLiveNodeAt(node.get()), node.get());
    ASSERT_EQ(SGLiveNode(node.get(), node->serial()), node.get());
    ASSERT_EQ(SGLiveNode(node.get(), node->serial() + 1), nullptr);
  }
  for (size_t i = 0; i < gone.size(); ++i) {
    // A new node may have taken the address; the serial of the one before never matches it.
    EXPECT_EQ(SGLiveNode(gone[i], serials[i]), nullptr);
    SGNode* atAddress = SGLiveNodeAt(gone[i]);
    if (atAddress) {
      EXPECT_NE(atAddress->serial(), serials[i]);
    }
  }
  EXPECT_EQ(SGLiveNodeAt(nullptr), nullptr);
  EXPECT_EQ(SGLiveNodeAt(&gone), nullptr);
}

// Nodes made after others were freed take the lowest free slots first, so their slots follow the order they were
// made in, whatever order the others went in.
TEST(LiveNodesTest, NewNodesTakeTheFreedSlotsFromTheLowest) {
  auto slotOf = [](const SGNode& node) { return node.serial() % SGNodeSlotCount; };
  std::vector<std::unique_ptr<SGSpriteNode>> old;
  for (int i = 0; i < 6; ++i) old.push_back(std::make_unique<SGSpriteNode>());
  for (int i : {4, 0, 5, 2, 1, 3}) old[static_cast<size_t>(i)].reset();
  std::vector<uint64_t> taken;
  std::vector<std::unique_ptr<SGSpriteNode>> fresh;
  for (int i = 0; i < 6; ++i) {
    fresh.push_back(std::make_unique<SGSpriteNode>());
    taken.push_back(slotOf(*fresh.back()));
  }
  EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
  EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
}

// The scripts' quick number setter takes the block of the handle a port table was looked up on: only a handle
// whose node is alive with the handle's serial reaches it, and a port id it has; anything else touches nothing.
TEST(LiveNodesTest, TheNumberSetterReachesOnlyALiveNodeThroughItsHandle) {
  using zr::scenegraph::NodeHandle;
  using zr::scenegraph::setNumberAtHandle;
  auto sprite = std::make_unique<SGSpriteNode>();
  auto gone = std::make_unique<SGSpriteNode>();
  const NodeHandle live{sprite.get(), sprite->serial(), 0};
  const NodeHandle ofGone{gone.get(), gone->serial(), 0};
  gone.reset();
  const auto x = static_cast<int32_t>(SGPortID::x);
  struct Case {
    const char* what;
    NodeHandle handle;
    int32_t id;
    int32_t answer;
  };
  const Case cases[] = {
      {"the handle of a node that is gone", ofGone, x, 0},
      {"another node's serial", {sprite.get(), ofGone.serial, 0}, x, 0},
      {"the serial plus one", {sprite.get(), live.serial + 1, 0}, x, 0},
      {"no serial", {sprite.get(), 0, 0}, x, 0},
      {"no node", {nullptr, live.serial, 0}, x, 0},
      // A live node: a port id it lacks or one out of range is left to the general path, which sets nothing.
      {"a negative id", live, -1, 1},
      {"an id past the last", live, static_cast<int32_t>(SGPortIDCount), 1},
      {"a port the sprite lacks", live, static_cast<int32_t>(SGPortID::input1), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setNumberAtHandle(&c.handle, c.id, 7, 1), c.answer) << c.what;
    EXPECT_EQ(sprite->x.numberValue(), 0.0f) << c.what;
  }
  EXPECT_EQ(setNumberAtHandle(nullptr, x, 7, 1), 0);
  EXPECT_EQ(setNumberAtHandle(&live, x, 7, 1), 1);
  EXPECT_EQ(sprite->x.numberValue(), 7.0f);
}
