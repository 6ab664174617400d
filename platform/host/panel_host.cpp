/*
 * Loads dialog-extension bundles and drives their panels as a print dialog would, either one panel
 * in its own window or several in one window under a pop-up. Loading goes from the bundle to its
 * principal object to the first panel it offers; showing, saving, printing and closing are then
 * passed to that panel. A panel set owns its hosts, swaps their views in one holder view and tells
 * the panels behind about PPD marks that changed. Scripts become user input for the application,
 * with page turns by the host in between. Hosts and sets keep a plain pointer to the dialog, which
 * must outlive them.
 */
#include "host/panel_host.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "printcore/cups_ppd.h"

#include "cf/array.h"
#include "cf/string.h"
#include "host/host_dialog.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/popup_button.h"
#include "ui/responder.h"
#include "ui/run_loop.h"
#include "ui/scripted_input.h"
#include "ui/view.h"
#include "ui/window.h"

namespace host {

namespace {

// For a loaded panel this size is just a start; showing it fits the window to the panel's view.
cf::Ref<ui::Window> printWindow() {
  auto w = cf::make<ui::Window>(ui::Rect{0, 0, 660, 460}, ui::kTitledWindowMask);
  w->setTitle("Print");
  return w;
}

// The print window with the failure in an alert sheet; the sheet ends when its button is pressed.
cf::Ref<ui::Window> failureAlert(const std::string& bundlePath, const std::string& reason) {
  cf::Ref<ui::Window> w = printWindow();
  auto alert = cf::make<ui::Alert>();
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name.
  std::string name = bundlePath.substr(bundlePath.find_last_of('/') + 1);
  alert->setMessageText("\"" + name + "\" cannot show its options.");
  // The file by its name: the folders it is in would crowd the reason out.
  std::string text = reason;
  // "/etc/cups/ppd/x.ppd: bad line" becomes "x.ppd: bad line". The search for the slash runs
  // backwards from the first ": ", so slashes later in the reason do not count. A reason that does
  // not start with a path is shown whole.
  if (size_t colon = text.find(": "); !text.empty() && text[0] == '/' && colon != std::string::npos)
    text.erase(0, text.rfind('/', colon) + 1);
  alert->setInformativeText(text);
  alert->setAlertStyle(ui::AlertStyle::Critical);
  alert->addButtonWithTitle("OK");
  w->makeKeyAndOrderFront();
  alert->beginSheetModalForWindow(w.get(), {});  // the sheet keeps the alert until it ends
  return w;
}

}  // namespace

std::unique_ptr<PanelHost> PanelHost::open(Dialog& dialog, const std::string& bundlePath, std::string& error,
                                           cf::Ref<ui::Window>* alertWindow) {
  std::unique_ptr<PanelHost> host = load(dialog, bundlePath, error);
  // The alert is made only when the caller gives a place for its window; otherwise the error text
  // is all that reports the failure.
  if (!host && alertWindow) *alertWindow = failureAlert(bundlePath, error);
  return host;
}

// The host object is created after every check has passed, so a failed load never runs its
// destructor, and each early return must undo what it has begun.
std::unique_ptr<PanelHost> PanelHost::load(Dialog& dialog, const std::string& bundlePath, std::string& error) {
  rt::Error e;
  cf::Ref<rt::Bundle> bundle = rt::Bundle::open(bundlePath, &e);
  if (!bundle) {
    error = "cannot open the bundle " + bundlePath + ": " + e.message;
    return nullptr;
  }
  cf::Ref<cf::Object> entry = bundle->instantiatePrincipal(rt::Registry::shared(), &e);
  if (!entry) {
    error = "cannot make the principal class of " + bundlePath + ": " + e.message;
    return nullptr;
  }
  // The principal class is whatever the bundle names, so its type is tested here. The pointer
  // borrows from the entry, which has to stay alive with it.
  auto* plugIn = dynamic_cast<pc::PDEPlugIn*>(entry.get());
  if (!plugIn) {
    error = "the principal class \"" + bundle->principalClassName() + "\" is not a dialog-extension entry";
    return nullptr;
  }
  plugIn->initWithBundle(bundle.get());
  cf::Ref<cf::String> type = cf::String::create(pc::kPrintDialogPanelType);
  cf::Ref<cf::Array> panels = plugIn->PDEPanelsForType(type.get(), dialog.callback());
  // One panel per bundle is used, the first. No array, an empty array and an object of another
  // type all end as a null panel in the test below.
  cf::Object* first = panels && panels->count() > 0 ? panels->at(0) : nullptr;
  auto* panel = dynamic_cast<pc::PDEPanel*>(first);
  if (!panel) {
    error = "the bundle offers no panel for the print dialog";
    return nullptr;
  }
  if (cf::Ref<cf::String> why = panel->panelError()) {
    error = why->utf8();
    // No host exists yet whose closing would terminate the panel, so it is done here.
    panel->terminate();
    return nullptr;
  }
  std::unique_ptr<PanelHost> host(new PanelHost());
  host->dialog_ = &dialog;
  host->bundle_ = std::move(bundle);
  host->entry_ = std::move(entry);
  host->panels_ = std::move(panels);
  // This reference keeps the panel alive; the typed pointer beside it is the same object without
  // ownership.
  host->panelObject_ = cf::Ref<cf::Object>(first);
  host->panel_ = panel;
  host->window_ = printWindow();
  return host;
}

// A host destroyed without an earlier close counts as cancelled by the user.
PanelHost::~PanelHost() { close(true); }

// The view is put in place first, then the window comes forward, the panel restores its values and
// is told that it will show. True means that there was a view; the result of the restore is not
// reported.
bool PanelHost::show() {
  if (closed_) return false;
  ui::View* view = panel_->panelView();
  if (!view) return false;
  if (holder_) {
    if (view->superview() != holder_) {
      // A copy of the list, since removing views changes the holder's own.
      std::vector<cf::Ref<ui::View>> old = holder_->subviews();
      for (auto& v : old) v->removeFromSuperview();
      view->setFrameOrigin({0, 0});
      holder_->addSubview(view);
    }
  } else if (window_->contentView() != view) {
    // The dialog sizes its window to the panel.
    window_->setContentSize({view->frame().width, view->frame().height});
    window_->setContentView(view);
    window_->center();
  }
  window_->makeKeyAndOrderFront();
  panel_->restoreValuesAndReturnError(nullptr);
  panel_->willShow();
  showing_ = true;
  return true;
}

bool PanelHost::hide() {
  if (closed_ || !showing_) return false;
  // Cleared whatever the panel answers; the answer goes to the caller, who decides what it means.
  showing_ = false;
  return panel_->shouldHide();
}

// The closed test comes first in this and the next calls because closing sets the panel pointer to
// null.
bool PanelHost::save() { return !closed_ && panel_->saveValuesAndReturnError(nullptr); }

bool PanelHost::restore() { return !closed_ && panel_->restoreValuesAndReturnError(nullptr); }

cf::Ref<cf::Dictionary> PanelHost::summary() { return closed_ ? nullptr : panel_->summaryInfo(); }

bool PanelHost::shouldPrint() { return !closed_ && panel_->shouldPrint(); }

PanelHost::PrintOutcome PanelHost::print(const std::vector<std::string>& files) {
  PrintOutcome out;
  if (closed_) {
    out.message = "the print dialog is closed";
    return out;
  }
  // The panel is asked before anything is sent, so a refusal creates no job and shows no alert.
  if (!panel_->shouldPrint()) {
    out.refused = true;
    out.message = "the panel \"" + (panel_->panelName() ? panel_->panelName()->utf8() : std::string("?")) +
                  "\" refused printing";
    return out;
  }
  out.printed = dialog_->print(files, out.jobId, out.message, &out.notice);
  // A success shows the notice, a failure the message. A success without a notice ends here, and
  // the last alert text stays as it was.
  const std::string& detail = out.printed ? out.notice : out.message;
  if (detail.empty()) return out;
  const std::string title = out.printed ? "The job waits in the print queue." : "The document could not be printed.";
  lastAlert_ = title + " " + detail;
  auto alert = ui::Alert::alertWithMessageText(title, "OK", "", "", detail);
  alert->setAlertStyle(out.printed ? ui::AlertStyle::Informational : ui::AlertStyle::Warning);
  // A sheet, as the dialog shows its own errors; with no window on screen the message is only kept.
  if (window_ && window_->isVisible() && !window_->attachedSheet())
    alert->beginSheetModalForWindow(window_.get(), nullptr);
  return out;
}

void PanelHost::optionChanged(std::string_view keyword, std::string_view choice) {
  if (closed_) return;
  cf::Ref<cf::String> k = cf::String::create(keyword), c = cf::String::create(choice);
  panel_->PPDOptionKeyValueDidChange(k.get(), c.get());
}

void PanelHost::close(bool userCanceled) {
  if (closed_) return;
  // Set before the panel is called, so a close that comes back from the panel returns at once.
  closed_ = true;
  if (panel_) {
    // Only a panel that is on screen hears of the closing window, but terminate is called either
    // way.
    if (showing_) panel_->printWindowWillClose(userCanceled);
    showing_ = false;
    panel_->terminate();
  }
  if (holder_) {
    // The window is the panel set's; only this panel's view leaves it.
    std::vector<cf::Ref<ui::View>> shown = holder_->subviews();
    for (auto& v : shown) v->removeFromSuperview();
  } else if (window_) {
    // An attached sheet is ended before its window leaves the screen.
    if (ui::Window* sheet = window_->attachedSheet()) window_->endSheet(sheet);
    window_->orderOut();
    window_->setContentView(nullptr);
  }
  // The panels go before the entry, the entry before the bundle.
  panel_ = nullptr;
  panelObject_ = nullptr;
  panels_ = nullptr;
  entry_ = nullptr;
}

// This advances the shared main run loop, so timers of other panels move as well.
void PanelHost::tick(double seconds) { ui::RunLoop::main().advance(seconds); }

namespace {

// The rest starts after the blanks: "press  OK" gives "press" and "OK". An action of one word
// leaves the rest empty.
std::string firstWord(std::string_view action, std::string_view* rest) {
  size_t end = action.find_first_of(" \t");
  std::string word(action.substr(0, end));
  std::string_view r = end == std::string_view::npos ? std::string_view() : action.substr(end);
  while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
  if (rest) *rest = r;
  return word;
}

std::string unquote(std::string_view s) {
  // The size test keeps a lone quote mark, which is both first and last character, from being cut.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

bool equalFolded(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal would otherwise read past a shorter second
  // text. The casts are needed since tolower is undefined for negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "open NAME" is the press of the button that opens the sub-window NAME.
std::string rewriteOpen(std::string_view actions) {
  std::string out;
  for (const std::string& a : splitActions(actions)) {
    std::string_view rest;
    std::string word = firstWord(a, &rest);
    // "open Advanced; press OK" becomes "press Advanced" and "press OK", each on its own line.
    out += word == "open" ? "press " + std::string(rest) : a;
    out += '\n';
  }
  return out;
}

// "orientation NAME": the host turns the document's page (NAME portrait, landscape, reverse
// portrait, reverse landscape, or 1 to 4); 0 when NAME is none of them.
pc::PMOrientation orientationNamed(std::string_view name) {
  // The order must follow the numbers of the orientations: "reverse landscape" is at index 3 and
  // gives 4. The IPP order differs in its last two.
  static const char* const names[] = {"portrait", "landscape", "reverse portrait", "reverse landscape"};
  const std::string n = unquote(name);
  for (int i = 0; i < 4; ++i)
    if (equalFolded(n, names[i]) || n == std::to_string(i + 1)) return static_cast<pc::PMOrientation>(i + 1);
  return 0;
}

}  // namespace

// Splits at semicolons and line ends outside quotes, so the text press "a;b"; press OK gives two
// actions, not three. Quote marks stay in the action. A quote that is never closed makes the
// remainder one action.
std::vector<std::string> splitActions(std::string_view actions) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  auto flush = [&] {
    size_t b = cur.find_first_not_of(" \t\r");
    size_t e = cur.find_last_not_of(" \t\r");
    // Blank actions, as between two separators, are dropped.
    if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
    cur.clear();
  };
  for (char c : actions) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ';' || c == '\n')) {
      flush();
      continue;
    }
    cur += c;
  }
  // The last action has no separator after it.
  flush();
  return out;
}

