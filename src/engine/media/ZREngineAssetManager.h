// The engine's cache of images and sounds. Assets are named by the game; the scripts answer the file path of each
// name, each path is loaded once (an image as a texture, a sound as an OpenAL buffer) and shared through handles.
// The loader nodes of the scenes register here, so that dropping or reloading assets makes them load again.
// Main thread only. Lookups call the scripts unprotected (see ZRAssetScriptLookups.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SGImage.h"
#include "SGSound.h"
#include "ZRAsset.h"
#include "ZRAssetLoaders.h"
#include "ZRLiveRef.h"

struct lua_State;
class ZRTextureAsset;
class ZRSoundAsset;

class ZREngineAssetManager final : public ZRIAssetObserver, public ZRLiveTarget<ZREngineAssetManager> {
 public:
  using ImageHandle = ZRAssetHandle<SGImage>;
  using NameSet = std::set<std::string>;

  // A manager whose path lookups run on `L` (not owned).
  explicit ZREngineAssetManager(lua_State* L);
  // Performs the flush step, tells every registered loader that the manager is gone, then releases the manager's
  // share of every asset.
  ~ZREngineAssetManager();
  ZREngineAssetManager(const ZREngineAssetManager&) = delete;
  ZREngineAssetManager& operator=(const ZREngineAssetManager&) = delete;

  // A new handle for the caller to keep; the empty handle when the name has no image. A name already resolved to
  // a cached path is answered from the cache without asking the scripts again.
  ImageHandle imageForName(const char* name);
  // The sound of the name, sharing ownership with its asset; null when there is none.
  std::shared_ptr<SGSound> soundForName(const char* name);
  // The image's size from its file header, remembered by path; false when there is no path or no readable file.
  bool imageDimensionsForName(const char* name, uint32_t* width, uint32_t* height);
  // The file path of a name, asked of the scripts once per name; empty when they give none.
  std::string pathForImage(const char* name);
  std::string pathForSound(const char* name);

  void unloadImage(const std::string& text);
  void unloadSound(const std::string& text);
  void unloadAllImages();
  void reloadAllImages();
  // Unload every cached asset whose path is not the path of one of `keep`'s names, logging the counts.
  void cleanupUnusedImages(const NameSet& keep);
  void cleanupUnusedSounds(const NameSet& keep);
  // Load each name (in set order) unless the cache has an entry keyed by that very text.
  void loadNewImages(const NameSet& names);
  void loadNewSounds(const NameSet& names);
  void flushAssets();

  // The file names (after the last slash or backslash) of the cached paths, in path order, empty ones skipped.
  std::vector<std::string> imageNames() const;
  std::vector<std::string> soundNames() const;

  void addImageLoader(ZRImageLoader* loader);
  void removeImageLoader(ZRImageLoader* loader);
  void addImageLoader(ZRTextImageLoader* loader);
  void removeImageLoader(ZRTextImageLoader* loader);
  void addSoundLoader(ZRSoundLoader* loader);
  void removeSoundLoader(ZRSoundLoader* loader);

  // ZRIAssetObserver: nothing to do.
  void notifyAssetRetained(const std::shared_ptr<ZRIAsset>& asset) override;
  void notifyAssetReleased(const std::shared_ptr<ZRIAsset>& asset) override;

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <class Value>
  using HashMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
  template <class Asset>
  using AssetMap = std::map<std::string, std::shared_ptr<Asset>, std::less<>>;
  // A name's path, with the cache entry of that path once found: the entry is valid while `generation` equals the
  // manager's, which moves on whenever cache entries are erased.
  template <class Asset>
  struct ResolvedName {
    std::string path;
    typename AssetMap<Asset>::iterator entry{};
    uint64_t generation = 0;
  };

  int32_t resolutionIndependence();
  // The cache entry of a resolved name's path, or null.
  template <class Asset>
  typename AssetMap<Asset>::iterator cachedEntry(ResolvedName<Asset>& name, AssetMap<Asset>& assets);
  // Unloads the entries of `assets` whose paths are not those of `keep`'s names; answers the numbers unloaded
  // and kept.
  template <class Asset>
  std::pair<int, int> unloadUnkept(const AssetMap<Asset>& assets, const NameSet& keep,
                                   std::string (ZREngineAssetManager::*pathFor)(const char*),
                                   void (ZREngineAssetManager::*unload)(const std::string&));
  // Every erasure of cache entries goes through these, so no resolved name keeps an erased entry.
  void eraseImage(const std::string& path);
  void eraseSound(const std::string& path);
  void clearImages();
  void updateAllImageLoaders(const std::string& text);
  void updateAllSoundLoaders(const std::string& text);
  void nullifyAllImageLoaders();

  bool m_flushMark = false;
  int32_t m_resolutionIndependence = -1;
  lua_State* m_L;
  AssetMap<ZRTextureAsset> m_images;
  HashMap<std::pair<uint32_t, uint32_t>> m_imageDimensions;  // by path
  HashMap<ResolvedName<ZRTextureAsset>> m_imagePaths;        // by name
  AssetMap<ZRSoundAsset> m_sounds;
  HashMap<ResolvedName<ZRSoundAsset>> m_soundPaths;  // by name
  std::set<ZRSoundLoader*> m_soundLoaders;
  std::set<ZRImageLoader*> m_imageLoaders;
  std::set<ZRTextImageLoader*> m_textImageLoaders;
  uint64_t m_cacheGeneration = 1;
};
