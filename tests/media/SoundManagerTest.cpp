// The sound manager's voices over OpenAL's null backend: the pool of 32, voices that finish or are stopped going
// back to it with their owner's callback, owners that go away, the `soundManager` module and the shell's entry
// points.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <thread>

#include "SoundManager.h"
#include "SoundManagerEntryPoints.h"
#include "SoundTest.h"
#include "ZRClock.h"
#include "ZRManagerModules.h"

namespace {

// What a voice's owner hears, for one test at a time.
struct Owner {
  // Counts the finished callbacks that reach this owner. A test expects exactly one per voice, so
  // a second call on a later update shows up here.
  int finished = 0;
  // Records whether the voice was already back in the manager's free set when its owner heard.
  // This is how the tests check that recycling happens before the callback, not after.
  bool wasFreeWhenFinished = false;
  // This is the manager whose free set the callback inspects. The deletion test sets it to null
  // because that manager no longer exists when the callbacks run, and then wasFreeWhenFinished
  // stays false.
  const SoundManager* manager = nullptr;
};
// Set in SetUp and cleared in TearDown, so the callback can check that it was handed the voice of
// this test's owner.
Owner* g_owner = nullptr;

// The finished callback given to each voice. It finds the Owner through the voice's owner pointer.
// The ASSERT only returns from this function on a mismatch, so the counting below is skipped
// rather than the test being aborted.
void ownerFinished(ZRAudioSource* source) {
  Owner* owner = static_cast<Owner*>(source->owner());
  ASSERT_EQ(owner, g_owner);
  ++owner->finished;
  owner->wasFreeWhenFinished = owner->manager && owner->manager->freeSources().count(source) == 1;
}

class SoundManagerTest : public zrtest::SoundTest {
 protected:
  // The base SetUp makes the shared OpenAL context current before anything here creates sources.
  void SetUp() override {
    zrtest::SoundTest::SetUp();
    owner.manager = &manager;
    g_owner = &owner;
    sound = std::make_shared<SGSound>();
    // 20 ms of sound.
    std::string file = path("short.wav");
    // Writes 160 mono 16-bit samples at 8000 Hz, which is 160 / 8000 = 0.02 s. The sound is short
    // enough that updateUntil sees it end well within its two seconds.
    zrtest::writeSoundFile(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, std::vector<int16_t>(160, 3000));
    ASSERT_TRUE(sound->loadFromFile(file.c_str()));
  }
  void TearDown() override { g_owner = nullptr; }

  // A reserved voice owned by `owner`, with the sound queued.
  ZRAudioSource* voiceWithSound() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a pointer. The null check stops the calls that follow from using a missing voice.
    ZRAudioSource* voice = manager.reserveSource();
    EXPECT_NE(voice, nullptr);
    if (!voice) return nullptr;
    voice->setOwner(&owner);
    voice->setFinishedCallback(ownerFinished);
    // The voice keeps a share of the sound while it is queued, which the use_count checks in the
    // tests rely on.
    voice->queueBuffers(sound);
    return voice;
  }
  // Runs update until `done` or two seconds have passed.
  template <class Done>
  void updateUntil(Done done) {
    auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      manager.update();
    }
  }

  SoundManager manager;
  Owner owner;
  std::shared_ptr<SGSound> sound;
};

TEST_F(SoundManagerTest, ThirtyTwoVoicesAndNoMore) {
  std::set<ZRAudioSource*> reserved;
  for (int i = 0; i < 32; ++i) {
    ZRAudioSource* voice = manager.reserveSource();
    ASSERT_NE(voice, nullptr) << i;
    EXPECT_NE(voice->sourceName(), 0u);
    reserved.insert(voice);
  }
  EXPECT_EQ(reserved.size(), 32u);
  EXPECT_EQ(manager.reserveSource(), nullptr) << "the 33rd";
  EXPECT_TRUE(manager.freeSources().empty());
  // Only one voice is free after this recycle, so the next reserve must hand back that same
  // pointer.
  ZRAudioSource* back = *reserved.begin();
  manager.recycleSource(back);
  EXPECT_EQ(manager.reservedSources().size(), 31u);
  EXPECT_EQ(manager.reserveSource(), back);
}

