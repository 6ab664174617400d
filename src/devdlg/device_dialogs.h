// The device dialogs the main frame's device button opens: the device-information dialog (the
// printer's picture, its installable options as acquired from the printer, paper source, output
// tray and a message area), the waiting sheet shown while a worker thread reads the printer, and
// the version dialogs.
//
// The dialogs are windows whose outlets a UI description connects (or a caller sets); a missing
// outlet is skipped. Everything here runs on the main thread except DeviceInfoDlg::mThread, the
// worker, which hands every toolkit change to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cf/dictionary.h"
#include "cf/string.h"
#include "core/core_context.h"
#include "device/device_options.h"
#include "preview/main_frame.h"
#include "ui/table_view.h"
#include "ui/window.h"

struct CTbl;
namespace rt {
class Registry;
}
namespace ui {
class Button;
class ImageView;
class TextField;
}  // namespace ui

namespace zt {

// Control identifiers of the device-information dialog (the refresh and the picture use some of
// them: device_options.h, device_picture.h).
enum : int32_t {
  kDevwPrinterNameTextID = 5000,
  kDevwSeparator1ID = 5001,
  kDevwOptTextID = 5002,
  kDevwOptDataBrowserID = 5003,
  kDevwSeparator2ID = 5005,
  kDevwHelpButtonID = 5006,
  kDevwOKButtonID = 5007,
  kDevwVersionButtonID = 5008,
  kDevwAcquireInfoButtonID = 5009,
  kDevwOptionInfoButtonID = 5010,
  kDevwWakeOnLanButtonID = 5011,
  kDevwAdvancedSettingButtonID = 5012,
  kDevwMsgAreaGroupID = 5020,
  kDevwMsgAreaTextID = 5021,
  kDevwMsgAreaIconID = 5022,
  kDevwPaperSourceGroupID = 5030,
  kDevwPapreSourceTextID = 5031,
  kDevwOutputTrayGroupID = 5040,
  kDevwOutputTrayTextID = 5041,
  kDevwImagePictID = 5054,
  kWaitMessageTextID = 5300,
  kWaitCancelButtonID = 5301,
};

// Values of the worker's cancel flag.
enum : int32_t { kDeviceWorkerRunning = 0, kDeviceWorkerCancel = 1, kDeviceWorkerFinished = 2 };

// The package version the version dialog shows.
inline constexpr const char* kPackageVersion = "3.1.0";

// The waiting sheet: a message and a Cancel button that performs the stored action.
class WaitingDlg : public ui::Window, public MainFrameDialog {
 public:
  static constexpr const char* kPlainClassName = "WaitingDlg";
  WaitingDlg();
  WaitingDlg(ui::Rect contentRect, uint32_t styleMask);
  ~WaitingDlg() override;
  const char* className() const override;

  // Shows the localised "WaitMessage", keeps the session and builds the control table from
  // "PrinterInfo"/"Wait". True.
  bool initWindow(ZTSession* session) override;
  // Replaces the message text (a string; anything else is ignored).
  void updateMessage(cf::Object* text);
  void setCancelSelector(std::string selector, ui::Responder* object);
  void actEvent(cf::Object* sender);
  bool terminate() override;

  ui::TextField* outTxtLabel = nullptr;
  ui::Button* outCancelButton = nullptr;
  ZTSession* mZTSession = nullptr;
  cf::Ref<cf::Dictionary> mDialogDict;
  CTbl* mCTLtableRef = nullptr;
  std::string mSelector;
  ui::Responder* mObject = nullptr;  // not retained: the device dialog outlives the sheet's use
};

// The device dialogs' worker: `work` runs on a detached thread while `owner` shows `sheet` (when
// given) in a modal session the main thread polls; the worker ends by setting `flag` to
// kDeviceWorkerFinished. Whatever ends the session, this returns only once the worker has
// finished (asking it to cancel first), after running the requests it queued for the main thread.
// `active` is true while the worker runs. The sheet is left on screen for the caller to end.
void RunDeviceWorker(ui::Window& owner, WaitingDlg* sheet, MibCancelFlag& flag, bool& active,
                     std::function<void()> work);
// Asks a running worker to stop and waits until it has finished.
void CancelDeviceWorker(MibCancelFlag& flag);

class DeviceInfoDlg;

// The version dialog: logo, product name, package and PPD versions, three notices.
class VersionDlg : public ui::Window, public MainFrameDialog {
 public:
  static constexpr const char* kPlainClassName = "VersionDlg";
  VersionDlg();
  VersionDlg(ui::Rect contentRect, uint32_t styleMask);
  const char* className() const override;

