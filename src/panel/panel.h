// The panel: the object the host print dialog drives for one dialog. It owns the pane table the
// bundle registers, the plug-in context with the core context, and the core pane object (which
// owns the main frame); the bundle subclasses it and answers the CM hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "core/core_context.h"
#include "printcore/pde_plugin.h"
#include "printcore/pm.h"
#include "ui/responder.h"

namespace rt {
class Bundle;
class Registry;
}  // namespace rt
namespace ui {
class Timer;
class View;
class Window;
}  // namespace ui

// Pane kinds of the pane table.
inline constexpr int32_t kPaneKindMain = 1;
inline constexpr int32_t kPaneKindSubWindow = 2;
inline constexpr int32_t kPaneKindDetailView = 3;

// One pane of the bundle. The bundle fills the first four fields (used false); the panel keeps
// its own copy. The strings and panes stay the bundle's.
struct PaneTableEntry {
  cf::String* groupKey;
  cf::String* dialogType;
  cf::Object* pane;  // a ZTPaneView, ZTSubWindow or ZTDetailView
  int32_t kind;
  uint8_t used;
};

// The host's callback object asked for the print-dialog type.
inline constexpr const char* kZTShouldPrintAllPDEKey = "ShouldPrintAllPDE";
inline constexpr const char* kZTIsPresetCustomKey = "IsPresetCustom";
inline constexpr const char* kZTLoginNameKey = "jp.zt-ORBITA.printers.loginName";
// Seconds between two looks at what the host changed elsewhere.
inline constexpr double kZTPanelPollInterval = 0.4;

namespace zt {

class CorePDE;
class MainFrame;
class ZTPaneView;
class ZTDetailView;

class ZTPlugin : public ui::Responder, public pc::PDEPanel {
 public:
  static constexpr const char* kClassName = "ZTPlugin";
  ZTPlugin();
  ~ZTPlugin() override;
  const char* className() const override { return kClassName; }

  // Creation (the host's entry calls it once, right after making the object). Answers this.
  ZTPlugin* initWithCallback(pc::PDEPluginCallback* callback, rt::Bundle* bundle, const cf::String* coreViewName);

  // ---- the host protocol
  ui::View* panelView() override;
  cf::Ref<cf::String> panelName() override;
  cf::Ref<cf::String> panelError() override;
  cf::Ref<cf::String> panelKind() override;
  cf::Ref<cf::Array> supportedPPDOptionKeys() override;
  bool shouldShowHelp() override { return true; }
  void willShow() override;
  bool shouldHide() override;
  bool printWindowWillClose(bool userCanceled) override;
  bool saveValuesAndReturnError(cf::Ref<cf::Object>* error) override;
  bool restoreValuesAndReturnError(cf::Ref<cf::Object>* error) override;
  void PPDOptionKeyValueDidChange(const cf::String* option, const cf::String* choice) override;
  cf::Ref<cf::Dictionary> summaryInfo() override;
  bool shouldPrint() override;
  void updateDestinationSheet(cf::Object* notification) override;
  // Ends the panes, the pane table, the constraint data and the core pane object. Once.
  void terminate() override;

  // ---- own operations
  void mTimerTimer(ui::Timer* timer);
  int32_t mCheckAlertSupportPageSize();
  void mSelectPane();
  void mDeletePaneData();
  void mCreatePaneData();
  void mSetSubWindow(PluginData* record);
  ZTDetailView* mGetDetailView();
  int32_t mGetMainPaneIndex();
  ppd_file_t* mGetPPD();
  void mCustomizePaneTable();
  bool mCheckCustom(const PaneTableEntry* entry, const cf::Dictionary* customDict);

  // ---- services for the subclass
  ZTPaneView* SpGetMainPane();
  ui::Window* SpWaitingWindow();
  ZTSession* SpZTSession() { return mmZTSession; }
  // size is in bytes; whole entries only.
  void SpSetPaneTable(const PaneTableEntry* table, size_t size);

  // ---- hooks (required ones are pure)
  virtual cf::Ref<cf::String> CMNibName() = 0;
  virtual void CMDefinePaneKind() = 0;
  virtual cf::Ref<cf::String> CMPluginName() = 0;
  virtual void* CMInitialize() = 0;
  virtual std::optional<bool> CMDoCleanJobticketAndPlist() { return std::nullopt; }
  virtual std::optional<bool> CMShouldPrint() { return std::nullopt; }
  virtual std::optional<cf::Ref<cf::String>> CMPanelKind() { return std::nullopt; }
  virtual std::optional<cf::Ref<cf::Array>> CMSupportedPPDOptionKeys() { return std::nullopt; }
  virtual bool CMUpdateDestinationSheet() { return false; }
  virtual bool CMTerminate() { return false; }
  virtual bool CMReleasePluginOutlet() { return false; }

  // ---- state, for the bundle and for tests
  const PaneTableEntry* paneTable() const { return mmPaneTBL.empty() ? nullptr : mmPaneTBL.data(); }
  int32_t paneTableCount() const { return static_cast<int32_t>(mmPaneTBL.size()); }
  PluginContext& pluginContext() { return mmCoreContext; }
  CorePDE* corePaneObject() const { return mmCorePaneObj.get(); }
  ui::Timer* timer() const { return mmTimer.get(); }
  ui::Window* printDialog() const { return mmPrintDialog; }
  bool restoreValuesPending() const { return mRestoreValues != 0; }
  bool isTerminated() const { return terminated_; }

 protected:
  cf::Ref<pc::PDEPluginCallback> mmPDEPluginCallbackObject;
  rt::Bundle* mmPluginBundle = nullptr;
  MainFrame* mmPaneBaseView = nullptr;
  ui::View* mmPaneCustomView = nullptr;
  ZTDetailView* mmDetailView = nullptr;
  ui::Window* mmPrintDialog = nullptr;
  int8_t mmNibLoadFlag = 0;
  cf::Ref<CorePDE> mmCorePaneObj;
  ZTPaneView* mmCustomPaneObj = nullptr;
  // The panel's copy of the bundle's table (SpSetPaneTable), emptied when the panel ends.
  std::vector<PaneTableEntry> mmPaneTBL;
  PluginContext mmCoreContext{};
  void* mmUserData = nullptr;
  ZTSession* mmZTSession = nullptr;
  cf::Ref<ui::Timer> mmTimer;
  uint16_t mmOrientation = 0;
  uint32_t mmCopies = 0;
  uint8_t mmCollate = 0;
  cf::Ref<cf::String> mmMediaName;
  pc::PMRect mmMediaRect{};
  pc::PMPageFormat mmPageFormat = nullptr;
  pc::PMPrintSettings mmPrintSettings = nullptr;
  int32_t mmOSVersion = 0;
  int8_t mRestoreValues = 0;

 private:
  class FrameLink;
  std::unique_ptr<FrameLink> frameLink_;
  void forEachUsed(const std::function<void(PaneTableEntry&)>& f);
  // What the UI description loaded keeps alive (the panes are its objects).
  std::vector<cf::Ref<cf::Object>> nibObjects_;
  // The first reason the bundle's panes could not be built (logged once), empty when they were.
  std::string buildError_;
  void noteBuildError(const std::string& reason);
  bool terminated_ = false;
  bool observing_ = false;

 protected:
  // Releasing the panel ends it while the bundle's subclass (its hooks, its panes) still lives.
  void dealloc() noexcept override;
};

// Registers ZTPlugin (abstract) under its framework class name.
void registerPluginClasses(rt::Registry& registry);

}  // namespace zt
