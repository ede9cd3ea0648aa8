/*
 * Shows a rotating house banner. The constructor reads and checks the bundle's list once.
 * generateBannerAdWithFormat builds the button and posts the first load. Each load sets a picture
 * and posts the next after rotationSeconds. Queued loads carry the banner number and a weak
 * reference to m_alive, so freeing the banner or destroying the provider drops them. A tap holds
 * m_actionInProgress until finishAction, which the notification observers, freeBannerAd and a
 * failed open all call.
 */
#include "ZRHouseBannerProvider.h"

#include <fstream>
#include <sstream>

#include "ZRApplication.h"
#include "ZRBannerHelper.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRShellNotifications.h"
#include "ZRURLOpener.h"

namespace zrplugins {

const char* const ZRHouseBannerProviderName = "iad";

namespace {

constexpr zroverlay::Size kPortraitSize{320.0f, 50.0f};
constexpr zroverlay::Size kLandscapeSize{480.0f, 32.0f};
constexpr zroverlay::Color kBannerRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

ZRHouseBannerProvider::ZRHouseBannerProvider(zroverlay::Overlay& overlay, std::string bundlePath,
                                             zrplatform::NotificationCenter& center)
    : m_overlay(overlay), m_bundlePath(std::move(bundlePath)), m_center(center) {
  const std::string path = m_bundlePath + "/" + ZRHouseBannerListFileName;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  if (file) bytes << file.rdbuf();
  // Also true when the file never opened, in which case nothing was read.
  if (!file) {
    m_listError = "no " + path;
  } else if (auto list = parseHouseBannerList(bytes.str(), &m_listError)) {
    m_list = std::move(*list);
    // A valid but empty list also counts as unusable, so load never takes an index modulo zero.
    if (m_list.banners.empty()) m_listError = path + " lists no banner";
  } else {
    m_listError = path + ": " + m_listError;
  }
  if (!m_listError.empty()) LOGI("House banners: %s; banners will fail to load", m_listError.c_str());
}

ZRHouseBannerProvider::~ZRHouseBannerProvider() { stopObserving(); }

zroverlay::ViewPtr ZRHouseBannerProvider::generateBannerAdWithFormat(int64_t format) {
  if (ZRBannerHelper::isVertical(format)) return nullptr;
  if (m_banner) return m_banner;
  const zroverlay::Size window = m_overlay.size();
  // Landscape only when the window is wider than tall; a square window gets the portrait size.
  const zroverlay::Size size = window.width > window.height ? kLandscapeSize : kPortraitSize;
  // The window's height in whole points, less the banner's own.
  const float y = ZRBannerHelper::positionIndex(format) == 1 ? static_cast<float>(static_cast<int>(window.height)) -
                                                                   size.height
                                                             : 0.0f;
  // For a portrait window 568.7 points tall at position 1, y is 568 - 50 = 518.
  m_banner = std::make_shared<zroverlay::Button>(zroverlay::Rect{0.0f, y, size.width, size.height});
  m_banner->setBackgroundColor(kBannerRed);
  m_picture = std::make_shared<zroverlay::ImageView>(m_banner->bounds());
  m_picture->setContentMode(zroverlay::ContentMode::AspectFit);
  m_banner->addChild(m_picture);
  m_banner->setAction([this] { bannerTapped(); });
  // The new number makes loads still queued for an earlier banner stale.
  ++m_bannerNumber;
  observe();
  // Posted rather than run now, so the delegate hears of the load only after this call returns.
  scheduleLoad(0, 0.0);
  return m_banner;
}

void ZRHouseBannerProvider::freeBannerAd() {
  // Ends a click still open, so adClickFinished still reaches the delegate when the banner goes.
  if (m_banner) finishAction();
  stopObserving();
  m_banner.reset();
  m_picture.reset();
  m_url.clear();
  ++m_bannerNumber;  // loads still queued for it do nothing
}

void ZRHouseBannerProvider::scheduleLoad(size_t index, double delay) {
  auto task = [this, alive = std::weak_ptr<bool>(m_alive), number = m_bannerNumber, index] {
    // Skips the load when the provider is gone (m_alive died with it), or the banner was freed,
    // replaced or never made.
    if (alive.expired() || number != m_bannerNumber || !m_banner) return;
    load(index);
  };
  if (delay > 0)
    zrplatform::mainQueue().postAfter(delay, std::move(task));
  else
    zrplatform::mainQueue().post(std::move(task));
}

void ZRHouseBannerProvider::load(size_t index) {
  ZRBannerAdProviderDelegate* listener = delegate();
  if (!m_listError.empty()) {
    if (listener) listener->adLoadFailedWithError(m_listError);
    return;
  }
  // Wraps the index: with three banners, the load posted after index 2 asks for 3 and shows banner
  // 0.
  m_index = index % m_list.banners.size();
  const HouseBanner& banner = m_list.banners[m_index];
  auto image = zroverlay::Image::load(m_bundlePath + "/" + banner.image);
  if (!image) {
    // No next load is posted here, so rotation stops and the previous picture and address stay.
    if (listener) listener->adLoadFailedWithError("cannot read " + banner.image);
    return;
  }
  m_picture->setImage(std::move(image));
  m_url = banner.url;
  // A single banner is loaded once and never reloaded.
  if (m_list.banners.size() > 1) scheduleLoad(m_index + 1, m_list.rotationSeconds);
  if (listener) listener->adDidLoad();
}

void ZRHouseBannerProvider::bannerTapped() {
  // Ignores taps before the first picture loads and repeat taps while a click is still open.
  if (m_actionInProgress || m_url.empty()) return;
  m_actionInProgress = true;
  if (ZRBannerAdProviderDelegate* listener = delegate()) listener->adClicked();
  // Nothing left the player: the action is over at once.
  if (!zrshell::openExternalURL(m_url)) finishAction();
}

void ZRHouseBannerProvider::finishAction() {
  // Notifications, freeBannerAd and a failed open may all call this; the guard makes
  // adClickFinished fire once per click.
  if (!m_actionInProgress) return;
  m_actionInProgress = false;
  if (ZRBannerAdProviderDelegate* listener = delegate()) listener->adClickFinished();
}

void ZRHouseBannerProvider::observe() {
  // Keeps each observer to a single registration.
  if (m_hibernateToken) return;
  m_hibernateToken =
      m_center.addObserver(zrshell::ZRAppWillHibernate, nullptr, [this](const zrplatform::Notification&) { finishAction(); });
  m_activeToken = m_center.addObserver(zrplatform::ZRApplicationDidBecomeActiveNotification, nullptr,
                                       [this](const zrplatform::Notification&) { finishAction(); });
}

void ZRHouseBannerProvider::stopObserving() {
  if (m_hibernateToken) m_center.removeObserver(m_hibernateToken);
  if (m_activeToken) m_center.removeObserver(m_activeToken);
  // Zeroed so observe() can register again for the next banner and a second stop removes nothing.
  m_hibernateToken = m_activeToken = 0;
}

}  // namespace zrplugins