  // Fills the window and runs it modally, centred over the opener. True.
  bool WindowOpen(ui::Window* opener, DeviceViewInfoBlock* deviceInfo, ui::Window* printDialog);
  void actEvent(cf::Object* sender);
  bool terminate() override { return true; }
  void becomeMainWindow() override;
  void resignMainWindow() override;

  ui::ImageView* oDevwVerLogoPict = nullptr;
  ui::TextField* oDevwVerProductNameText = nullptr;
  ui::TextField* oDevwVerPkgVersionStaticText = nullptr;
  ui::TextField* oDevwVerPkgVersionNumberText = nullptr;
  ui::TextField* oDevwVerPpdVersionStaticText = nullptr;
  ui::TextField* oDevwVerPpdVersionNumberText = nullptr;
  ui::TextField* oDevwVerNotice1Text = nullptr;
  ui::TextField* oDevwVerNotice2Text = nullptr;
  ui::TextField* oDevwVerNotice3Text = nullptr;
  ui::View* oDevwVerSeparator = nullptr;
  ui::Button* oDevwVerOkButton = nullptr;
  uint8_t fOpen = 0;
  ui::Window* mParentWindow = nullptr;
  ui::Window* mPrintDialog = nullptr;
  DeviceViewInfoBlock* mDeviceInfo = nullptr;
};

// The same dialog for version type 2.
class Version2Dlg : public VersionDlg {
 public:
  static constexpr const char* kPlainClassName = "Version2Dlg";
  using VersionDlg::VersionDlg;
  const char* className() const override;
};

// The acquisition settings: the printer's device URI and address, and the SNMP read community
// that every query uses, kept encrypted in the administrator preferences.
class SettingDlg : public ui::Window, public MainFrameDialog {
 public:
  static constexpr const char* kPlainClassName = "SettingDlg";
  SettingDlg();
  SettingDlg(ui::Rect contentRect, uint32_t styleMask);
  ~SettingDlg() override;
  const char* className() const override;

  bool initialize(PluginData* pluginData) override;
  // Shows the address and community and runs the dialog modally. True.
  bool WindowOpen(ui::Window* opener, DeviceViewInfoBlock* deviceInfo, ui::Window* printDialog);
  void actEvent(cf::Object* sender);
  bool terminate() override;

