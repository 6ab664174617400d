/*
 * Runs a modal dialog over two stored preferences and can fill its controls from the printer. The
 * frame calls initialize first, which builds the control table, and then WindowOpen, which loads
 * the stored values and blocks until mCloseWindow stops the modal session. Button presses arrive
 * through actEvent. A read runs mThread on a worker that fills pWolSettingList and pAddressList
 * and queues its control changes for the main thread, so these records may be freed only after the
 * worker has finished. At print time shouldPrint works from the stored preferences, not from the
 * controls.
 */
#include "devdlg/wol_dialog.h"

#include <chrono>
#include <string>
#include <thread>

#include "base/core_strings.h"
#include "cf/number.h"
#include "controls/control_enable.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/feature_probes.h"
#include "device/sleep_release.h"
#include "graphics/image.h"
#include "runtime/class_registry.h"
#include "secret/secret_field.h"
#include "store/preferences.h"
#include "store/print_settings.h"
#include "sys/system.h"
#include "text/text_field.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace zt {

namespace {

// Requests from the worker must also be delivered while a modal session or event tracking runs;
// with the default mode alone they would wait until the dialog closed.
constexpr ui::ModeMask kAllModes = ui::kDefaultMode | ui::kModalPanelMode | ui::kEventTrackingMode;

// Null text empties the field, which callers use to clear it; an unconnected outlet is skipped.
void setText(ui::TextField* field, const cf::String* text) {
  if (field) field->setStringValue(text ? text : cf::str("").get());
}

void enable(ui::Control* c, bool on) {
  if (c) c->setEnabled(on);
}

}  // namespace

WakeOnLanDlg::WakeOnLanDlg() : WakeOnLanDlg(ui::Rect{0, 0, 440, 240}, ui::kTitledWindowMask) {}

// The actions are registered by selector name, so a UI description or the waiting sheet can reach
// these methods without knowing the class.
WakeOnLanDlg::WakeOnLanDlg(ui::Rect contentRect, uint32_t styleMask) : ui::Window(contentRect, styleMask) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
  registerAction("cancelAction:", [this](cf::Object* sender) { cancelAction(sender); });
  registerAction("callBecomeFirstResponder:", [this](cf::Object* sender) { callBecomeFirstResponder(sender); });
}

// The worker is stopped before the records go, because mThread fills them. If an alert is still
// up, the application gets its former delegate back and is not left pointing at a destroyed
// dialog.
WakeOnLanDlg::~WakeOnLanDlg() {
  if (workerActive_) cancelAction(nullptr);
  if (mDelegateSaved) ui::Application::shared().setDelegate(mDelegate);
  clearRecords();
  CTblRelease(&mCTLtableRef);
}

