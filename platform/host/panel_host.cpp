#include "host/panel_host.h"

#include "cf/array.h"
#include "cf/string.h"
#include "host/host_dialog.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/run_loop.h"
#include "ui/scripted_input.h"
#include "ui/view.h"
#include "ui/window.h"

namespace host {

namespace {

cf::Ref<ui::Window> printWindow() {
  auto w = cf::make<ui::Window>(ui::Rect{0, 0, 660, 460}, ui::kTitledWindowMask);
  w->setTitle("Print");
  return w;
}

// The print window with the failure in an alert sheet; the sheet ends when its button is pressed.
cf::Ref<ui::Window> failureAlert(const std::string& bundlePath, const std::string& reason) {
  cf::Ref<ui::Window> w = printWindow();
  auto alert = cf::make<ui::Alert>();
  std::string name = bundlePath.substr(bundlePath.find_last_of('/') + 1);
  alert->setMessageText("\"" + name + "\" cannot show its options.");
  // The file by its name: the folders it is in would crowd the reason out.
  std::string text = reason;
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
  if (!host && alertWindow) *alertWindow = failureAlert(bundlePath, error);
  return host;
}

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
  auto* plugIn = dynamic_cast<pc::PDEPlugIn*>(entry.get());
  if (!plugIn) {
    error = "the principal class \"" + bundle->principalClassName() + "\" is not a dialog-extension entry";
    return nullptr;
  }
  plugIn->initWithBundle(bundle.get());
  cf::Ref<cf::String> type = cf::String::create(pc::kPrintDialogPanelType);
  cf::Ref<cf::Array> panels = plugIn->PDEPanelsForType(type.get(), dialog.callback());
  cf::Object* first = panels && panels->count() > 0 ? panels->at(0) : nullptr;
  auto* panel = dynamic_cast<pc::PDEPanel*>(first);
  if (!panel) {
    error = "the bundle offers no panel for the print dialog";
    return nullptr;
  }
  if (cf::Ref<cf::String> why = panel->panelError()) {
    error = why->utf8();
    panel->terminate();
    return nullptr;
  }
  std::unique_ptr<PanelHost> host(new PanelHost());
  host->dialog_ = &dialog;
  host->bundle_ = std::move(bundle);
  host->entry_ = std::move(entry);
  host->panels_ = std::move(panels);
  host->panelObject_ = cf::Ref<cf::Object>(first);
  host->panel_ = panel;
  host->window_ = printWindow();
  return host;
}

PanelHost::~PanelHost() { close(true); }

bool PanelHost::show() {
  if (closed_) return false;
  ui::View* view = panel_->panelView();
  if (!view) return false;
  if (window_->contentView() != view) {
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
  showing_ = false;
  return panel_->shouldHide();
}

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
  if (!panel_->shouldPrint()) {
    out.refused = true;
    out.message = "the panel \"" + (panel_->panelName() ? panel_->panelName()->utf8() : std::string("?")) +
                  "\" refused printing";
    return out;
  }
  out.printed = dialog_->print(files, out.jobId, out.message, &out.notice);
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
  closed_ = true;
  if (panel_) {
    if (showing_) panel_->printWindowWillClose(userCanceled);
    showing_ = false;
    panel_->terminate();
  }
  if (window_) {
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

void PanelHost::tick(double seconds) { ui::RunLoop::main().advance(seconds); }

bool PanelHost::runScript(std::string_view actions, std::string& error) {
  ui::Application& app = ui::Application::shared();
  if (!app.script().enqueue(actions, &error)) return false;
  size_t failuresBefore = app.failures().size();
  bool ran = app.runScript();
  std::vector<std::string> failures = app.failures();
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

}  // namespace host
