// The sound listener and sound player nodes over a real sound manager on OpenAL's null backend (which plays in
// real time, so short sounds finish), with sounds written by the test and loaded through the asset manager.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <memory>
#include <thread>

#include "SGSoundListenerNode.h"
#include "SGSoundLoaderNode.h"
#include "SGSoundPlayerNode.h"
#include "SoundManager.h"
#include "SoundManagerEntryPoints.h"
#include "SoundTest.h"
#include "ZREngineAssetManager.h"
#include "ZRManagerModules.h"
#include "wrap_scenegraph.h"

namespace {

using Player = std::unique_ptr<SGSoundPlayerNode, ReleaseObject>;

// Engine script the fixture runs: project:pathForSound looks a name up in `sounds`, which sound()
// fills, and raises a script error for "broken", the name the script error test loads. The shared
// sound and asset managers read by the fixture are made here.
const char* const kEngine = R"(
sounds = {}
game = { resolutionIndependence = 0 }
function initEngine() end
project = {}
function project:pathForSound(name)
  if name == "broken" then error("no sound for " .. name) end
  return sounds[name]
end
sharedSoundManager = soundManager.new()
sharedAssetManager = assetManager.new()
)";

// The state starts at 0, which is what comes back if the query leaves it unwritten.
ALint sourceState(ZRAudioSource* voice) {
  ALint state = 0;
  alGetSourcei(voice->sourceName(), AL_SOURCE_STATE, &state);
  return state;
}

// Builds the engine from kEngine, then in SetUp reads the native sound manager and asset manager
// behind the script globals; TearDown deletes both through the scripts.
class SoundNodesTest : public zrtest::SoundTest {
 protected:
  void SetUp() override {
    zrtest::SoundTest::SetUp();
    voices = SoundManager_FromLuaState(L());
    ASSERT_NE(voices, nullptr);
    lua_getglobal(L(), "sharedAssetManager");
    assets = ZRAssetManagerFromLua(L(), lua_gettop(L()));
    lua_pop(L(), 1);
  }
  void TearDown() override {
    // The sound manager is deleted only if the global is still set, since one test deletes it and
    // clears the global itself.
    engine.run("if sharedSoundManager then sharedSoundManager:delete() end sharedAssetManager:delete()");
  }

  lua_State* L() const { return engine.L(); }
  // A mono 16-bit WAV of `seconds`, named for the scripts; returns its sound.
  std::shared_ptr<SGSound> sound(const std::string& name, double seconds) {
    // The length passed is seconds times 8000, truncated to size_t: 0.5 gives 4000 and 1.0 gives
    // 8000. The path goes into `sounds` before the asset manager is asked for the name, since the
    // scripts' pathForSound reads it from there.
    std::string file = zrtest::writeLevelWave(path(name + ".wav"), static_cast<size_t>(seconds * 8000), 3000);
    engine.run("sounds['" + name + "'] = '" + file + "'");
    return assets->soundForName(name.c_str());
  }
  // Each player is made directly on the fixture's sound manager and freed through ReleaseObject
  // when the Player goes out of scope; a null sound is allowed and is what the no-sound case uses.
  Player player(const std::shared_ptr<SGSound>& toPlay = nullptr) {
    Player node(new SGSoundPlayerNode(voices));
    node->sound.storeValue(toPlay);
    return node;
  }
  // Sets the trigger for one computation, as the scripts do.
  static void trigger(SGSoundPlayerNode& node) {
    node.trigger.setValue(true);
    // Reading playing makes the node compute while trigger is true; the trigger is then cleared so
    // each call sets it anew.
    node.playing.boolValue();
    node.trigger.setValue(false);
  }
  void updateUntilQuiet() {
    auto start = std::chrono::steady_clock::now();
    // Polls every 10 ms, calling update each time, and stops after 5 s so a voice that never ends
    // cannot hang the test; the checks after it then fail instead.
    while (!voices->playingSources().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      voices->update();
    }
  }
  // Same lookup as the scene-graph fixture's node(): the native node behind a script global, or
  // null.
  SGNode* nodeNamed(const std::string& name) {
    lua_getglobal(L(), name.c_str());
    SGNode* node = zr::scenegraph::nodeAt(L(), lua_gettop(L()));
    lua_pop(L(), 1);
    return node;
  }

  // Declared before voices and assets, which SetUp fills from this engine's state.
  zrtest::Engine engine{kEngine};
  SoundManager* voices = nullptr;
  ZREngineAssetManager* assets = nullptr;
};

// Each case zeroes the listener position before compute, so the values read back come from that
// computation: the first, untouched case gives the defaults 240, 160 and gain 1, the second what
// was set; z is -50 in both.
TEST_F(SoundNodesTest, TheListenerPlacesTheOpenALListenerOnEveryComputation) {
  std::unique_ptr<SGSoundListenerNode, ReleaseObject> listener(new SGSoundListenerNode);
  struct Case {
    bool set;  // a new listener keeps its defaults
    float x, y, gain;
  };
  for (const Case& c : {Case{false, 240, 160, 1}, Case{true, 10, -20, 0.25f}}) {
    if (c.set) {
      listener->x.setValue(c.x);
      listener->y.setValue(c.y);
      listener->gain.setValue(c.gain);
    }
    listener->setDirty(false);  // its space computes it whether dirty or not
    alListener3f(AL_POSITION, 0, 0, 0);
    listener->compute();
    ALfloat x = 0, y = 0, z = 0, gain = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, -50.0f);
    EXPECT_FLOAT_EQ(gain, c.gain);
    EXPECT_FALSE(listener->isDirty());
  }
}

