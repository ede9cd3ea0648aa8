// The account picker: a screen listing the player's posting accounts, one row each (titled with the user name), with
// Done and Cancel. Done answers the selected row (the first until another is chosen) and its account, or cancels
// when there is no account; both close the picker. Its panel is 480 points wide on a phone turned sideways, 320 otherwise, by 216.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ZROverlay.h"
#include "ZRPostDirect.h"

namespace zrplugins {

class ZRAccountSelectorController {
 public:
  using Done = std::function<void(ZRAccountSelectorController&, int64_t index, const ZRPostAccount& account)>;
  using Cancel = std::function<void(ZRAccountSelectorController&)>;

  explicit ZRAccountSelectorController(zroverlay::Overlay& overlay);
  ~ZRAccountSelectorController();

  void setAccounts(std::vector<ZRPostAccount> accounts) { m_accountsArray = std::move(accounts); }
  const std::vector<ZRPostAccount>& accounts() const { return m_accountsArray; }
  void setOnAccountSelectorDone(Done done) { m_onDone = std::move(done); }
  void setOnAccountSelectorCancel(Cancel cancel) { m_onCancel = std::move(cancel); }
  int64_t selectedIndex() const { return m_selectedIndex; }
  void selectRow(int64_t index);

  // Shows the picker over everything shown before (animated).
  void present();
  void actionPickerDone();
  void actionPickerCancel();
  bool shown() const { return m_screen != nullptr; }
  // The panel's width for the overlay's size and the device's idiom.
  float pickerWidth() const;

 private:
  void build();
  void close();

  zroverlay::Overlay& m_overlay;
  std::vector<ZRPostAccount> m_accountsArray;
  int64_t m_selectedIndex = 0;
  Done m_onDone;
  Cancel m_onCancel;
  zroverlay::ViewPtr m_screen;
  std::vector<std::shared_ptr<zroverlay::Button>> m_rows;
  std::vector<std::shared_ptr<zroverlay::Button>> m_controls;  // the rows, Cancel and Done
};

}  // namespace zrplugins