  ui::View* oConnectInfoGroupBox = nullptr;
  ui::TextField* oURLTitleLabelText = nullptr;
  ui::TextField* oURLValueLabelText = nullptr;
  ui::TextField* oIPTitleLabelText = nullptr;
  ui::TextField* oIPValueLabelText = nullptr;
  ui::View* oReadCommunityGroupBox = nullptr;
  ui::TextField* oReadCommunityLabelText = nullptr;
  ui::TextField* oReadCommunityEditText = nullptr;
  ui::View* oSeparator = nullptr;
  ui::Button* oHelpButton = nullptr;
  ui::Button* oResetButton = nullptr;
  ui::Button* oOKButton = nullptr;
  PluginData mPluginData{};
  cf::Ref<cf::Dictionary> mDialogDict;
  CTbl* mCTLtableRef = nullptr;
  ui::Window* mParentWindow = nullptr;
  ui::Window* mPrintDialog = nullptr;
  DeviceViewInfoBlock* mDeviceInfo = nullptr;
};

// Control identifiers of the acquisition settings.
enum : int32_t {
  kSettingURLValueID = 5401,
  kSettingIPValueID = 5402,
  kSettingCommunityID = 5403,
};

// The device-information dialog.
class DeviceInfoDlg : public ui::Window,
                      public MainFrameDialog,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate {
 public:
  static constexpr const char* kPlainClassName = "DeviceInfoDlg";
  DeviceInfoDlg();
  DeviceInfoDlg(ui::Rect contentRect, uint32_t styleMask);
  ~DeviceInfoDlg() override;
  const char* className() const override;

  // ---- what the main frame calls
  bool initialize(PluginData* pluginData) override;
  // Registers a sub-window of type 2 to 6; one the "PrinterInfo" types leave out is cleared.
  bool SetSubWindow(cf::Object* window, int32_t type) override;
  // Opens over the print dialog's window; returns when the dialog closed.
  bool WindowOpen(cf::Object* opener, ui::Window* printDialog) override;
  bool terminate() override;

  // ---- actions
  void actEvent(cf::Object* sender);
  // The waiting sheet's Cancel: asks the worker to stop and waits until it has.
  void cancelAction(cf::Object* sender);
  // The worker's entry.
  void mThread(cf::Object* argument);

  // ---- window notifications
  void becomeMainWindow() override;
  void resignKeyWindow() override;

  // ---- option list
  int64_t numberOfRowsInTableView(ui::TableView* table) override;
  cf::Ref<cf::Object> tableViewObjectValueForTableColumnRow(ui::TableView* table, ui::TableColumn* column,
                                                            int64_t row) override;
  void tableViewWillDisplayCellForTableColumnRow(ui::TableView* table, ui::Cell* cell, ui::TableColumn* column,
                                                 int64_t row) override;
  bool tableViewShouldSelectRow(ui::TableView*, int64_t) override { return false; }
  bool selectionShouldChangeInTableView(ui::TableView*) override { return false; }

  CTbl* controlTable() const { return mCTLtableRef; }

  // ---- outlets
  ui::TextField* oDevwPrinterNameText = nullptr;
  ui::View* oDevwSeparator1 = nullptr;
  ui::ImageView* oDevwImagePict = nullptr;
  ui::TextField* oDevwOptText = nullptr;
  ui::TableView* oDevwOptDataBrowser = nullptr;
  ui::Button* oDevwOptionInfoButton = nullptr;
  ui::View* oDevwPaperSourceGroup = nullptr;
  ui::TextField* oDevwPapreSourceText = nullptr;
  ui::View* oDevwOutputTrayGroup = nullptr;
  ui::TextField* oDevwOutputTrayText = nullptr;
  ui::View* oDevwMsgAreaGroup = nullptr;
  ui::ImageView* oDevwMsgAreaIcon = nullptr;
  ui::TextField* oDevwMsgAreaText = nullptr;
  ui::View* oDevwSeparator2 = nullptr;
  ui::Button* oDevwAcquireInfoButton = nullptr;
  ui::Button* oDevwWakeOnLanButton = nullptr;
  ui::Button* oDevwHelpButton = nullptr;
  ui::Button* oDevwAdvancedSettingButton = nullptr;
  ui::Button* oDevwVersionButton = nullptr;
  ui::Button* oDevwOKButton = nullptr;

  int32_t mOpenState = 0;
  DeviceViewInfoBlock mDeviceInfo{};
  PluginData mPluginData{};
  WaitingDlg* mWaitingWindow = nullptr;        // the sub-windows: not retained (the frame's owner keeps them)
  cf::Object* mAcquireInfoWindow = nullptr;
  cf::Object* mWakeOnLanWindow = nullptr;
  ui::Window* mParentWindow = nullptr;
  ui::Window* mPrintDialog = nullptr;
  MibCancelFlag mCancel{kDeviceWorkerFinished};

 private:
  void makeControlTable();
  void acquire();
  void reloadList();
  void openVersion();
  void enableAcquireByAddress();
  VersionDlg* versionWindow() const;

  CTbl* mCTLtableRef = nullptr;
  cf::Object* mVersionWindow = nullptr;
  bool initialized_ = false;
  bool workerActive_ = false;  // started and not yet seen finished
};

// Registers the dialogs' classes with their outlets and actions under their framework names.
void registerDeviceDialogClasses(rt::Registry& registry);

}  // namespace zt
