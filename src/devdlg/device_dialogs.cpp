/*
 * Implements the modal windows around a printer's device information: the main device window, its
 * version and connection-setting windows, and a waiting sheet. DeviceInfoDlg is the centre:
 * initialize() fills the device block and control table, SetSubWindow() attaches the other
 * windows, WindowOpen() runs the modal loop and terminate() undoes the set-up. Reading the device
 * happens on a worker thread while the main thread runs the waiting sheet, and the two meet
 * through one flag, mCancel. The last part registers the classes, outlets and selectors by name
 * with the runtime registry.
 */
#include "devdlg/device_dialogs.h"

#include "base/core_strings.h"
#include "devdlg/wol_dialog.h"

#include <chrono>
#include <string>
#include <thread>

#include "controls/control_enable.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/feature_probes.h"
#include "device/detail.h"
#include "device/device_picture.h"
#include "device/ping.h"
#include "device/printer_address.h"
#include "device/sleep_release.h"
#include "device/wake_on_lan.h"
#include "diag/list_widgets.h"
#include "graphics/image.h"
#include "ppd/ppd_encoding.h"
#include "ppd/ppd_lookup.h"
#include "runtime/class_registry.h"
#include "secret/admin_secrets.h"
#include "secret/secret_field.h"
#include "store/preferences.h"
#include "store/print_settings.h"
#include "text/text_field.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace zt {

namespace {

constexpr uint32_t kDialogStyle = ui::kTitledWindowMask;
// Modes in which the worker's wake-up call may be delivered. The modal panel mode has to be among
// them because the waiting sheet is running a modal session at that moment.
constexpr ui::ModeMask kAllModes = ui::kDefaultMode | ui::kModalPanelMode | ui::kEventTrackingMode;

// Turns raw PPD bytes into a string using the encoding found for that PPD. Null text gives an
// empty string. The encoding is value-initialised first, so decoding gets a defined value even if
// the lookup writes nothing.
cf::Ref<cf::String> ppdText(ppd_file_t* ppd, const char* text) {
  if (!text) return cf::str("");
  TextEncoding encoding{};
  GetCFStringEncodingFromPPD(ppd, &encoding);
  return decodePPDText(text, encoding, ppd ? ppd->lang_version : nullptr);
}

// Null text clears the field, and a null field is ignored, so callers need not check whether an
// outlet was connected.
void setText(ui::TextField* field, const cf::String* text) {
  if (field) field->setStringValue(text ? text : cf::str("").get());
}

void hide(ui::View* v, bool hidden = true) {
  if (v) v->setHidden(hidden);
}

}  // namespace

// ---------------------------------------------------------------- WaitingDlg

WaitingDlg::WaitingDlg() : WaitingDlg(ui::Rect{0, 0, 360, 100}, kDialogStyle) {}

WaitingDlg::WaitingDlg(ui::Rect contentRect, uint32_t styleMask) : ui::Window(contentRect, styleMask) {
  // The handlers capture the raw window pointer, so they may run only while this window exists.
  // The strings are the names by which senders reach the methods.
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
  registerAction("updateMessage:", [this](cf::Object* text) { updateMessage(text); });
}

// terminate() releases the same field, so this may be the second release of the table.
WaitingDlg::~WaitingDlg() { CTblRelease(&mCTLtableRef); }

const char* WaitingDlg::className() const {
  // The string is static because the returned pointer must outlive the call; it is built on the
  // first call and then reused. The other className() methods here work the same way.
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// Prepares the sheet's text and control table. It may be run again: the earlier table is released
// before a new one is made. A missing PPD or "Wait" section does not make it fail, and the result
// is true in either case.
bool WaitingDlg::initWindow(ZTSession* session) {
  mZTSession = session;
  setText(outTxtLabel, ZTCopyCoreString(session, "WaitMessage").get());
  cf::Ref<cf::Dictionary> info =
      MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), cf::str("PrinterInfo").get(), session);
  mDialogDict = info ? cf::Ref<cf::Dictionary>(info->getAs<cf::Dictionary>("Wait")) : nullptr;
  const CTLDefinition definitions[] = {
      {kWaitMessageTextID, outTxtLabel, kCtlKindStaticText, nullptr},
      {kWaitCancelButtonID, outCancelButton, kCtlKindPushButton, cf::str("Cancel")},
      {0, nullptr, 0, nullptr},
  };
  CTblRelease(&mCTLtableRef);
  ppd_file_t* ppd = nullptr;
  // A non-zero status discards whatever was written to the pointer, so the table is built without
  // a PPD and FreePPDReference() below runs only for a reference that was really obtained.
  if (GetPPDReference(session, &ppd) != 0) ppd = nullptr;
  // The count 3 includes the terminating zero row, so it must grow together with the array above.
  CTblCreate(&mCTLtableRef, definitions, 3, ppd, mDialogDict.get(), session);
  if (mCTLtableRef) CTblUISetByPPD(mCTLtableRef, ppd, nullptr, session);
  if (ppd) FreePPDReference(ppd);
  return true;
}

void WaitingDlg::updateMessage(cf::Object* text) {
  // The text arrives as a plain object because this is also an action; anything that is not a
  // string leaves the label unchanged.
  if (auto* s = cf::dyn<cf::String>(text)) setText(outTxtLabel, s);
}

// Names the action and the receiver for the Cancel button. RunDeviceWorker() sets them before the
// sheet is shown, so a click finds its target.
void WaitingDlg::setCancelSelector(std::string selector, ui::Responder* object) {
  mSelector = std::move(selector);
  mObject = object;
}

