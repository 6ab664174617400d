/*
 * Runs a modal window of controls over the print dialog and lets Cancel undo what was changed in
 * it. initialize comes first, since it makes the ZTComWin object that nearly every control
 * operation is forwarded to; SpInitControls then gets the control table from it. willShow loads
 * the values, takes a snapshot and blocks in the modal loop, while becomeMainWindow finishes the
 * opening from inside that loop. SpCloseWindow saves or restores, then stops the loop so that
 * willShow can return the result. After terminate the forwarding methods do nothing or answer null
 * or 0.
 */
#include "panel/sub_window.h"

#include <string>

#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "controls/control_text_check.h"
#include "controls/control_values.h"
#include "printcore/print_settings.h"
#include "runtime/class_registry.h"
#include "store/preferences.h"
#include "store/ticket.h"
#include "ui/alert.h"
#include "ui/button.h"

namespace zt {

namespace {

// A view that is not a button reads as 0, so a window without a save or don't-show box behaves as
// if the box were unchecked.
int32_t checkBoxState(ui::View* v) {
  auto* b = ui::as<ui::Button>(v);
  return b ? static_cast<int32_t>(b->state()) : 0;
}

void setCheckBoxState(ui::View* v, int32_t state) {
  if (auto* b = ui::as<ui::Button>(v)) b->setState(state);
}

void setKeyEquivalent(ui::View* v, const char* key) {
  if (auto* b = ui::as<ui::Button>(v)) b->setKeyEquivalent(key);
}

bool isEditKind(uint32_t kind) { return kind == kCtlKindEditText || kind == kCtlKindUnicodeEditText; }
// Kinds whose value is a state or a choice index.
bool isValueKind(uint32_t kind) {
  return kind == kCtlKindCheckBox || kind == kCtlKindPopupButton || kind == kCtlKindRadioGroup ||
         kind == kCtlKindDataBrowser;
}

// The next window up the chain of windows opened over one another.
ui::Window* parentOf(ui::Window* w) {
  // Only a ZTChildWindow can name its parent; the walk ends at the first window of another type.
  auto* child = dynamic_cast<ZTChildWindow*>(w);
  return child ? child->mParentWindow() : nullptr;
}

// A misconfigured chain could loop; no real one is this deep.
constexpr int kMaxParentChain = 64;

}  // namespace

// Both constructors register the action, so controls can reach actEvent whichever way the window
// was made.
ZTSubWindow::ZTSubWindow() { registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); }); }

ZTSubWindow::ZTSubWindow(ui::Rect contentRect, uint32_t styleMask) : ui::Window(contentRect, styleMask) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
}

ZTSubWindow::~ZTSubWindow() {
  // A window that goes away with its alert still open must not stay the application's delegate.
  auto& app = ui::Application::shared();
  if (hasDelegate_ && app.delegate() == this) app.setDelegate(mDelegate);
}

