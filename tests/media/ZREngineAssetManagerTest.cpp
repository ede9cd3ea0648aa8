// The asset manager over real image and sound files in a temporary folder, with an engine state whose scripts
// answer the path lookups and count them, an off-screen GL context for the textures and OpenAL's null backend for
// the sounds. Loader nodes are stood in for by small loaders made here.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <functional>
#include <optional>

#include "RenderTestSupport.h"
#include "SoundTest.h"
#include "ZRManagerModules.h"
#include "ZREngineAssetManager.h"
#include "ZROpenAL.h"

namespace {

using Names = std::vector<std::string>;

// The script behind the lookups counts each kind of call. It answers names from the images and
// sounds tables that the tests fill in, and raises an error for "broken". The image-info hook
// returns the path followed by true.
const char* const kEngine = R"(
calls = { info = 0, image = 0, sound = 0 }
images, sounds = {}, {}
game = { resolutionIndependence = 0 }
function initEngine() end
function projectGetImageLoadInfo(name)
  calls.info = calls.info + 1
  if name == "broken" then error("no image for " .. name) end
  return images[name], true
end
project = {}
function project:pathForImage(name)
  calls.image = calls.image + 1
  return images[name]
end
function project:pathForSound(name)
  calls.sound = calls.sound + 1
  return sounds[name]
end
)";

// These overloads let FakeLoader register and unregister through whichever manager call matches
// its interface type.
void enroll(ZREngineAssetManager* manager, ZRImageLoader* loader) { manager->addImageLoader(loader); }
void enroll(ZREngineAssetManager* manager, ZRTextImageLoader* loader) { manager->addImageLoader(loader); }
void enroll(ZREngineAssetManager* manager, ZRSoundLoader* loader) { manager->addSoundLoader(loader); }
void withdraw(ZREngineAssetManager* manager, ZRImageLoader* loader) { manager->removeImageLoader(loader); }
void withdraw(ZREngineAssetManager* manager, ZRTextImageLoader* loader) { manager->removeImageLoader(loader); }
void withdraw(ZREngineAssetManager* manager, ZRSoundLoader* loader) { manager->removeSoundLoader(loader); }

// A loader as the nodes are: registered while it lives, and forgetting the manager when told it is gone. It counts
// the notices it gets.
template <class Interface>
class FakeLoader : public Interface {
 public:
  // A loader is registered for its whole life, as the nodes are.
  FakeLoader(ZREngineAssetManager* manager, std::string name) : m_manager(manager), m_name(std::move(name)) {
    enroll(m_manager, this);
  }
  // After assetManagerDeleted the pointer is null, so a loader that outlives its manager does not
  // call into it.
  ~FakeLoader() {
    if (m_manager) withdraw(m_manager, this);
  }
  void assetManagerDeleted() override {
    ++managerGone;
    m_manager = nullptr;
  }
  // Not virtual in this template. Each subclass that must answer the manager overrides the
  // interface's own assetName.
  std::string assetName() const { return m_name; }

  // Counts the notices that the manager was deleted. nullified is counted by the subclasses when
  // their handle is dropped.
  int managerGone = 0;
  int nullified = 0;

 protected:
  ZREngineAssetManager* m_manager;
  std::string m_name;
};

class ImageLoader final : public FakeLoader<ZRImageLoader> {
 public:
  using FakeLoader::FakeLoader;
  std::string assetName() const override { return m_name; }
  // Drops the handle first and then runs the hook. The hook can destroy other loaders while the
  // manager is still telling them.
  void nullifyHandle() override {
    ++nullified;
    handle.reset();
    if (onNullify) onNullify();
  }
  // What the node does when computed.
  void load() { handle = m_manager->imageForName(m_name.c_str()); }

  // Optional, so that a reset gives up this loader's reference to the image asset.
  std::optional<ZREngineAssetManager::ImageHandle> handle;
  std::function<void()> onNullify;
};

