// The view of a pane shown inside the main frame (the bundle's main pane is one). It owns a
// common window engine and mostly forwards to it; what it adds is its initialisation, its default
// answers to the engine's hooks, the services its subclasses call (Sp...) and the update of the
// main frame after its own.
//
// By default a pane loads from the ticket, also for presets, and keeps its values out of the user
// preference file. Hooks the base calls on the subclass are optional (see com_win.h): CMWillShow,
// CMResetPane, CMPanelName_UnLocalizedKey, CMTerminate. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "cf/array.h"
#include "cf/string.h"
#include "core/core_context.h"
#include "panel/com_win.h"
#include "preview/main_frame.h"
#include "ui/view.h"

namespace rt {
class Registry;
}
struct CTbl;
struct CTLDefinition;

namespace zt {

class ZTSubWindow;

// What a pane needs of the main frame that surrounds it.
class ZTPaneBaseView {
 public:
  virtual ~ZTPaneBaseView() = default;
  // Refreshes what the frame shows for the pane's settings; 0.
  virtual int32_t UIUpdate() = 0;
};

// The main frame finds the main pane among its pane area's views as a MainFramePane.
class ZTPaneView : public ui::View, public ZTComWinOwner, public MainFramePane {
 public:
  static constexpr const char* kPlainClassName = "ZTPaneView";
  ZTPaneView();
  explicit ZTPaneView(ui::Rect frame);
  ~ZTPaneView() override;
  const char* className() const override;

  // ---- operations the panel calls
  // Once: nothing when already initialised or without a record. The record is copied.
  void initialize(const PluginData* pluginData, cf::String* groupKey, void* userData);
  // The main frame (not retained).
  void setPaneBaseView(ZTPaneBaseView* mainFrame);
  void willShow();
  // The engine's update (0 without one), then the main frame's.
  int32_t UIUpdate(bool cst) override;
  // The action the bundle connects its controls to.
  void actEvent(cf::Object* sender);
  // CMResetPane, else the defaults; then the update. 0.
  int32_t ResetPane() override;
  // The bundle's string for CMPanelName_UnLocalizedKey, or null.
  cf::Ref<cf::String> panelName();
  bool saveValues(pc::PrintSettings* store, int32_t type) override;
  bool loadValues(pc::PrintSettings* store, int32_t type, bool couldBePreset) override;
  void UpdateTicketALL() override;
  // One title and one value per summary line, without indentation.
  void summary(cf::MutableArray* titles, cf::MutableArray* values);
  void PPDOptionKeyValueDidChange(const cf::String* keyword, const cf::String* choice) override;
  void postRestoreValues() override {}
  // Ends the engine; CMTerminate runs twice (the engine's end calls it too).
  void terminate() override;

  // ---- default answers to the engine's hooks
  std::optional<bool> CMIsSavePreference(bool* clearFirst) override;
  bool CMIsLoadPreference(pc::PrintSettings* store) override;
  bool CMIsLoadJobTicket(pc::PrintSettings* store, bool preset) override;
  std::optional<bool> CMIsCommomSaveJobTicket() override;
  bool CMLoadValueIfPresetFromID(int32_t id, bool* ifLoad) override;

  // ---- hooks the base calls on the subclass; optional (false / empty: not answered)
  virtual bool CMWillShow() { return false; }
  virtual bool CMResetPane() { return false; }
  virtual std::optional<cf::Ref<cf::String>> CMPanelName_UnLocalizedKey() { return std::nullopt; }

  // ---- hooks the panel sends to its panes; optional
  virtual std::optional<KEYTABLE_UICST_PPD*> CMPPDKeyTable(int32_t* /*outCount*/) { return std::nullopt; }
  bool CMSetSubWindow(cf::String* /*groupKey*/, ZTSubWindow* /*window*/) override { return false; }
  virtual bool CMShouldHide() { return false; }
  std::optional<bool> CMIsPaneSavePreference() override { return std::nullopt; }

  // ---- services for the subclasses
  // Builds the control table once (call it from CMMakeCTLtable); the table, or null.
  CTbl* SpInitControls(const CTLDefinition* definitions);
  // The bundle's string for the key; the key itself without an engine.
  cf::Ref<cf::String> SpLocalizedString(const cf::String* key);
  void SpSetDefault();
  cf::Ref<cf::Object> SpCTLKeyValue(int32_t id, bool alias);
  void SpCTLSetKeyValue(int32_t id, const cf::String* value);
  void SpCTLUpdateTicket(int32_t id);
  void SpCTLSetDefaultString(int32_t id, const cf::String* string);
  void SpCTLRefreshPPDAndPopup(int32_t id);

  // Fields in the order of the published record.
  cf::Ref<ZTComWin> mmComWin;
  int8_t mmUIinitFlag = 0;
  int8_t mmShowFlag = 0;
  CTbl* mmCTLtableRef = nullptr;  // the engine's
  PluginData mmPluginData{};
  ZTPaneBaseView* mmPaneBaseView = nullptr;  // not retained
};

namespace frame {
// Registers ZTPaneView, ZTSubWindow and ZTDetailView under their framework class names.
void registerPaneClasses(rt::Registry& registry);
}  // namespace frame

}  // namespace zt
