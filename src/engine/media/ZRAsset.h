// Assets of the asset manager: an image or a sound loaded from one file, always held through a shared pointer, so
// that the manager's cache and every handle given out share it.
#pragma once

#include <memory>
#include <string>

class ZRIAsset;

// Told when an asset is retained or released; the asset manager is the observer of every asset it makes.
class ZRIAssetObserver {
 public:
  virtual void notifyAssetRetained(const std::shared_ptr<ZRIAsset>& asset) = 0;
  virtual void notifyAssetReleased(const std::shared_ptr<ZRIAsset>& asset) = 0;

 protected:
  ~ZRIAssetObserver() = default;
};

class ZRIAsset {
 public:
  ZRIAsset(std::string path, ZRIAssetObserver* observer) : m_path(std::move(path)), m_observer(observer) {}
  // The file the asset was loaded from.
  virtual const std::string& path() const { return m_path; }
  virtual ~ZRIAsset() = default;
  ZRIAsset(const ZRIAsset&) = delete;
  ZRIAsset& operator=(const ZRIAsset&) = delete;
  // The loaded object, of the asset's own type.
  virtual void* getAsset() = 0;
  ZRIAssetObserver* observer() const { return m_observer; }

 private:
  std::string m_path;
  ZRIAssetObserver* m_observer;  // not owned
};

template <class T>
class ZRBaseAsset : public ZRIAsset {
 public:
  using ZRIAsset::ZRIAsset;
  void* getAsset() override { return asset(); }
  // The loaded object; null when there is none.
  virtual T* asset() = 0;
};

// What an image request gives: a share of the asset, which keeps it (and its texture) alive while the handle
// lives, and the asset's object. The empty handle holds nulls.
template <class T>
class ZRAssetHandle {
 public:
  ZRAssetHandle() = default;
  ZRAssetHandle(std::shared_ptr<ZRIAsset> asset, T* object) : m_asset(std::move(asset)), m_object(object) {}
  virtual ~ZRAssetHandle() = default;

  const std::shared_ptr<ZRIAsset>& asset() const { return m_asset; }
  T* get() const { return m_object; }
  bool empty() const { return !m_asset; }

 private:
  std::shared_ptr<ZRIAsset> m_asset;
  T* m_object = nullptr;
};