class TextImageLoader final : public FakeLoader<ZRTextImageLoader> {
 public:
  // With an empty name, the drop cases below can show whether text-image loaders are told by name
  // at all.
  explicit TextImageLoader(ZREngineAssetManager* manager) : FakeLoader(manager, "") {}
  void nullifyHandle() override { ++nullified; }
};

class SoundLoader final : public FakeLoader<ZRSoundLoader> {
 public:
  using FakeLoader::FakeLoader;
  std::string assetName() const override { return m_name; }
  // Resetting the share lets the unload tests count who still holds the sound.
  void nullifySound() override {
    ++nullified;
    sound.reset();
  }
  std::shared_ptr<SGSound> sound;
};

class AssetManagerTest : public zrtest::GLTest {
 protected:
  // The GL fixture provides the off-screen context for textures, and the OpenAL context is made
  // current for the sounds.
  void SetUp() override {
    zrtest::GLTest::SetUp();
    ASSERT_TRUE(alcMakeContextCurrent(zrplatform::openALContext()));
  }
  lua_State* L() const { return engine.L(); }
  // Reads a counter back from the script, for example calls.image.
  int calls(const std::string& kind) { return static_cast<int>(engine.number("calls." + kind)); }
  // Writes a width × height PNG and makes `name` answer its path; returns the path.
  std::string image(const std::string& name, int width = 2, int height = 2, const std::string& file = "") {
    // Every pixel gets the same colour. The file is named after the image unless another file name
    // is given, so several names can point at one path.
    std::vector<zrtest::Pixel> pixels(width * height, zrtest::Pixel{200, 100, 50, 255});
    std::string path = zrtest::saveBitmap(dir, file.empty() ? name + ".png" : file,
                                          zrtest::makeBitmap32(width, height, pixels), FIF_PNG);
    answer("images", name, path);
    return path;
  }
  // Writes a short WAV file and makes `name` answer its path; returns the path.
  std::string sound(const std::string& name) {
    // Writes a WAV file named after the sound into the temporary folder and lets the script answer
    // its path.
    std::string path = zrtest::writeLevelWave((dir.path() / (name + ".wav")).string(), 400, 1000);
    answer("sounds", name, path);
    return path;
  }
  void answer(const std::string& table, const std::string& name, const std::string& path) {
    // Sets table[name] = path in the script, so the next lookup of that name returns the path.
    engine.run(table + "['" + name + "'] = '" + path + "'");
  }
  // Answers a path whose file is never written, for the tests of files that cannot load.
  std::string missing(const std::string& table, const std::string& name, const std::string& file) {
    std::string path = (dir.path() / file).string();
    answer(table, name, path);
    return path;
  }

  zrtest::TempDir dir;
  zrtest::Engine engine{kEngine};
  // Declared after engine, so engine.L() already exists when the manager is built, and the manager
  // is destroyed before the engine.
  ZREngineAssetManager manager{engine.L()};
};

TEST_F(AssetManagerTest, AnImageAskedForTwiceLoadsOnceAndIsShared) {
  image("hero", 4, 2);
  auto first = manager.imageForName("hero");
  auto second = manager.imageForName("hero");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first.asset(), second.asset());
  EXPECT_NE(first.get()->texture, 0u);
  EXPECT_TRUE(glIsTexture(first.get()->texture));
  EXPECT_EQ(first.get()->getWidth(), 4);
  EXPECT_EQ(first.get()->getHeight(), 2);
  EXPECT_EQ(first.asset().use_count(), 3) << "the cache and two handles";
  // The second request is served from the cache without asking the script.
  EXPECT_EQ(calls("info"), 1) << "a name resolved to a cached path is not asked again";
  EXPECT_EQ(manager.imageNames(), Names{"hero.png"});
}

