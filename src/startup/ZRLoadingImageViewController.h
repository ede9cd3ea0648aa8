// The launch image of the start-up screen: which of the bundle's "Default*" images suits the main screen and the
// orientation the game starts in, the file that name resolves to, and the view that shows it.
#pragma once

#include <memory>
#include <string>

#include "ZRDeviceProfile.h"
#include "ZROrientationSupport.h"
#include "ZROverlayImage.h"

namespace zrshell {

// What the choice depends on: the main screen as held now (points and scale), phone or pad, the interface
// orientation the application reports and the orientations the game lists.
struct LaunchScreenFacts {
  double width = 320;
  double height = 480;
  double scale = 1;
  zrplatform::DeviceIdiom idiom = zrplatform::DeviceIdiom::Phone;
  int interfaceOrientation = zrplatform::kDeviceOrientationPortrait;
  ZROrientationSupport orientations;

  // The current device and main screen, with the game's orientations.
  static LaunchScreenFacts current(const ZROrientationSupport& orientations);
};

// The file that an image name stands for in `folder`, as the device looks it up: the screen's scale ("@3x",
// "@2x", then lower ones down to the plain name), the device's "~ipad" or "~iphone" form before the plain one;
// a name that already ends in "~ipad" or "~iphone" keeps that form. Empty when no such PNG exists.
std::string resolveImageNamed(const std::string& folder, const std::string& name, int scale,
                              zrplatform::DeviceIdiom idiom);

class ZRLoadingImageViewController {
 public:
  // Chooses the image (logging the choice) for `facts` from the images of `bundleFolder`.
  ZRLoadingImageViewController(const LaunchScreenFacts& facts, const std::string& bundleFolder);

  // The name chosen ("Default-568h", "Default-Landscape~ipad", ...) and whether it is a portrait image.
  static std::string getImagePath(const LaunchScreenFacts& facts, bool* portrait);
  // Reads the image that a controller made for `facts` would show, ahead of it and without logging the choice: a
  // start reads it while the GL driver loads. The next controller's view takes it when its file is the same.
  static void readImageAhead(const LaunchScreenFacts& facts, const std::string& bundleFolder);
  const std::string& imageName() const { return m_imageName; }
  // The file it resolved to; empty when the bundle has none (or it could not be read): the screen stays plain.
  const std::string& imageFile() const { return m_imageFile; }
  bool portraitOrientationSupport() const { return m_portrait; }

  // The image on a red background (a missing image leaves the background alone).
  const std::shared_ptr<zroverlay::ImageView>& view();
  // Portrait and upside down (6) for a portrait image, both landscapes (24) for a landscape one.
  int supportedInterfaceOrientations() const { return m_portrait ? 6 : 24; }
  bool shouldAutorotateToInterfaceOrientation(int orientation) const;

 private:
  void loadView();

  LaunchScreenFacts m_facts;
  std::string m_imageName;
  std::string m_imageFile;
  bool m_portrait = true;
  std::shared_ptr<zroverlay::ImageView> m_view;
};

}  // namespace zrshell