const char* ZTSubWindow::className() const {
  // Static, so the pointer handed out stays valid after the call returns.
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// ---- operations

void ZTSubWindow::initialize(const PluginData* pluginData, cf::String* groupKey, void* userData,
                             ui::Window** printDialog) {
  // Takes effect once. A call with null data leaves the flag clear, so a later call with data can
  // still succeed.
  if (mmUIinitFlag || !pluginData) return;
  if (!mmComWin) mmComWin = ZTComWin::create();
  mmComWin->setObject(this, groupKey);
  mmUIinitFlag = 1;
  // The address of the caller's pointer is kept, not the window itself: willShow reads it at
  // opening time and sees the dialog that is current then. The pointer variable must therefore
  // outlive its use here.
  mmPrintDialog = printDialog;
  mmPluginData = *pluginData;
  // ZTComWin is given the address of this window's own copy, not of the caller's record.
  mmComWin->initialize(&mmPluginData, userData, false);
  for (ui::WindowButton kind : {ui::WindowButton::Close, ui::WindowButton::Miniaturize, ui::WindowButton::Zoom,
                                ui::WindowButton::Toolbar, ui::WindowButton::DocumentIcon})
    if (ui::Button* b = standardWindowButton(kind)) {
      // Closing has to go through SpCloseWindow, which saves or restores the values and ends the
      // modal loop, so the title bar offers no other way out.
      b->setEnabled(false);
      b->setHidden(true);
    }
  setShowsResizeIndicator(false);
}

// Answers 0 when the don't-show box suppresses the window, 1 after OK and 2 after Cancel.
// Otherwise it returns only when the modal loop has ended.
int32_t ZTSubWindow::willShow(ui::Window* parent, bool useDontShow) {
  mmParentWindow = nullptr;
  mmBackupVal[0] = checkBoxState(oSaveControl);
  mmBackupVal[1] = checkBoxState(oDontShowControl);
  // Tested before anything is loaded, so a suppressed window leaves its controls untouched.
  if (useDontShow && oDontShowControl && mmBackupVal[1] != 0) return 0;

  // State 1 means opening but not yet main; becomeMainWindow moves it to 2 and does its one-time
  // work then.
  mmOpenState = 1;
  // A print dialog that is itself a sheet is not taken as parent. The parent then stays null and
  // becomeMainWindow leaves all window levels alone.
  if (!parent && mmPrintDialog && *mmPrintDialog && !(*mmPrintDialog)->isSheet()) parent = *mmPrintDialog;
  mmParentWindow = parent;

  ZTSession* session = mmPluginData.ZTSession;
  // The order counts: the user preferences are loaded on top of the ticket's values.
  loadValues(PDECoreGetPrintSettingZTDictionary(session), kZTContainerTicket, false);
  if (cf::Ref<pc::PrintSettings> prefs = CreateUserPlistZTDictionaryArgument(session))
    loadValues(prefs.get(), kZTContainerUserPreference, false);

  // The snapshot Cancel returns to.
  tmpConfigDict = pc::PrintSettings::create();
  if (tmpConfigDict && mmComWin) mmComWin->saveValues(tmpConfigDict.get(), kZTContainerTicket);
  // Besides the dictionary, the values are noted control by control; becomeMainWindow takes this
  // second record again once the subclass has prepared the window.
  keepOpeningValues();

  center();
  int64_t parentLevel = parent ? parent->level() : 0;
  // A parent above level 0 steps down while this window runs: one at level 8 is set to 7 and gets
  // 8 back after the loop, whatever becomeMainWindow set in between. A parent at level 0 is not
  // moved.
  if (parentLevel != 0) parent->setLevel(parentLevel - 1);
  CMPreWillShow();
  // Blocks until SpCloseWindow calls stopModal; mmCloseResult is set by then.
  ui::Application::shared().runModalForWindow(this);
  if (parentLevel != 0) parent->setLevel(parentLevel);
  return mmCloseResult ? 1 : 2;
}

// Replaces any earlier record. Edit fields are kept as text and state or choice controls as a
// number, both under the control's id; rows without a control and other kinds are passed over.
void ZTSubWindow::keepOpeningValues() {
  openingValues_.clear();
  for (int32_t i = 0; i < PDEControlDataTblGetCount(mmCTLtableRef); ++i) {
    PDEControlData* r = PDEControlDataGetByIndex(mmCTLtableRef, i);
    if (!r || !r->control) continue;
    if (isEditKind(r->kind)) {
      auto* c = ui::as<ui::Control>(r->control);
      cf::Ref<cf::String> text = c ? c->stringValue() : nullptr;
      // A missing text is recorded as an empty string, so restoring clears the field.
      openingValues_.push_back({r->id, 0, text ? text : cf::str("")});
    } else if (isValueKind(r->kind)) {
      int32_t value = PDEControlDataGetIntValue(r, true);
      // A negative value is not recorded, and restoring then leaves that control as it is.
      if (value >= 0) openingValues_.push_back({r->id, value, nullptr});
    }
  }
}

void ZTSubWindow::restoreOpeningValues() {
  for (const OpeningValue& v : openingValues_) {
    // Looked up again by id, not by a kept pointer; an id that is no longer in the table is
    // skipped.
    PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, v.id);
    if (!r) continue;
    if (isEditKind(r->kind)) {
      if (auto* c = ui::as<ui::Control>(r->control)) c->setStringValue(v.text.get());
      // The view and its control record both get the text, so that they agree when the values are
      // saved.
      PDEControlDataSetEditTextString(r, v.text.get());
    } else {
      PDEControlDataSetIntValue(r, v.value, true);
      PDEControlDataUpdateSetting(r);
      // State and choice values go to the ticket here, while edit text waits for the save in
      // SpCloseWindow.
      UpdateTicketWithPDEControl(r, mmPluginData.ZTSession);
    }
  }
}