bool PanelHost::runScript(std::string_view actionsIn, std::string& error) {
  // The host's own actions run between the runs of the input before and after them; a script
  // with a malformed action is refused before anything runs.
  std::vector<std::pair<std::string, pc::PMOrientation>> runs(1);
  // "press A; orientation landscape; press B" gives two runs: "press A" followed by landscape, and
  // "press B" followed by 0, which means no turn.
  for (const std::string& a : splitActions(actionsIn)) {
    std::string_view rest;
    if (firstWord(a, &rest) != "orientation") {
      runs.back().first += a + "\n";
      continue;
    }
    pc::PMOrientation o = orientationNamed(rest);
    if (!o) {
      error = "no orientation \"" + std::string(rest) + "\" (portrait, landscape, reverse portrait, reverse landscape)";
      return false;
    }
    runs.back().second = o;
    runs.emplace_back();
  }
  // The parsed actions are not used further; parsing here is just the check of every run before
  // the first one starts.
  std::vector<ui::InputAction> parsed;
  for (const auto& run : runs)
    if (!ui::ScriptedInput::parse(rewriteOpen(run.first), parsed, &error)) return false;
  // The input of a run goes first, then its turn, so later input meets the page already turned.
  for (const auto& [input, orientation] : runs) {
    if (!runInput(input, error)) return false;
    if (orientation && !dialog_->setOrientation(orientation)) {
      error = "the host could not turn the page";
      return false;
    }
  }
  return true;
}

