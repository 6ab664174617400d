// The print dialog's own buttons around a panel, for a dialog a person uses: the window's
// content (the panel's view) goes above a row with Cancel (Escape) and Print (Return, the
// default button). Pressing one, or closing the window (as Cancel), ends the wait.
//
// Main thread only.
#pragma once

#include "cf/object.h"
#include "ui/responder.h"
#include "ui/window.h"

namespace host {

class PrintButtons final : public ui::Responder, public ui::WindowDelegate {
 public:
  static constexpr double kBarHeight = 44;
  enum class Choice { None, Print, Cancel };

  // Wraps the window's content view and becomes the window's delegate; null when the window
  // has no content. The buttons' target and the delegate are borrowed: the caller keeps the
  // answer while the window is in use.
  static cf::Ref<PrintButtons> attach(ui::Window* window);
  Choice choice() const { return choice_; }
  // Runs the main run loop until the user chooses (no reaper: a person takes their time).
  Choice runUntilChosen();

  bool windowShouldClose(ui::Window*) override;

 private:
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);
  PrintButtons();
  Choice choice_ = Choice::None;
};

}  // namespace host
