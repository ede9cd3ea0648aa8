// Image and sound loader nodes over the real asset manager: image files written by the test and uploaded in an
// off-screen GL context, sound files decoded into OpenAL buffers (null backend), names answered by the scripts.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

#include "RenderTestSupport.h"
#include "SGImageFlipNode.h"
#include "SGImageLoaderNode.h"
#include "SGSoundLoaderNode.h"
#include "SoundTest.h"
#include "ZREngineAssetManager.h"
#include "ZRManagerModules.h"
#include "ZROpenAL.h"
#include "wrap_scenegraph.h"

namespace {

const char* const kEngine = R"(
calls = { info = 0, sound = 0 }
images, sounds = {}, {}
game = { resolutionIndependence = 0 }
function initEngine() end
function projectGetImageLoadInfo(name)
  calls.info = calls.info + 1
  return images[name], true
end
project = {}
function project:pathForImage(name) return images[name] end
function project:pathForSound(name)
  calls.sound = calls.sound + 1
  if name == "broken" then error("no sound for " .. name) end
  return sounds[name]
end
sharedAssetManager = assetManager.new()
)";

template <class Node>
using Held = std::unique_ptr<Node, ReleaseObject>;

class LoaderNodesTest : public zrtest::GLTest {
 protected:
  void SetUp() override {
    zrtest::GLTest::SetUp();
    ASSERT_TRUE(alcMakeContextCurrent(zrplatform::openALContext()));
    lua_getglobal(L(), "sharedAssetManager");
    manager = ZRAssetManagerFromLua(L(), lua_gettop(L()));
    lua_pop(L(), 1);
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override { engine.run("sharedAssetManager:delete()"); }

  lua_State* L() const { return engine.L(); }
  int calls(const std::string& kind) { return static_cast<int>(engine.number("calls." + kind)); }
  // Writes a width × height PNG and makes `name` answer its path; returns the path.
  std::string image(const std::string& name, int width, int height) {
    std::vector<zrtest::Pixel> pixels(width * height, zrtest::Pixel{10, 200, 30, 255});
    return answer("images", name,
                  zrtest::saveBitmap(dir, name + ".png", zrtest::makeBitmap32(width, height, pixels), FIF_PNG));
  }
  std::string sound(const std::string& name) {
    return answer("sounds", name, zrtest::writeLevelWave((dir.path() / (name + ".wav")).string(), 400, 1000));
  }
  // The manager tells a loader about an unload when the loader's name is the unloaded text, a path: these names
  // are their own paths.
  std::string imageNamedByPath(const std::string& file) {
    std::string path = image(file, 2, 2);
    return answer("images", path, path);
  }
  // Makes `name` answer `path` from the scripts' table of that kind; returns the path.
  std::string answer(const std::string& table, const std::string& name, const std::string& path) {
    engine.run(table + "['" + name + "'] = '" + path + "'");
    return path;
  }
  // The live node behind the handle in the global `name`, or null.
  SGNode* nodeNamed(const std::string& name) {
    lua_getglobal(L(), name.c_str());
    SGNode* node = zr::scenegraph::nodeAt(L(), lua_gettop(L()));
    lua_pop(L(), 1);
    return node;
  }
  template <class Node>
  Held<Node> loader(const std::string& name) {
    Held<Node> node(new Node(manager));
    node->name.setStringValue(name);
    return node;
  }

  zrtest::TempDir dir;
  zrtest::Engine engine{kEngine};
  ZREngineAssetManager* manager = nullptr;
};

TEST_F(LoaderNodesTest, ImageLoadersOfOneNameShareOneTextureLoadedOnce) {
  image("hero", 4, 2);
  auto first = loader<SGImageLoaderNode>("hero");
  auto second = loader<SGImageLoaderNode>("hero");
  SGImage a = first->asset.imageValue();
  SGImage b = second->asset.imageValue();
  EXPECT_NE(a.texture, 0u);
  EXPECT_TRUE(glIsTexture(a.texture));
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(a.getWidth(), 4);
  EXPECT_EQ(a.getHeight(), 2);
  EXPECT_EQ(calls("info"), 1);
  EXPECT_EQ(manager->imageNames(), std::vector<std::string>{"hero.png"});
  ASSERT_NE(first->imageHandle(), nullptr);
  EXPECT_EQ(first->imageHandle()->asset(), second->imageHandle()->asset());
}

TEST_F(LoaderNodesTest, ANameWithoutImageOrFileGivesTheEmptyImage) {
  answer("images", "ghost", (dir.path() / "ghost.png").string());
  struct Case {
    const char* name;
    bool cached;  // the missing file is cached as the empty image; a name without a path gives nothing
  };
  for (const Case& c : {Case{"ghost", true}, Case{"nobody", false}}) {
    SCOPED_TRACE(c.name);
    auto node = loader<SGImageLoaderNode>(c.name);
    SGImage image = node->asset.imageValue();
    EXPECT_EQ(image.texture, 0u);
    EXPECT_EQ(image.getWidth(), 0);
    ASSERT_NE(node->imageHandle(), nullptr);
    EXPECT_EQ(node->imageHandle()->empty(), !c.cached);
  }
}

TEST_F(LoaderNodesTest, EmptyingTheNameGivesTheEmptyImageAndKeepsTheTextureLoaded) {
  image("hero", 2, 2);
  auto node = loader<SGImageLoaderNode>("hero");
  GLuint texture = node->asset.imageValue().texture;
  ASSERT_NE(texture, 0u);
  node->name.setStringValue("");
  EXPECT_EQ(node->asset.imageValue().texture, 0u);
  manager->unloadAllImages();  // the cache lets go; only a handle could keep the texture now
  EXPECT_EQ(node->imageHandle(), nullptr);
  EXPECT_FALSE(glIsTexture(texture));

  node->name.setStringValue("hero");
  EXPECT_NE(node->asset.imageValue().texture, 0u);
  node->name.setStringValue("");
  manager->unloadImage("elsewhere.png");
  EXPECT_NE(node->imageHandle(), nullptr) << "an empty name holds on to its handle";
}

// Each way the manager drops images makes the loader drop its handle (deleting the old texture), marks what reads
// the loader, and the next read loads a new texture.
TEST_F(LoaderNodesTest, DroppedImagesAreLoadedAgainOnTheNextRead) {
  struct Case {
    const char* what;
    void (*drop)(ZREngineAssetManager&, const std::string& path);
  };
  const Case cases[] = {
      {"unloadImage", [](ZREngineAssetManager& m, const std::string& path) { m.unloadImage(path); }},
      {"unloadAllImages", [](ZREngineAssetManager& m, const std::string&) { m.unloadAllImages(); }},
      {"reloadAllImages", [](ZREngineAssetManager& m, const std::string&) { m.reloadAllImages(); }},
      {"cleanupUnusedImages", [](ZREngineAssetManager& m, const std::string&) { m.cleanupUnusedImages({}); }},
  };
  std::string path = imageNamedByPath("hero");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto node = loader<SGImageLoaderNode>(path);
    Held<SGImageFlipNode> reader(new SGImageFlipNode);
    reader->input.setValue(&node->asset);
    GLuint old = reader->output.imageValue().texture;
    ASSERT_TRUE(glIsTexture(old));

    c.drop(*manager, path);
    EXPECT_EQ(node->imageHandle(), nullptr);
    EXPECT_FALSE(glIsTexture(old));
    EXPECT_TRUE(reader->isDirty());
    EXPECT_TRUE(node->isDirty());

    GLuint fresh = reader->output.imageValue().texture;
    EXPECT_NE(fresh, 0u);
    EXPECT_TRUE(glIsTexture(fresh));
  }
}