// Three names resolve to one path. Each of them reaches the single cached asset, which is listed
// once under its file name.
TEST_F(AssetManagerTest, NamesOfOneFileShareOneAsset) {
  std::string path = image("hero");
  answer("images", "alias", path);
  answer("images", "sized", path);
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(manager.imageDimensionsForName("sized", &width, &height));  // resolves the name, loads nothing
  auto hero = manager.imageForName("hero");
  EXPECT_EQ(manager.imageForName("alias").asset(), hero.asset());
  EXPECT_EQ(manager.imageForName("sized").asset(), hero.asset());
  EXPECT_EQ(manager.imageNames(), Names{"hero.png"});
}

// Unloading only drops the cache's share. The held handle keeps the texture alive until it is the
// last holder and is reset.
TEST_F(AssetManagerTest, HandlesKeepTheirTextureAfterUnloadAndTheLastOneDeletesIt) {
  std::string path = image("hero");
  std::optional<ZREngineAssetManager::ImageHandle> held = manager.imageForName("hero");
  GLuint texture = held->get()->texture;
  manager.unloadImage(path);
  EXPECT_TRUE(manager.imageNames().empty());
  EXPECT_TRUE(glIsTexture(texture));

  auto reloaded = manager.imageForName("hero");
  EXPECT_NE(reloaded.asset(), held->asset()) << "a later request loads the file again";
  EXPECT_NE(reloaded.get()->texture, texture);
  held.reset();
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_TRUE(glIsTexture(reloaded.get()->texture));
}

// A file that is missing is logged once and cached as an image with texture 0 and width 0. A
// second request neither loads nor logs again.
TEST_F(AssetManagerTest, AMissingFileIsReportedOnceAndCachedAsTheEmptyImage) {
  std::string path = missing("images", "ghost", "ghost.png");
  zrtest::LogCapture log;
  auto first = manager.imageForName("ghost");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.get()->texture, 0u);
  EXPECT_EQ(first.get()->getWidth(), 0);
  auto second = manager.imageForName("ghost");
  EXPECT_EQ(first.asset(), second.asset());
  EXPECT_EQ(manager.imageNames(), Names{"ghost.png"});
  EXPECT_EQ(log.lines(), Names{"ZRTextureAsset : cannot load the image " + path});
}

// Null and empty names never reach the script. A name with no path gives an empty handle and is
// not remembered, so each request asks the script again: 2 calls for 2 requests.
TEST_F(AssetManagerTest, ANameWithoutAnImageGivesTheEmptyHandleAndIsAskedAgain) {
  EXPECT_TRUE(manager.imageForName(nullptr).empty());
  EXPECT_TRUE(manager.imageForName("").empty());
  EXPECT_EQ(calls("info"), 0);
  EXPECT_TRUE(manager.imageForName("nobody").empty());
  EXPECT_TRUE(manager.imageForName("nobody").empty());
  EXPECT_EQ(calls("info"), 2);
  EXPECT_TRUE(manager.imageNames().empty());
}

// The size is read from the file's header without loading the image. It is remembered, so the
// second answer comes after the file has been deleted, and the path was asked for only once.
TEST_F(AssetManagerTest, DimensionsComeFromTheFileHeaderAndAreRemembered) {
  std::string path = image("tall", 3, 5);
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(manager.imageDimensionsForName("tall", &width, &height));
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 5u);
  EXPECT_TRUE(manager.imageNames().empty()) << "nothing was loaded";
  std::filesystem::remove(path);
  width = height = 0;
  ASSERT_TRUE(manager.imageDimensionsForName("tall", &width, &height));
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(calls("image"), 1);
}

// Neither a name without a path nor a path without a file is remembered. Once the file is written,
// the same name succeeds.
TEST_F(AssetManagerTest, DimensionsOfANameWithoutPathOrFileAreNotRemembered) {
  uint32_t width = 0, height = 0;
  EXPECT_FALSE(manager.imageDimensionsForName("nobody", &width, &height));
  EXPECT_FALSE(manager.imageDimensionsForName("nobody", &width, &height));
  EXPECT_EQ(calls("image"), 2) << "a name without a path is asked again";
  EXPECT_FALSE(manager.imageDimensionsForName(nullptr, &width, &height));

  missing("images", "later", "later.png");
  EXPECT_FALSE(manager.imageDimensionsForName("later", &width, &height));
  image("later", 6, 7);
  ASSERT_TRUE(manager.imageDimensionsForName("later", &width, &height));
  EXPECT_EQ(height, 7u);
}