TEST_F(SoundNodesTest, ATriggerWithoutASoundGivesTheVoiceBack) {
  // A sound with no buffer behaves as no sound: the player takes no voice and all 32 sources stay
  // free, the count every test here finds when idle.
  std::shared_ptr<SGSound> silent = std::make_shared<SGSound>();  // no buffer
  for (const std::shared_ptr<SGSound>& toPlay : {std::shared_ptr<SGSound>(), silent}) {
    Player node = player(toPlay);
    trigger(*node);
    EXPECT_FALSE(node->playing.boolValue());
    EXPECT_EQ(node->voice(), nullptr);
    EXPECT_FALSE(node->queued());
    EXPECT_EQ(voices->freeSources().size(), 32u);
  }
}

// The life of one player: play, restart, pause and resume, stop, play again, finish.
TEST_F(SoundNodesTest, APlayerPlaysRestartsPausesStopsAndFinishes) {
  Player node = player(sound("beep", 0.3));
  node->x.setValue(12.0f);
  node->volume.setValue(0.5f);
  node->sourceRelative.setValue(false);

  // The first trigger takes a voice owned by the node, queues the sound once, and applies
  // position, volume and the source-relative flag to the OpenAL source.
  trigger(*node);
  ZRAudioSource* voice = node->voice();
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(node->playing.boolValue());
  EXPECT_EQ(voice->owner(), node.get());
  EXPECT_EQ(voice->queuedSoundCount(), 1u);
  EXPECT_EQ(voices->playingSources().count(voice), 1u);
  ALfloat x = 0, y = 0, z = 0, gain = 0;
  alGetSource3f(voice->sourceName(), AL_POSITION, &x, &y, &z);
  alGetSourcef(voice->sourceName(), AL_GAIN, &gain);
  EXPECT_EQ(x, 12.0f);
  EXPECT_EQ(gain, 0.5f);
  ALint relative = -1;
  alGetSourcei(voice->sourceName(), AL_SOURCE_RELATIVE, &relative);
  EXPECT_EQ(relative, AL_FALSE);

  trigger(*node);
  EXPECT_EQ(node->voice(), voice) << "a second trigger restarts the same voice";
  EXPECT_EQ(voice->queuedSoundCount(), 1u) << "without queuing the sound again";

  // Setting pause or resume and reading playing runs one computation; with both set in one
  // computation the source ends up playing, so pause is applied before resume.
  node->pause.setValue(true);
  node->playing.boolValue();
  EXPECT_EQ(sourceState(voice), AL_PAUSED);
  node->resume.setValue(true);  // pause and resume in one computation: paused, then played
  node->playing.boolValue();
  EXPECT_EQ(sourceState(voice), AL_PLAYING);
  node->pause.setValue(false);
  node->resume.setValue(false);

  node->stop.setValue(true);
  EXPECT_FALSE(node->playing.boolValue()) << "stop ends playback within the computation";
  EXPECT_EQ(node->voice(), nullptr);
  EXPECT_EQ(voices->freeSources().size(), 32u);
  node->stop.setValue(false);

  trigger(*node);
  ASSERT_NE(node->voice(), nullptr);
  EXPECT_EQ(node->voice()->queuedSoundCount(), 1u);
  updateUntilQuiet();
  EXPECT_FALSE(node->playing.boolValue()) << "the finished voice sets playing back to false";
  EXPECT_EQ(node->voice(), nullptr);
  EXPECT_FALSE(node->queued());
  trigger(*node);
  EXPECT_TRUE(node->playing.boolValue()) << "and the next trigger plays again";
}

// All 33 players trigger a 0.5 s sound before any finishes; the first 32 take every source, so the
// last finds none and is not playing.
TEST_F(SoundNodesTest, TheThirtyThirdPlayerFindsNoVoice) {
  std::shared_ptr<SGSound> beep = sound("beep", 0.5);
  std::vector<Player> players;
  for (int i = 0; i < 33; ++i) {
    players.push_back(player(beep));
    trigger(*players.back());
  }
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(players[i]->playing.boolValue()) << i;
  EXPECT_FALSE(players[32]->playing.boolValue());
  EXPECT_EQ(players[32]->voice(), nullptr);
}

