/*
 * Turns the spinner picture through repeating linear full turns while it is shown; starting and
 * stopping pair its visibility with the animation.
 */
#include "ZRLoadingSpinner.h"

#include <numbers>

#include "ZRBundle.h"

namespace zrshell {

namespace {
constexpr double kTurnSeconds = 2.0;
}

ZRLoadingSpinner::ZRLoadingSpinner(const zroverlay::Rect& frame) : View(frame) {
  // The indicator stays hidden until startAnimating is called.
  setHidden(true);
  auto image = zroverlay::Image::load(zrplatform::mainBundlePath() + "/loading_spinner.png");
  // The picture takes the spinner's own frame inside it, which centres it in the indicator's square.
  setLoadingSpinner(std::make_shared<zroverlay::ImageView>(frame, image));
}

void ZRLoadingSpinner::setLoadingSpinner(std::shared_ptr<zroverlay::ImageView> spinner) {
  // The old picture leaves the view tree before the new one joins, so at most one is ever a child.
  if (m_loadingSpinner) m_loadingSpinner->removeFromParent();
  m_loadingSpinner = std::move(spinner);
  if (m_loadingSpinner) addChild(m_loadingSpinner);
}

void ZRLoadingSpinner::startAnimating() {
  if (m_loadingSpinner) {
    // Cancelling first keeps repeated starts from stacking animations; the target is one full turn
    // past the current angle, so the turn continues from where it stopped.
    m_loadingSpinner->cancelAnimations();
    zroverlay::Animation turn;
    turn.rotation = m_loadingSpinner->rotation() + 2.0f * std::numbers::pi_v<float>;
    turn.duration = kTurnSeconds;
    turn.curve = zroverlay::Curve::Linear;
    turn.repeats = true;
    m_loadingSpinner->animate(turn);
  }
  setHidden(false);
}

void ZRLoadingSpinner::stopAnimating() {
  setHidden(true);
  if (m_loadingSpinner) m_loadingSpinner->cancelAnimations();
}

}  // namespace zrshell