void WaitingDlg::actEvent(cf::Object* sender) {
  // Ignores other senders and a sheet without a target. For a device read the call goes to the
  // owner's "cancelAction:", which stops the worker.
  if (sender && sender == outCancelButton && mObject && !mSelector.empty())
    mObject->performAction(mSelector, sender);
}

bool WaitingDlg::terminate() {
  CTblRelease(&mCTLtableRef);
  // With the target gone, a late click on Cancel does nothing.
  mObject = nullptr;
  return true;
}

// ---------------------------------------------------------------- VersionDlg

VersionDlg::VersionDlg() : VersionDlg(ui::Rect{0, 0, 400, 260}, kDialogStyle) {}

VersionDlg::VersionDlg(ui::Rect contentRect, uint32_t styleMask) : ui::Window(contentRect, styleMask) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
}

const char* VersionDlg::className() const {
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// The subclass needs its own override to report its own registered name; the window's behaviour
// comes from VersionDlg.
const char* Version2Dlg::className() const {
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// Fills the fields and then blocks in the modal loop until actEvent() stops it. A null deviceInfo
// is accepted: the session is then null and the logo is left as it was.
bool VersionDlg::WindowOpen(ui::Window* opener, DeviceViewInfoBlock* deviceInfo, ui::Window* printDialog) {
  mParentWindow = opener;
  mPrintDialog = printDialog;
  mDeviceInfo = deviceInfo;
  ZTSession* session = deviceInfo ? deviceInfo->session : nullptr;

  if (oDevwVerLogoPict && deviceInfo) {
    cf::Ref<cf::URL> logo;
    if (DeviceViewGetVersionPictPath(deviceInfo, &logo) == 0 && logo)
      if (cf::Ref<gfx::Image> image = gfx::loadImage(logo->path())) oDevwVerLogoPict->setImage(image.get());
  }
  if (oDevwVerProductNameText) setText(oDevwVerProductNameText, CreateNickNameCFStringFromPPDArgument(session).get());
  if (oDevwVerPkgVersionNumberText) setText(oDevwVerPkgVersionNumberText, cf::str(kPackageVersion).get());
  if (oDevwVerPpdVersionNumberText) setText(oDevwVerPpdVersionNumberText, GetPpdVersionArgument(session).get());
  // Pairs each notice field with the key of its text, so a further notice needs just one more row
  // here.
  const std::pair<ui::TextField*, const char*> notices[] = {
      {oDevwVerNotice1Text, "VersionNotice1"}, {oDevwVerNotice2Text, "VersionNotice2"}, {oDevwVerNotice3Text, "VersionNotice3"}};
  for (const auto& [field, key] : notices)
    if (field) setText(field, ZTCopyCoreString(session, key).get());

  // fOpen is 1 exactly while the modal loop below runs.
  fOpen = 1;
  center();
  makeKeyAndOrderFront();
  ui::Application::shared().runModalForWindow(this);
  fOpen = 0;
  return true;
}

void VersionDlg::actEvent(cf::Object* sender) {
  if (sender && sender == oDevwVerOkButton) {
    close();
    // Makes runModalForWindow() in WindowOpen() return; closing the window alone is not what ends
    // that loop.
    ui::Application::shared().stopModal();
  }
}

void VersionDlg::becomeMainWindow() {
  ui::Window::becomeMainWindow();
  // Return is bound to OK only while this window is the main one. It can stand above the device
  // window, which binds Return to its own OK button, and resignMainWindow() gives the key up
  // again.
  if (oDevwVerOkButton) oDevwVerOkButton->setKeyEquivalent("\r");
}

void VersionDlg::resignMainWindow() {
  ui::Window::resignMainWindow();
  if (oDevwVerOkButton) oDevwVerOkButton->setKeyEquivalent("");
}

// ---------------------------------------------------------------- SettingDlg

SettingDlg::SettingDlg() : SettingDlg(ui::Rect{0, 0, 420, 220}, kDialogStyle) {}

SettingDlg::SettingDlg(ui::Rect contentRect, uint32_t styleMask) : ui::Window(contentRect, styleMask) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
}

SettingDlg::~SettingDlg() { CTblRelease(&mCTLtableRef); }

const char* SettingDlg::className() const {
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// Has to run before WindowOpen() and actEvent(), since both take their session from the copy of
// the plug-in data made here. Null data is refused with false and changes nothing.
bool SettingDlg::initialize(PluginData* pluginData) {
  if (!pluginData) return false;
  mPluginData = *pluginData;
  ZTSession* session = mPluginData.ZTSession;
  cf::Ref<cf::Dictionary> info =
      MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), cf::str("PrinterInfo").get(), session);
  mDialogDict = info ? cf::Ref<cf::Dictionary>(info->getAs<cf::Dictionary>("AcquireInfoSetting")) : nullptr;
  const CTLDefinition definitions[] = {
      {kSettingURLValueID, oURLValueLabelText, kCtlKindStaticText, cf::str("AcquireDeviceURL")},
      {kSettingIPValueID, oIPValueLabelText, kCtlKindStaticText, cf::str("AcquireDeviceIP")},
      {kSettingCommunityID, oReadCommunityEditText, kCtlKindEditText, cf::str("AcquireCommunity")},
      {0, nullptr, 0, nullptr},
  };
  CTblRelease(&mCTLtableRef);
  // The count 4 covers three controls and the terminating row.
  CTblCreate(&mCTLtableRef, definitions, 4, mPluginData.PPD, mDialogDict.get(), session);
  for (const CTLDefinition& d : definitions) {
    // The zero id marks the end of the array, so the terminator is not looked up as a control.
    if (!d.id) break;
    PDEControlData* record = PDEControlDataGetByID(mCTLtableRef, d.id);
    // A control without a table record or without a connected outlet is left as it is.
    if (!record || !d.control) continue;
    bool hidden = !PDEControlDataInitEnable(record);
    // A secret typed into a plain field would be shown in the clear.
    if (d.kind == kCtlKindEditText && PDECoreIsEncryptionTargetArgument(d.key.get(), session) &&
        !dynamic_cast<ui::SecureTextField*>(d.control))
      hidden = true;
    if (hidden) d.control->setHidden(true);
  }
  return true;
}

