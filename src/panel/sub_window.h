// A modal window opened from a pane (for example from the summary outline of its setting
// groups). It owns a common window engine and mostly forwards to it; what it adds is the modal
// run with its Cancel restore, OK's write to the user preference file, text checks with an alert
// sheet, and the window levels that keep it above the print dialog.
//
// Opening (willShow) loads the values from the ticket and the user preferences and keeps a
// snapshot in a scratch print-settings object; Cancel returns to the snapshot, OK also writes the
// user preference file; both save into the ticket. willShow returns once SpCloseWindow ended the
// modal run.
//
// By default a sub-window keeps its values when the host applies a preset this system saved
// ("IsPresetCustom" in the store) and returns every control to its default for any other preset.
// Hooks the base calls on the subclass are optional (see com_win.h): CMWillShow (first display),
// CMPreWillShow (just before the modal run), CMAlertEnd, CMTerminate. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cf/array.h"
#include "cf/string.h"
#include "core/core_context.h"
#include "diag/list_widgets.h"
#include "panel/com_win.h"
#include "ui/application.h"
#include "ui/window.h"

namespace ui {
class Alert;
class Control;
}
struct CTbl;
struct CTLDefinition;

namespace zt {

// A window opened over another: the level walk of a sub-window follows these links up to the
// print dialog.
class ZTChildWindow {
 public:
  virtual ~ZTChildWindow() = default;
  // The window it was opened over, or null.
  virtual ui::Window* mParentWindow() const = 0;
};

class ZTSubWindow : public ui::Window,
                    public ZTComWinOwner,
                    public ZTSummaryWindow,
                    public ZTChildWindow,
                    public ui::ApplicationDelegate {
 public:
  static constexpr const char* kPlainClassName = "ZTSubWindow";
  ZTSubWindow();
  ZTSubWindow(ui::Rect contentRect, uint32_t styleMask);
  ~ZTSubWindow() override;
  const char* className() const override;

  // ---- operations the panel and the panes call
  // Once: nothing when already initialised or without a record. printDialog is the address of
  // the panel's print-dialog field, read at each opening.
  void initialize(const PluginData* pluginData, cf::String* groupKey, void* userData, ui::Window** printDialog);
  // Runs the window modally over the parent (null: the print dialog's window, unless that is a
  // sheet). 0 not shown (useDontShow and the do-not-show box is on), 1 closed with OK, 2 cancelled.
  int32_t willShow(ui::Window* parent, bool useDontShow) override;
  void becomeMainWindow() override;
  void resignKeyWindow() override;
  ui::Window* mParentWindow() const override { return mmParentWindow; }
  void applicationDidResignActive(ui::Notification* n) override;
  // The engine's update without the hint reset (0 without an engine).
  int32_t UIUpdate(bool cst) override;
  // The action the bundle connects its controls to.
  void actEvent(cf::Object* sender);
  // Saves only when CMPreSaveValues answers true.
  bool saveValues(pc::PrintSettings* store, int32_t type) override;
  bool loadValues(pc::PrintSettings* store, int32_t type, bool couldBePreset) override;
  void summary(cf::MutableArray* titles, cf::MutableArray* values, bool indentOn) override;
  void PPDOptionKeyValueDidChange(const cf::String* keyword, const cf::String* choice) override;
  // CMTerminate, then the engine's end (which calls CMTerminate once more).
  void terminate() override;
  // The end of the alert sheet: code as a signed 8-bit value, context the cancel string.
  void alertDidEnd(ui::Alert* alert, int64_t returnCode, cf::String* contextInfo);
  // The entry title of the summary outline: CMWindowTitle's answer.
  cf::Ref<cf::String> summaryName() override;

  // ---- default answers to the engine's hooks
  std::optional<bool> CMIsSavePreference(bool* clearFirst) override;
  bool CMIsLoadPreference(pc::PrintSettings* store) override;
  bool CMIsLoadJobTicket(pc::PrintSettings* store, bool preset) override;
  std::optional<bool> CMIsCommomSaveJobTicket() override;
  bool CMLoadValueIfPresetFromID(int32_t id, bool* ifLoad) override;
  bool CMSetSaveControlID(int32_t* saveID, int32_t* dontShowID) override;
  bool CMSetHintInfo(PDEControlData** helpStatic, PDEControlData** helpIcon) override;
  // Also a service: checks the text of the 'eutx' field; false only when it failed and, with a
  // label key, the message was shown. Always answers (the engine passes no label key).
  std::optional<bool> SpValidateEdit(int32_t id, const cf::String* labelKey, const cf::String* cancelString) override;

  // ---- the base's own hooks with default answers
  virtual std::optional<bool> CMPreSaveValues(int32_t /*type*/) { return true; }
  // The window's own title.
  virtual std::optional<cf::Ref<cf::String>> CMWindowTitle();
  virtual std::optional<bool> CMSubWindowIsAdminDlg() { return false; }

  // ---- hooks the base calls on the subclass; optional (false: not answered)
  virtual bool CMWillShow() { return false; }
  virtual bool CMPreWillShow() { return false; }
  virtual bool CMAlertEnd(int32_t /*returnCode*/, cf::String* /*cancelString*/) { return false; }

  // ---- hooks the panel sends to its panes; optional
  bool CMSetSubWindow(cf::String* /*groupKey*/, ZTSubWindow* /*window*/) override { return false; }
  std::optional<bool> CMIsPaneSavePreference() override { return std::nullopt; }

  // ---- services for the subclasses
  // Builds the control table once (call it from CMMakeCTLtable) and finds the Return and Escape
  // buttons and the save / do-not-show check boxes; the table, or null.
  CTbl* SpInitControls(const CTLDefinition* definitions, int32_t enterKeyID, int32_t escKeyID);
  // Ends the modal run: OK writes the user preference file; Cancel returns to the opening values.
  // Both save into the ticket.
  void SpCloseWindow(bool ok);
  // A critical alert sheet on this window; the informative text is shown as it stands.
  void SpShowAlertAndSetAppDelegate(const cf::String* message, const cf::String* informativeText,
                                    const cf::String* cancelString);
  cf::Ref<cf::String> SpLocalizedString(const cf::String* key);
  cf::Ref<cf::String> SpEncode(const cf::String* key, const cf::String* value);
  cf::Ref<cf::String> SpDecode(const cf::String* key, const cf::String* value);
  void SpSetDefault();
  cf::Ref<cf::Object> SpCTLKeyValue(int32_t id, bool alias);
  void SpCTLSetKeyValue(int32_t id, const cf::String* value);
  void SpCTLUpdateTicket(int32_t id);
  void SpCTLSetDefaultString(int32_t id, const cf::String* string);
  void SpCTLRebuildPopup(int32_t id);
  void SpCTLRefreshPPDAndPopup(int32_t id);
  // Borrowed.
  cf::Dictionary* SpGetDialogDictOfPlist();
  void SpReLoadJobTicketAndPreferences() override;

  // Fields in the order of the published record.
  cf::Ref<ZTComWin> mmComWin;
  int8_t mmUIinitFlag = 0;
  int8_t mmShowFlag = 0;
  PluginData mmPluginData{};
  cf::Ref<pc::PrintSettings> tmpConfigDict;
  CTbl* mmCTLtableRef = nullptr;  // the engine's
  int8_t mmCloseResult = 0;
  ui::Window* mmParentWindow = nullptr;  // not retained
  int32_t mmParentWindowCount = 0;
  ui::Window** mmPrintDialog = nullptr;
  int32_t mmOpenState = 0;
  ui::View* oEnterKey = nullptr;         // borrowed from the content
  ui::View* oESCKey = nullptr;
  ui::ApplicationDelegate* mDelegate = nullptr;
  ui::View* oSaveControl = nullptr;
  ui::View* oDontShowControl = nullptr;
  int32_t mmBackupVal[2] = {0, 0};

 private:
  bool hasDelegate_ = false;  // mDelegate is kept (it may be null)
  // What each control showed when the window opened, for Cancel: the snapshot store holds only
  // what the ticket holds, not plain check boxes or the texts of edit fields.
  struct OpeningValue {
    int32_t id;
    int32_t value;
    cf::Ref<cf::String> text;
  };
  std::vector<OpeningValue> openingValues_;
  void keepOpeningValues();
  void restoreOpeningValues();
};

}  // namespace zt