const char* WakeOnLanDlg::className() const {
  // The string is static so that the returned pointer stays valid after the call.
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// Builds the control table, then hides or restricts controls according to their records. The rows
// copy the outlet pointers as they stand, so outlets have to be connected before initialize; one
// connected later is not in the table.
void WakeOnLanDlg::mMakeCTLtable() {
  const CTLDefinition definitions[] = {
      {kWoLEnableID, oWoLEnable, kCtlKindCheckBox, cf::str("WoLEnable")},
      {kWoLDestMacAddrTitleID, oWoLDestMacAddrTitle, kCtlKindStaticText, cf::str("DestMacAddr")},
      {kWoLDestMacAddrID, oWoLDestMacAddr, kCtlKindUnicodeEditText, cf::str("DestMacAddr")},
      {kWoLAcquireDestMacAddrButtonID, oWoLAcquireDestMacAddrButton, kCtlKindPushButton, cf::str("AcquireMacAddr")},
      {kWoLMessageGroupID, oWoLMessageGroup, kCtlKindGroupBox, nullptr},
      {kWoLMessageIconID, oWoLMessageIcon, kCtlKindIcon, nullptr},
      {kWoLMessageTextID, oWoLMessageText, kCtlKindStaticText, cf::str("WoLMassage")},
      {kWoLSeparatorID, oWoLSeparator, kCtlKindSeparator, nullptr},
      {kWoLHelpButtonID, oWoLHelpButton, kCtlKindPushButton, nullptr},
      {kWoLResetButtonID, oWoLResetButton, kCtlKindPushButton, nullptr},
      {kWoLCancelButtonID, oWoLCancelButton, kCtlKindPushButton, nullptr},
      {kWoLOKButtonID, oWoLOKButton, kCtlKindPushButton, nullptr},
      {0, nullptr, 0, nullptr},
  };
  ZTSession* session = mPluginData.ZTSession;
  // Releasing first lets initialize run again without leaking the earlier table.
  CTblRelease(&mCTLtableRef);
  // The count of 12 leaves out the closing row with identifier 0, which only ends the loop below.
  CTblCreate(&mCTLtableRef, definitions, 12, mPluginData.PPD, mDialogDict.get(), session);
  for (const CTLDefinition& d : definitions) {
    if (!d.id) break;
    PDEControlData* record = PDEControlDataGetByID(mCTLtableRef, d.id);
    if (!record || !d.control) continue;
    bool hidden = !PDEControlDataInitEnable(record);
    // A secret typed into a plain field would be shown in the clear.
    if (isEditKind(d.kind) && d.key &&
        PDECoreIsEncryptionTargetArgument(d.key.get(), session) && !dynamic_cast<ui::SecureTextField*>(d.control))
      hidden = true;
    if (hidden) d.control->setHidden(true);
    // The typed address keeps to the field's rule (hexadecimal digits and separators).
    if (isEditKind(d.kind) && d.key)
      if (const TextInfo* info = PDEControlDataTextInfo(record)) ZTTextFieldSetTextRule(d.control, info);
  }
}

// The order matters: the table is built from mPluginData and mDialogDict, and mSetDefault looks up
// its record in that table. A null argument fails before anything is changed.
bool WakeOnLanDlg::initialize(PluginData* pluginData) {
  if (!pluginData) return false;
  mPluginData = *pluginData;
  ZTSession* session = mPluginData.ZTSession;
  mIsDispWakeupNotSettingMessage = 0;
  cf::String* product = PDECoreGetPPDProductNameArgument(session);
  // Without a product name there is no dictionary, and the table is then built with a null one.
  cf::Ref<cf::Dictionary> info =
      product ? MyPListCreateCustomInfoDictionary(product, cf::str("PrinterInfo").get(), session) : nullptr;
  // Takes its own reference to the inner dictionary, since the outer one is released when this
  // method returns.
  mDialogDict = info ? cf::Ref<cf::Dictionary>(info->getAs<cf::Dictionary>("WakeOnLan")) : nullptr;
  mIsAdmin = IsAdminPListWritable(product, PDECoreGetPrintQueueNameArgument(session)) ? 1 : 0;
  mMakeCTLtable();
  mUpdateMsg(nullptr);
  mSetDefault();
  return true;
}

bool WakeOnLanDlg::SetSubWindow(cf::Object* window, int32_t type) {
  if (type != 4) return false;
  // An object of another class makes the cast null, which clears any window set before and returns
  // false.
  mWaitingWindow = dynamic_cast<WaitingDlg*>(window);
  return mWaitingWindow != nullptr;
}

// Loads the stored values, creates fresh records for a printer read and stays in the modal loop
// until the dialog closes. The result is true however the user closed it.
bool WakeOnLanDlg::WindowOpen(cf::Object* /*opener*/, ui::Window* printDialog) {
  ZTSession* session = mPluginData.ZTSession;
  mPrintDialog = printDialog;
  // A print dialog that is itself a sheet is not taken as parent, so its window level is left
  // alone.
  mParentWindow = printDialog && !printDialog->isSheet() ? printDialog : nullptr;
  mUpdateMsg("MacAddressHintMessage");
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  // A key missing from the preferences leaves its control as it was, for example at the default
  // set by initialize.
  if (cf::String* mac = admin->getAs<cf::String>("DestMacAddr")) setText(oWoLDestMacAddr, mac);
  if (cf::String* on = admin->getAs<cf::String>("WoLEnable"))
    if (oWoLEnable) oWoLEnable->setState(on->compareCaseInsensitive(*cf::str("True")) == 0 ? 1 : 0);
  // Records left from an earlier opening are freed before their pointers are overwritten.
  clearRecords();
  pWolSettingList = CreateSnmpWolSettingStructArgument(session);
  pAddressList = CreateSnmpMacAddressStructArgument(session);

  center();
  makeKeyAndOrderFront();
  mUpdateWindow();
  // The parent sits one level lower while the dialog runs, for example 8 becomes 7.
  // becomeMainWindow may change it again meanwhile, so the saved level is put back, not just
  // raised by one.
  int64_t level = mParentWindow ? mParentWindow->level() : 0;
  if (mParentWindow) mParentWindow->setLevel(level - 1);
  ui::Application::shared().runModalForWindow(this);
  if (mParentWindow) mParentWindow->setLevel(level);
  return true;
}

// Derives the enabled state from administrator rights and the box. An administrator with the box
// off can use the box and Reset but not the address; without rights all of these are disabled. The
// acquire button is only ever switched off here, never on.
void WakeOnLanDlg::mUpdateWindow() {
  bool admin = mIsAdmin != 0;
  bool on = oWoLEnable && oWoLEnable->state() != 0;
  enable(oWoLResetButton, admin);
  enable(oWoLEnable, admin);
  enable(oWoLDestMacAddr, admin && on);
  enable(oWoLDestMacAddrTitle, admin && on);
  if (!admin) enable(oWoLAcquireDestMacAddrButton, false);
}

// A null key clears both text and picture; any other key shows its localised string with the hint
// icon.
void WakeOnLanDlg::mUpdateMsg(const char* key) {
  if (oWoLMessageIcon) oWoLMessageIcon->setHidden(false);
  if (!key) {
    setText(oWoLMessageText, nullptr);
    if (oWoLMessageIcon) oWoLMessageIcon->setImage(nullptr);
    return;
  }
  setText(oWoLMessageText, ZTCopyCoreString(mPluginData.ZTSession, key).get());
  if (!oWoLMessageIcon) return;
  oWoLMessageIcon->setImage(GetIconRefArgument(cf::str("Hint").get(), nullptr, nullptr).get());
}

// Changes the controls only; the stored preferences stay as they are until OK is pressed.
void WakeOnLanDlg::mSetDefault() {
  if (PDEControlData* record = PDEControlDataGetByID(mCTLtableRef, kWoLEnableID)) PDEControlDataSetDefault(record);
  setText(oWoLDestMacAddr, nullptr);
}

void WakeOnLanDlg::actEvent(cf::Object* sender) {
  // A null sender has to stop here, because it would compare equal to an unconnected outlet and
  // trigger that button's action.
  if (!sender) return;
  if (sender == oWoLOKButton) mEventOKButton();
  else if (sender == oWoLCancelButton) mEventCancelButton();
  else if (sender == oWoLResetButton) mEventResetButton();
  else if (sender == oWoLAcquireDestMacAddrButton) mEventAcquireDestMacAddrButton();
  else if (sender == oWoLEnable) mUpdateWindow();
}

// Checks and saves the settings, then closes. Without administrator rights nothing is checked or
// written. With the box off the address is saved as it stands, unverified.
void WakeOnLanDlg::mEventOKButton() {
  ZTSession* session = mPluginData.ZTSession;
  mUpdateMsg(nullptr);
  if (mIsAdmin) {
    bool on = oWoLEnable && oWoLEnable->state() != 0;
    if (on) {
      cf::Ref<cf::String> typed = oWoLDestMacAddr ? oWoLDestMacAddr->stringValue() : nullptr;
      cf::Ref<cf::String> edited = CreateEditedMacAddressStr(typed.get());
      cf::Ref<cf::String> alertText;
      // Only a result of 1 accepts the address. Otherwise the alert shows the reason, the field is
      // emptied and focused, and the early return keeps the dialog open with nothing saved.
      if (VerifyMacAddress(edited.get(), &alertText, session) != 1) {
        showAlertAndSetAppDelegate(alertText.get(), nullptr, nullptr);
        setText(oWoLDestMacAddr, nullptr);
        if (oWoLDestMacAddr) makeFirstResponder(oWoLDestMacAddr);
        return;
      }
      // The edited form goes back into the field because the save below reads the address from
      // there.
      setText(oWoLDestMacAddr, edited.get());
    }
    cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
    cf::Ref<cf::String> mac = oWoLDestMacAddr ? oWoLDestMacAddr->stringValue() : nullptr;
    if (mac) admin->set("DestMacAddr", mac);
    // Stored as text, not as a boolean, to match the comparison with "True" in WindowOpen.
    admin->set("WoLEnable", cf::str(on ? "True" : "False"));
    if (!WriteAdminPlistDictionaryArgument(session, admin.get())) sys::log("Wake-on-LAN settings not saved");
  }
  mCloseWindow();
}

// Nothing is written, so the next WindowOpen loads the stored values over abandoned edits.
void WakeOnLanDlg::mEventCancelButton() { mCloseWindow(); }

// The default may change the box, and the address field's enabled state depends on it, hence the
// update afterwards.
void WakeOnLanDlg::mEventResetButton() { mSetDefault(); mUpdateWindow(); }

// Nulling the pointers allows repeated calls: closing and the destructor both come here, and the
// second must not see freed records.
void WakeOnLanDlg::clearRecords() {
  ClearSnmpWolSettingStructArgument(pWolSettingList);
  pWolSettingList = nullptr;
  ClearSnmpMacAddressStructArgument(pAddressList);
  pAddressList = nullptr;
}

// Stops a running worker before freeing the records it writes to. Stopping the modal session is
// what lets WindowOpen return.
void WakeOnLanDlg::mCloseWindow() {
  if (workerActive_) cancelAction(nullptr);
  clearRecords();
  close();
  ui::Application::shared().stopModal();
}

void WakeOnLanDlg::mEventAcquireDestMacAddrButton() {
  // This reference keeps the dialog alive while the waiting session handles events, so the members
  // used afterwards are still valid.
  cf::Ref<WakeOnLanDlg> keep(this);
  // The worker reads the box's state as it was when the read began; toolkit objects are the
  // main thread's, and its control changes come back as main-thread requests.
  bool boxOn = oWoLEnable && oWoLEnable->state() != 0;
  // Returns only when the worker has finished and its queued changes have run, so the controls and
  // the alert flag below hold the final result.
  RunDeviceWorker(*this, mWaitingWindow, mCancel, workerActive_,
                  [keep, boxOn] { keep->mThread(cf::Boolean::get(boxOn)); });
  // The sheet is still on screen after the run and is taken down here, before an alert needs the
  // window for its own sheet.
  if (mWaitingWindow) {
    mWaitingWindow->orderOut();
    endSheet(mWaitingWindow);
  }
  mUpdateWindow();
  // The worker only sets this flag, since an alert belongs to the main thread. It is reset once
  // the alert is shown.
  if (mIsDispWakeupNotSettingMessage) {
    showAlertAndSetAppDelegate(ZTCopyCoreString(mPluginData.ZTSession, "WakeupNotSettingMessage").get(), nullptr, nullptr);
    mIsDispWakeupNotSettingMessage = 0;
  }
}

// Runs on the worker: asks the printer for its setting, puts the matching control changes into one
// closure and hands that to the main thread. It touches no control directly.
void WakeOnLanDlg::mThread(cf::Object* argument) {
  ZTSession* session = mPluginData.ZTSession;
  bool boxOn = argument == cf::Boolean::trueValue();
  (void)PDECoreSleepReleaseByMIB(session, mWaitingWindow, &mCancel);
  mIsDispWakeupNotSettingMessage = 0;
  std::function<void()> apply;
  // A result of 1 means the printer has the setting on, 0 means off, and anything else counts as a
  // failed read.
  switch (GetWakeOnLanSettingByMIB(session, pWolSettingList)) {
    case 1: {
      cf::Ref<cf::String> mac = CreateMacAddressByMIB(session, pAddressList);
      // Only a successful address read changes the box and address; if it fails, both keep their
      // contents and just the message changes.
      if (mac) {
        cf::Ref<cf::String> hint = ZTCopyCoreString(session, "MacAddressHintMessage");
        apply = [this, mac, hint] {
          if (oWoLEnable) oWoLEnable->setState(1);
          setText(oWoLDestMacAddr, mac.get());
          setText(oWoLMessageText, hint.get());
        };
      } else {
        cf::Ref<cf::String> failed = ZTCopyCoreString(session, "GetFiledMacMessage");
        apply = [this, failed] { setText(oWoLMessageText, failed.get()); };
      }
      break;
    }
    case 0:
      // With the box off there is nothing to correct. With it on, the box is cleared and the user
      // is told by an alert after the sheet has gone.
      if (boxOn) {
        mIsDispWakeupNotSettingMessage = 1;
        apply = [this] {
          if (oWoLEnable) oWoLEnable->setState(0);
        };
      }
      break;
    default: {
      cf::Ref<cf::String> failed = ZTCopyCoreString(session, "GetFiledMacMessage");
      apply = [this, failed] { setText(oWoLMessageText, failed.get()); };
    }
  }
  // The queued closure uses the raw this pointer, so it carries a reference that keeps the dialog
  // alive until it has run.
  cf::Ref<WakeOnLanDlg> keep(this);
  // Queued before the flag flips, so the main thread runs it before it reads the result.
  if (apply) ui::Application::shared().performOnMainThread([keep, apply] { apply(); }, kAllModes);
  // Once the flag says finished, the main thread may free the records, so they must not be used
  // after this line.
  MibCancelFinish(mCancel);
  // Wakes the waiting sheet's session so that it sees the flag; the session ends on the main
  // thread, never from here.
  ui::Application::shared().performOnMainThread([] {}, kAllModes);
}

void WakeOnLanDlg::cancelAction(cf::Object* /*sender*/) {
  CancelDeviceWorker(mCancel);
}

std::optional<bool> WakeOnLanDlg::shouldPrint() {
  mSetAdminPlistToJobTicket();
  return true;
}

// Copies from the stored preferences. A missing address adds no item, while a missing switch is
// written as "False", so the ticket states it either way.
void WakeOnLanDlg::mSetAdminPlistToJobTicket() {
  ZTSession* session = mPluginData.ZTSession;
  if (!session) return;
  pc::PMPrintSettings settings = nullptr;
  if (ZTGetPrintSettings(session, &settings) != 0 || !settings) return;
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  cf::Ref<cf::String> domain = cf::str(kWoLTicketDomain);
  if (cf::String* mac = admin->getAs<cf::String>("DestMacAddr"))
    (void)ZTPrintSettingsSetItem(settings, domain.get(), cf::str("DestMacAddr").get(), mac, false);
  cf::Object* on = admin->get("WoLEnable");
  (void)ZTPrintSettingsSetItem(settings, domain.get(), cf::str("WoLEnable").get(),
                               on ? on : cf::str("False").get(), false);
}

void WakeOnLanDlg::showAlertAndSetAppDelegate(const cf::String* message, const cf::String* informativeText,
                                              const cf::String* cancelString) {
  ui::Application& app = ui::Application::shared();
  // The delegate is saved only once. If a second alert came while the first was up, saving again
  // would record this dialog as its own predecessor and the original would be lost.
  if (!mDelegateSaved) {
    mDelegate = app.delegate();
    mDelegateSaved = true;
    app.setDelegate(this);
  }
  mAlert = ui::Alert::alertWithMessageText(message ? message->utf8() : "", "",
                                           cancelString ? cancelString->utf8() : "", "",
                                           informativeText ? informativeText->utf8() : "");
  mAlert->setAlertStyle(ui::AlertStyle::Critical);
  // The callback holds its own reference, because mAlert is replaced when another alert is shown.
  cf::Ref<ui::Alert> alert = mAlert;
  mAlert->beginSheetModalForWindow(this, [this, alert](int64_t code) { alertDidEnd(alert.get(), code, nullptr); });
}

// Gives the application its former delegate back, then reapplies the key equivalents and window
// levels, as the Return key was dropped when the dialog lost key status.
void WakeOnLanDlg::alertDidEnd(ui::Alert* /*alert*/, int64_t /*returnCode*/, void* /*contextInfo*/) {
  if (mDelegateSaved) ui::Application::shared().setDelegate(mDelegate);
  mDelegate = nullptr;
  mDelegateSaved = false;
  becomeMainWindow();
}

// Brings back the hint, which OK clears and a printer read may replace.
void WakeOnLanDlg::callBecomeFirstResponder(cf::Object* /*sender*/) { mUpdateMsg("MacAddressHintMessage"); }

// Assigns Return to OK and Escape to Cancel, and keeps the parent one level below the dialog so
// that it cannot cover it.
void WakeOnLanDlg::becomeMainWindow() {
  ui::Window::becomeMainWindow();
  if (oWoLOKButton) oWoLOKButton->setKeyEquivalent("\r");
  if (oWoLCancelButton) oWoLCancelButton->setKeyEquivalent("\x1b");
  setLevel(ui::kModalPanelWindowLevel);
  if (mParentWindow) mParentWindow->setLevel(ui::kModalPanelWindowLevel - 1);
}

// Only Return is given up; Escape stays with Cancel.
void WakeOnLanDlg::resignKeyWindow() {
  ui::Window::resignKeyWindow();
  if (oWoLOKButton) oWoLOKButton->setKeyEquivalent("");
}

// Stops the worker before releasing the table and dictionary. The records are left to mCloseWindow
// and the destructor.
bool WakeOnLanDlg::terminate() {
  if (workerActive_) cancelAction(nullptr);
  CTblRelease(&mCTLtableRef);
  mDialogDict = nullptr;
  return true;
}

void registerWakeOnLanDialogClass(rt::Registry& registry) {
  using B = rt::ClassBuilder<WakeOnLanDlg>;
  B b(rt::frameworkClassName(WakeOnLanDlg::kPlainClassName), ui::Window::kClassName);
  // Deduces the outlet's type from the member pointer, so each line below needs only the name, the
  // framework class and the field.
  auto out = [&b](const char* name, const char* cls, auto field) {
    using U = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<WakeOnLanDlg&>().*field)>>;
    b.outlet<U>(name, cls, [field](WakeOnLanDlg& d, U* v) { d.*field = v; });
  };
  out("oWoLEnable", ui::Button::kClassName, &WakeOnLanDlg::oWoLEnable);
  out("oWoLDestMacAddrTitle", ui::TextField::kClassName, &WakeOnLanDlg::oWoLDestMacAddrTitle);
  out("oWoLDestMacAddr", ui::TextField::kClassName, &WakeOnLanDlg::oWoLDestMacAddr);
  out("oWoLAcquireDestMacAddrButton", ui::Button::kClassName, &WakeOnLanDlg::oWoLAcquireDestMacAddrButton);
  out("oWoLMessageGroup", ui::View::kClassName, &WakeOnLanDlg::oWoLMessageGroup);
  out("oWoLMessageIcon", ui::ImageView::kClassName, &WakeOnLanDlg::oWoLMessageIcon);
  out("oWoLMessageText", ui::TextField::kClassName, &WakeOnLanDlg::oWoLMessageText);
  out("oWoLSeparator", ui::View::kClassName, &WakeOnLanDlg::oWoLSeparator);
  out("oWoLHelpButton", ui::Button::kClassName, &WakeOnLanDlg::oWoLHelpButton);
  out("oWoLResetButton", ui::Button::kClassName, &WakeOnLanDlg::oWoLResetButton);
  out("oWoLCancelButton", ui::Button::kClassName, &WakeOnLanDlg::oWoLCancelButton);
  out("oWoLOKButton", ui::Button::kClassName, &WakeOnLanDlg::oWoLOKButton);
  // These names are the selectors the class announces; the three action names must match those
  // registered in the constructor.
  b.selectors({"initialize:", "WindowOpen:PrintDialog:", "SetSubWindow:Type:", "terminate", "actEvent:",
               "cancelAction:", "mThread:", "shouldPrint", "callBecomeFirstResponder:", "becomeMainWindow",
               "resignKeyWindow"});
  b.add(registry);
}

}  // namespace zt