// Reads the address, device URI and community string anew at each opening, hides what has no
// value, and blocks until OK ends the modal loop.
bool SettingDlg::WindowOpen(ui::Window* opener, DeviceViewInfoBlock* deviceInfo, ui::Window* printDialog) {
  mParentWindow = opener;
  mPrintDialog = printDialog;
  mDeviceInfo = deviceInfo;
  ZTSession* session = mPluginData.ZTSession;

  cf::Ref<cf::String> address = CopyIPAddressLpdOrBonjour(session, GetConnectionType(session));
  cf::Ref<cf::URL> uri = device::copyDeviceURI(session);
  cf::Ref<cf::String> community = MyCopyCommunityKeyArgument(session);
  bool reachable = PDECoreCheckIPAddress(session) == 1;
  if (!uri) hide(oURLTitleLabelText);
  // The address row needs both a known address and a check result of 1. An address that fails the
  // check is therefore hidden, although its text is still filled in below.
  if (!reachable || !address) {
    hide(oIPTitleLabelText);
    hide(oIPValueLabelText);
  }
  // The temporary string lives until the end of this statement, so the raw pointer stays valid
  // throughout the setText() call.
  setText(oURLValueLabelText, uri ? cf::str(uri->string()).get() : nullptr);
  setText(oIPValueLabelText, address.get());
  setText(oReadCommunityEditText, community.get());

  center();
  makeKeyAndOrderFront();
  ui::Application::shared().runModalForWindow(this);
  return true;
}

void SettingDlg::actEvent(cf::Object* sender) {
  if (!sender) return;
  ZTSession* session = mPluginData.ZTSession;
  if (sender == oOKButton) {
    // An unconnected field counts as empty input.
    cf::Ref<cf::String> typed = oReadCommunityEditText ? oReadCommunityEditText->stringValue() : cf::str("");
    cf::Ref<cf::String> key = MyCopyCustomEncryptionKeyArgument(session);
    // The typed text is encoded with the custom key before it goes into the admin dictionary. The
    // name "AcquireCommunity" is the same one initialize() gives the edit field and the one it is
    // stored under, so these must change together.
    cf::Ref<cf::String> stored =
        MyCFStringCreateCopyWithEncodeArgument(cf::str("AcquireCommunity").get(), typed.get(), key.get(), session);
    if (cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session)) {
      // When encoding yields nothing, an empty string is stored and not the typed text.
      admin->set("AcquireCommunity", stored ? stored : cf::str(""));
      (void)WriteAdminPlistDictionaryArgument(session, admin.get());
    }
    close();
    ui::Application::shared().stopModal();
  } else if (sender == oResetButton) {
    // Empties the field only; the stored value changes when OK is pressed afterwards.
    setText(oReadCommunityEditText, nullptr);
  }
}

bool SettingDlg::terminate() {
  CTblRelease(&mCTLtableRef);
  return true;
}

// ---------------------------------------------------------------- DeviceInfoDlg

DeviceInfoDlg::DeviceInfoDlg() : DeviceInfoDlg(ui::Rect{0, 0, 520, 460}, kDialogStyle) {}

DeviceInfoDlg::DeviceInfoDlg(ui::Rect contentRect, uint32_t styleMask) : ui::Window(contentRect, styleMask) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
  // RunDeviceWorker() hands this selector to the waiting sheet by name, so the two strings must
  // stay equal.
  registerAction("cancelAction:", [this](cf::Object* sender) { cancelAction(sender); });
}

// terminate() returns at once if it has already run, so an explicit call before destruction does
// no harm.
DeviceInfoDlg::~DeviceInfoDlg() { terminate(); }