TEST_F(LoaderNodesTest, UnloadingAnotherNameLeavesTheLoaderAlone) {
  auto hero = loader<SGImageLoaderNode>(imageNamedByPath("hero"));
  std::string other = imageNamedByPath("villain");
  auto villain = loader<SGImageLoaderNode>(other);
  hero->asset.imageValue();
  villain->asset.imageValue();
  manager->unloadImage(other);
  EXPECT_NE(hero->imageHandle(), nullptr);
  EXPECT_FALSE(hero->isDirty());
  EXPECT_EQ(villain->imageHandle(), nullptr);
}

TEST_F(LoaderNodesTest, AnUnloadReadsTheNameWithoutLoadingTheImageAgain) {
  std::string path = image("hero", 2, 2);
  auto node = loader<SGImageLoaderNode>("hero");
  node->asset.imageValue();
  node->name.setStringValue("villain");  // the loader is dirty, its handle still on hero
  image("villain", 2, 2);
  manager->unloadImage(path);
  EXPECT_TRUE(manager->imageNames().empty()) << "nothing computed the loader while the manager walked its loaders";
}

TEST_F(LoaderNodesTest, EveryReadOfASoundLoaderWithANameAsksTheManager) {
  sound("beep");
  auto node = loader<SGSoundLoaderNode>("beep");
  std::shared_ptr<SGSound> first = node->asset.soundValue();
  ASSERT_NE(first, nullptr);
  EXPECT_GE(first->bufferCount(), 1);
  EXPECT_EQ(node->sound(), first);
  EXPECT_TRUE(node->isDirty()) << "the loader marks itself";
  EXPECT_EQ(node->asset.soundValue(), first) << "asked again, answered from the cache";
  EXPECT_EQ(calls("sound"), 1);
  EXPECT_EQ(manager->soundNames(), std::vector<std::string>{"beep.wav"});
}

