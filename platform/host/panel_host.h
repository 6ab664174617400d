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

namespace ui {
class PopUpButton;
class Responder;
class View;
}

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
  // Delivers scripted user input to the dialog's window (the scripted-input text form, plus
  // "open NAME": press the button that opens the sub-window NAME, and the host's own
  // "orientation NAME": the dialog turns the document's page, NAME portrait, landscape,
  // reverse portrait or reverse landscape, which the panel's polling notices); false with a
  // message on a malformed script or an action that did not reach its control.
  bool runScript(std::string_view actions, std::string& error);

 private:
  friend class PanelSet;
  PanelHost() = default;
  ui::View* holder_ = nullptr;  // in a panel set: where the panel's view goes in the shared window
  static std::unique_ptr<PanelHost> load(Dialog& dialog, const std::string& bundlePath, std::string& error);
  bool runInput(std::string_view actions, std::string& error);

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

// The panels of one print dialog: every dialog-extension bundle of the driver's plug-in folder,
// one panel shown at a time behind the dialog's panel pop-up ("Panel"), as the print dialog
// does. When the user leaves a panel, every PPD option whose marked choice it changed is told
// to the other panels (PPDOptionKeyValueDidChange). A single panel is shown without the pop-up.
class PanelSet {
 public:
  // The bundles ("*.plugin") of a plug-in folder, by name; empty when there are none.
  static std::vector<std::string> bundlesIn(const std::string& folder);
  // Opens every bundle in order and shows the first panel. Null with a message naming the
  // bundle when one cannot be opened, or when none is given.
  // With alertWindow given, a bundle that cannot be opened is also shown to the user as
  // PanelHost::open shows it.
  static std::unique_ptr<PanelSet> open(Dialog& dialog, const std::vector<std::string>& bundlePaths,
                                        std::string& error, cf::Ref<ui::Window>* alertWindow = nullptr);
  ~PanelSet();
  PanelSet(const PanelSet&) = delete;
  PanelSet& operator=(const PanelSet&) = delete;

  size_t count() const { return panels_.size(); }
  PanelHost& panel(size_t i) const { return *panels_.at(i); }
  PanelHost& current() const { return *panels_.at(current_); }
  size_t currentIndex() const { return current_; }
  // The panel's name as the pop-up shows it.
  std::string panelName(size_t i) const;
  // The panel of that name (case-insensitive), or -1.
  int find(std::string_view name) const;
  ui::Window* window() const { return window_.get(); }
  ui::PopUpButton* popUp() const { return popUp_.get(); }

  // Hides and saves the shown panel, tells the others what it changed in the PPD and shows
  // panel i.
  bool showPanel(size_t i);
  // Scripted input as PanelHost::runScript, plus "pane NAME": choose the panel NAME in the
  // panel pop-up. Unknown panel names are refused before anything runs.
  bool runScript(std::string_view actions, std::string& error);
  // Tells every panel but the shown one about PPD options whose marked choice changed since the
  // last look.
  void noticeOptionChanges();

  // Each panel in order; false when one answers false (all are still asked).
  bool save();
  bool shouldPrint();
  void close(bool userCanceled);

 private:
  PanelSet() = default;
  void layout(ui::View* view);

  Dialog* dialog_ = nullptr;
  std::vector<std::unique_ptr<PanelHost>> panels_;
  size_t current_ = 0;
  cf::Ref<ui::Window> window_;
  cf::Ref<ui::PopUpButton> popUp_;
  cf::Ref<ui::View> holder_;
  cf::Ref<ui::Responder> target_;
  std::vector<std::pair<std::string, std::string>> marks_;
  bool single_ = false;
  bool closed_ = false;
};

// Splits scripted input into its actions (";" or new lines, not inside double quotes), trimmed,
// empty ones dropped.
std::vector<std::string> splitActions(std::string_view actions);

}  // namespace host
