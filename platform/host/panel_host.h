// The simulated host print dialog's side of the panel protocol: it loads a dialog-extension
// bundle, makes its principal class, asks it for the panels of the print-dialog type with the
// dialog's callback object, puts the first panel's view into the print dialog's window and drives
// the panel as the dialog does: show (panelView, restore, willShow), hide, save, restore,
// summary, shouldPrint and close. The panel's own timers run on the toolkit's main run loop,
// whose clock the host advances (tick) or a script moves ("advance SECONDS").
//
// Main thread only. The dialog must outlive the host.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cf/dictionary.h"
#include "cf/object.h"
#include "printcore/pde_plugin.h"
#include "runtime/bundle.h"

#include "ui/window.h"

namespace host {

class Dialog;

class PanelHost {
 public:
  // Null with a message when the bundle cannot be opened or loaded, its principal class is not a
  // dialog-extension entry, it offers no panel for the print dialog, or its panel says it could
  // not be built (panelError). With alertWindow given, the dialog also shows the message as it
  // would to the user: an alert sheet on its print window, handed out there.
  static std::unique_ptr<PanelHost> open(Dialog& dialog, const std::string& bundlePath, std::string& error,
                                         cf::Ref<ui::Window>* alertWindow = nullptr);
  // Closes the dialog (printWindowWillClose, then terminate) if close() was not called.
  ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  pc::PDEPanel& panel() const { return *panel_; }
  cf::Object* panelObject() const { return panelObject_.get(); }
  rt::Bundle* bundle() const { return bundle_.get(); }
  // The print dialog's window; the panel's view is its content once shown.
  ui::Window* window() const { return window_.get(); }
  bool isShowing() const { return showing_; }

  // The dialog shows the panel: panelView (placed into the window), restore, willShow.
  // False when the panel has no view.
  bool show();
  bool hide();
  bool save();
  bool restore();
  cf::Ref<cf::Dictionary> summary();
  bool shouldPrint();

  struct PrintOutcome {
    bool printed = false;
    bool refused = false;  // the panel's shouldPrint said no: nothing was submitted
    int jobId = 0;
    std::string message;   // why it did not print
    std::string notice;    // a word on a job that will not print at once (a stopped queue)
  };
  // The user pressed Print: the panel's shouldPrint decides, then the dialog prints the files
  // with the final print settings on its queue's server. A server's refusal is shown as an
  // alert sheet on the dialog's window, with the server's message.
  PrintOutcome print(const std::vector<std::string>& files);
  // The message and details of the last alert the dialog itself showed; empty when none.
  const std::string& lastAlert() const { return lastAlert_; }
  // Another panel of the dialog changed a PPD option: the dialog tells this one.
  void optionChanged(std::string_view keyword, std::string_view choice);
  // The user closed the dialog (cancelled or not); the panel is released. Once.
  void close(bool userCanceled);

  // Moves the run loop's clock by one polling interval of the panel (0.4 s), firing its timer.
  void tick(double seconds = 0.4);
  // Delivers scripted user input to the dialog's window (the scripted-input text form); false
  // with a message on a malformed script or an action that did not reach its control.
  bool runScript(std::string_view actions, std::string& error);

 private:
  PanelHost() = default;
  static std::unique_ptr<PanelHost> load(Dialog& dialog, const std::string& bundlePath, std::string& error);

  Dialog* dialog_ = nullptr;
  cf::Ref<rt::Bundle> bundle_;
  cf::Ref<cf::Object> entry_;
  cf::Ref<cf::Array> panels_;
  cf::Ref<cf::Object> panelObject_;
  pc::PDEPanel* panel_ = nullptr;
  cf::Ref<ui::Window> window_;
  bool showing_ = false;
  bool closed_ = false;
  std::string lastAlert_;
};

}  // namespace host