bool PanelHost::runInput(std::string_view actionsIn, std::string& error) {
  ui::Application& app = ui::Application::shared();
  const std::string actions = rewriteOpen(actionsIn);
  // Happens when a script starts or ends with an orientation, or has two in a row.
  if (actions.empty()) return true;
  if (!app.script().enqueue(actions, &error)) return false;
  // The application's failure list is compared by length, so failures from earlier scripts are not
  // blamed on this one.
  size_t failuresBefore = app.failures().size();
  bool ran = app.runScript();
  std::vector<std::string> failures = app.failures();
  // Tested before the unfinished case, because a recorded failure says more than the general
  // message.
  if (failures.size() > failuresBefore) {
    error = failures.back();
    return false;
  }
  if (!ran) {
    error = "the script did not finish";
    return false;
  }
  return true;
}

// ---- PanelSet

std::vector<std::string> PanelSet::bundlesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  // With error codes instead of exceptions, a folder that cannot be read gives an empty list.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".plugin" && it->is_directory(ec)) out.push_back(it->path().string());
  // Directory order is unspecified; sorting gives the panels a stable order.
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

// The dialog's own strip above the panel: the panel pop-up.
constexpr double kPopUpStrip = 40;

// Carries the pop-up's selection to the set. It holds the set by plain pointer, which works
// because the set owns it. An index below 0, no selection, is ignored before the cast to an
// unsigned number.
class PopUpTarget final : public ui::Responder {
 public:
  explicit PopUpTarget(PanelSet* set) {
    registerAction("selectPanel:", [set](cf::Object* sender) {
      if (auto* p = dynamic_cast<ui::PopUpButton*>(sender); p && p->indexOfSelectedItem() >= 0)
        set->showPanel(static_cast<size_t>(p->indexOfSelectedItem()));
    });
  }
};

