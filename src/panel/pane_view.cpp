/*
 * Puts a pane's view between the panel and the pane's ZTComWin engine. The panel's calls and the
 * user's control events arrive here and go on to the engine, which calls back through the CM hooks
 * with this view as its owner. mmComWin exists from initialize to terminate; outside that span the
 * forwards do nothing or give a default answer. An update runs the engine first and then the main
 * frame. The control table is shared with the engine, which owns it. The last part registers the
 * view and window classes with the runtime.
 */
#include "panel/pane_view.h"

#include <string>

#include "panel/detail_view.h"
#include "panel/sub_window.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"

namespace zt {

ZTPaneView::ZTPaneView() { registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); }); }

ZTPaneView::ZTPaneView(ui::Rect frame) : ui::View(frame) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
}

ZTPaneView::~ZTPaneView() = default;

const char* ZTPaneView::className() const {
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// ---- operations

void ZTPaneView::initialize(const PluginData* pluginData, cf::String* groupKey, void* userData) {
  // A null record returns before the flag is set, so a later call can still succeed. terminate
  // does not clear the flag, so a pane that has ended stays ended.
  if (mmUIinitFlag || !pluginData) return;
  mmShowFlag = 0;
  mmUIinitFlag = 1;
  if (!mmComWin) mmComWin = ZTComWin::create();
  mmComWin->setObject(this, groupKey);
  // The engine gets the address of this copy, which lives as long as the pane, while mSelectPane's
  // record is a local variable. The copy must be filled before the engine starts, because
  // SpInitControls, meant to be called from CMMakeCTLtable, reads its key table.
  mmPluginData = *pluginData;
  mmComWin->initialize(&mmPluginData, userData, true);
}

void ZTPaneView::setPaneBaseView(ZTPaneBaseView* mainFrame) { mmPaneBaseView = mainFrame; }

void ZTPaneView::willShow() {
  mmShowFlag = 1;
  // The hook runs before the update, so whatever the subclass changes here goes through the
  // constraint pass.
  CMWillShow();
  UIUpdate(true);
}

int32_t ZTPaneView::UIUpdate(bool cst) {
  int32_t result = mmComWin ? mmComWin->UIUpdate(true, cst) : 0;
  // The frame comes second so that it shows settings the engine has already updated; its own
  // result is dropped, and callers such as shouldPrint see only the engine's.
  if (mmPaneBaseView) mmPaneBaseView->UIUpdate();
  return result;
}

void ZTPaneView::actEvent(cf::Object* sender) {
  bool update = true;
  if (mmComWin) mmComWin->actEvent(ui::as<ui::View>(sender), &update);
  // The engine can clear the flag, which skips both the constraint pass and the refresh of the
  // main frame.
  if (update) UIUpdate(true);
}

int32_t ZTPaneView::ResetPane() {
  if (!CMResetPane()) SpSetDefault();
  UIUpdate(true);
  return 0;
}

cf::Ref<cf::String> ZTPaneView::panelName() {
  // Two empty cases: the hook was not answered, or it answered with a null string.
  std::optional<cf::Ref<cf::String>> key = CMPanelName_UnLocalizedKey();
  if (!key || !*key || !mmPluginData.PluginBundle) return nullptr;
  return mmPluginData.PluginBundle->localizedString((*key)->utf8());
}

bool ZTPaneView::saveValues(pc::PrintSettings* store, int32_t type) {
  if (mmComWin) mmComWin->saveValues(store, type);
  return true;
}

bool ZTPaneView::loadValues(pc::PrintSettings* store, int32_t type, bool couldBePreset) {
  if (mmComWin) mmComWin->loadValues(store, type, couldBePreset);
  return true;
}

void ZTPaneView::UpdateTicketALL() {
  if (mmComWin) mmComWin->UpdateTicketALL();
}

void ZTPaneView::summary(cf::MutableArray* titles, cf::MutableArray* values) {
  if (mmComWin) mmComWin->summary(titles, values, 0);
}

void ZTPaneView::PPDOptionKeyValueDidChange(const cf::String* keyword, const cf::String* choice) {
  if (mmComWin) mmComWin->PPDOptionKeyValueDidChange(keyword, choice, true);
}

void ZTPaneView::terminate() {
  if (mmComWin) {
    mmComWin->terminate();
    // From here the Sp services find no engine, so calls made by CMTerminate below change nothing.
    mmComWin = nullptr;
  }
  // The engine owned the table, so the pointer must not outlive it; controlInPanes and
  // SpInitControls both read it.
  mmCTLtableRef = nullptr;
  CMTerminate();
}

// ---- default hooks

std::optional<bool> ZTPaneView::CMIsSavePreference(bool* /*clearFirst*/) { return false; }
bool ZTPaneView::CMIsLoadPreference(pc::PrintSettings* /*store*/) { return false; }
bool ZTPaneView::CMIsLoadJobTicket(pc::PrintSettings* /*store*/, bool /*preset*/) { return true; }
std::optional<bool> ZTPaneView::CMIsCommomSaveJobTicket() { return true; }

bool ZTPaneView::CMLoadValueIfPresetFromID(int32_t /*id*/, bool* ifLoad) {
  if (ifLoad) *ifLoad = true;
  return true;
}

// ---- services

CTbl* ZTPaneView::SpInitControls(const CTLDefinition* definitions) {
  // A second call returns the first table and ignores its definitions; a null result is not
  // remembered, so the next call tries again.
  if (mmComWin && !mmCTLtableRef) mmCTLtableRef = mmComWin->InitControls(definitions, mmPluginData.keyTable);
  return mmCTLtableRef;
}

cf::Ref<cf::String> ZTPaneView::SpLocalizedString(const cf::String* key) {
  if (!mmComWin) return cf::Ref<cf::String>(const_cast<cf::String*>(key));
  return mmComWin->LocalizedString(key);
}

void ZTPaneView::SpSetDefault() {
  if (mmComWin) mmComWin->SetDefault(true);
}

cf::Ref<cf::Object> ZTPaneView::SpCTLKeyValue(int32_t id, bool alias) {
  return mmComWin ? mmComWin->CTLGetKeyValue(id, alias) : nullptr;
}

void ZTPaneView::SpCTLSetKeyValue(int32_t id, const cf::String* value) {
  if (mmComWin) mmComWin->CTLSetKeyValue(id, value);
}

void ZTPaneView::SpCTLUpdateTicket(int32_t id) {
  if (mmComWin) mmComWin->CTLUpdateTicket(id);
}

void ZTPaneView::SpCTLSetDefaultString(int32_t id, const cf::String* string) {
  if (mmComWin) mmComWin->CTLSetDefaultString(id, string);
}

void ZTPaneView::SpCTLRefreshPPDAndPopup(int32_t id) {
  if (mmComWin) mmComWin->CTLRefreshPPDAndPopup(id);
}

namespace frame {

// The names go through rt::frameworkClassName, as className() of the pane and detail views does,
// so an instance reports the name it is registered under. The selectors are plain strings that the
// compiler does not match with the methods, so a renamed operation has to be changed here by hand.
void registerPaneClasses(rt::Registry& registry) {
  rt::ClassBuilder<ZTPaneView>(rt::frameworkClassName(ZTPaneView::kPlainClassName), ui::View::kClassName)
      .selectors({"PPDOptionKeyValueDidChange:ppdChoice:", "postRestoreValues", "summary:Value:",
                  "loadValues:containerType:couldBePreset:", "saveValues:containerType:", "UIUpdate:", "terminate",
                  "UpdateTicketALL", "ResetPane", "actEvent:", "willShow", "setPaneBaseView:",
                  "initialize:GroupKey:UserData:", "panelName", "CMLoadValueIfPresetFromID:ifLoad:",
                  "CMIsCommomSaveJobTicket", "CMIsLoadJobTicket:preset:", "CMIsLoadPreference:",
                  "CMIsSavePreference:", "SpCTLRefreshPPDAndPopup:", "SpCTLSetDefaultString:String:",
                  "SpCTLUpdateTicket:", "SpCTLSetKeyValue:Value:", "SpCTLKeyValue:IsAlias:", "SpSetDefault",
                  "SpLocalizedString:", "SpInitControls:"})
      .add(registry);
  rt::ClassBuilder<ZTSubWindow>(rt::frameworkClassName(ZTSubWindow::kPlainClassName), ui::Window::kClassName)
      .selectors({"PPDOptionKeyValueDidChange:ppdChoice:", "alertDidEnd:returnCode:contextInfo:",
                  "applicationDidResignActive:", "CMSubWindowIsAdminDlg", "CMLoadValueIfPresetFromID:ifLoad:",
                  "CMSetHintInfo:icon:", "CMWindowTitle", "CMIsCommomSaveJobTicket", "CMIsLoadJobTicket:preset:",
                  "CMIsLoadPreference:", "CMIsSavePreference:", "CMPreSaveValues:",
                  "CMSetSaveControlID:DontShowControlID:", "summary:Value:IndentOn:",
                  "loadValues:containerType:couldBePreset:", "saveValues:containerType:", "UIUpdate:", "terminate",
                  "actEvent:", "willShow:UseDontShow:", "initialize:GroupKey:UserData:PrintDialog:",
                  "becomeMainWindow", "resignKeyWindow", "mParentWindow", "SpReLoadJobTicketAndPreferences",
                  "SpValidateEdit:LabelKey:CancelString:", "SpShowAlertAndSetAppDelegate:informativeText:CancelString:",
                  "SpGetDialogDictOfPlist", "SpCTLRefreshPPDAndPopup:", "SpCTLRebuildPopup:",
                  "SpCTLSetDefaultString:String:", "SpCTLUpdateTicket:", "SpCTLSetKeyValue:Value:",
                  "SpCTLKeyValue:IsAlias:", "SpSetDefault", "SpCloseWindow:", "SpDecode:ValueString:",
                  "SpEncode:ValueString:", "SpLocalizedString:", "SpInitControls:EnterKey:ESCKey:"})
      .add(registry);
  rt::ClassBuilder<ZTDetailView>(rt::frameworkClassName(ZTDetailView::kPlainClassName), ui::View::kClassName)
      .selectors({"actEvent:", "terminate", "initialize:", "drawRect:", "initWithFrame:"})
      .add(registry);
}

}  // namespace frame

}  // namespace zt
