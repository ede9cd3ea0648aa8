#include "ZRIntroMovieViewController.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "ZRBundle.h"
#include "ZRDeviceProfile.h"
#include "ZRLog.h"
#include "ZRMovieDecoder.h"
#include "ZRMusicDecoder.h"
#include "ZRMusicManager.h"
#include "ZRMusicStream.h"
#include "ZRNotificationCenter.h"

namespace zrshell {

const char* const ZRIntroMovieStartedNotification = "ZRIntroMovieStartedNotification";

namespace {

constexpr const char* kTag = "ZRIntroMovie";
// The frame clock is read from a view's position, a float: a picture due this close to the clock counts as due.
constexpr double kTimeSlack = 1e-4;
// The clock's position runs one second per second over this many seconds, then runs on from where it is.
constexpr float kClockSpan = 86400.0f;

}  // namespace

// The movie's picture, stretched over its frame (which the screen fits to the picture's proportions).
class ZRIntroMovieViewController::Picture : public zroverlay::View {
 public:
  void setPixels(int width, int height, const uint8_t* pixels) {
    m_width = width;
    m_height = height;
    m_pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    m_texture.reset();
  }
  int pixelWidth() const { return m_width; }
  int pixelHeight() const { return m_height; }

  void draw(zroverlay::Painter& painter) const override {
    View::draw(painter);
    if (m_pixels.empty()) return;
    if (!painter.owns(m_texture)) m_texture = upload(painter);
    if (m_texture) painter.drawTexture(*m_texture, bounds());
  }

 private:
  std::shared_ptr<zroverlay::Texture> upload(zroverlay::Painter& painter) const {
    // The decoder's pixels are laid out as a cairo ARGB32 image, opaque, so they are wrapped, not copied.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(m_pixels.data()), CAIRO_FORMAT_ARGB32, m_width, m_height, m_width * 4);
    auto texture = painter.makeTexture(surface);
    cairo_surface_destroy(surface);
    return texture;
  }

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
  mutable std::shared_ptr<zroverlay::Texture> m_texture;
};

ZRIntroMovieViewController::ZRIntroMovieViewController()
    : m_picture(std::make_shared<Picture>()), m_clock(std::make_shared<zroverlay::View>()) {
  setBackgroundColor(zroverlay::Color::white());
  // No controls: a touch on the screen does nothing, and reaches nothing under it.
  setTakesTouches(true);
  m_clock->setHidden(true);
  addChild(m_clock);
}

ZRIntroMovieViewController::~ZRIntroMovieViewController() = default;

std::string ZRIntroMovieViewController::introMovieURL() {
  const zrplatform::DeviceProfile& device = zrplatform::currentDevice();
  const char* name = device.idiom == zrplatform::DeviceIdiom::Pad ? "zestrel_intro-iPad"
                     : device.scale == 2.0                        ? "zestrel_intro@2x"
                                                                  : "zestrel_intro";
  return zrplatform::mainBundlePath() + "/" + name + ".m4v";
}

int ZRIntroMovieViewController::supportedInterfaceOrientations() {
  return 1 << zrplatform::kDeviceOrientationPortrait;
}

bool ZRIntroMovieViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return orientation == zrplatform::kDeviceOrientationPortrait;
}

void ZRIntroMovieViewController::startIntro() {
  if (m_started) return;
  m_started = true;
  auto keepAlive = weak_from_this().lock();  // a delegate may let the screen go while it is told
  const std::string path = introMovieURL();
  std::string error;
  auto decoder = ZRMovieDecoder::open(path, &error);
  if (decoder && !decoder->next()) {
    error = decoder->error().empty() ? "it holds no picture" : decoder->error();
    decoder.reset();
  }
  if (!decoder) {
    LOGE(kTag, "the intro movie %s cannot be played: %s", path.c_str(), error.c_str());
    if (m_delegate) m_delegate->movieDidFinish();
    return;
  }
  m_decoder = std::move(decoder);
  m_startTime = m_decoder->time();
  takePicture();
  addChild(m_picture);
  armClock();
  armTick();
  startSound(path);
  zrplatform::defaultCenter().post(ZRIntroMovieStartedNotification, this);
  if (m_delegate) m_delegate->movieDidStart();
}