TEST_F(SoundManagerTest, AReservedVoiceStartsFromTheDefaults) {
  ZRAudioSource* voice = manager.reserveSource();
  voice->setLocation(5, 6);
  voice->setLooping(true);
  manager.recycleSource(voice);
  ASSERT_EQ(manager.reserveSource(), voice);
  // The outputs start at non-default values, so a query that writes nothing cannot pass by
  // accident. The reserved voice must report position 0, reference distance 50 and rolloff 1 even
  // though it was moved and set to loop before it was recycled.
  ALfloat position[3] = {1, 1, 1};
  ALfloat reference = 0, rolloff = 0;
  alGetSourcefv(voice->sourceName(), AL_POSITION, position);
  alGetSourcef(voice->sourceName(), AL_REFERENCE_DISTANCE, &reference);
  alGetSourcef(voice->sourceName(), AL_ROLLOFF_FACTOR, &rolloff);
  EXPECT_EQ(position[0], 0.0f);
  EXPECT_EQ(position[1], 0.0f);
  EXPECT_EQ(reference, 50.0f);
  EXPECT_EQ(rolloff, 1.0f);
}

// A second manager reuses the current context instead of replacing it, and brings its own 32
// sources. The set of source names therefore reaches 64 only if no name is shared between the two
// pools.
TEST_F(SoundManagerTest, TwoManagersShareTheContextAndHaveSixtyFourVoices) {
  ALCcontext* context = alcGetCurrentContext();
  SoundManager second;
  EXPECT_EQ(alcGetCurrentContext(), context);
  std::set<ALuint> names;
  for (const SoundManager* m : {&manager, &second}) {
    for (ZRAudioSource* voice : m->freeSources()) names.insert(voice->sourceName());
  }
  EXPECT_EQ(names.size(), 64u);
}

TEST_F(SoundManagerTest, AFinishedVoiceGoesBackToThePoolAndItsOwnerHearsOnce) {
  ZRAudioSource* voice = voiceWithSound();
  manager.playSource(voice);
  EXPECT_EQ(manager.playingSources().count(voice), 1u);
  // The two shares are the test's own and the one held by the queued voice. After the voice
  // finishes, the count drops back to 1.
  EXPECT_EQ(sound.use_count(), 2);  // the voice holds a share while the sound is queued
  updateUntil([&] { return owner.finished > 0; });
  EXPECT_EQ(owner.finished, 1);
  EXPECT_TRUE(owner.wasFreeWhenFinished);
  EXPECT_TRUE(manager.playingSources().empty());
  EXPECT_TRUE(manager.reservedSources().empty());
  EXPECT_EQ(sound.use_count(), 1);
  // One more update after the voice has been recycled must not report it again.
  manager.update();
  EXPECT_EQ(owner.finished, 1);
}

TEST_F(SoundManagerTest, ALoopingVoicePlaysUntilStoppedThenItsOwnerHearsOnce) {
  ZRAudioSource* voice = voiceWithSound();
  voice->setLooping(true);
  manager.playSource(voice);
  // Ten rounds of at least 10 ms add up to five or more times the sound's length, so only looping
  // keeps the voice in the playing set.
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    manager.update();
  }
  EXPECT_EQ(manager.playingSources().count(voice), 1u);
  EXPECT_EQ(owner.finished, 0);
  manager.stopSource(voice);
  // stopSource calls the owner at once, without waiting for an update, and the voice is already
  // free by then.
  EXPECT_EQ(owner.finished, 1);
  EXPECT_TRUE(owner.wasFreeWhenFinished);
  EXPECT_EQ(sound.use_count(), 1);
  manager.update();
  EXPECT_EQ(owner.finished, 1);
}

TEST_F(SoundManagerTest, APausedVoiceStaysInThePlayingSet) {
  ZRAudioSource* voice = voiceWithSound();
  manager.playSource(voice);
  manager.pauseSource(voice);
  // The pause lasts 60 ms, three times the sound's length. A paused voice that was treated as
  // finished would be gone after this update.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  manager.update();
  EXPECT_EQ(manager.playingSources().count(voice), 1u);
  manager.restartSource(voice);
  updateUntil([&] { return owner.finished > 0; });
  EXPECT_EQ(owner.finished, 1);
}