void ZTSubWindow::becomeMainWindow() {
  ui::Window::becomeMainWindow();
  // First activation only. Without this state an activation after an alert would record the user's
  // edits as the opening values, and Cancel would no longer undo them.
  if (mmOpenState == 1) {
    mmOpenState = 2;
    CMWillShow();
    UIUpdate(true);
    // What the user first sees is what Cancel gives back.
    keepOpeningValues();
  }
  // Return and Escape work these two buttons only while the window is active; resignKeyWindow
  // takes them away again.
  setKeyEquivalent(oEnterKey, "\r");
  setKeyEquivalent(oESCKey, "\x1b");
  if (!mmParentWindow) return;
  const int64_t modal = ui::windowLevelForKey(ui::WindowLevelKey::ModalPanel);
  setLevel(modal);
  ui::Window* before = this;
  ui::Window* w = mmParentWindow;
  // Steps the windows underneath down one level each: with a modal level of 8 the parent gets 7
  // and its own parent 6. The walk stops at a window on level 0, at this window if the chain leads
  // back to it, or at the depth limit.
  for (int i = 1; w && w != this && w->level() != 0 && i <= kMaxParentChain; ++i) {
    w->setLevel(modal - i);
    // Each window is placed below the one before it, which keeps the whole chain in order.
    w->orderWindow(ui::WindowOrderingMode::Below, before);
    before = w;
    w = parentOf(w);
  }
}

void ZTSubWindow::resignKeyWindow() {
  ui::Window::resignKeyWindow();
  setKeyEquivalent(oEnterKey, "");
  setKeyEquivalent(oESCKey, "");
  ui::Window* before = this;
  ui::Window* w = mmParentWindow;
  // Only the stacking order is renewed here; the levels stay as becomeMainWindow left them.
  for (int i = 0; w && w != this && i < kMaxParentChain; ++i) {
    // Ordering brings a window on screen: leave closed ones closed.
    if (w->isVisible()) w->orderWindow(ui::WindowOrderingMode::Below, before);
    before = w;
    w = parentOf(w);
  }
}

// Arrives while this window is the application's delegate, a role SpShowAlertAndSetAppDelegate
// gives it for the time an alert is open.
void ZTSubWindow::applicationDidResignActive(ui::Notification* /*n*/) { resignKeyWindow(); }

int32_t ZTSubWindow::UIUpdate(bool cst) { return mmComWin ? mmComWin->UIUpdate(false, cst) : 0; }

void ZTSubWindow::actEvent(cf::Object* sender) {
  // ZTComWin may clear this to suppress the refresh; a window that is not on screen is not
  // refreshed either.
  bool update = true;
  if (mmComWin) mmComWin->actEvent(ui::as<ui::View>(sender), &update);
  if (update && isVisible()) UIUpdate(true);
}

bool ZTSubWindow::saveValues(pc::PrintSettings* store, int32_t type) {
  // The hook decides: false or no answer means nothing is written. The method still returns true,
  // so its result does not tell whether values were saved.
  if (CMPreSaveValues(type).value_or(false) && mmComWin) mmComWin->saveValues(store, type);
  return true;
}

bool ZTSubWindow::loadValues(pc::PrintSettings* store, int32_t type, bool couldBePreset) {
  if (mmComWin) mmComWin->loadValues(store, type, couldBePreset);
  return true;
}

void ZTSubWindow::summary(cf::MutableArray* titles, cf::MutableArray* values, bool indentOn) {
  if (mmComWin) mmComWin->summary(titles, values, indentOn ? 1 : 0);
}

void ZTSubWindow::PPDOptionKeyValueDidChange(const cf::String* keyword, const cf::String* choice) {
  if (mmComWin) mmComWin->PPDOptionKeyValueDidChange(keyword, choice, false);
}

void ZTSubWindow::terminate() {
  // The hook runs first, while ZTComWin and the control table can still be used.
  CMTerminate();
  if (mmComWin) {
    mmComWin->terminate();
    mmComWin = nullptr;
  }
  // The table came from ZTComWin, so the pointer is dropped along with it.
  mmCTLtableRef = nullptr;
}

void ZTSubWindow::alertDidEnd(ui::Alert* /*alert*/, int64_t returnCode, cf::String* contextInfo) {
  // Only the low byte of the code is passed on, read as signed: 1 stays 1, 255 becomes -1.
  CMAlertEnd(static_cast<int32_t>(static_cast<int8_t>(returnCode)), contextInfo);
  if (hasDelegate_) ui::Application::shared().setDelegate(mDelegate);
  mDelegate = nullptr;
  hasDelegate_ = false;
  // Restores the levels and the key equivalents. The opening hook is not repeated, because the
  // state is already 2 once the window has been main.
  becomeMainWindow();
}

