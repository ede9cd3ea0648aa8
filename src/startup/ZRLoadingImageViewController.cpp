/*
 * Chooses the start-up screen's launch image and shows it. chooseImage picks a name from the
 * screen's size, scale and idiom, and a portrait or landscape flag from the starting orientation.
 * resolveImageNamed turns that name into a PNG path in the bundle folder, and the controller keeps
 * both and builds its image view lazily. readImageAhead can load the same file earlier into a
 * shared one-slot cache, which the next controller's loadView takes when the file matches.
 */
#include "ZRLoadingImageViewController.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "ZRLog.h"
#include "ZRScreenInfo.h"

namespace zrshell {

namespace {

bool isLandscape(int orientation) {
  return orientation == zrplatform::kDeviceOrientationLandscapeLeft ||
         orientation == zrplatform::kDeviceOrientationLandscapeRight;
}

bool endsWith(const std::string& text, const std::string& end) {
  // The size test comes first so that the unsigned subtraction cannot wrap.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The names the screen offers for each orientation, and the one it starts in.
struct ImageChoice {
  std::string portraitName = "Default";
  std::string landscapeName = "Default";
  bool portrait = true;
  const std::string& name() const { return portrait ? portraitName : landscapeName; }
};

ImageChoice chooseImage(const LaunchScreenFacts& f) {
  ImageChoice choice;
  // The tests run in this order, so a screen matching none of the sizes falls to the pad names or
  // stays "Default"; 667 and 568 need a scale of exactly 2, while 736 needs at least 2.
  if ((f.width == 736 || f.height == 736) && f.scale >= 2) {
    choice.portraitName = choice.landscapeName = "Default-736h";
  } else if ((f.width == 667 || f.height == 667) && f.scale == 2) {
    choice.portraitName = choice.landscapeName = "Default-667h";
  } else if (f.scale == 2 && (f.width == 568 || f.height == 568)) {
    choice.portraitName = choice.landscapeName = "Default-568h";
  } else if (f.idiom == zrplatform::DeviceIdiom::Pad) {
    choice.portraitName = "Default-Portrait~ipad";
    choice.landscapeName = "Default-Landscape~ipad";
  }
  int orientation = f.interfaceOrientation;
  // An unsupported or out-of-range orientation is replaced by any orientation the game supports
  // before portrait or landscape is decided.
  if (!f.orientations.isGameOrientationSupported(orientation) || orientation < 1 || orientation > 4)
    orientation = f.orientations.getAnySupportedOrientation();
  choice.portrait = !isLandscape(orientation);
  return choice;
}

std::string resolveLaunchImage(const LaunchScreenFacts& facts, const std::string& bundleFolder,
                               const std::string& name) {
  // The scale is rounded to the nearest whole number: 2.0 gives 2, and 2.6 gives 3.
  return resolveImageNamed(bundleFolder, name, static_cast<int>(facts.scale + 0.5), facts.idiom);
}

// The launch image read ahead of the controller that shows it, with the file it was read from (main thread only).
struct ImageReadAhead {
  std::string file;
  std::shared_ptr<zroverlay::Image> image;
};

std::optional<ImageReadAhead>& imageReadAhead() {
  // A single slot, shared by readImageAhead and loadView, that lives for the whole program.
  static std::optional<ImageReadAhead> slot;
  return slot;
}

}  // namespace

LaunchScreenFacts LaunchScreenFacts::current(const ZROrientationSupport& orientations) {
  const zrplatform::ZRScreenInfo& screen = zrplatform::mainScreen();
  const zrplatform::DeviceProfile& device = zrplatform::currentDevice();
  return {screen.width, screen.height, screen.scale, device.idiom, device.orientation, orientations};
}

std::string resolveImageNamed(const std::string& folder, const std::string& name, int scale,
                              zrplatform::DeviceIdiom idiom) {
  std::string base = name;
  std::string form;
  // A trailing form is stripped from the base and kept, so that only it is tried below.
  for (const char* given : {"~ipad", "~iphone"}) {
    if (endsWith(name, given)) {
      form = given;
      base = name.substr(0, name.size() - form.size());
    }
  }
  const bool formGiven = !form.empty();
  if (!formGiven) form = idiom == zrplatform::DeviceIdiom::Pad ? "~ipad" : "~iphone";
  std::error_code ec;
  for (int s = std::max(scale, 1); s >= 1; --s) {
    const std::string suffix = s > 1 ? "@" + std::to_string(s) + "x" : "";
    for (const std::string& candidate : {base + suffix + form, base + suffix}) {
      const std::string path = folder + "/" + candidate + ".png";
      // With the error_code overload a filesystem error does not throw; it counts as no file.
      if (std::filesystem::is_regular_file(path, ec)) return path;
      if (formGiven) break;  // the name's own form only
    }
  }
  return {};
}

std::string ZRLoadingImageViewController::getImagePath(const LaunchScreenFacts& f, bool* portrait) {
  LOGI("Custom Loading screen resolution %f , %f scale factor %f", f.width, f.height, f.scale);
  const ImageChoice choice = chooseImage(f);
  LOGI("Loading Launch image for portrait %s  and landscape %s", choice.portraitName.c_str(),
       choice.landscapeName.c_str());
  if (choice.portrait)
    LOGI("in Portrait Orientation loading  %s", choice.portraitName.c_str());
  else
    LOGI("in Landscape Orientation loading  %s", choice.landscapeName.c_str());
  *portrait = choice.portrait;
  // Returns the image's name, not a path; resolving it is left to resolveLaunchImage.
  return choice.name();
}

void ZRLoadingImageViewController::readImageAhead(const LaunchScreenFacts& facts, const std::string& bundleFolder) {
  const std::string file = resolveLaunchImage(facts, bundleFolder, chooseImage(facts).name());
  if (!file.empty()) imageReadAhead() = ImageReadAhead{file, zroverlay::Image::load(file)};
}

ZRLoadingImageViewController::ZRLoadingImageViewController(const LaunchScreenFacts& facts,
                                                           const std::string& bundleFolder)
    : m_facts(facts) {
  // getImagePath sets m_portrait before the name is resolved to a file.
  m_imageName = getImagePath(facts, &m_portrait);
  m_imageFile = resolveLaunchImage(facts, bundleFolder, m_imageName);
}

bool ZRLoadingImageViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
  return m_portrait ? orientation == 1 || orientation == 2 : isLandscape(orientation);
}

const std::shared_ptr<zroverlay::ImageView>& ZRLoadingImageViewController::view() {
  // Built on the first call, so the image is read only when the view is wanted.
  if (!m_view) loadView();
  return m_view;
}

void ZRLoadingImageViewController::loadView() {
  m_view = std::make_shared<zroverlay::ImageView>();
  m_view->setBackgroundColor({1.0f, 0.0f, 0.0f, 1.0f});
  if (m_imageFile.empty()) {
    LOGI("The bundle has no launch image %s: the start-up screen is plain", m_imageName.c_str());
    return;
  }
  // One read ahead of this controller is taken (failed reads included: they were logged then); any other is
  // dropped, as no later controller asks for it.
  std::optional<ImageReadAhead> ahead = std::exchange(imageReadAhead(), std::nullopt);
  // A read-ahead for a different file is discarded, and this file is loaded afresh.
  auto image = ahead && ahead->file == m_imageFile ? std::move(ahead->image) : zroverlay::Image::load(m_imageFile);
  if (!image) {
    LOGI("The launch image %s cannot be read: the start-up screen is plain", m_imageFile.c_str());
    // Cleared so that imageFile() reports the screen as plain.
    m_imageFile.clear();
  }
  m_view->setImage(std::move(image));
}

}  // namespace zrshell