// Headless (the virtual clock) a voice ends when the clock has moved past its sound's length at its pitch, held
// while the device is paused, however long the device really took to mix it.
TEST_F(SoundManagerTest, OnTheVirtualClockAVoiceEndsByTheClockNotByTheDevice) {
  // At pitch 2 the 20 ms sound is due after 10 ms of virtual time. The first 6 ms are not enough.
  // The 1 s that passes while suspended is not counted. The last 5 ms bring the total to 11 ms,
  // past 10 ms, so the voice ends on that update.
  zrplatform::clock::useVirtual();
  ZRAudioSource* voice = voiceWithSound();
  voice->setPitch(2.0f);  // the 20 ms sound lasts 10 ms
  manager.playSource(voice);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the device has long finished it
  manager.update();
  EXPECT_EQ(owner.finished, 0);
  zrplatform::clock::advance(0.006);
  SoundManager::suspend();
  zrplatform::clock::advance(1.0);  // paused meanwhile
  SoundManager::resume();
  manager.update();
  EXPECT_EQ(owner.finished, 0);
  zrplatform::clock::advance(0.005);
  manager.update();
  EXPECT_EQ(owner.finished, 1);
  // Restores the real clock for the tests that follow. Only non-fatal checks come before this
  // line, so it is always reached.
  zrplatform::clock::useReal();
}

// An owner going away leaves no voice playing for ever and none lost to the pool.
TEST_F(SoundManagerTest, AnAbandonedLoopingVoiceStopsAndIsFreedWithoutACallback) {
  // Abandoning a voice removes its owner. The looping and idle voices go back to the pool at once,
  // while the voice played once stays playing until it ends. No callback reaches the owner in any
  // of the three cases.
  ZRAudioSource* looping = voiceWithSound();
  looping->setLooping(true);
  manager.playSource(looping);
  ZRAudioSource* once = voiceWithSound();
  manager.playSource(once);
  ZRAudioSource* idle = voiceWithSound();

  manager.abandonSource(looping);
  manager.abandonSource(once);
  manager.abandonSource(idle);
  EXPECT_EQ(manager.freeSources().count(looping), 1u);
  EXPECT_EQ(manager.freeSources().count(idle), 1u);
  EXPECT_EQ(manager.playingSources().count(once), 1u) << "a sound played once plays out";
  updateUntil([&] { return manager.playingSources().empty(); });
  EXPECT_EQ(manager.freeSources().size(), 32u);
  EXPECT_EQ(owner.finished, 0);
  EXPECT_EQ(sound.use_count(), 1);
}

// Each call is given a voice this manager did not reserve. It must neither enter this manager's
// sets nor be taken from the other manager's reserved set.
TEST_F(SoundManagerTest, AVoiceOfAnotherManagerIsLeftAlone) {
  SoundManager other;
  ZRAudioSource* foreign = other.reserveSource();
  manager.recycleSource(foreign);
  manager.playSource(foreign);
  manager.stopSource(foreign);
  EXPECT_EQ(manager.freeSources().count(foreign), 0u);
  EXPECT_EQ(manager.playingSources().count(foreign), 0u);
  EXPECT_EQ(other.reservedSources().count(foreign), 1u);
}

TEST_F(SoundManagerTest, DeletingAManagerStopsItsVoicesAndItsOwnersHear) {
  auto doomed = std::make_unique<SoundManager>();
  ZRLiveRef<SoundManager> ref = doomed->liveRef();
  // The manager is destroyed before the callbacks run, so the callback must not look at its free
  // set.
  owner.manager = nullptr;
  ZRAudioSource* playing = doomed->reserveSource();
  playing->setOwner(&owner);
  playing->setFinishedCallback(ownerFinished);
  playing->setLooping(true);
  playing->queueBuffers(sound);
  doomed->playSource(playing);
  ZRAudioSource* reserved = doomed->reserveSource();
  reserved->setOwner(&owner);
  reserved->setFinishedCallback(ownerFinished);
  EXPECT_EQ(ref.get(), doomed.get());
  doomed.reset();
  // Both the playing voice and the voice that was only reserved tell their owner when the manager
  // is deleted. The queued sound's share is released as well.
  EXPECT_EQ(owner.finished, 2);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(sound.use_count(), 1);
}