// The clock is a hidden view whose x position the overlay moves linearly, one point per second it advances.
void ZRIntroMovieViewController::armClock() {
  zroverlay::Animation run;
  zroverlay::Rect target = m_clock->frame();
  target.x += kClockSpan;
  run.frame = target;
  run.duration = kClockSpan;
  run.curve = zroverlay::Curve::Linear;
  run.onEnd = [weak = weak_from_this()](bool finished) {
    auto self = std::static_pointer_cast<ZRIntroMovieViewController>(weak.lock());
    if (!self || !self->isPlaying()) return;
    // Cancelled while the movie plays: the screen was dismissed, and the movie goes with it.
    if (finished)
      self->armClock();
    else
      self->stopMovie();
  };
  m_clock->animate(std::move(run));
}

double ZRIntroMovieViewController::clockSeconds() const { return m_clock->frame().x; }

// An animation that ends at once is reported at the overlay's next advance: started again each time, it calls
// tick() once per display tick, after the clock has moved.
void ZRIntroMovieViewController::armTick() {
  zroverlay::Animation beat;
  beat.opacity = 0.0f;
  beat.duration = 0.0;
  beat.onEnd = [weak = weak_from_this()](bool finished) {
    auto self = std::static_pointer_cast<ZRIntroMovieViewController>(weak.lock());
    if (finished && self) self->tick();
  };
  m_clock->animate(std::move(beat));
}

void ZRIntroMovieViewController::tick() {
  if (!m_decoder) return;
  const double now = m_startTime + clockSeconds() + kTimeSlack;
  while (m_hasNext && m_decoder->time() <= now) takePicture();
  if (m_hasNext || now < m_shownUntil) {
    armTick();
    return;
  }
  if (!m_decoder->error().empty())
    LOGE(kTag, "the intro movie stopped early: %s", m_decoder->error().c_str());
  moviePlayerFinished();
}

// Shows the picture the decoder holds and decodes the one after it.
void ZRIntroMovieViewController::takePicture() {
  bool resized = m_picture->pixelWidth() != m_decoder->width() || m_picture->pixelHeight() != m_decoder->height();
  m_picture->setPixels(m_decoder->width(), m_decoder->height(), m_decoder->pixels());
  m_shownUntil = m_decoder->time() + m_decoder->duration();
  m_hasNext = m_decoder->next();
  if (resized) layout();
}

// A sound the movie's file holds plays from its own decoder, on the music's stream; none is no fault.
void ZRIntroMovieViewController::startSound(const std::string& path) {
  std::string error;
  auto decoder = ZRMusicDecoder::open(path, &error);
  if (!decoder) return;
  m_sound = ZRMusicStream::fromDecoder(std::move(decoder), path);
  if (m_sound) m_sound->play();
}

bool ZRIntroMovieViewController::isSounding() const { return m_sound && m_sound->isPlaying(); }

// Pictures and sound end together.
void ZRIntroMovieViewController::stopMovie() {
  m_sound.reset();
  m_decoder.reset();
  m_hasNext = false;
}

void ZRIntroMovieViewController::moviePlayerFinished() {
  auto keepAlive = weak_from_this().lock();
  stopMovie();
  m_clock->cancelAnimations();
  m_picture->removeFromParent();
  if (m_delegate) m_delegate->movieDidFinish();
}

// The picture as large as fits, centred, its proportions kept.
void ZRIntroMovieViewController::layout() {
  const float width = static_cast<float>(m_picture->pixelWidth());
  const float height = static_cast<float>(m_picture->pixelHeight());
  if (width <= 0.0f || height <= 0.0f) return;
  const zroverlay::Rect box = bounds();
  const float fit = std::min(box.width / width, box.height / height);
  m_picture->setFrame({(box.width - width * fit) * 0.5f, (box.height - height * fit) * 0.5f, width * fit,
                       height * fit});
}

}  // namespace zrshell
