/*
 * Caches images and sounds on two levels: game names map to script-resolved paths, and paths map
 * to loaded assets kept in path order. A resolved name also remembers the map iterator of its
 * path, stamped with a generation number. Every erasure advances that number, so a stale iterator
 * is looked up again instead of being used. Unloading erases the cache entry first, then tells
 * each registered loader node whose name text matches, so it drops its handle and asks again.
 * Cleanup resolves the names to keep into paths and unloads every other cached path.
 */
#include "ZREngineAssetManager.h"

#include "SGImageProcessor.h"
#include "ZRAssetScriptLookups.h"
#include "ZREngine.h"
#include "ZRLog.h"
#include "ZRScriptInterface.h"
#include "ZRSoundAsset.h"
#include "ZRTextureAsset.h"

namespace {

// Calls `notice` on every member of `loaders`. A loader may remove itself (or another) from the set meanwhile, so
// the walk goes over a copy and skips members that have left.
template <class Loader, class Notice>
void notifyEach(const std::set<Loader*>& loaders, Notice notice) {
  // The copy lets a loader leave the set during its notice without breaking the walk.
  const std::vector<Loader*> members(loaders.begin(), loaders.end());
  for (Loader* loader : members) {
    if (loaders.count(loader)) notice(loader);
  }
}

// The path recorded for `name`, asking the scripts through project:<method>(name) when there is none yet.
template <class PathMap>
std::string resolvePath(lua_State* L, PathMap& paths, const char* method, const char* name) {
  // A null name gives the empty path without asking the scripts.
  if (!name) return {};
  if (auto known = paths.find(std::string_view(name)); known != paths.end()) return known->second.path;
  std::optional<std::string> path = zr::assets::projectPathFor(L, method, name);
  // A non-string answer is not recorded, so the scripts are asked again on the next call.
  if (!path) return {};
  // The name is recorded with no entry and generation 0, which never equals the manager's
  // generation (it starts at 1), so cachedEntry searches the map on first use.
  paths[name].path = *path;
  return *path;
}

template <class AssetMap>
std::vector<std::string> fileNames(const AssetMap& assets) {
  std::vector<std::string> names;
  for (const auto& entry : assets) {
    const std::string& path = entry.first;
    // Example: "art/ui\icon.png" gives "icon.png". A path ending in a separator gives an empty
    // name, which is skipped.
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

ZREngineAssetManager::ZREngineAssetManager(lua_State* L) : m_L(L) {}

ZREngineAssetManager::~ZREngineAssetManager() {
  flushAssets();
  // Nodes that outlive the manager must not reach it again.
  auto imageLoaders = std::exchange(m_imageLoaders, {});
  auto textImageLoaders = std::exchange(m_textImageLoaders, {});
  auto soundLoaders = std::exchange(m_soundLoaders, {});
  // Each notice goes to a loader that is already out of the member sets.
  for (ZRImageLoader* loader : imageLoaders) loader->assetManagerDeleted();
  for (ZRTextImageLoader* loader : textImageLoaders) loader->assetManagerDeleted();
  for (ZRSoundLoader* loader : soundLoaders) loader->assetManagerDeleted();
}

int32_t ZREngineAssetManager::resolutionIndependence() {
  // -1 means the scripts have not been asked yet; the first answer is kept for the manager's life.
  if (m_resolutionIndependence == -1) m_resolutionIndependence = ZR_GetResolutionIndependenceLua(m_L);
  return m_resolutionIndependence;
}

template <class Asset>
typename ZREngineAssetManager::AssetMap<Asset>::iterator ZREngineAssetManager::cachedEntry(ResolvedName<Asset>& name,
                                                                                           AssetMap<Asset>& assets) {
  // The generation is unchanged, so nothing has been erased since the lookup. The std::map
  // iterator is still valid, because insertions do not invalidate it.
  if (name.generation == m_cacheGeneration) return name.entry;
  // Only found entries are kept: a path loaded later must be found then.
  auto entry = assets.find(name.path);
  if (entry != assets.end()) {
    name.entry = entry;
    name.generation = m_cacheGeneration;
  }
  return entry;
}

ZREngineAssetManager::ImageHandle ZREngineAssetManager::imageForName(const char* name) {
  // A null or empty name gives the empty handle.
  if (!name || !*name) return {};
  // Names are resolved through the scripts once: a name whose path is cached needs no script call.
  auto known = m_imagePaths.find(std::string_view(name));
  if (known != m_imagePaths.end()) {
    auto entry = cachedEntry(known->second, m_images);
    // When the cached path has no entry (it was unloaded), the scripts are asked again below.
    if (entry != m_images.end()) return ImageHandle(entry->second, entry->second->asset());
  }
  zr::assets::ImageLoadInfo info = zr::assets::projectGetImageLoadInfo(m_L, name);
  // When the path is already cached under another name, nothing is loaded and this name's path is
  // not recorded here.
  if (!info.path.empty() && !m_images.count(info.path)) {
    bool useVariants = resolutionIndependence() != 0;
    auto asset = std::make_shared<ZRTextureAsset>(info.path, info.flag, this, useVariants);
    const SGImage& image = asset->image();
    // try_emplace keeps a size that is already known. Otherwise the loaded image's size is stored,
    // so imageDimensionsForName needs no header read.
    m_imageDimensions.try_emplace(info.path, static_cast<uint32_t>(image.getWidth()),
                                  static_cast<uint32_t>(image.getHeight()));
    m_images.emplace(asset->path(), asset);
    // Recorded without an entry, so the next call finds it through cachedEntry.
    m_imagePaths[name] = {info.path};
  }
  auto entry = m_images.find(info.path);
  if (entry == m_images.end()) return {};
  return ImageHandle(entry->second, entry->second->asset());
}

std::shared_ptr<SGSound> ZREngineAssetManager::soundForName(const char* name) {
  if (!name || !*name) return nullptr;
  // pathForSound records the name when the scripts answer with a string, so the name lookup below
  // finds it.
  std::string path = pathForSound(name);
  if (!path.empty() && !m_sounds.count(path)) {
    auto asset = std::make_shared<ZRSoundAsset>(path, this);
    m_sounds.emplace(asset->path(), asset);  // the name's path was recorded by pathForSound
  }
  auto known = m_soundPaths.find(std::string_view(name));
  if (known == m_soundPaths.end()) return nullptr;
  auto entry = cachedEntry(known->second, m_sounds);
  return entry == m_sounds.end() ? nullptr : entry->second->sound();
}

bool ZREngineAssetManager::imageDimensionsForName(const char* name, uint32_t* width, uint32_t* height) {
  std::string path = pathForImage(name);
  if (path.empty()) return false;
  auto known = m_imageDimensions.find(path);
  if (known == m_imageDimensions.end()) {
    bool useVariants = resolutionIndependence() == 1;
    int32_t w = 0, h = 0;
    // A failed header read is not remembered, so the next call reads the file again.
    if (!SGImageProcessor().readDimensions(path, useVariants, &w, &h)) return false;
    known = m_imageDimensions.emplace(path, std::make_pair(static_cast<uint32_t>(w), static_cast<uint32_t>(h))).first;
  }
  *width = known->second.first;
  *height = known->second.second;
  return true;
}

std::string ZREngineAssetManager::pathForImage(const char* name) {
  return resolvePath(m_L, m_imagePaths, zr::script::pathForImage, name);
}

std::string ZREngineAssetManager::pathForSound(const char* name) {
  return resolvePath(m_L, m_soundPaths, zr::script::pathForSound, name);
}

void ZREngineAssetManager::updateAllImageLoaders(const std::string& text) {
  notifyEach(m_imageLoaders, [&](ZRImageLoader* loader) {
    // Only nodes whose name-port text equals `text` exactly are told.
    if (loader->assetName() == text) loader->nullifyHandle();
  });
}

void ZREngineAssetManager::updateAllSoundLoaders(const std::string& text) {
  notifyEach(m_soundLoaders, [&](ZRSoundLoader* loader) {
    if (loader->assetName() == text) loader->nullifySound();
  });
}

void ZREngineAssetManager::nullifyAllImageLoaders() {
  notifyEach(m_imageLoaders, [](ZRImageLoader* loader) { loader->nullifyHandle(); });
}

void ZREngineAssetManager::eraseImage(const std::string& path) {
  // The generation advances only when an entry was actually erased, so resolved iterators stay in
  // use otherwise.
  if (m_images.erase(path)) ++m_cacheGeneration;
}

void ZREngineAssetManager::eraseSound(const std::string& path) {
  if (m_sounds.erase(path)) ++m_cacheGeneration;
}

void ZREngineAssetManager::clearImages() {
  m_images.clear();
  ++m_cacheGeneration;
}

void ZREngineAssetManager::unloadImage(const std::string& text) {
  // The entry goes first, so a node that asks again once told finds no stale asset.
  eraseImage(text);
  updateAllImageLoaders(text);
}

void ZREngineAssetManager::unloadSound(const std::string& text) {
  eraseSound(text);
  updateAllSoundLoaders(text);
}

void ZREngineAssetManager::unloadAllImages() {
  clearImages();
  nullifyAllImageLoaders();
}

void ZREngineAssetManager::reloadAllImages() {
  clearImages();
  nullifyAllImageLoaders();
  // Text-image nodes are told only here, not by unloadAllImages.
  notifyEach(m_textImageLoaders, [](ZRTextImageLoader* loader) { loader->nullifyHandle(); });
}

template <class Asset>
std::pair<int, int> ZREngineAssetManager::unloadUnkept(const AssetMap<Asset>& assets, const NameSet& keep,
                                                       std::string (ZREngineAssetManager::*pathFor)(const char*),
                                                       void (ZREngineAssetManager::*unload)(const std::string&)) {
  if (assets.empty()) return {0, 0};
  std::set<std::string> paths;
  // Each kept name is resolved to its path, which may call the scripts for names not yet resolved.
  for (const std::string& name : keep) paths.insert((this->*pathFor)(name.c_str()));
  // Unkept paths are collected first, because unloading erases from `assets` and it cannot be
  // walked meanwhile.
  std::vector<std::string> unkept;
  for (const auto& entry : assets) {
    if (!paths.count(entry.first)) unkept.push_back(entry.first);
  }
  // Example: 5 cached entries of which 2 are unkept give 2 unloaded and 3 kept.
  int kept = static_cast<int>(assets.size() - unkept.size());
  for (const std::string& path : unkept) (this->*unload)(path);
  return {static_cast<int>(unkept.size()), kept};
}

void ZREngineAssetManager::cleanupUnusedImages(const NameSet& keep) {
  auto [unloaded, kept] =
      unloadUnkept(m_images, keep, &ZREngineAssetManager::pathForImage, &ZREngineAssetManager::unloadImage);
  LOGI("ZREngineAssetManager::cleanupUnusedImages - %d unloaded, %d kept", unloaded, kept);
}

void ZREngineAssetManager::cleanupUnusedSounds(const NameSet& keep) {
  auto [unloaded, kept] =
      unloadUnkept(m_sounds, keep, &ZREngineAssetManager::pathForSound, &ZREngineAssetManager::unloadSound);
  LOGI("ZREngineAssetManager::cleanupUnusedSounds - %d unloaded, %d kept", unloaded, kept);
}

void ZREngineAssetManager::loadNewImages(const NameSet& names) {
  for (const std::string& name : names) {
    // The test uses the name as a path key. A name equal to a cached path is skipped, and any
    // other name goes through imageForName, which itself skips paths already cached.
    if (!m_images.count(name)) imageForName(name.c_str());
  }
}

void ZREngineAssetManager::loadNewSounds(const NameSet& names) {
  for (const std::string& name : names) {
    if (!m_sounds.count(name)) soundForName(name.c_str());
  }
}

void ZREngineAssetManager::flushAssets() {
  if (!m_flushMark) return;
  cleanupUnusedImages({});
  cleanupUnusedSounds({});
  m_flushMark = false;
}

std::vector<std::string> ZREngineAssetManager::imageNames() const { return fileNames(m_images); }

std::vector<std::string> ZREngineAssetManager::soundNames() const { return fileNames(m_sounds); }

// std::set ignores a second registration of the same node, and removing one that is absent does
// nothing.
void ZREngineAssetManager::addImageLoader(ZRImageLoader* loader) { m_imageLoaders.insert(loader); }
void ZREngineAssetManager::removeImageLoader(ZRImageLoader* loader) { m_imageLoaders.erase(loader); }
void ZREngineAssetManager::addImageLoader(ZRTextImageLoader* loader) { m_textImageLoaders.insert(loader); }
void ZREngineAssetManager::removeImageLoader(ZRTextImageLoader* loader) { m_textImageLoaders.erase(loader); }
void ZREngineAssetManager::addSoundLoader(ZRSoundLoader* loader) { m_soundLoaders.insert(loader); }
void ZREngineAssetManager::removeSoundLoader(ZRSoundLoader* loader) { m_soundLoaders.erase(loader); }

void ZREngineAssetManager::notifyAssetRetained(const std::shared_ptr<ZRIAsset>&) {}
void ZREngineAssetManager::notifyAssetReleased(const std::shared_ptr<ZRIAsset>&) {}