cf::Ref<cf::String> ZTSubWindow::summaryName() {
  std::optional<cf::Ref<cf::String>> title = CMWindowTitle();
  return title ? *title : nullptr;
}

// ---- default hooks

std::optional<bool> ZTSubWindow::CMIsSavePreference(bool* /*clearFirst*/) { return false; }
bool ZTSubWindow::CMIsLoadPreference(pc::PrintSettings* /*store*/) { return false; }

bool ZTSubWindow::CMIsLoadJobTicket(pc::PrintSettings* store, bool preset) {
  // False only for a preset whose store contains the key; a null store or an ordinary ticket is
  // loaded.
  return !(preset && store && ZTDictionaryContainsKey(store, "IsPresetCustom"));
}

std::optional<bool> ZTSubWindow::CMIsCommomSaveJobTicket() { return true; }

bool ZTSubWindow::CMLoadValueIfPresetFromID(int32_t /*id*/, bool* ifLoad) {
  if (ifLoad) *ifLoad = false;
  return true;
}

bool ZTSubWindow::CMSetSaveControlID(int32_t* saveID, int32_t* dontShowID) {
  // Zero means there is no such box, and SpInitControls then skips the lookup.
  if (saveID) *saveID = 0;
  if (dontShowID) *dontShowID = 0;
  return true;
}

bool ZTSubWindow::CMSetHintInfo(PDEControlData** /*helpStatic*/, PDEControlData** /*helpIcon*/) { return true; }

std::optional<cf::Ref<cf::String>> ZTSubWindow::CMWindowTitle() { return cf::str(title()); }

// ---- services

CTbl* ZTSubWindow::SpInitControls(const CTLDefinition* definitions, int32_t enterKeyID, int32_t escKeyID) {
  // The table is built once; a later call reuses it and looks up the buttons again. Before
  // initialize there is no ZTComWin to build it, and the answer is null.
  if (mmComWin && !mmCTLtableRef) mmCTLtableRef = mmComWin->InitControls(definitions, mmPluginData.keyTable);
  if (!mmCTLtableRef) return nullptr;
  if (PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, enterKeyID)) oEnterKey = r->control;
  if (PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, escKeyID)) oESCKey = r->control;
  int32_t saveID = 0, dontShowID = 0;
  CMSetSaveControlID(&saveID, &dontShowID);
  if (saveID != 0)
    if (PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, saveID)) oSaveControl = r->control;
  if (dontShowID != 0)
    if (PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, dontShowID)) oDontShowControl = r->control;
  return mmCTLtableRef;
}

void ZTSubWindow::SpCloseWindow(bool ok) {
  mmCloseResult = ok ? 1 : 0;
  ZTSession* session = mmPluginData.ZTSession;
  if (!ok) {
    // The dictionary goes in first and the opening values after it, since those were taken later,
    // when the subclass had prepared the window. The two boxes come last, from the states read
    // before willShow loaded anything.
    if (tmpConfigDict && mmComWin) mmComWin->loadValues(tmpConfigDict.get(), kZTContainerTicket, false);
    restoreOpeningValues();
    setCheckBoxState(oSaveControl, mmBackupVal[0]);
    setCheckBoxState(oDontShowControl, mmBackupVal[1]);
    UIUpdate(true);
  } else {
    cf::Ref<pc::PrintSettings> prefs = CreateUserPlistZTDictionaryArgument(session);
    if (prefs && mmComWin) {
      mmComWin->saveValues(prefs.get(), kZTContainerUserPreference);
      (void)WriteUserPlistZTDictionaryArgument(session, prefs.get());
    }
  }
  // Done after Cancel too, so that the restored values replace what the edits had put in the
  // ticket, provided CMPreSaveValues agrees.
  if (pc::PrintSettings* ticket = PDECoreGetPrintSettingZTDictionary(session)) saveValues(ticket, kZTContainerTicket);
  tmpConfigDict = nullptr;
  openingValues_.clear();
  close();
  // Ends the loop willShow is waiting in. It comes last, when the values are settled and the
  // window is closed.
  ui::Application::shared().stopModal();
}