// Which loaders each way of dropping images tells: image loaders by the text of their name, text-image nodes only
// on a reload. Loader A is named after hero's path, B after other's path, C after a name no asset has.
struct DropCase {
  // Names the case, which is also the generated test's name.
  const char* what;
  std::function<void(ZREngineAssetManager&, const std::string& heroPath)> drop;
  // The expected number of nullifyHandle calls on loaders A, B and C and on the text-image loader.
  int a, b, c, text;
  // The image names expected to remain cached after the drop.
  Names remaining;
  // The log line expected from the drop. Null means the log is not checked.
  const char* logLine;
};

class DroppingImages : public AssetManagerTest, public testing::WithParamInterface<DropCase> {};

TEST_P(DroppingImages, TellsTheLoadersConcerned) {
  const DropCase& drop = GetParam();
  std::string heroPath = image("hero");
  std::string otherPath = image("other");
  ImageLoader a(&manager, heroPath), b(&manager, otherPath), c(&manager, "nothing");
  TextImageLoader text(&manager);
  // This held handle must keep hero's texture alive through every kind of drop.
  std::optional<ZREngineAssetManager::ImageHandle> held = manager.imageForName("hero");
  manager.imageForName("other");
  zrtest::LogCapture log;
  drop.drop(manager, heroPath);
  EXPECT_EQ(a.nullified, drop.a);
  EXPECT_EQ(b.nullified, drop.b);
  EXPECT_EQ(c.nullified, drop.c);
  EXPECT_EQ(text.nullified, drop.text);
  EXPECT_EQ(manager.imageNames(), drop.remaining);
  if (drop.logLine) EXPECT_EQ(log.lines(), Names{drop.logLine});
  EXPECT_TRUE(glIsTexture(held->get()->texture)) << "a handle keeps its image";
}