// The negative pitch makes the setPitch call fail, and the message names both the method and the
// AL call. The valid setVolume call that follows prints nothing, so the earlier error must not
// still be pending.
TEST_F(SoundManagerTest, OpenALErrorsAreReportedWithTheCallsName) {
  ZRAudioSource* voice = manager.reserveSource();
  testing::internal::CaptureStderr();
  voice->setPitch(-1);
  voice->setVolume(0.5f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "OpenAL error 40963 in call to ZRAudioSource::setPitch: alSourcef");
}

// The module and the shell's entry points, over an engine state.
class SoundManagerModule : public zrtest::SoundTest {
 protected:
  lua_State* L() const { return engine.L(); }
  zrtest::Engine engine{"function initEngine() end"};
};

// Deleting twice does nothing the second time, and update and makeCurrent on a deleted manager do
// nothing. The userdata in m then resolves to no manager, and index 0 resolves to none either.
TEST_F(SoundManagerModule, ManagersAreMadeAndDeletedOnce) {
  engine.run(
      "m = soundManager.new()\n"
      "assert(getmetatable(m).__index == soundManager)\n"
      "m:update() m:makeCurrent()\n"
      "m:delete() m:delete()\n"
      "m:update() m:makeCurrent()\n");
  EXPECT_EQ(ZRSoundManagerFromLua(L(), 0), nullptr);
  lua_getglobal(L(), "m");
  EXPECT_EQ(ZRSoundManagerFromLua(L(), lua_gettop(L())), nullptr);
  lua_pop(L(), 1);
}

// Tables, strings, numbers, a file handle, an asset manager and no argument at all each get no
// results. The file handle is still a file afterwards, so its userdata was not treated as a
// manager.
TEST_F(SoundManagerModule, EachFunctionTakesOnlyASoundManager) {
  engine.run(
      "local assets = assetManager.new()\n"
      "local others = { {}, 'text', 5, io.stdout, assets }\n"
      "for _, value in ipairs(others) do\n"
      "  for _, name in ipairs({ 'delete', 'makeCurrent', 'update' }) do\n"
      "    assert(select('#', soundManager[name](value)) == 0, name)\n"
      "  end\n"
      "end\n"
      "assert(select('#', soundManager.update()) == 0)\n"
      "assert(io.type(io.stdout) == 'file')\n"
      "assets:delete()\n");
}

TEST_F(SoundManagerModule, TheShellFindsTheScriptsManagerAndLeavesTheStackAsItWas) {
  // The 7 left on the stack must still be the only value there after each lookup.
  lua_settop(L(), 0);
  lua_pushinteger(L(), 7);
  EXPECT_EQ(SoundManager_FromLuaState(L()), nullptr);
  engine.run("sharedSoundManager = io.stdout");
  EXPECT_EQ(SoundManager_FromLuaState(L()), nullptr);
  engine.run("sharedSoundManager = soundManager.new()");
  lua_getglobal(L(), "sharedSoundManager");
  // The module's userdata holds a pointer to the manager, and that pointer is what the shell's
  // lookup has to return.
  SoundManager* shared = *static_cast<SoundManager**>(lua_touserdata(L(), -1));
  lua_pop(L(), 1);
  EXPECT_NE(shared, nullptr);
  EXPECT_EQ(SoundManager_FromLuaState(L()), shared);
  EXPECT_EQ(lua_gettop(L()), 1);
  EXPECT_EQ(lua_tointeger(L(), 1), 7);
  engine.run("sharedSoundManager:delete()");
  EXPECT_EQ(SoundManager_FromLuaState(L()), nullptr);
}

// The shell can suspend even with no script manager: passing null still clears the current
// context. Resume restores that same context.
TEST_F(SoundManagerModule, SuspendWithoutAManagerStillSuspendsTheContext) {
  ALCcontext* context = alcGetCurrentContext();
  ASSERT_NE(context, nullptr);
  SoundManager_Suspend(SoundManager_FromLuaState(L()));
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  SoundManager_Resume(nullptr);
  EXPECT_EQ(alcGetCurrentContext(), context);
}

}  // namespace