TEST_F(LoaderNodesTest, ASoundLoaderWithAnEmptyNameKeepsItsLastSound) {
  sound("beep");
  auto node = loader<SGSoundLoaderNode>("beep");
  std::shared_ptr<SGSound> beep = node->asset.soundValue();
  node->name.setStringValue("");
  EXPECT_EQ(node->asset.soundValue(), beep);
  EXPECT_FALSE(node->isDirty()) << "without a name the loader computes once";
}

TEST_F(LoaderNodesTest, UnloadingASoundDropsTheLoadersReferenceAndMarksIt) {
  std::string path = sound("beep");
  answer("sounds", path, path);
  auto node = loader<SGSoundLoaderNode>(path);
  auto other = loader<SGSoundLoaderNode>("beep");  // the same sound under a name that is not the unloaded text
  std::shared_ptr<SGSound> beep = node->asset.soundValue();
  EXPECT_EQ(other->asset.soundValue(), beep);
  node->setDirty(false);
  other->setDirty(false);
  manager->unloadSound(path);
  EXPECT_EQ(node->sound(), nullptr);
  EXPECT_TRUE(node->isDirty());
  EXPECT_EQ(other->sound(), beep);
  EXPECT_FALSE(other->isDirty());
  std::shared_ptr<SGSound> again = node->asset.soundValue();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, beep) << "the file is loaded again";
}

TEST_F(LoaderNodesTest, AMissingSoundFileGivesNoSound) {
  answer("sounds", "ghost", (dir.path() / "ghost.wav").string());
  for (const char* name : {"ghost", "nobody"}) {
    SCOPED_TRACE(name);
    auto node = loader<SGSoundLoaderNode>(name);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(node->asset.soundValue(), nullptr);
    ::testing::internal::GetCapturedStderr();
  }
}

// The scripts delete the manager while loaders made through it (and a space holding it) live on: the loaders load
// nothing and unregister from nothing, and loaders made afterwards have no manager.
TEST_F(LoaderNodesTest, LoadersOutliveADeletedManager) {
  image("hero", 2, 2);
  sound("beep");
  engine.run(R"(
    scene = scenegraph.scene.new(nil, sharedAssetManager)
    space = scene:defaultSpace()
    pictures = space:createNode(scenegraph.imageLoaderNode)
    noises = space:createNode(scenegraph.soundLoaderNode)
    pictures.name:setValue("hero", true)
    noises.name:setValue("beep", true)
  )");
  auto* pictures = static_cast<SGImageLoaderNode*>(nodeNamed("pictures"));
  auto* noises = static_cast<SGSoundLoaderNode*>(nodeNamed("noises"));
  ASSERT_NE(pictures, nullptr);
  ASSERT_NE(noises, nullptr);
  GLuint texture = pictures->asset.imageValue().texture;
  EXPECT_NE(texture, 0u);
  EXPECT_NE(noises->asset.soundValue(), nullptr);

  engine.run("sharedAssetManager:delete()");
  EXPECT_EQ(pictures->assetManager(), nullptr);
  EXPECT_EQ(noises->assetManager(), nullptr);
  EXPECT_TRUE(glIsTexture(texture)) << "the loader's handle still holds its image";
  pictures->name.setStringValue("villain");
  EXPECT_EQ(pictures->asset.imageValue().texture, 0u);
  EXPECT_EQ(noises->asset.soundValue(), nullptr);

  engine.run(R"(
    late = space:createNode(scenegraph.imageLoaderNode)
    late.name:setValue("hero", true)
    nested = space:createNode(scenegraph.space)
    later = nested:createNode(scenegraph.soundLoaderNode)
  )");
  auto* late = static_cast<SGImageLoaderNode*>(nodeNamed("late"));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->assetManager(), nullptr);
  EXPECT_EQ(late->asset.imageValue().texture, 0u);
  EXPECT_EQ(static_cast<SGSoundLoaderNode*>(nodeNamed("later"))->assetManager(), nullptr);
  engine.run("scene:delete() sharedAssetManager = assetManager.new()");  // loaders go after their manager
}

// The scene's own argument check: only an asset manager's userdata counts as one.
TEST_F(LoaderNodesTest, ASceneTakesOnlyAnAssetManagerAsItsAssetManager) {
  engine.run(R"(
    other = scenegraph.scene.new(nil, nil)
    scene = scenegraph.scene.new(sharedAssetManager, other)
    loaderNode = scene:defaultSpace():createNode(scenegraph.imageLoaderNode)
  )");
  auto* node = static_cast<SGImageLoaderNode*>(nodeNamed("loaderNode"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->assetManager(), nullptr);
  engine.run("scene:delete() other:delete()");
}

}  // namespace