// Copies keywords and choices as strings, so later marking does not alter the snapshot. An option
// with no mark gets an empty choice, and losing a mark thus shows as a change.
std::vector<std::pair<std::string, std::string>> markedChoices(ppd_file_t* ppd) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!ppd) return out;
  for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
    ppd_choice_t* c = ppdFindMarkedChoice(ppd, o->keyword);
    out.emplace_back(o->keyword, c ? c->choice : "");
  }
  return out;
}

}  // namespace

std::unique_ptr<PanelSet> PanelSet::open(Dialog& dialog, const std::vector<std::string>& bundlePaths,
                                         std::string& error, cf::Ref<ui::Window>* alertWindow) {
  if (bundlePaths.empty()) {
    error = "no dialog-extension bundle to load";
    return nullptr;
  }
  std::unique_ptr<PanelSet> set(new PanelSet());
  set->dialog_ = &dialog;
  set->window_ = cf::make<ui::Window>(ui::Rect{0, 0, 660, 460}, ui::kTitledWindowMask);
  set->window_->setTitle("Print");
  set->holder_ = cf::make<ui::View>(ui::Rect{0, kPopUpStrip, 660, 420});
  set->popUp_ = cf::make<ui::PopUpButton>(ui::Rect{200, 9, 260, 22});
  set->popUp_->setIdentifier("Panel");
  set->target_ = cf::make<PopUpTarget>(set.get());
  set->popUp_->setTarget(set->target_.get());
  set->popUp_->setAction("selectPanel:");
  auto content = cf::make<ui::View>(ui::Rect{0, 0, 660, 460});
  content->addSubview(set->popUp_.get());
  content->addSubview(set->holder_.get());
  set->window_->setContentView(content.get());
  for (const std::string& path : bundlePaths) {
    std::unique_ptr<PanelHost> p = PanelHost::open(dialog, path, error, alertWindow);
    // One bundle that fails fails the whole set; the panels loaded so far are closed by the set's
    // destructor.
    if (!p) return nullptr;
    // Replaces the window that loading made, before anything is shown. With a holder set, the host
    // leaves the window's content to the set.
    p->window_ = set->window_;
    p->holder_ = set->holder_.get();
    set->panels_.push_back(std::move(p));
  }
  // Items are added in panel order, so an item's index is the panel's index; the pop-up's action
  // and scripts both rely on that.
  for (size_t i = 0; i < set->panels_.size(); ++i) set->popUp_->addItemWithTitle(set->panelName(i));
  // One panel is shown as it is, without a pop-up to choose it from.
  set->single_ = set->panels_.size() == 1;
  set->popUp_->setHidden(set->single_);
  // The baseline for later comparisons, taken once all panels are loaded and before the first is
  // shown.
  set->marks_ = markedChoices(dialog.ppd());
  set->popUp_->selectItemAtIndex(0);
  if (!set->panels_[0]->show()) {
    error = "the panel \"" + set->panelName(0) + "\" has no view";
    return nullptr;
  }
  set->layout(set->panels_[0]->panel().panelView());
  return set;
}

