// The intro-movie screen: a white screen that plays the bundle's intro movie over the game, pictures and sound,
// aspect fitted, with no controls (touches do nothing; the movie ends only by running out), and tells its delegate
// when the movie starts and when it has finished.
//
//   auto screen = std::make_shared<ZRIntroMovieViewController>();
//   screen->setDelegate(&listener);
//   overlay.present(screen);
//   screen->startIntro();          // movieDidStart now, movieDidFinish once the last picture has had its time
//
// Pictures follow the overlay's frame clock (Overlay::advance, virtual when headless): each is decoded when it is
// due and uploaded into a texture the next time the overlay draws. The sound starts with the first picture and
// streams as music does (ZRMusicStream: its own thread and OpenAL source) in real time, so it never decides which
// picture shows; it stops when the movie finishes, when the screen is dismissed while it plays, or when the screen
// goes. A movie without sound, or with none that can be played, plays silent. A movie that is missing or whose
// pictures cannot be decoded is reported finished at once, from startIntro, with a log line, and never reported
// started.
#pragma once

#include <memory>
#include <string>

#include "ZROverlay.h"

class ZRMovieDecoder;
class ZRMusicPlayer;

namespace zrshell {

// Posted (object: the screen) when the movie starts playing.
extern const char* const ZRIntroMovieStartedNotification;

// Both answers are optional: the defaults do nothing.
class ZRIntroMovieViewControllerDelegate {
 public:
  virtual ~ZRIntroMovieViewControllerDelegate() = default;
  virtual void movieDidStart() {}
  virtual void movieDidFinish() {}
};

class ZRIntroMovieViewController : public zroverlay::View {
 public:
  ZRIntroMovieViewController();
  ~ZRIntroMovieViewController() override;

  ZRIntroMovieViewControllerDelegate* delegate() const { return m_delegate; }
  void setDelegate(ZRIntroMovieViewControllerDelegate* delegate) { m_delegate = delegate; }  // not owned

  // The bundle's movie for the current device: "zestrel_intro-iPad.m4v" on a pad, else "zestrel_intro@2x.m4v" on
  // a screen of scale 2, else "zestrel_intro.m4v".
  static std::string introMovieURL();
  // Starts the movie of introMovieURL(); once only, later calls do nothing.
  void startIntro();
  // Between the start and the end of the movie.
  bool isPlaying() const { return m_decoder != nullptr; }
  // The movie's sound is being played.
  bool isSounding() const;

  // The screen is shown upright only.
  static int supportedInterfaceOrientations();
  static bool shouldAutorotateToInterfaceOrientation(int orientation);

 protected:
  void layout() override;

 private:
  class Picture;

  // One display tick of the frame clock: shows the pictures now due, or ends the movie after its last.
  void tick();
  void armTick();
  void armClock();
  double clockSeconds() const;
  void takePicture();
  void startSound(const std::string& path);
  void stopMovie();
  void moviePlayerFinished();

  ZRIntroMovieViewControllerDelegate* m_delegate = nullptr;
  std::unique_ptr<ZRMovieDecoder> m_decoder;
  std::unique_ptr<ZRMusicPlayer> m_sound;
  std::shared_ptr<Picture> m_picture;
  zroverlay::ViewPtr m_clock;
  bool m_started = false;
  bool m_hasNext = false;     // the decoder holds the next picture, not yet shown
  double m_startTime = 0.0;   // the movie time of the first picture
  double m_shownUntil = 0.0;  // the movie time at which the picture shown has had its time
};

}  // namespace zrshell
