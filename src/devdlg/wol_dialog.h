// The Wake-on-LAN dialog: an administrator switches Wake-on-LAN on or off for the queue and
// enters the printer's MAC address, or reads both from the printer under the waiting sheet. The
// settings live in the queue's administrator preferences ("WoLEnable", "DestMacAddr") and are
// copied into the print settings when the user prints.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "cf/dictionary.h"
#include "cf/string.h"
#include "core/core_context.h"
#include "devdlg/device_dialogs.h"
#include "device/wake.h"
#include "preview/main_frame.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/window.h"

struct CTbl;
namespace ui {
class Button;
class ImageView;
class TextField;
}  // namespace ui

namespace zt {

enum : int32_t {
  kWoLEnableID = 5400,
  kWoLDestMacAddrTitleID = 5401,
  kWoLDestMacAddrID = 5402,
  kWoLAcquireDestMacAddrButtonID = 5403,
  kWoLMessageGroupID = 5410,
  kWoLMessageIconID = 5411,
  kWoLMessageTextID = 5412,
  kWoLSeparatorID = 5420,
  kWoLHelpButtonID = 5430,
  kWoLResetButtonID = 5431,
  kWoLCancelButtonID = 5432,
  kWoLOKButtonID = 5433,
};

// The print-settings domain the settings are copied under at print time.
inline constexpr const char* kWoLTicketDomain = "jp.zt-ORBITA";

class WakeOnLanDlg : public ui::Window, public MainFrameDialog, public ui::ApplicationDelegate {
 public:
  static constexpr const char* kPlainClassName = "WakeOnLanDlg";
  WakeOnLanDlg();
  WakeOnLanDlg(ui::Rect contentRect, uint32_t styleMask);
  ~WakeOnLanDlg() override;
  const char* className() const override;

  bool initialize(PluginData* pluginData) override;
  // Opens over the print dialog's window and runs modally; returns when the dialog closed.
  bool WindowOpen(cf::Object* opener, ui::Window* printDialog) override;
  // Only type 4, the waiting window, is kept.
  bool SetSubWindow(cf::Object* window, int32_t type) override;
  bool terminate() override;
  // Copies the administrator settings into the print settings; printing goes on.
  std::optional<bool> shouldPrint() override;

  void actEvent(cf::Object* sender);
  // The waiting sheet's Cancel: asks the worker to stop and waits until it has.
  void cancelAction(cf::Object* sender);
  // The worker's entry.
  void mThread(cf::Object* argument);
  void mSetAdminPlistToJobTicket();
  void showAlertAndSetAppDelegate(const cf::String* message, const cf::String* informativeText,
                                  const cf::String* cancelString);
  void alertDidEnd(ui::Alert* alert, int64_t returnCode, void* contextInfo);
  void callBecomeFirstResponder(cf::Object* sender);
  void becomeMainWindow() override;
  void resignKeyWindow() override;

  // ---- steps
  void mUpdateMsg(const char* key);
  void mUpdateWindow();
  void mSetDefault();
  void mCloseWindow();

  CTbl* controlTable() const { return mCTLtableRef; }
  // The alert shown last (kept until the next one), for whoever drives the dialog.
  ui::Alert* lastAlert() const { return mAlert.get(); }

  // ---- outlets
  ui::Button* oWoLEnable = nullptr;
  ui::TextField* oWoLDestMacAddrTitle = nullptr;
  ui::TextField* oWoLDestMacAddr = nullptr;
  ui::Button* oWoLAcquireDestMacAddrButton = nullptr;
  ui::View* oWoLMessageGroup = nullptr;
  ui::ImageView* oWoLMessageIcon = nullptr;
  ui::TextField* oWoLMessageText = nullptr;
  ui::View* oWoLSeparator = nullptr;
  ui::Button* oWoLHelpButton = nullptr;
  ui::Button* oWoLResetButton = nullptr;
  ui::Button* oWoLCancelButton = nullptr;
  ui::Button* oWoLOKButton = nullptr;

  PluginData mPluginData{};
  WaitingDlg* mWaitingWindow = nullptr;  // not retained: the frame's owner keeps it
  cf::Ref<cf::Dictionary> mDialogDict;
  _stMibOidDeviceOption* pWolSettingList = nullptr;
  SnmpNoneConditionStruct* pAddressList = nullptr;
  ui::Window* mParentWindow = nullptr;
  ui::Window* mPrintDialog = nullptr;
  // The application delegate saved while an alert is shown (not retained).
  ui::ApplicationDelegate* mDelegate = nullptr;
  bool mDelegateSaved = false;
  MibCancelFlag mCancel{kDeviceWorkerFinished};
  uint8_t mIsAdmin = 0;
  std::atomic<uint8_t> mIsDispWakeupNotSettingMessage{0};

 private:
  void mMakeCTLtable();
  void mEventOKButton();
  void mEventCancelButton();
  void mEventResetButton();
  void mEventAcquireDestMacAddrButton();
  void clearRecords();

  CTbl* mCTLtableRef = nullptr;
  cf::Ref<ui::Alert> mAlert;
  bool workerActive_ = false;
};

void registerWakeOnLanDialogClass(rt::Registry& registry);

}  // namespace zt