PanelSet::~PanelSet() { close(true); }

std::string PanelSet::panelName(size_t i) const {
  cf::Ref<cf::String> n = panels_.at(i)->panel().panelName();
  // An unnamed panel takes its bundle's file name: "/x/Foo.plugin" gives "Foo". Without a bundle
  // it is numbered from 1.
  if (n && !n->utf8().empty()) return n->utf8();
  rt::Bundle* b = panels_.at(i)->bundle();
  return b ? std::filesystem::path(b->path()).stem().string() : "Panel " + std::to_string(i + 1);
}

// Ignores case; of panels with equal names the first is found.
int PanelSet::find(std::string_view name) const {
  for (size_t i = 0; i < panels_.size(); ++i)
    if (equalFolded(panelName(i), name)) return static_cast<int>(i);
  return -1;
}

void PanelSet::layout(ui::View* view) {
  if (!view) return;
  const double strip = single_ ? 0 : kPopUpStrip;
  // With a pop-up the width is at least 480. A view of 400 by 300 then gives a set of 480 by 340,
  // strip included, and a pop-up 260 wide starts at (480 - 260) / 2 = 110.
  double w = single_ ? view->frame().width : std::max(view->frame().width, 480.0), h = view->frame().height;
  holder_->setFrame({0, strip, w, h});
  popUp_->setFrameOrigin({(w - popUp_->frame().width) / 2, popUp_->frame().y});
  // The view around pop-up and holder is the window's content at first, but may later sit inside a
  // larger one; the two cases are resized differently below.
  ui::View* own = holder_->superview();
  ui::View* root = window_->contentView();
  ui::Rect was = own->frame();
  own->setFrame({was.x, was.y, w, h + strip});
  if (root != own) {
    // The window's content wraps the panel set (the print buttons below it): what sits around
    // the set follows its new size, keeping to the bottom and right edges.
    double dw = w - was.width, dh = h + strip - was.height;
    for (const cf::Ref<ui::View>& v : root->subviews())
      if (v.get() != own) v->setFrameOrigin({v->frame().x + dw, v->frame().y + dh});
    ui::Rect r = root->frame();
    window_->setContentSize({r.width + dw, r.height + dh});
    root->setFrame({0, 0, r.width + dw, r.height + dh});
  } else {
    window_->setContentSize({w, h + strip});
    root->setFrame({0, 0, w, h + strip});
  }
  window_->center();
}