// unloadImage with a path tells only the loader named after that path. Given the name "hero", it
// matches no cached path and tells nobody. Unloading everything tells all image loaders, even C,
// whose name matches no asset. Only a reload also tells the text-image loader. Cleanup tells the
// loaders of the images it unloads. flushAssets keeps both images and tells no one.
INSTANTIATE_TEST_SUITE_P(
    AssetManager, DroppingImages,
    testing::Values(
        DropCase{"unloadImage", [](auto& m, auto& hero) { m.unloadImage(hero); }, 1, 0, 0, 0, {"other.png"}, nullptr},
        DropCase{"unloadImageOfAName", [](auto& m, auto&) { m.unloadImage("hero"); }, 0, 0, 0, 0,
                 {"hero.png", "other.png"}, nullptr},
        DropCase{"unloadAllImages", [](auto& m, auto&) { m.unloadAllImages(); }, 1, 1, 1, 0, {}, nullptr},
        DropCase{"reloadAllImages", [](auto& m, auto&) { m.reloadAllImages(); }, 1, 1, 1, 1, {}, nullptr},
        DropCase{"cleanupKeepingHero", [](auto& m, auto&) { m.cleanupUnusedImages({"hero"}); }, 0, 1, 0, 0,
                 {"hero.png"}, "ZREngineAssetManager::cleanupUnusedImages - 1 unloaded, 1 kept"},
        DropCase{"cleanupKeepingNothing", [](auto& m, auto&) { m.cleanupUnusedImages({}); }, 1, 1, 0, 0, {},
                 "ZREngineAssetManager::cleanupUnusedImages - 2 unloaded, 0 kept"},
        DropCase{"flushAssets", [](auto& m, auto&) { m.flushAssets(); }, 0, 0, 0, 0, {"hero.png", "other.png"},
                 nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// The reload tells the loader, whose handle reset releases the old texture, which then goes.
// Loading again makes a new texture, while cached paths and dimensions spare the script any new
// lookup.
TEST_F(AssetManagerTest, AfterAReloadLoadersGetNewTexturesAndTheOldOnesGo) {
  image("hero");
  ImageLoader loader(&manager, "hero");
  loader.load();
  GLuint old = loader.handle->get()->texture;
  int asked = calls("image");
  manager.reloadAllImages();
  EXPECT_FALSE(glIsTexture(old)) << "no node holds the old texture";
  loader.load();
  EXPECT_TRUE(glIsTexture(loader.handle->get()->texture));
  uint32_t width = 0, height = 0;
  EXPECT_TRUE(manager.imageDimensionsForName("hero", &width, &height));
  EXPECT_EQ(calls("image"), asked) << "paths and dimensions are kept";
}

// The first loader told destroys the other three. Their destructors withdraw them from the manager
// while it is still notifying, and the single notice shows that none of the destroyed loaders is
// called afterwards.
TEST_F(AssetManagerTest, ALoaderThatDestroysOthersWhileBeingToldIsSafe) {
  std::vector<std::unique_ptr<ImageLoader>> loaders;
  for (int i = 0; i < 4; ++i) loaders.push_back(std::make_unique<ImageLoader>(&manager, "hero"));
  int told = 0;
  for (auto& loader : loaders) {
    loader->onNullify = [&, self = loader.get()] {
      ++told;
      for (auto& other : loaders) {
        if (other.get() != self) other.reset();
      }
    };
  }
  manager.unloadAllImages();
  EXPECT_EQ(told, 1);
}

// Deleting the manager tells the image, text-image and sound loaders once each, and clears its
// live reference.
TEST_F(AssetManagerTest, DeletingTheManagerTellsItsLoaders) {
  auto doomed = std::make_unique<ZREngineAssetManager>(L());
  ZRLiveRef<ZREngineAssetManager> ref = doomed->liveRef();
  image("hero");
  auto image = std::make_unique<ImageLoader>(doomed.get(), "hero");
  image->load();
  TextImageLoader text(doomed.get());
  SoundLoader sound(doomed.get(), "beep");
  EXPECT_EQ(ref.get(), doomed.get());
  doomed.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(image->managerGone, 1);
  EXPECT_EQ(text.managerGone, 1);
  EXPECT_EQ(sound.managerGone, 1);
  EXPECT_TRUE(glIsTexture(image->handle->get()->texture)) << "the node's handle outlives the manager";
  // Reset after the manager is gone. The destructor skips withdrawing because the notice cleared
  // m_manager.
  image.reset();
}

// The second request returns the same cached sound, and the script is asked once. A null name or a
// name with no path gives no sound.
TEST_F(AssetManagerTest, ASoundAskedForTwiceLoadsOnceAndIsShared) {
  sound("beep");
  std::shared_ptr<SGSound> first = manager.soundForName("beep");
  std::shared_ptr<SGSound> second = manager.soundForName("beep");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->bufferCount(), 1);
  EXPECT_EQ(calls("sound"), 1);
  EXPECT_EQ(manager.soundNames(), Names{"beep.wav"});
  EXPECT_FALSE(manager.soundForName(nullptr));
  EXPECT_FALSE(manager.soundForName("nobody"));
}

// Only the loader named after the unloaded path is told. The other loader's name matches a script
// name, not a path.
TEST_F(AssetManagerTest, UnloadingASoundTellsItsLoadersAndSparesTheSoundsHolders) {
  std::string path = sound("beep");
  SoundLoader byPath(&manager, path), byName(&manager, "beep");
  std::shared_ptr<SGSound> held = manager.soundForName("beep");
  byPath.sound = held;
  manager.unloadSound(path);
  EXPECT_EQ(byPath.nullified, 1);
  EXPECT_FALSE(byPath.sound);
  EXPECT_EQ(byName.nullified, 0);
  EXPECT_TRUE(manager.soundNames().empty());
  // The nullify reset byPath's share and the unload dropped the cache's, so only held remains. The
  // sound keeps its buffer.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(held->bufferCount(), 1);
  EXPECT_NE(manager.soundForName("beep"), held) << "loaded again";

  zrtest::LogCapture log;
  // The sound that was loaded again is unloaded here, and byPath is told a second time.
  manager.cleanupUnusedSounds({});
  EXPECT_EQ(log.lines(), Names{"ZREngineAssetManager::cleanupUnusedSounds - 1 unloaded, 0 kept"});
  EXPECT_EQ(byPath.nullified, 2);
}

// A sound that fails to load is reported once on stderr. It is cached with no sound, so it is
// still listed by its file name.
TEST_F(AssetManagerTest, ASoundThatCannotLoadIsReportedOnceAndCachedWithoutASound) {
  std::string path = missing("sounds", "ghost", "ghost.wav");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(manager.soundForName("ghost"));
  EXPECT_FALSE(manager.soundForName("ghost"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZRSoundAsset::loadAsset error loading " + path + "\n");
  EXPECT_EQ(manager.soundNames(), Names{"ghost.wav"});
}

// The module, as the scripts use it.
class AssetManagerModule : public AssetManagerTest {
 protected:
  // Each test gets its own module manager in the global assets, deleted again in TearDown. It is
  // separate from the fixture's C++ manager.
  void SetUp() override {
    AssetManagerTest::SetUp();
    engine.run("assets = assetManager.new()");
  }
  void TearDown() override { engine.run("assets:delete()"); }
};

TEST_F(AssetManagerModule, ManagersAnswerTheModulesFunctionsAsMethods) {
  engine.run("assert(getmetatable(assets).__index == assetManager)");
  lua_getglobal(L(), "assets");
  EXPECT_NE(ZRAssetManagerFromLua(L(), lua_gettop(L())), nullptr);
  lua_pop(L(), 1);
}

// Names are the file names, sorted by path, so a comes before b. The path ending in a slash adds
// no name. The PNG files were never written, which shows that missing files are still listed.
TEST_F(AssetManagerModule, ImageNamesAreTheFileNamesInPathOrder) {
  answer("images", "b", (dir.path() / "gfx/b.png").string());
  answer("images", "a", (dir.path() / "gfx/a.png").string());
  answer("images", "x", (dir.path() / "x/").string());
  engine.run(
      "for _, name in ipairs({ 'b', 'a', 'x' }) do assets:loadImageForName(name) end\n"
      "names = assets:imageNames()");
  EXPECT_EQ(engine.eval("#names .. ' ' .. names[1] .. ' ' .. names[2]"), "2 a.png b.png");
  EXPECT_EQ(engine.eval("#assets:soundNames()"), "0");
}

// A nil table unloads everything and loads nothing. In a later table, the number 7 is skipped and
// hero is still loaded.
TEST_F(AssetManagerModule, CleanupAndLoadWithoutATableUnloadsEverythingAndLoadsNothing) {
  image("hero");
  image("other");
  engine.run("assets:loadImages({ 'hero', 'other' })");
  EXPECT_EQ(engine.eval("#assets:imageNames()"), "2");
  zrtest::LogCapture log;
  engine.run("assets:cleanupAndLoadImages(nil)");
  EXPECT_EQ(engine.eval("#assets:imageNames()"), "0");
  EXPECT_EQ(log.lines(), Names{"ZREngineAssetManager::cleanupUnusedImages - 2 unloaded, 0 kept"});
  engine.run("assets:cleanupAndLoadImages({ 'hero', 7 })");
  EXPECT_EQ(engine.eval("assets:imageNames()[1]"), "hero.png");
}

// loadSounds also reads the values of keyed tables. Cleanup keeps only the names it is given: boop
// first, then beep.
TEST_F(AssetManagerModule, SoundsLoadThroughTheModule) {
  sound("beep");
  sound("boop");
  engine.run("assets:loadSoundForName('beep') assets:cleanupAndLoadSounds({ 'boop' })");
  EXPECT_EQ(engine.eval("table.concat(assets:soundNames(), ' ')"), "boop.wav");
  engine.run("assets:loadSounds({ x = 'beep' }) assets:cleanupUnusedSounds({ 'beep' })");
  EXPECT_EQ(engine.eval("table.concat(assets:soundNames(), ' ')"), "beep.wav");
  engine.run("assets:unloadSound(sounds.beep)");
  EXPECT_EQ(engine.eval("#assets:soundNames()"), "0");
}

// The script is asked 3 times: once for hero, whose path is then cached, and twice for nobody,
// which has no path and is never remembered.
TEST_F(AssetManagerModule, LookupImageDimensionsAnswersTwoNumbersOrNothing) {
  image("hero", 8, 3);
  EXPECT_EQ(engine.eval("select('#', assets:lookupImageDimensions('hero')) .. ' ' .. "
                        "table.concat({ assets:lookupImageDimensions('hero') }, 'x')"),
            "2 8x3");
  EXPECT_EQ(engine.eval("select('#', assets:lookupImageDimensions('nobody'))"), "0");
  EXPECT_EQ(engine.eval("select('#', assets:lookupImageDimensions('nobody'))"), "0");
  EXPECT_EQ(calls("image"), 3);
}

// The script error reaches the pcall around the module call rather than escaping it, and the stack
// is left empty. The fixture's own manager shares nothing with the module's manager.
TEST_F(AssetManagerModule, AScriptErrorInALookupUnwindsIntoTheCallUnderWay) {
  image("hero");
  lua_settop(L(), 0);
  engine.run(
      "ok, message = pcall(assets.loadImageForName, assets, 'broken')\n"
      "assert(not ok and message:find('no image for broken'), tostring(message))\n"
      "assets:loadImageForName('hero')");
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_EQ(manager.imageNames(), Names{});
  EXPECT_EQ(engine.eval("table.concat(assets:imageNames(), ' ')"), "hero.png");
}

// A deleted asset manager, a sound manager, a table, a string, a file handle or no argument at all
// gets no results for every function. No path lookup happens, and the file handle is left intact.
TEST_F(AssetManagerModule, EachFunctionDoesNothingWithoutALiveManager) {
  image("hero");
  engine.run(R"(
    local functions = { 'reloadAllImages', 'loadImageForName', 'loadSoundForName', 'lookupImageDimensions',
      'unloadImage', 'unloadAllImages', 'clearForFreedImages', 'unloadSound', 'imageNames', 'soundNames',
      'cleanupAndLoadImages', 'cleanupUnusedImages', 'cleanupAndLoadSounds', 'cleanupUnusedSounds', 'loadImages',
      'loadSounds', 'flushAssets', 'delete' }
    local gone = assetManager.new()
    gone:delete()
    local sounds = soundManager.new()
    for _, manager in ipairs({ gone, sounds, {}, 'hero', io.stdout }) do
      for _, name in ipairs(functions) do
        assert(select('#', assetManager[name](manager, 'hero')) == 0, name)
        assert(select('#', assetManager[name](manager)) == 0, name)
      end
    end
    for _, name in ipairs(functions) do assert(select('#', assetManager[name]()) == 0, name) end
    sounds:delete()
    assert(io.type(io.stdout) == 'file')
  )");
  EXPECT_EQ(calls("info"), 0);
  EXPECT_EQ(calls("image"), 0);
}

// A name that is not a string is ignored before any lookup, so none of the three counters moves.
TEST_F(AssetManagerModule, ANameThatIsNoStringGivesNothing) {
  engine.run(
      "assert(select('#', assets:lookupImageDimensions({})) == 0)\n"
      "assets:loadImageForName(nil) assets:loadSoundForName(true) assets:unloadImage({})");
  EXPECT_EQ(calls("info") + calls("image") + calls("sound"), 0);
}

}  // namespace
