// The overlay kit: the player's own screens (alerts, the activity indicator, banners, modal sheets) drawn with
// OpenGL ES 2.0 over the game's frame, in a window and headless alike.
//
//   zroverlay::Overlay overlay;                       // one per game view, on the main thread
//   overlay.root().addChild(banner);                  // over the game; touches outside its views reach the game
//   overlay.present(sheet, true);                     // a modal screen: it takes every touch while on top
//   overlay.showAlert("Score report failed", text, {"Cancel"}, [](int index, const std::string& title) {...});
//   every display tick:  overlay.advance(dt);  game frame;  overlay.draw(pixelWidth, pixelHeight, scale);
//   each touch:          if (!overlay.touchBegan(id, point)) hand it to the game;
//
// Building blocks (each in its own header): View (frame, opacity, rotation, hidden flag, background with rounded
// corners and a border, children, animations), Label, Image and ImageView, Button, ActivityIndicator, Alert,
// TextView (typed into through the overlay's keyboard focus);
// Painter for views that draw something of their own. Lengths are points, the origin the top-left corner.
//
// Layers, bottom to top: the root view (the game view's own children), then the modal screens in the order they
// were presented, then the alerts. The topmost screen or alert takes every touch that begins while it is up;
// touches already under way when it came keep going where they began, so the game sees their ends.
//
// Drawing saves every piece of GL state it changes and puts it back, so the game's renderer (which trusts its
// caches) draws the next frame exactly as before. With nothing shown, advance() and draw() return at once.
// Textures of text and images are made the first time they are drawn and kept until their content changes; they
// are deleted in the overlay's context, so destroy the overlay while its GL context is current.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZROverlayAlert.h"
#include "ZROverlayButton.h"
#include "ZROverlayImage.h"
#include "ZROverlayIndicator.h"
#include "ZROverlayLabel.h"
#include "ZROverlayPainter.h"
#include "ZROverlayTextView.h"
#include "ZROverlayView.h"

namespace zroverlay {

class Renderer;

using TouchId = int64_t;

class Overlay {
 public:
  Overlay();
  // With the GL context it drew in current. Animation ends still due are not reported.
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // The size of the game view in points and its pixels per point, as the last setViewport or draw gave them
  // (320 × 480 at 1 until then). The root view and every screen fill it.
  void setViewport(int pixelWidth, int pixelHeight, float scale);
  Size size() const { return m_root->frame().size(); }
  float scale() const { return m_scale; }

  // The layer over the game: add views here that sit in the game view (banners, the loading indicator).
  View& root() { return *m_root; }

  // Puts `screen` on top of the modal screens (below any alert), filling the overlay; animated, it slides up from
  // the bottom edge. `presented` runs when it is in place, at the next advance() at the earliest.
  void present(const ViewPtr& screen, bool animated = false, std::function<void()> presented = {});
  // Takes a screen or an alert away: it takes no more touches at once; animated, it slides down (an alert fades)
  // and is drawn until it is gone. `dismissed` runs then, at the next advance() at the earliest. Nothing for a
  // view that is not shown as a screen.
  void dismiss(const ViewPtr& screen, bool animated = false, std::function<void()> dismissed = {});
  // The modal screens and alerts, bottom first, those leaving left out.
  std::vector<ViewPtr> screens() const;

  // Shows an alert over everything (fading in). Using a button dismisses the alert, then answers.
  std::shared_ptr<Alert> showAlert(const std::string& title, const std::string& message,
                                   const std::vector<std::string>& buttons, AlertAnswer answer);

  // Activates the enabled button titled `title` on the topmost screen or alert (the root layer when none is up),
  // the frontmost where several are, as a tap on it would. False when no such button is shown.
  bool pressControl(const std::string& title);

  // Keyboard input goes to the text view given the focus, while it is shown on the topmost screen or alert (in
  // the root layer when none is up); null takes the focus away. keyboardFocus() answers that view, or null when
  // typing would reach nothing. Each of the three below answers whether a text view took the input.
  void setKeyboardFocus(const std::shared_ptr<TextView>& view) { m_keyboardFocus = view; }
  TextView* keyboardFocus() const;
  bool insertText(const std::string& text);
  bool setMarkedText(const std::string& text);
  bool pressKey(EditKey key);

  // Touches at points of the overlay. Each answers whether the overlay took the touch (the game must not see it);
  // a touch's later phases go where its beginning went. touchCancelled and cancelTouches end touches unanswered.
  bool touchBegan(TouchId id, Point point);
  bool touchMoved(TouchId id, Point point);
  bool touchEnded(TouchId id, Point point);
  bool touchCancelled(TouchId id);
  void cancelTouches();

  // Moves every animation by `seconds` of the frame clock (virtual when headless) and reports those that ended.
  void advance(double seconds);
  // Draws the root view's children, the screens and the alerts into the bound framebuffer (pixelWidth ×
  // pixelHeight, `scale` pixels per point), after the game's frame.
  void draw(int pixelWidth, int pixelHeight, float scale);
  // Runs `drawn` once, at the end of the next draw() that draws anything.
  void whenNextDrawn(std::function<void()> drawn) { m_afterDraw.push_back(std::move(drawn)); }
  // Whether draw() would draw anything: a screen or an alert, or a shown view in the root layer.
  bool showsAnything() const { return !nothingShown(); }

  // The game's last frame, for the ticks that draw the overlay while the game draws nothing (paused): keepFrame
  // copies the bound framebuffer's pixelWidth × pixelHeight pixels, drawKeptFrame puts them back exactly (false,
  // drawing nothing, when no frame of that size is kept), forgetKeptFrame lets the copy go.
  void keepFrame(int pixelWidth, int pixelHeight);
  bool drawKeptFrame(int pixelWidth, int pixelHeight);
  void forgetKeptFrame() { m_keptFrame.reset(); }
  bool hasKeptFrame() const { return m_keptFrame != nullptr; }

 private:
  enum class Layer { Screen, Alert };
  struct Entry {
    ViewPtr view;
    Layer layer;
    bool leaving = false;
  };
  struct Route {
    bool taken = false;
    std::weak_ptr<View> target;
  };

  bool nothingShown() const;
  std::shared_ptr<TextView> focusedTextView() const;
  Renderer* renderer();
  const Entry* topEntry() const;
  void insert(const ViewPtr& view, Layer layer, bool animated, std::function<void()> presented);
  void removeLeaving(const View* view);
  bool deliver(TouchId id, TouchPhase phase, Point point);
  void drawTree(Painter& painter, const View& view, const Affine& parent, float opacity) const;

  ViewPtr m_root;
  std::vector<Entry> m_entries;
  std::map<TouchId, Route> m_routes;
  std::weak_ptr<TextView> m_keyboardFocus;
  std::vector<std::function<void()>> m_pending;  // ends to report at the next advance
  std::vector<std::function<void()>> m_afterDraw;  // to run after the next draw that draws
  float m_scale = 1.0f;
  std::unique_ptr<Renderer> m_renderer;
  std::shared_ptr<Texture> m_keptFrame;
};

}  // namespace zroverlay