bool PanelSet::showPanel(size_t i) {
  if (closed_ || i >= panels_.size()) return false;
  // Choosing the panel already in front does nothing, so its unsaved input is not overwritten by a
  // restore.
  if (i == current_ && panels_[i]->isShowing()) return true;
  panels_[current_]->hide();
  // What the user typed stays when the panel comes back (showing restores from the settings).
  panels_[current_]->save();
  // Must run before the current index moves: the panel being left made the changes and is the one
  // skipped when the others are told.
  noticeOptionChanges();
  current_ = i;
  popUp_->selectItemAtIndex(static_cast<int64_t>(i));
  if (!panels_[i]->show()) return false;
  layout(panels_[i]->panel().panelView());
  return true;
}

void PanelSet::noticeOptionChanges() {
  if (closed_) return;
  auto now = markedChoices(dialog_->ppd());
  for (const auto& mark : now) {
    const std::string& keyword = mark.first;
    const std::string& choice = mark.second;
    auto was = std::find_if(marks_.begin(), marks_.end(), [&](const auto& m) { return m.first == keyword; });
    // With PageSize at Letter before and A4 now, the other panels hear of A4. A keyword missing
    // from the old snapshot counts as changed.
    if (was != marks_.end() && was->second == choice) continue;
    for (size_t j = 0; j < panels_.size(); ++j)
      if (j != current_) panels_[j]->optionChanged(keyword, choice);
  }
  // The others may have changed marks in turn; what they did is settled, not passed on again.
  marks_ = markedChoices(dialog_->ppd());
}

bool PanelSet::runScript(std::string_view actions, std::string& error) {
  std::string script;
  for (const std::string& a : splitActions(actions)) {
    std::string_view rest;
    if (firstWord(a, &rest) != "pane") {
      script += a + "\n";
      continue;
    }
    std::string name = unquote(rest);
    int i = find(name);
    if (i < 0) {
      error = "no panel \"" + name + "\"";
      return false;
    }
    // Switching goes through the pop-up as a user would do it. Names are looked up while the
    // script is built, so an unknown one stops it before any input runs.
    script += "choose Panel " + std::to_string(i) + "\n";
  }
  bool ok = current().runScript(script, error);
  // Done after a failed script too, since the steps before the failure may have changed marks.
  noticeOptionChanges();
  return ok;
}

bool PanelSet::save() {
  bool ok = true;
  // The call stands before "&& ok", so each panel saves even after another has failed.
  for (auto& p : panels_) ok = p->save() && ok;
  return ok;
}

bool PanelSet::shouldPrint() {
  bool ok = true;
  // Likewise each panel is asked, even after a refusal.
  for (auto& p : panels_) ok = p->shouldPrint() && ok;
  return ok;
}

void PanelSet::close(bool userCanceled) {
  if (closed_) return;
  closed_ = true;
  // The panels take their views out of the holder here, while the window still has its content.
  for (auto& p : panels_) p->close(userCanceled);
  panels_.clear();
  if (window_) {
    window_->orderOut();
    window_->setContentView(nullptr);
  }
}

}  // namespace host
