// The local store's confirmation sheet: the product's title and price over Cancel and Buy, on a panel along the
// bottom edge over the dimmed game. It answers once, with the button used.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ZROverlayView.h"

namespace zrshell {
class ZRGameViewController;
}

namespace zrplugins {

class PurchaseSheet : public zroverlay::View {
 public:
  PurchaseSheet(const std::string& productTitle, const std::string& priceText, std::function<void(bool buy)> answer);

 protected:
  // Keeps the panel along the bottom edge, as wide as the sheet.
  void layout() override;

 private:
  void choose(bool buy);

  zroverlay::ViewPtr m_panel;
  std::function<void(bool)> m_answer;  // emptied once used
};

// Shows the sheet over the controller's game, paused on the game's behalf; a button takes it away, then answers.
// The purchase plug-in's event that tells of the answer resumes the game.
void presentPurchaseSheet(zrshell::ZRGameViewController& controller, const std::string& productTitle,
                          const std::string& priceText, std::function<void(bool buy)> answer);

}  // namespace zrplugins
