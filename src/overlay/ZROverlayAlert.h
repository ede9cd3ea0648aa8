// An alert: a title, a message and buttons on a rounded panel centred over a dimmed screen. Overlay::showAlert
// makes and shows one; a button dismisses it and then answers with the button's index and title. Nothing waits
// for the answer: the frame loop runs on while the alert is up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZROverlayView.h"

namespace zroverlay {

class Label;

using AlertAnswer = std::function<void(int index, const std::string& title)>;

class Alert : public View {
 public:
  // `choose` runs with the index of the button used.
  Alert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
        std::function<void(int index)> choose);
  ~Alert() override;

  const std::string& title() const { return m_title; }
  const std::string& message() const { return m_message; }
  const std::vector<std::string>& buttons() const { return m_buttons; }

 protected:
  // Centres the panel in the alert's frame.
  void layout() override;

 private:
  void buildPanel(std::function<void(int)> choose);

  std::string m_title;
  std::string m_message;
  std::vector<std::string> m_buttons;
  ViewPtr m_panel;
};

}  // namespace zroverlay