void ZTSubWindow::SpShowAlertAndSetAppDelegate(const cf::String* message, const cf::String* informativeText,
                                               const cf::String* cancelString) {
  auto& app = ui::Application::shared();
  // The flag, not a null test, tells whether the delegate was taken, because the earlier one may
  // have been null. It also keeps a second alert from recording this window as its own
  // predecessor.
  if (!hasDelegate_) {
    mDelegate = app.delegate();
    hasDelegate_ = true;
    app.setDelegate(this);
  }
  std::string cancel = cancelString ? cancelString->utf8() : std::string();
  cf::Ref<ui::Alert> alert = ui::Alert::alertWithMessageText(message ? message->utf8() : std::string(), std::string(),
                                                             cancel, std::string(),
                                                             informativeText ? informativeText->utf8() : std::string());
  alert->setAlertStyle(ui::AlertStyle::Critical);
  cf::Ref<cf::String> context(const_cast<cf::String*>(cancelString));
  // The handler holds references to the window and the cancel text, so both last until the alert
  // is answered, which is after this method has returned.
  cf::Ref<ZTSubWindow> self(this);
  ui::Alert* raw = alert.get();
  alert->beginSheetModalForWindow(this, [self, raw, context](int64_t code) {
    self->alertDidEnd(raw, code, context.get());
  });
}

std::optional<bool> ZTSubWindow::SpValidateEdit(int32_t id, const cf::String* labelKey,
                                                const cf::String* cancelString) {
  PDEControlData* r = PDEControlDataGetByID(mmCTLtableRef, id);
  // Accepts Unicode edit fields only; an unknown id or any other kind, plain edit text included,
  // answers false.
  if (!r || r->kind != kCtlKindUnicodeEditText) return false;
  cf::Ref<cf::String> label = labelKey ? SpLocalizedString(labelKey) : nullptr;
  PDEControlDataUpdateSetting(r);
  cf::Ref<cf::String> message;
  int32_t result = PDEControlDataCheckTextEx(r, label.get(), nullptr, mmPluginData.ZTSession, &message);
  if (result == kZTTextValid) return true;
  // Text that is too long is shortened and accepted, without an alert.
  if (result == kZTTextTooLong) {
    (void)PDEControlDataRoundText(r);
    return true;
  }
  // Other failures are refused only if there is both a label and a message to show; otherwise the
  // text passes.
  if (labelKey && message) {
    // Returns without waiting for the user, whose answer reaches the subclass later through
    // CMAlertEnd.
    SpShowAlertAndSetAppDelegate(nullptr, message.get(), cancelString);
    return false;
  }
  return true;
}

cf::Ref<cf::String> ZTSubWindow::SpLocalizedString(const cf::String* key) {
  return mmComWin ? mmComWin->LocalizedString(key) : nullptr;
}

cf::Ref<cf::String> ZTSubWindow::SpEncode(const cf::String* key, const cf::String* value) {
  return mmComWin ? mmComWin->Encode(key, value) : nullptr;
}

cf::Ref<cf::String> ZTSubWindow::SpDecode(const cf::String* key, const cf::String* value) {
  return mmComWin ? mmComWin->Decode(key, value) : nullptr;
}

void ZTSubWindow::SpSetDefault() {
  if (mmComWin) mmComWin->SetDefault(true);
}

cf::Ref<cf::Object> ZTSubWindow::SpCTLKeyValue(int32_t id, bool alias) {
  return mmComWin ? mmComWin->CTLGetKeyValue(id, alias) : nullptr;
}

void ZTSubWindow::SpCTLSetKeyValue(int32_t id, const cf::String* value) {
  if (mmComWin) mmComWin->CTLSetKeyValue(id, value);
}

void ZTSubWindow::SpCTLUpdateTicket(int32_t id) {
  if (mmComWin) mmComWin->CTLUpdateTicket(id);
}

void ZTSubWindow::SpCTLSetDefaultString(int32_t id, const cf::String* string) {
  if (mmComWin) mmComWin->CTLSetDefaultString(id, string);
}

void ZTSubWindow::SpCTLRebuildPopup(int32_t id) {
  if (mmComWin) mmComWin->CTLRebuildPopup(id);
}

void ZTSubWindow::SpCTLRefreshPPDAndPopup(int32_t id) {
  if (mmComWin) mmComWin->CTLRefreshPPDAndPopup(id);
}

// Null before initialize and after terminate, so callers must test it.
cf::Dictionary* ZTSubWindow::SpGetDialogDictOfPlist() { return mmComWin ? mmComWin->DialogDictOfPlist() : nullptr; }

void ZTSubWindow::SpReLoadJobTicketAndPreferences() {
  if (mmComWin) mmComWin->ReLoadJobTicketAndPreferences();
}

}  // namespace zt