TEST_F(SoundNodesTest, APlayerPulledFromInsideAnotherPlayersComputationDoesNothingThatTime) {
  std::shared_ptr<SGSound> beep = sound("beep", 0.5);
  Player outer = player(beep);
  Player inner = player(beep);
  // Giving volume a port connects it, so the outer computation pulls the inner player's playing
  // output. The inner trigger is already true, yet that nested computation takes no voice; a
  // direct compute afterwards does.
  outer->volume.setValue(&inner->playing);  // the outer player reads the inner one while it computes
  inner->trigger.setValue(true);
  trigger(*outer);
  EXPECT_TRUE(outer->playing.boolValue());
  EXPECT_EQ(inner->voice(), nullptr);
  EXPECT_FALSE(inner->isDirty()) << "it was computed, and did nothing";
  inner->compute();
  EXPECT_NE(inner->voice(), nullptr) << "on its own it plays";
}

TEST_F(SoundNodesTest, DestroyingAPlayerLetsItsSoundPlayOutAndStopsItsLoop) {
  std::shared_ptr<SGSound> beep = sound("beep", 0.1);
  struct Case {
    bool loop;
    size_t playingAfterDestruction;
  };
  // Once: destroying the node clears the voice's owner and the sound keeps playing, one source.
  // Looping: the loop stops with the node, none playing. Either way all 32 sources are free after
  // waiting.
  for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.loop ? "looping" : "once");
    Player node = player(beep);
    node->loop.setValue(c.loop);
    trigger(*node);
    ZRAudioSource* voice = node->voice();
    ASSERT_NE(voice, nullptr);
    node.reset();
    EXPECT_EQ(voice->owner(), nullptr);
    EXPECT_EQ(voices->playingSources().size(), c.playingAfterDestruction);
    updateUntilQuiet();  // no callback may reach the destroyed node
    EXPECT_EQ(voices->freeSources().size(), 32u);
  }
}

// The scripts delete the sound manager while players made through a space live on.
TEST_F(SoundNodesTest, PlayersOutliveADeletedSoundManager) {
  // The loaded sound lasts 1 s, so `playing` is still playing when the manager is deleted;
  // afterwards every player, including one made after the deletion, reads false on a new trigger
  // and holds no manager and no voice.
  sound("beep", 1.0);
  engine.run(R"(
    scene = scenegraph.scene.new(sharedSoundManager, sharedAssetManager)
    space = scene:defaultSpace()
    loader = space:createNode(scenegraph.soundLoaderNode)
    loader.name:setValue("beep", true)
    playing, idle = space:createNode(scenegraph.soundPlayerNode), space:createNode(scenegraph.soundPlayerNode)
    playing.sound:setValue(loader.asset)
    playing.trigger:setValue(true, true)
    started = playing.playing:value()
    sharedSoundManager:delete()
    sharedSoundManager = nil
    after = space:createNode(scenegraph.soundPlayerNode)
    for _, p in ipairs({ playing, idle, after }) do
      p.sound:setValue(loader.asset)
      p.trigger:setValue(true, true)
      p.trigger:setValue(false, true)
      p.trigger:setValue(true, true)
    end
    results = { started, playing.playing:value(), idle.playing:value(), after.playing:value() }
  )");
  // The four results joined: started is true, then false for each player after the deletion.
  EXPECT_EQ(engine.eval("table.concat({tostring(results[1]), tostring(results[2]), tostring(results[3]), "
                        "tostring(results[4])}, ' ')"),
            "true false false false");
  for (const char* name : {"playing", "idle", "after"}) {
    auto* node = static_cast<SGSoundPlayerNode*>(nodeNamed(name));
    ASSERT_NE(node, nullptr) << name;
    EXPECT_EQ(node->soundManager(), nullptr) << name;
    EXPECT_EQ(node->voice(), nullptr) << name;
  }
  engine.run("scene:delete()");
}

// A script error raised while a player computes (its sound input pulls a loader whose path lookup fails) leaves
// the player and every other one able to play.
TEST_F(SoundNodesTest, AScriptErrorInsideAPlayersComputationSilencesNoPlayer) {
  // The failing loader's error reaches pcall with its message; the other player still plays, and
  // once that loader's name is changed to a loadable one, a new trigger on the failing player
  // plays too.
  sound("beep", 0.5);
  engine.run(R"(
    scene = scenegraph.scene.new(sharedSoundManager, sharedAssetManager)
    space = scene:defaultSpace()
    local function playerOf(name)
      local loader = space:createNode(scenegraph.soundLoaderNode)
      loader.name:setValue(name, true)
      local player = space:createNode(scenegraph.soundPlayerNode)
      player.sound:setValue(loader.asset)
      player.trigger:setValue(true, true)
      return player, loader
    end
    failing, failingLoader = playerOf("broken")
    ok, message = pcall(function() return failing.playing:value() end)
    other = playerOf("beep")
    otherPlays = other.playing:value()
    failingLoader.name:setValue("beep", true)
    failing.trigger:setValue(false, true)
    failing.trigger:setValue(true, true)
    failingPlays = failing.playing:value()
  )");
  EXPECT_EQ(engine.eval("ok"), "false");
  EXPECT_NE(engine.eval("message").find("no sound for broken"), std::string::npos);
  EXPECT_EQ(engine.eval("otherPlays"), "true");
  EXPECT_EQ(engine.eval("failingPlays"), "true");
  engine.run("scene:delete()");
}

}  // namespace
