// The loading indicator's picture: the bundle image "loading_spinner.png", turning once every 2.0 s while it
// animates, hidden while stopped.
#pragma once

#include <memory>

#include "ZROverlayImage.h"

namespace zrshell {

class ZRLoadingSpinner : public zroverlay::View {
 public:
  explicit ZRLoadingSpinner(const zroverlay::Rect& frame);

  const std::shared_ptr<zroverlay::ImageView>& loadingSpinner() const { return m_loadingSpinner; }
  void setLoadingSpinner(std::shared_ptr<zroverlay::ImageView> spinner);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return m_loadingSpinner && m_loadingSpinner->hasAnimations(); }

 private:
  std::shared_ptr<zroverlay::ImageView> m_loadingSpinner;
};

}  // namespace zrshell