const char* DeviceInfoDlg::className() const {
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// Builds the table that ties control ids to outlets. It reads the plug-in data and
// mDeviceInfo.dictEntry, which is why initialize() copies the one and calls DeviceViewInit() on
// the other first.
void DeviceInfoDlg::makeControlTable() {
  const CTLDefinition definitions[] = {
      {kDevwPrinterNameTextID, oDevwPrinterNameText, kCtlKindStaticText, nullptr},
      {kDevwSeparator1ID, oDevwSeparator1, kCtlKindSeparator, nullptr},
      {kDevwImagePictID, oDevwImagePict, kCtlKindPicture, nullptr},
      {kDevwOptTextID, oDevwOptText, kCtlKindStaticText, nullptr},
      {kDevwOptDataBrowserID, oDevwOptDataBrowser, kCtlKindDataBrowser, nullptr},
      {kDevwOptionInfoButtonID, oDevwOptionInfoButton, kCtlKindPushButton, cf::str("AcquireDeviceInfo")},
      {kDevwPaperSourceGroupID, oDevwPaperSourceGroup, kCtlKindGroupBox, nullptr},
      {kDevwPapreSourceTextID, oDevwPapreSourceText, kCtlKindStaticText, nullptr},
      {kDevwOutputTrayGroupID, oDevwOutputTrayGroup, kCtlKindGroupBox, nullptr},
      {kDevwOutputTrayTextID, oDevwOutputTrayText, kCtlKindStaticText, nullptr},
      {kDevwMsgAreaGroupID, oDevwMsgAreaGroup, kCtlKindGroupBox, nullptr},
      {kDevwMsgAreaTextID, oDevwMsgAreaText, kCtlKindStaticText, nullptr},
      {kDevwMsgAreaIconID, oDevwMsgAreaIcon, kCtlKindIcon, nullptr},
      {kDevwSeparator2ID, oDevwSeparator2, kCtlKindSeparator, nullptr},
      {kDevwHelpButtonID, oDevwHelpButton, kCtlKindPushButton, nullptr},
      {kDevwAcquireInfoButtonID, oDevwAcquireInfoButton, kCtlKindPushButton, cf::str("AcquireInfoSetting")},
      {kDevwWakeOnLanButtonID, oDevwWakeOnLanButton, kCtlKindPushButton, cf::str("WoLSetting")},
      {kDevwAdvancedSettingButtonID, oDevwAdvancedSettingButton, kCtlKindPushButton, nullptr},
      {kDevwVersionButtonID, oDevwVersionButton, kCtlKindPushButton, nullptr},
      {kDevwOKButtonID, oDevwOKButton, kCtlKindPushButton, nullptr},
      {0, nullptr, 0, nullptr},
  };
  CTblRelease(&mCTLtableRef);
  // The count 21 is the twenty controls above plus the terminating row; a new control needs it
  // raised by one.
  CTblCreate(&mCTLtableRef, definitions, 21, mPluginData.PPD, mDeviceInfo.dictEntry.get(), mPluginData.ZTSession);
}

// The order matters: plug-in data, device block, control table, then the table's address in the
// device block. The hiding of buttons below already looks controls up in that table.
bool DeviceInfoDlg::initialize(PluginData* pluginData) {
  if (!pluginData) return false;
  mPluginData = *pluginData;
  (void)DeviceViewInit(&mDeviceInfo, mPluginData.ZTSession);
  makeControlTable();
  mDeviceInfo.CTLtableRef = mCTLtableRef;
  if (!PDEControlDataInitEnableByTblID(mCTLtableRef, kDevwOptionInfoButtonID)) hide(oDevwOptionInfoButton);
  if (!PDEControlDataInitEnableByTblID(mCTLtableRef, kDevwAcquireInfoButtonID)) hide(oDevwAcquireInfoButton);
  if (mDeviceInfo.versionType == 0) hide(oDevwVersionButton);
  if (oDevwOptDataBrowser) {
    // The list is given this window as data source and delegate; terminate() takes both back
    // before the device data goes.
    oDevwOptDataBrowser->setDataSource(this);
    oDevwOptDataBrowser->setDelegate(this);
    // The option column draws the warning icon beside the option's text.
    if (ui::TableColumn* cate = oDevwOptDataBrowser->tableColumnWithIdentifier("cate")) {
      auto cell = cf::make<IconedCell>();
      cell->setIconFont(ui::Font::systemFont(11));
      cell->setOwner(oDevwOptDataBrowser);
      cate->setDataCell(cell.get());
    }
  }
  // Set last, because WindowOpen(), becomeMainWindow(), resignKeyWindow() and terminate() use it
  // as proof that the device data is there.
  initialized_ = true;
  return true;
}

// Attaches a helper window, after initialize(), since the device block's type fields decide what
// is accepted. With versionType 2, a kSubWindowVersion window is ignored and a kSubWindowVersion2
// window is kept. An ignored window still returns true; only an unknown type returns false.
bool DeviceInfoDlg::SetSubWindow(cf::Object* window, int32_t type) {
  switch (type) {
    case kSubWindowVersion:
      if (mDeviceInfo.versionType == 1) mVersionWindow = window;
      break;
    case kSubWindowVersion2:
      if (mDeviceInfo.versionType == 2) mVersionWindow = window;
      break;
    case kSubWindowWaiting:
      mWaitingWindow = dynamic_cast<WaitingDlg*>(window);
      break;
    case kSubWindowSnmp:
      // An unsuitable type stores null, and WindowOpen() then hides the matching button. The
      // Wake-on-LAN case below follows the same rule.
      mAcquireInfoWindow = mDeviceInfo.snmpType == 1 ? window : nullptr;
      break;
    case kSubWindowWoL:
      mWakeOnLanWindow = mDeviceInfo.WoLType == 1 ? window : nullptr;
      break;
    default:
      return false;
  }
  // Renewed at each accepted call so that the device block does not keep an outdated version
  // window.
  mDeviceInfo.ver_window = versionWindow();
  return true;
}

// Null when no version window was attached or the object has another class; openVersion() then
// does nothing.
VersionDlg* DeviceInfoDlg::versionWindow() const { return dynamic_cast<VersionDlg*>(mVersionWindow); }

void DeviceInfoDlg::reloadList() {
  if (oDevwOptDataBrowser) oDevwOptDataBrowser->reloadData();
}

// The button that reads the device is usable only when the address check returns 1. Runs at the
// first activation after opening and again after the Wake-on-LAN dialog.
void DeviceInfoDlg::enableAcquireByAddress() {
  if (PDEControlData* button = PDEControlDataGetByID(mCTLtableRef, kDevwOptionInfoButtonID))
    PDEControlDataSetEnabled(button, PDECoreCheckIPAddress(mPluginData.ZTSession) == 1);
}

bool DeviceInfoDlg::WindowOpen(cf::Object* /*opener*/, ui::Window* printDialog) {
  if (!initialized_) return false;
  mPrintDialog = printDialog;
  // A print dialog that is itself a sheet is not taken as parent, so its level and stacking order
  // are left alone.
  mParentWindow = printDialog && !printDialog->isSheet() ? printDialog : nullptr;

  (void)DeviceViewCreateInstallableOptionGroup(&mDeviceInfo);
  // State 1 asks the next becomeMainWindow() to do the work needed once per opening; it then moves
  // to 2. It must be set before the window is brought to the front.
  mOpenState = 1;

  (void)DeviceViewDrawSourceText(&mDeviceInfo);
  (void)DeviceViewDrawOutputTrayText(&mDeviceInfo);
  (void)DeviceViewDrawNameText(&mDeviceInfo);
  setText(oDevwMsgAreaText, nullptr);
  hide(oDevwMsgAreaIcon);
  if (oDevwImagePict) {
    oDevwImagePict->setEnabled(true);
    // The picture stays hidden until becomeMainWindow() has drawn it for the active window.
    oDevwImagePict->setHidden(true);
  }

  // No worker exists yet. The value tells becomeMainWindow() that nothing has been read from the
  // device, so it may go on refreshing the options itself.
  mCancel = kDeviceWorkerRunning;
  (void)DeviceViewRefreshOptionInfo(&mDeviceInfo, 1, nullptr);
  reloadList();
  (void)DeviceViewDrawImage(&mDeviceInfo);

  // Disabled until the address check in becomeMainWindow() decides.
  if (oDevwOptionInfoButton) oDevwOptionInfoButton->setEnabled(false);
  if (!mAcquireInfoWindow) hide(oDevwAcquireInfoButton);
  if (!mWakeOnLanWindow) hide(oDevwWakeOnLanButton);
  hide(oDevwAdvancedSettingButton);

  // Without device information to display, the version window is shown in place of this one, which
  // is not brought to the front.
  if (!mDeviceInfo.bDispDeviceInfo) {
    openVersion();
    return true;
  }

  center();
  // The print dialog goes one level down while this runs, whatever its level.
  const int64_t parentLevel = mParentWindow ? mParentWindow->level() : 0;
  if (mParentWindow) mParentWindow->setLevel(parentLevel - 1);
  makeKeyAndOrderFront();
  ui::Application::shared().runModalForWindow(this);
  // Puts back the saved number: a parent at level 8 runs at 7 during the loop and returns to 8.
  if (mParentWindow) mParentWindow->setLevel(parentLevel);
  return true;
}

// Besides being called on activation, this is called directly by acquire() to bring the window up
// to date after the sheet has gone.
void DeviceInfoDlg::becomeMainWindow() {
  ui::Window::becomeMainWindow();
  // A dialog whose panel has ended may still come to the front as the windows are closed: its
  // device data is gone.
  if (!initialized_) return;
  // True for the first activation after WindowOpen(); later ones skip the table creation and the
  // address check.
  if (mOpenState == 1) {
    (void)DeviceViewCreateMibOidTable(&mDeviceInfo);
    enableAcquireByAddress();
    mOpenState = 2;
  }
  if (oDevwOKButton) oDevwOKButton->setKeyEquivalent("\r");
  if (mParentWindow && mParentWindow->isVisible()) mParentWindow->orderWindow(ui::WindowOrderingMode::Below, this);
  // After a worker run the flag reads finished, so this refresh is skipped and the list keeps what
  // the worker obtained.
  if (mCancel == kDeviceWorkerRunning) {
    (void)DeviceViewRefreshOptionInfo(&mDeviceInfo, 1, nullptr);
    reloadList();
  }
  if (oDevwImagePict) oDevwImagePict->setEnabled(true);
  (void)DeviceViewDrawImage(&mDeviceInfo);
  // Shown only after it has been enabled and drawn, so the hidden state from WindowOpen() ends
  // with a current picture.
  if (oDevwImagePict) oDevwImagePict->setHidden(false);
  makeFirstResponder(nullptr);
}

void DeviceInfoDlg::resignKeyWindow() {
  ui::Window::resignKeyWindow();
  if (!initialized_) return;
  // Gives Return up to whichever dialog is now in front. The picture is disabled before the redraw
  // so that it is drawn in that state.
  if (oDevwOKButton) oDevwOKButton->setKeyEquivalent("");
  if (oDevwImagePict) oDevwImagePict->setEnabled(false);
  (void)DeviceViewDrawImage(&mDeviceInfo);
}

// Blocks until the worker reports that it has finished. It must not be called on the worker
// thread, which would then wait for itself.
void CancelDeviceWorker(MibCancelFlag& flag) {
  // The request wakes the worker's waits and its finishing wakes this one, so Cancel closes the
  // sheet as soon as the worker has stopped.
  MibCancelRequest(flag);
  MibCancelWaitFinished(flag);
}

// Runs work on a new thread and returns once that thread has marked the flag finished. The work
// must therefore end with MibCancelFinish() on each path, or the caller hangs. The sheet is begun
// here but not ended; that is left to the caller.
void RunDeviceWorker(ui::Window& owner, WaitingDlg* sheet, MibCancelFlag& flag, bool& active,
                     std::function<void()> work) {
  ui::Application& app = ui::Application::shared();
  // Reset before the thread starts. A finished value left from an earlier run would end the loop
  // below at once.
  flag = kDeviceWorkerRunning;
  if (sheet) {
    sheet->setCancelSelector("cancelAction:", &owner);
    owner.beginSheet(sheet);
  }
  // Raised before the thread exists and lowered after it has finished, so terminate() can tell
  // from it whether there is a worker to stop.
  active = true;
  app.detachNewThread(std::move(work));
  if (sheet) {
    ui::ModalSession* session = app.beginModalSession(sheet);
    // Two things end the loop: the worker's finished flag, or a modal response other than
    // "continue". Each pass handles events, which is how a click on Cancel gets through during the
    // read.
    while (flag.load() != kDeviceWorkerFinished)
      if (app.runModalSession(session) != ui::kModalResponseContinue) break;
    app.endModalSession(session);
  }
  // What the worker works on is its own until it has finished, whatever ended the run.
  if (flag.load() != kDeviceWorkerFinished) CancelDeviceWorker(flag);
  active = false;
  // Requests the worker queued are not left for a later run.
  app.runLoop().runOnce(ui::RunLoopMode::ModalPanel, false);
}

void DeviceInfoDlg::acquire() {
  // Events handled during the modal session could drop other references to this dialog. This
  // reference covers the rest of the method, and the copy in the lambda covers the worker.
  cf::Ref<DeviceInfoDlg> keep(this);
  RunDeviceWorker(*this, mWaitingWindow, mCancel, workerActive_, [keep] { keep->mThread(nullptr); });
  // Safe to read the device block again here, since RunDeviceWorker() returns only after the
  // worker has finished.
  reloadList();
  if (mWaitingWindow) {
    mWaitingWindow->orderOut();
    endSheet(mWaitingWindow);
  }
  // Restores the Return key, the stacking order and the picture by hand after the sheet has gone.
  becomeMainWindow();
}

// Body of the worker thread. With Wake-on-LAN enabled, the device is read only if the wake-up and
// ping return 1; otherwise a sleep release is tried and the read follows whatever its result.
void DeviceInfoDlg::mThread(cf::Object* /*argument*/) {
  ZTSession* session = mPluginData.ZTSession;
  bool acquire = true;
  if (IstWakeOnLanEnable(session) == 1) {
    acquire = PDECoreSendMPAndPing(session, &mCancel) == 1;
  } else {
    (void)PDECoreSleepReleaseByMIB(session, mWaitingWindow, &mCancel);
  }
  // Passes 0 and the cancel flag, where the main thread passes 1 and null, so a request made
  // through the flag can reach this read.
  if (acquire) (void)DeviceViewRefreshOptionInfo(&mDeviceInfo, 0, &mCancel);
  // Reached on both paths, because the main thread waits for it. From here on the main thread may
  // use the device block again, so no work on it may be added below.
  MibCancelFinish(mCancel);
  // Wakes the waiting sheet's session so that it sees the flag; the session ends on the main
  // thread, never from here.
  ui::Application::shared().performOnMainThread([] {}, kAllModes);
}

// Reached from the sheet's Cancel button and from terminate(). It returns with the worker stopped,
// after which the loop in RunDeviceWorker() sees the finished flag and leaves.
void DeviceInfoDlg::cancelAction(cf::Object* /*sender*/) {
  CancelDeviceWorker(mCancel);
}

void DeviceInfoDlg::openVersion() {
  // Blocks until the version window is closed.
  if (VersionDlg* version = versionWindow()) version->WindowOpen(this, &mDeviceInfo, mPrintDialog);
}

void DeviceInfoDlg::actEvent(cf::Object* sender) {
  if (!sender) return;
  if (sender == oDevwOKButton) {
    // Gives back the table that becomeMainWindow() created; the next WindowOpen() sets state 1
    // again, so a new one is made then.
    DeviceViewReleaseMibOidTable(&mDeviceInfo);
    close();
    ui::Application::shared().stopModal();
  } else if (sender == oDevwVersionButton) {
    openVersion();
  } else if (sender == oDevwOptionInfoButton) {
    acquire();
  } else if (sender == oDevwAcquireInfoButton) {
    // The slot holds a plain object, so a window of another class makes the click do nothing.
    if (auto* settings = dynamic_cast<SettingDlg*>(mAcquireInfoWindow)) settings->WindowOpen(this, &mDeviceInfo, mPrintDialog);
  } else if (sender == oDevwWakeOnLanButton) {
    if (auto* wol = dynamic_cast<MainFrameDialog*>(mWakeOnLanWindow)) {
      wol->WindowOpen(this, mPrintDialog);
      // Run again after the dialog returns, as the outcome of the address check may differ by
      // then.
      enableAcquireByAddress();
    }
  }
}

// Undoes initialize() in a fixed order: stop the worker, detach the list, release the MIB table,
// then the control table and the device block. The worker comes first because it works on that
// block.
bool DeviceInfoDlg::terminate() {
  if (!initialized_) return true;
  // Cleared before anything is released, so a late activation or the destructor's call finds the
  // window already shut down.
  initialized_ = false;
  if (workerActive_) cancelAction(nullptr);
  if (oDevwOptDataBrowser) {
    oDevwOptDataBrowser->setDataSource(nullptr);
    oDevwOptDataBrowser->setDelegate(nullptr);
  }
  DeviceViewReleaseMibOidTable(&mDeviceInfo);
  // The device block holds a copy of the table pointer; clearing it first keeps DeviceViewTerm()
  // from meeting a released table.
  mDeviceInfo.CTLtableRef = nullptr;
  CTblRelease(&mCTLtableRef);
  (void)DeviceViewTerm(&mDeviceInfo);
  return true;
}

int64_t DeviceInfoDlg::numberOfRowsInTableView(ui::TableView* /*table*/) {
  return mDeviceInfo.iNumOfInstallableOptionKeys;
}

cf::Ref<cf::Object> DeviceInfoDlg::tableViewObjectValueForTableColumnRow(ui::TableView* /*table*/,
                                                                         ui::TableColumn* column, int64_t row) {
  // Rows outside the current option count get no value, which covers a request made after the
  // count has shrunk.
  if (!column || row < 0 || row >= mDeviceInfo.iNumOfInstallableOptionKeys) return nullptr;
  if (column->identifier() == "cate") {
    if (!mDeviceInfo.pOptGroup) return nullptr;
    ppd_option_t* option = mDeviceInfo.pOptGroup + row;
    // The option's readable text is preferred; its keyword stands in when that text is empty.
    return ppdText(mPluginData.PPD, option->text[0] ? option->text : option->keyword);
  }
  if (column->identifier() == "opva") {
    // This lookup counts options from 1 while table rows count from 0, so row 0 asks for option 1.
    ppd_choice_t* choice = DeviceViewGetPpdOption(&mDeviceInfo, nullptr, static_cast<int32_t>(row + 1));
    return choice ? ppdText(mPluginData.PPD, choice->text[0] ? choice->text : choice->choice) : cf::str("");
  }
  return nullptr;
}

// Called before each cell is drawn. The font applies to both columns, the warning icon only to
// "cate".
void DeviceInfoDlg::tableViewWillDisplayCellForTableColumnRow(ui::TableView* /*table*/, ui::Cell* cell,
                                                              ui::TableColumn* column, int64_t row) {
  if (!cell || !column) return;
  cell->setFont(ui::Font::systemFont(11));
  if (column->identifier() != "cate") return;
  // The range is tested before pOptData is indexed, so a row outside it simply counts as having no
  // mismatch.
  bool mismatch = row >= 0 && row < mDeviceInfo.iNumOfInstallableOptionKeys &&
                  mDeviceInfo.pOptData[static_cast<size_t>(row)].mismatch;
  cf::Ref<gfx::Image> icon = mismatch ? GetIconRefArgument(cf::str("Warning").get(), nullptr, nullptr) : nullptr;
  // Also set when there is no icon: the column's data cell is shared by its rows, so a warning
  // from one row would otherwise show up in the next.
  cell->setImage(icon.get());
}

// ---------------------------------------------------------------- registration

void registerDeviceDialogClasses(rt::Registry& registry) {
  // The dialogs' description names the framework's text field (the Wake-on-LAN address).
  zt::text::registerClasses(registry);
  {
    using B = rt::ClassBuilder<WaitingDlg>;
    // The builder ties names in the window description to C++ members. An outlet name must match
    // the description exactly, so renaming a member does not require changing the string, but
    // changing the string breaks the connection.
    B b(rt::frameworkClassName(WaitingDlg::kPlainClassName), ui::Window::kClassName);
    b.outlet<ui::TextField>("outTxtLabel", ui::TextField::kClassName, [](WaitingDlg& w, ui::TextField* v) { w.outTxtLabel = v; });
    b.outlet<ui::Button>("outCancelButton", ui::Button::kClassName, [](WaitingDlg& w, ui::Button* v) { w.outCancelButton = v; });
    b.selectors({"initWindow:", "updateMessage:", "setCancelSelector:obj:", "actEvent:", "terminate"});
    b.add(registry);
  }
  // Shared by both version classes. The tag is a null pointer that is not dereferenced; it only
  // carries the type T, while the member pointers into VersionDlg also work on the derived
  // Version2Dlg.
  auto versionOutlets = [&registry](auto& b, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    auto text = [&b](const char* name, ui::TextField* VersionDlg::*field) {
      b.template outlet<ui::TextField>(name, ui::TextField::kClassName, [field](T& w, ui::TextField* v) { w.*field = v; });
    };
    b.template outlet<ui::ImageView>("oDevwVerLogoPict", ui::ImageView::kClassName,
                                     [](T& w, ui::ImageView* v) { w.oDevwVerLogoPict = v; });
    text("oDevwVerProductNameText", &VersionDlg::oDevwVerProductNameText);
    text("oDevwVerPkgVersionStaticText", &VersionDlg::oDevwVerPkgVersionStaticText);
    text("oDevwVerPkgVersionNumberText", &VersionDlg::oDevwVerPkgVersionNumberText);
    text("oDevwVerPpdVersionStaticText", &VersionDlg::oDevwVerPpdVersionStaticText);
    text("oDevwVerPpdVersionNumberText", &VersionDlg::oDevwVerPpdVersionNumberText);
    text("oDevwVerNotice1Text", &VersionDlg::oDevwVerNotice1Text);
    text("oDevwVerNotice2Text", &VersionDlg::oDevwVerNotice2Text);
    text("oDevwVerNotice3Text", &VersionDlg::oDevwVerNotice3Text);
    b.template outlet<ui::View>("oDevwVerSeparator", ui::View::kClassName, [](T& w, ui::View* v) { w.oDevwVerSeparator = v; });
    b.template outlet<ui::Button>("oDevwVerOkButton", ui::Button::kClassName,
                                  [](T& w, ui::Button* v) { w.oDevwVerOkButton = v; });
    b.selectors({"WindowOpen:DeviceInfo:PrintDialog:", "actEvent:", "terminate"});
    b.add(registry);
  };
  {
    rt::ClassBuilder<VersionDlg> b(rt::frameworkClassName(VersionDlg::kPlainClassName), ui::Window::kClassName);
    versionOutlets(b, static_cast<VersionDlg*>(nullptr));
  }
  {
    // Names VersionDlg's registered class as parent, and that class has been added just above.
    rt::ClassBuilder<Version2Dlg> b(rt::frameworkClassName(Version2Dlg::kPlainClassName),
                                    rt::frameworkClassName(VersionDlg::kPlainClassName));
    versionOutlets(b, static_cast<Version2Dlg*>(nullptr));
  }
  {
    using B = rt::ClassBuilder<SettingDlg>;
    B b(rt::frameworkClassName(SettingDlg::kPlainClassName), ui::Window::kClassName);
    // Derives the control type from the member pointer, so &SettingDlg::oOKButton makes U
    // ui::Button. The class name is passed separately and has to agree with that type.
    auto out = [&b](const char* name, const char* cls, auto field) {
      using U = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<SettingDlg&>().*field)>>;
      b.outlet<U>(name, cls, [field](SettingDlg& d, U* v) { d.*field = v; });
    };
    out("oConnectInfoGroupBox", ui::View::kClassName, &SettingDlg::oConnectInfoGroupBox);
    out("oURLTitleLabelText", ui::TextField::kClassName, &SettingDlg::oURLTitleLabelText);
    out("oURLValueLabelText", ui::TextField::kClassName, &SettingDlg::oURLValueLabelText);
    out("oIPTitleLabelText", ui::TextField::kClassName, &SettingDlg::oIPTitleLabelText);
    out("oIPValueLabelText", ui::TextField::kClassName, &SettingDlg::oIPValueLabelText);
    out("oReadCommunityGroupBox", ui::View::kClassName, &SettingDlg::oReadCommunityGroupBox);
    out("oReadCommunityLabelText", ui::TextField::kClassName, &SettingDlg::oReadCommunityLabelText);
    out("oReadCommunityEditText", ui::TextField::kClassName, &SettingDlg::oReadCommunityEditText);
    out("oSeparator", ui::View::kClassName, &SettingDlg::oSeparator);
    out("oHelpButton", ui::Button::kClassName, &SettingDlg::oHelpButton);
    out("oResetButton", ui::Button::kClassName, &SettingDlg::oResetButton);
    out("oOKButton", ui::Button::kClassName, &SettingDlg::oOKButton);
    b.selectors({"initialize:", "WindowOpen:DeviceInfo:PrintDialog:", "actEvent:", "terminate"});
    b.add(registry);
  }
  {
    using B = rt::ClassBuilder<DeviceInfoDlg>;
    B b(rt::frameworkClassName(DeviceInfoDlg::kPlainClassName), ui::Window::kClassName);
    // Same scheme as for SettingDlg, with the members of DeviceInfoDlg.
    auto out = [&b](const char* name, const char* cls, auto field) {
      using U = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<DeviceInfoDlg&>().*field)>>;
      b.outlet<U>(name, cls, [field](DeviceInfoDlg& d, U* v) { d.*field = v; });
    };
    out("oDevwPrinterNameText", ui::TextField::kClassName, &DeviceInfoDlg::oDevwPrinterNameText);
    out("oDevwSeparator1", ui::View::kClassName, &DeviceInfoDlg::oDevwSeparator1);
    out("oDevwImagePict", ui::ImageView::kClassName, &DeviceInfoDlg::oDevwImagePict);
    out("oDevwOptText", ui::TextField::kClassName, &DeviceInfoDlg::oDevwOptText);
    out("oDevwOptDataBrowser", ui::TableView::kClassName, &DeviceInfoDlg::oDevwOptDataBrowser);
    out("oDevwOptionInfoButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwOptionInfoButton);
    out("oDevwPaperSourceGroup", ui::View::kClassName, &DeviceInfoDlg::oDevwPaperSourceGroup);
    out("oDevwPapreSourceText", ui::TextField::kClassName, &DeviceInfoDlg::oDevwPapreSourceText);
    out("oDevwOutputTrayGroup", ui::View::kClassName, &DeviceInfoDlg::oDevwOutputTrayGroup);
    out("oDevwOutputTrayText", ui::TextField::kClassName, &DeviceInfoDlg::oDevwOutputTrayText);
    out("oDevwMsgAreaGroup", ui::View::kClassName, &DeviceInfoDlg::oDevwMsgAreaGroup);
    out("oDevwMsgAreaIcon", ui::ImageView::kClassName, &DeviceInfoDlg::oDevwMsgAreaIcon);
    out("oDevwMsgAreaText", ui::TextField::kClassName, &DeviceInfoDlg::oDevwMsgAreaText);
    out("oDevwSeparator2", ui::View::kClassName, &DeviceInfoDlg::oDevwSeparator2);
    out("oDevwAcquireInfoButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwAcquireInfoButton);
    out("oDevwWakeOnLanButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwWakeOnLanButton);
    out("oDevwHelpButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwHelpButton);
    out("oDevwAdvancedSettingButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwAdvancedSettingButton);
    out("oDevwVersionButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwVersionButton);
    out("oDevwOKButton", ui::Button::kClassName, &DeviceInfoDlg::oDevwOKButton);
    // Lists the selectors by which the class can be addressed, with the window callbacks it
    // overrides among them.
    b.selectors({"initialize:", "WindowOpen:PrintDialog:", "SetSubWindow:Type:", "terminate", "actEvent:",
                 "cancelAction:", "mThread:", "becomeMainWindow", "resignKeyWindow"});
    b.add(registry);
  }
  // The Wake-on-LAN window that DeviceInfoDlg opens registers itself through its own module, so
  // one call to this function covers it too.
  registerWakeOnLanDialogClass(registry);
}

}  // namespace zt
