/*
 * Runs a print panel inside the host's dialog, from creation to end. initWithCallback loads the UI
 * description, picks the pane rows that fit the printer, starts their engines and fills them from
 * the ticket and the user preference store. The save, restore, summary and print calls then work
 * on the used rows of mmPaneTBL, mostly by loading a pane, running its constraint update and
 * writing it back to the ticket. They share the session inside mmCoreContext. While the panel
 * shows, a timer polls for changed page settings. terminate ends the panes before it frees the
 * tables they use.
 */
#include "panel/panel.h"

#include <cstring>

#include "base/core_strings.h"
#include "constraints/cst_condition.h"
#include "constraints/cst_table.h"
#include "base/key_table.h"
#include "constraints/ppd_constraints.h"
#include "controls/control_table.h"
#include "core/alerts.h"
#include "core/document_paper.h"
#include "core/queue_cleanup.h"
#include "panel/detail_view.h"
#include "panel/pane_view.h"
#include "panel/sub_window.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "preview/core_pde.h"
#include "preview/main_frame.h"
#include "printcore/notification.h"
#include "printcore/print_settings.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "runtime/ui_description.h"
#include "store/preferences.h"
#include "store/print_settings.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/notification_center.h"
#include "ui/timer.h"

namespace zt {

namespace {

// Must equal kZTContainerTicket and kZTContainerUserPreference of com_win.h, since the panes hand
// the number on to their engines.
constexpr int32_t kTicketStore = 1;
constexpr int32_t kUserPreferenceStore = 2;

void setSettingString(pc::PMPrintSettings settings, const char* key, std::string_view value) {
  if (!settings) return;
  ZTDictionarySetValue(settings, key, cf::String::create(value).get());
}


// Fills the one object placeholder of a localised format. The table is a file of the bundle, so
// its text never reaches a printf-style formatter: only "%@" and "%%" are understood.
cf::Ref<cf::String> formatOneStringPlaceholder(const cf::String& format, const std::string& value) {
  // Example: "Size %@ at 50%%" with the value A4 gives "Size A4 at 50%". Only the first %@ is
  // filled; a second one, or a lone % at the end, is copied as it stands. The value is appended
  // whole and not scanned again, so a percent sign in a paper name stays as it is.
  const std::string& f = format.utf8();
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '@' && !filled) {
      out += value;
      filled = true;
      ++i;
    } else {
      out += f[i];
    }
  }
  return cf::String::create(out);
}

ZTPaneView* asPaneView(cf::Object* o) { return dynamic_cast<ZTPaneView*>(o); }
ZTDetailView* asDetailView(cf::Object* o) { return dynamic_cast<ZTDetailView*>(o); }

// Pane views and sub-windows answer the panel as owners of their engines; the detail view, the
// table's one other kind, has only its end, its sub-windows and the preference question. Where
// a kind lacks an operation the panel gets "not handled" (false, empty), as it tests before it
// asks.
ZTComWinOwner* asOwner(cf::Object* o) { return dynamic_cast<ZTComWinOwner*>(o); }

bool paneLoadValues(cf::Object* pane, pc::PrintSettings* store, int32_t type, bool preset) {
  ZTComWinOwner* owner = asOwner(pane);
  // The comma expression drops the pane's own answer: true means that the pane is an owner and was
  // asked, not that it loaded anything. A detail view gives false, and so callers skip the second
  // load from the user store.
  return owner && (owner->loadValues(store, type, preset), true);
}
bool paneSaveValues(cf::Object* pane, pc::PrintSettings* store, int32_t type) {
  ZTComWinOwner* owner = asOwner(pane);
  return owner && (owner->saveValues(store, type), true);
}
int32_t paneUIUpdate(cf::Object* pane, bool cst) {
  ZTComWinOwner* owner = asOwner(pane);
  return owner ? owner->UIUpdate(cst) : 0;
}
void panePostRestoreValues(cf::Object* pane) {
  if (ZTComWinOwner* owner = asOwner(pane)) owner->postRestoreValues();
}
std::optional<bool> paneIsSavePreference(cf::Object* pane) {
  if (ZTComWinOwner* owner = asOwner(pane)) return owner->CMIsPaneSavePreference();
  if (ZTDetailView* detail = asDetailView(pane)) return detail->CMIsPaneSavePreference();
  return std::nullopt;
}
void panePPDOptionChanged(cf::Object* pane, const cf::String* option, const cf::String* choice) {
  if (ZTComWinOwner* owner = asOwner(pane)) owner->PPDOptionKeyValueDidChange(option, choice);
}
void paneTerminate(cf::Object* pane) {
  if (ZTComWinOwner* owner = asOwner(pane)) owner->terminate();
  else if (ZTDetailView* detail = asDetailView(pane)) detail->terminate();
}
// Tells the receiver (main pane, sub-window or detail view) about a sub-window.
void tellSubWindow(cf::Object* receiver, cf::String* groupKey, cf::Object* window) {
  auto* sub = dynamic_cast<ZTSubWindow*>(window);
  if (ZTComWinOwner* owner = asOwner(receiver)) owner->CMSetSubWindow(groupKey, sub);
  else if (ZTDetailView* detail = asDetailView(receiver)) detail->CMSetSubWindow(groupKey, sub);
}

// The control of the ID in any pane's table, or null.
PDEControlData* controlInPanes(const std::vector<PaneTableEntry>& panes, int32_t id) {
  for (const PaneTableEntry& e : panes) {
    CTbl* table = nullptr;
    if (auto* p = asPaneView(e.pane)) table = p->mmCTLtableRef;
    else if (auto* w = dynamic_cast<ZTSubWindow*>(e.pane)) table = w->mmCTLtableRef;
    if (PDEControlData* c = table ? PDEControlDataGetByID(table, id) : nullptr) return c;
  }
  return nullptr;
}

}  // namespace

// The main pane reaches the main frame through this.
class ZTPlugin::FrameLink final : public ZTPaneBaseView {
 public:
  explicit FrameLink(MainFrame* frame) : frame_(frame) {}
  int32_t UIUpdate() override { return frame_ ? frame_->UIUpdate() : 0; }
  MainFrame* frame_;
};

namespace {
}  // namespace

ZTPlugin::ZTPlugin() {
  registerAction("mTimerTimer:", [this](cf::Object* t) { mTimerTimer(dynamic_cast<ui::Timer*>(t)); });
  registerAction("updateDestinationSheet:", [this](cf::Object* n) { updateDestinationSheet(n); });
}

void ZTPlugin::dealloc() noexcept {
  // Done here, not left to the destructor, because virtual calls made while ~ZTPlugin runs no
  // longer reach the subclass, and terminate calls the hooks CMTerminate and
  // CMReleasePluginOutlet.
  terminate();
  ui::Responder::dealloc();
}

ZTPlugin::~ZTPlugin() {
  // Only a panel destroyed without a release gets here unterminated; its subclass is gone.
  terminate();
}

// Rows need both the used mark and a pane object. Sub-windows without a dialogType lose the mark
// in mCustomizePaneTable, so the value passes leave them out.
void ZTPlugin::forEachUsed(const std::function<void(PaneTableEntry&)>& f) {
  for (PaneTableEntry& e : mmPaneTBL)
    if (e.used && e.pane) f(e);
}

// ---- creation

ZTPlugin* ZTPlugin::initWithCallback(pc::PDEPluginCallback* callback, rt::Bundle* bundle,
                                     const cf::String* coreViewName) {
  // mmCoreContext starts zeroed (value-initialised with the panel).
  mmPDEPluginCallbackObject = cf::Ref<pc::PDEPluginCallback>(callback);
  mmCoreContext.ZTSession.object = callback;
  mmCoreContext.ZTSession.Context = &mmCoreContext.coreContext;
  mmCoreContext.ZTSession.Bundle = bundle;
  // From here on terminate has work to do: it takes a null mmZTSession as a panel that was never
  // set up. The session is a member of this object, so its address holds for the panel's life.
  mmZTSession = &mmCoreContext.ZTSession;
  mmPluginBundle = bundle;

  if (coreViewName) {
    rt::Error e;
    mmCorePaneObj = rt::Registry::shared().instantiateAs<CorePDE>(coreViewName->utf8(), {}, &e);
    if (!mmCorePaneObj) noteBuildError("core pane class: " + e.message);
  }
  if (mmCorePaneObj) mmCorePaneObj->setBundle(bundle);  // "Core" comes with the bundle's resources

  if (!mmNibLoadFlag) {
    cf::Ref<cf::String> nib = CMNibName();
    if (bundle && nib) {
      rt::LoadedDescription loaded;
      rt::Error e = rt::loadDescriptionNamed(*bundle, nib->utf8(), this, loaded);
      if (e.ok()) nibObjects_ = std::move(loaded.topLevel);
      else noteBuildError(e.message);
    } else if (bundle) {
      noteBuildError(bundle->path() + ": the panel names no UI description");
    }
    // Set after a failed load as well, so the description is tried only once. CMDefinePaneKind
    // follows the load so that the loaded objects exist when the subclass defines its panes.
    mmNibLoadFlag = 1;
    CMDefinePaneKind();
  }

  cf::Ref<cf::String> pluginName = CMPluginName();
  PDECoreInitializeContext(&mmCoreContext.coreContext, pluginName.get());

  if (!mmPaneBaseView && mmCorePaneObj) {
    mmPaneBaseView = mmCorePaneObj->baseView();
    if (!mmPaneBaseView)
      noteBuildError(mmCorePaneObj->loadError() ? mmCorePaneObj->loadError().message
                                                : std::string("the core pane has no main frame"));
    if (mmPaneBaseView) {
      PluginData record{};
      record.PPD = mGetPPD();
      record.ZTSession = mmZTSession;
      record.PluginBundle = mmPluginBundle;
      mmPaneBaseView->initialize(&record, &mmCoreContext.coreContext.mainFrame.mainFrameCTable);
    }
  }

  // The order matters: the constraint list must be ready before mCreatePaneData fills it,
  // CMInitialize supplies the user data handed to the panes, and the ticket must hold the
  // installed options and page size support before mSelectPane loads the panes from it.
  UIConstraintsPPDInitializeArgument(mGetPPD(), &mmCoreContext.coreContext.CstList);
  mmUserData = CMInitialize();
  SavePPDInstallableOptionToTicket(mmZTSession, mGetPPD());
  UpdateSupportPageSize(mmZTSession);
  if (!mmPaneTBL.empty()) mSelectPane();

  ui::NotificationCenter::defaultCenter().addObserver(this, "updateDestinationSheet:",
                                                      pc::kPMPrintDestinationPaperDidChangeNotification, nullptr);
  observing_ = true;
  mRestoreValues = 0;
  return this;
}

ppd_file_t* ZTPlugin::mGetPPD() {
  pc::PDEPluginCallback* cb = mmPDEPluginCallbackObject.get();
  if (!cb) return nullptr;
  if (ppd_file_t* ppd = cb->ppdFile()) return ppd;
  ppd_file_t* ppd = nullptr;
  if (pc::GetPPDRefFromSession(cb->printSession(), &ppd) != 0) return nullptr;
  return ppd;
}

// ---- the pane table

void ZTPlugin::SpSetPaneTable(const PaneTableEntry* table, size_t size) {
  if (!table) return;
  // size counts bytes, not rows: a table of three rows is passed as 3 * sizeof(PaneTableEntry),
  // and an incomplete last row is dropped. The copied rows start unused until mCustomizePaneTable
  // has matched them with the printer.
  mmPaneTBL.assign(table, table + size / sizeof(PaneTableEntry));
  for (PaneTableEntry& e : mmPaneTBL) e.used = 0;
}

ZTPaneView* ZTPlugin::SpGetMainPane() {
  int32_t i = mGetMainPaneIndex();
  return i < 0 ? nullptr : asPaneView(mmPaneTBL[i].pane);
}

ui::Window* ZTPlugin::SpWaitingWindow() { return mmCorePaneObj ? dynamic_cast<ui::Window*>(mmCorePaneObj->waitWindow()) : nullptr; }

int32_t ZTPlugin::mGetMainPaneIndex() {
  for (int32_t i = 0; i < paneTableCount(); ++i)
    if (mmPaneTBL[i].kind == kPaneKindMain && mmPaneTBL[i].used) return i;
  return -1;
}

ZTDetailView* ZTPlugin::mGetDetailView() {
  for (int32_t i = 0; i < paneTableCount(); ++i)
    if (mmPaneTBL[i].kind == kPaneKindDetailView) return asDetailView(mmPaneTBL[i].pane);
  return nullptr;
}

bool ZTPlugin::mCheckCustom(const PaneTableEntry* entry, const cf::Dictionary* customDict) {
  if (!entry || !entry->groupKey || !entry->dialogType || !customDict) return false;
  auto* group = cf::dyn<cf::Dictionary>(customDict->get(entry->groupKey->utf8()));
  if (!group) return false;
  const cf::Object* dialogType = group->get("DialogType");
  if (!dialogType) return false;
  cf::Ref<cf::String> name;
  // An array holds conditions that are resolved against the session to one name. When none
  // results, the name "None" is compared, so a row whose dialogType is "None" is the choice for
  // that case.
  if (cf::dyn<cf::Array>(dialogType)) {
    MyCSTItemConditionsArrayGetTrayIndex(dialogType, mmZTSession, &name, nullptr);
    if (!name) name = cf::String::create("None");
  } else if (auto* s = cf::dyn<cf::String>(dialogType)) {
    name = cf::Ref<cf::String>(s);
  }
  return name && name->utf8() == entry->dialogType->utf8();
}

void ZTPlugin::mCustomizePaneTable() {
  // Without a product name the rows keep the unused state set by SpSetPaneTable, and mSelectPane
  // then finds no main pane and returns quietly.
  if (!PDECoreGetPPDProductNameArgument(mmZTSession)) return;
  cf::Ref<cf::String> pluginName = CMPluginName();
  cf::Ref<cf::Dictionary> section = MyPListCreateCustomInfoDictionary(
      PDECoreGetPPDProductNameArgument(mmZTSession), pluginName.get(), mmZTSession);
  if (!section) {
    noteBuildError(MyPListDescribeMissingSection(pluginName.get()));
    return;
  }
  for (int32_t i = 0; i < paneTableCount(); ++i) mmPaneTBL[i].used = 1;
  // The first matching row of a group wins. With rows A and B both in group G, B is dropped when A
  // matches; when A fails, the loop moves on before dropping anything, so B gets its own test.
  for (int32_t i = 0; i < paneTableCount(); ++i) {
    PaneTableEntry& e = mmPaneTBL[i];
    if (!e.used) continue;
    if (!mCheckCustom(&e, section.get())) {
      e.used = 0;
      continue;
    }
    for (int32_t j = i + 1; j < paneTableCount(); ++j)
      if (mmPaneTBL[j].groupKey && e.groupKey && mmPaneTBL[j].groupKey->utf8() == e.groupKey->utf8())
        mmPaneTBL[j].used = 0;
  }
}

void ZTPlugin::mCreatePaneData() {
  PluginContext& pc = mmCoreContext;
  if (mmCustomPaneObj) {
    int32_t count = 0;
    if (auto keys = mmCustomPaneObj->CMPPDKeyTable(&count)) {
      pc.keyTable = *keys;
      pc.keyTableCount = count;
    }
  }
  // Built once, and only when there is a key table. The rows stay the property of CstList, which
  // mDeletePaneData releases.
  if (!pc.PPDCstTable && pc.keyTable) {
    int32_t count = 0;
    pc.PPDCstTable = CreateUIConstrainstPPDListForEveryUserPaneArgument(pc.keyTable, &count,
                                                                        &pc.coreContext.CstList);
    pc.PPDCstTableCount = count;
  }
  (void)PDECoreCreateCSTHelpTableArgument(mmZTSession, false);
}

void ZTPlugin::mDeletePaneData() {
  ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&mmCoreContext.coreContext.CstList);
  UIConstraintsPPDFinalize(&mmCoreContext.coreContext.CstList);
  // The rows belonged to the list just released.
  mmCoreContext.PPDCstTable = nullptr;
  mmCoreContext.PPDCstTableCount = 0;
  PDECoreDeleteCSTHelpTableArgument(mmZTSession);
}

void ZTPlugin::mSelectPane() {
  PluginData record{};
  record.PPD = mGetPPD();
  record.ZTSession = mmZTSession;
  record.PluginBundle = mmPluginBundle;

  mCustomizePaneTable();
  int32_t mainIndex = mGetMainPaneIndex();
  if (mainIndex < 0) {
    // A supported printer whose customisation keeps no main pane would show an empty panel.
    if (PDECoreGetPPDProductNameArgument(mmZTSession)) {
      cf::Ref<cf::String> plugin = CMPluginName();
      std::string groups;
      for (const PaneTableEntry& e : mmPaneTBL)
        if (e.kind == kPaneKindMain && e.groupKey) groups += (groups.empty() ? "" : ", ") + e.groupKey->utf8();
      noteBuildError("the customisation section \"" + (plugin ? plugin->utf8() : std::string()) +
                     "\" keeps no main pane" + (groups.empty() ? std::string(" (the panel has none)")
                                                                : " (group " + groups + ")"));
    }
    return;
  }
  mmCustomPaneObj = asPaneView(mmPaneTBL[mainIndex].pane);
  if (!mmCustomPaneObj) return;

  mCreatePaneData();
  record.keyTable = mmCoreContext.keyTable;
  record.keyTableCount = mmCoreContext.keyTableCount;
  record.PPDCstTable = mmCoreContext.PPDCstTable;
  record.PPDCstTableCount = mmCoreContext.PPDCstTableCount;
  record.pCstList = &mmCoreContext.coreContext.CstList;

  // The main pane must have its engine before mSetSubWindow, which ends by loading and saving the
  // used panes; without one, its load and save would do nothing.
  mmCustomPaneObj->initialize(&record, mmPaneTBL[mainIndex].groupKey, mmUserData);
  mSetSubWindow(&record);
  // A key-table row naming a control that no pane has leaves its rules without effect.
  for (int32_t i = 0; record.keyTable && i < record.keyTableCount; ++i) {
    const KEYTABLE_UICST_PPD& row = record.keyTable[i];
    // The table ends at the first row with control 0 or an empty key, even when the count says
    // there are more.
    if (row.controlID == 0 || row.key[0] == '\0') break;
    if (!controlInPanes(mmPaneTBL, row.controlID))
      sys::log("%s: key table row \"%.40s\" names control %d, which no pane has",
               mmPluginBundle ? mmPluginBundle->path().c_str() : "the bundle", row.key, static_cast<int>(row.controlID));
  }

  if (!mmDetailView) mmDetailView = mGetDetailView();
  if (!mmDetailView) return;
  mmDetailView->initialize(mmUserData);
  for (int32_t i = 0; i < paneTableCount(); ++i) {
    const PaneTableEntry& e = mmPaneTBL[i];
    if (e.kind == kPaneKindSubWindow && e.used) tellSubWindow(mmDetailView, e.groupKey, e.pane);
  }
}

void ZTPlugin::mSetSubWindow(PluginData* record) {
  for (int32_t i = 0; i < paneTableCount(); ++i) {
    const PaneTableEntry& e = mmPaneTBL[i];
    // Sub-windows without a dialogType are set up although they are not marked used, since the
    // customisation section has no way to name them.
    if (!e.pane || e.kind != kPaneKindSubWindow || !(e.used || !e.dialogType)) continue;
    if (mmCustomPaneObj) tellSubWindow(mmCustomPaneObj, e.groupKey, e.pane);
    if (auto* w = dynamic_cast<ZTSubWindow*>(e.pane)) w->initialize(record, e.groupKey, mmUserData, &mmPrintDialog);
    for (int32_t j = 0; j < paneTableCount(); ++j) {
      const PaneTableEntry& o = mmPaneTBL[j];
      // Each window is told about the used sub-windows of other groups; a missing group key on
      // either side counts as different.
      bool otherGroup = !(o.groupKey && e.groupKey && o.groupKey->utf8() == e.groupKey->utf8());
      if (otherGroup && o.kind == kPaneKindSubWindow && o.used) tellSubWindow(e.pane, o.groupKey, o.pane);
    }
  }
  pc::PMPrintSettings ticket = PDECoreGetPrintSettingZTDictionary(mmZTSession);
  cf::Ref<pc::PrintSettings> user = CreateUserPlistZTDictionaryArgument(mmZTSession);
  forEachUsed([&](PaneTableEntry& e) {
    // The ticket comes first and the user preferences second, so where a pane loads a value from
    // both, the preference has the last word. The final argument says that the ticket could hold a
    // preset.
    if (paneLoadValues(e.pane, ticket, kTicketStore, true)) paneLoadValues(e.pane, user.get(), kUserPreferenceStore, false);
  });
  // A separate pass, so that no pane updates its constraints or writes to the ticket before all
  // used panes have loaded their values.
  forEachUsed([&](PaneTableEntry& e) {
    paneUIUpdate(e.pane, false);
    paneSaveValues(e.pane, ticket, kTicketStore);
  });
}

// ---- the host protocol

ui::View* ZTPlugin::panelView() {
  if (mmPaneBaseView && mmCustomPaneObj) {
    // The pane keeps a bare pointer to the link, so the link is held as a member and reused while
    // the main frame stays the same.
    if (!frameLink_ || frameLink_->frame_ != mmPaneBaseView) frameLink_ = std::make_unique<FrameLink>(mmPaneBaseView);
    mmCustomPaneObj->setPaneBaseView(frameLink_.get());
  }
  if (!mmPaneCustomView && mmCorePaneObj) mmPaneCustomView = mmCorePaneObj->customView();
  if (mmPaneCustomView && mmCustomPaneObj) mmPaneCustomView->addSubview(mmCustomPaneObj);
  if (!mmDetailView) mmDetailView = mGetDetailView();
  if (mmDetailView && mmCorePaneObj) mmCorePaneObj->setDetailView(mmDetailView);
  mmOSVersion = static_cast<int32_t>(sys::systemVersion());

  pc::PDEPluginCallback* cb = mmPDEPluginCallbackObject.get();
  mmPageFormat = cb ? cb->pageFormat() : nullptr;
  mmPrintSettings = cb ? cb->printSettings() : nullptr;
  // These reads set the starting point that mTimerTimer compares with. A value that cannot be read
  // leaves its field unchanged.
  pc::PMOrientation orientation = 0;
  if (mmPageFormat && pc::PMGetOrientation(mmPageFormat, &orientation) == 0) mmOrientation = orientation;
  uint32_t copies = 0;
  if (mmPrintSettings && pc::PMGetCopies(mmPrintSettings, &copies) == 0) mmCopies = copies;
  bool collate = false;
  if (mmPrintSettings && pc::PMGetCollate(mmPrintSettings, &collate) == 0) mmCollate = collate;
  cf::Ref<cf::String> name;
  if (mmPageFormat && ZTPageFormatGetPaperName(mmPageFormat, &name, static_cast<uint32_t>(mmOSVersion), mmZTSession) == 0)
    mmMediaName = name;
  if (mmPageFormat) pc::PMGetUnadjustedPaperRect(mmPageFormat, &mmMediaRect);
  // Stays "False" until shouldPrint has checked the panes and found that printing can go on.
  setSettingString(mmPrintSettings, kZTShouldPrintAllPDEKey, "False");
  return mmPaneBaseView ? mmPaneBaseView->MainView() : nullptr;
}

void ZTPlugin::noteBuildError(const std::string& reason) {
  // The first reason is kept and logged, and later ones are dropped, so the panel reports the
  // failure that came before the rest.
  if (!buildError_.empty() || reason.empty()) return;
  buildError_ = reason;
  sys::log("%s", reason.c_str());
}

cf::Ref<cf::String> ZTPlugin::panelError() {
  return buildError_.empty() ? nullptr : cf::String::create(buildError_);
}

cf::Ref<cf::String> ZTPlugin::panelName() { return mmCustomPaneObj ? mmCustomPaneObj->panelName() : nullptr; }

cf::Ref<cf::String> ZTPlugin::panelKind() { return CMPanelKind().value_or(nullptr); }

cf::Ref<cf::Array> ZTPlugin::supportedPPDOptionKeys() { return CMSupportedPPDOptionKeys().value_or(nullptr); }

void ZTPlugin::willShow() {
  ClearFromMemoryJobTicketConvertDictionary(mmZTSession);
  // Two calls without a hide between them would otherwise leave two timers polling.
  if (mmTimer) mmTimer->invalidate();
  mmTimer = ui::Timer::scheduledTimer(kZTPanelPollInterval, this, "mTimerTimer:", nullptr, true);
  // mSetSubWindow gave the sub-windows the address of this field, so they can see the dialog once
  // it is stored here. It is looked up now because the pane has a window only after it has been
  // placed in one.
  if (!mmPrintDialog && mmCustomPaneObj) mmPrintDialog = mmCustomPaneObj->window();
  if (!mmCoreContext.coreContext.CstTableUIView) (void)PDECoreCreateCSTHelpTableArgument(mmZTSession, true);
  if (pc::PMPrintSettings ticket = PDECoreGetPrintSettingZTDictionary(mmZTSession)) {
    for (int32_t i = 0; i < paneTableCount(); ++i) {
      if (mmPaneTBL[i].used && mmPaneTBL[i].kind == kPaneKindMain) {
        // Only the main pane is reloaded, as plain ticket values and not as a preset. This comes
        // before its willShow, whose update works on the loaded values.
        paneLoadValues(mmPaneTBL[i].pane, ticket, kTicketStore, false);
        break;
      }
    }
  }
  if (mmCustomPaneObj) mmCustomPaneObj->willShow();
  if (mmDetailView) mmDetailView->CMReloadView();
  // updateDestinationSheet reads this to choose between updating the main pane and calling the
  // subclass hook.
  mmCoreContext.isNowShowing = 1;
}

bool ZTPlugin::shouldHide() {
  mmCoreContext.isNowShowing = 0;
  if (mmTimer) {
    mmTimer->invalidate();
    mmTimer.reset();
  }
  if (mmCustomPaneObj) mmCustomPaneObj->CMShouldHide();
  return true;
}

bool ZTPlugin::printWindowWillClose(bool) { return shouldHide(); }

bool ZTPlugin::saveValuesAndReturnError(cf::Ref<cf::Object>*) {
  pc::PMPrintSettings ticket = PDECoreGetPrintSettingZTDictionary(mmZTSession);
  forEachUsed([&](PaneTableEntry& e) {
    if (!paneSaveValues(e.pane, ticket, kTicketStore)) return;
    if (paneIsSavePreference(e.pane).value_or(false)) {
      // Each pane gets its own store, filled from the file and written back before the next pane's
      // turn, so the values one pane writes are there when the next store is filled.
      cf::Ref<pc::PrintSettings> user = CreateUserPlistZTDictionaryArgument(mmZTSession);
      paneSaveValues(e.pane, user.get(), kUserPreferenceStore);
      WriteUserPlistZTDictionaryArgument(mmZTSession, user.get());
    }
  });
  setSettingString(ticket, kZTIsPresetCustomKey, "True");
  PDECoreContext& core = mmCoreContext.coreContext;
  if (core.isPresetCleaned) return true;
  // Three outcomes. An answer of false leaves isPresetCleaned at 0, so the question comes again on
  // the next save; true cleans the ticket and preference data and sets the mark; no answer sets
  // the mark without cleaning.
  if (std::optional<bool> clean = CMDoCleanJobticketAndPlist()) {
    if (!*clean) return true;
    CleanJobticketAndPlistArgument(PDECoreGetPPDProductNameArgument(mmZTSession), mmZTSession);
  }
  core.isPresetCleaned = 1;
  return true;
}

bool ZTPlugin::restoreValuesAndReturnError(cf::Ref<cf::Object>*) {
  SavePPDInstallableOptionToTicket(mmZTSession, mGetPPD());
  UpdateSupportPageSize(mmZTSession);
  pc::PMPrintSettings ticket = PDECoreGetPrintSettingZTDictionary(mmZTSession);
  cf::Ref<pc::PrintSettings> user = CreateUserPlistZTDictionaryArgument(mmZTSession);
  if (ticket && user) {
    forEachUsed([&](PaneTableEntry& e) {
      if (paneLoadValues(e.pane, ticket, kTicketStore, true)) paneLoadValues(e.pane, user.get(), kUserPreferenceStore, false);
      panePostRestoreValues(e.pane);
    });
    forEachUsed([&](PaneTableEntry& e) {
      paneUIUpdate(e.pane, false);
      paneSaveValues(e.pane, ticket, kTicketStore);
    });
    // In the pass above the main pane may have been updated before other panes had written to the
    // ticket, so it gets one more update at the end.
    if (mmCustomPaneObj) paneUIUpdate(mmCustomPaneObj, false);
  }
  // Makes the next timer tick without other changes run one more update of the main pane, this
  // time with the constraint argument true.
  mRestoreValues = 1;
  return true;
}

void ZTPlugin::PPDOptionKeyValueDidChange(const cf::String* option, const cf::String* choice) {
  forEachUsed([&](PaneTableEntry& e) { panePPDOptionChanged(e.pane, option, choice); });
}

cf::Ref<cf::Dictionary> ZTPlugin::summaryInfo() {
  cf::Ref<cf::MutableDictionary> result = cf::MutableDictionary::create();
  cf::Ref<cf::MutableArray> order = cf::MutableArray::create();
  cf::Ref<cf::MutableArray> titles = cf::MutableArray::create();
  cf::Ref<cf::MutableArray> values = cf::MutableArray::create();
  ClearFromMemoryJobTicketConvertDictionary(mmZTSession);
  pc::PMPrintSettings ticket = PDECoreGetPrintSettingZTDictionary(mmZTSession);
  cf::Ref<pc::PrintSettings> user = CreateUserPlistZTDictionaryArgument(mmZTSession);
  if (ticket && user) {
    forEachUsed([&](PaneTableEntry& e) {
      if (paneLoadValues(e.pane, ticket, kTicketStore, false)) paneLoadValues(e.pane, user.get(), kUserPreferenceStore, false);
      panePostRestoreValues(e.pane);
      paneSaveValues(e.pane, ticket, kTicketStore);
    });
    if (mmCustomPaneObj) paneUIUpdate(mmCustomPaneObj, true);
  }
  if (mmCustomPaneObj) mmCustomPaneObj->summary(titles.get(), values.get());
  for (int64_t i = 0; i < titles->count(); ++i) {
    auto* title = cf::dyn<cf::String>(titles->at(i));
    if (!title) continue;
    // Titles serve as dictionary keys, so a repeated one gets spaces added until it is free: two
    // lines titled Paper become "Paper" and "Paper ". The order array stores the altered key, so
    // that each line can be found again.
    std::string key = title->utf8();
    while (result->get(key)) key += ' ';
    result->set(key, values->at(i));
    order->append(cf::String::create(key));
  }
  result->set("Summary Display Order", cf::Ref<cf::Object>(order.get()));
  return cf::Ref<cf::Dictionary>(result.get());
}

bool ZTPlugin::shouldPrint() {
  ClearFromMemoryJobTicketConvertDictionary(mmZTSession);
  pc::PDEPluginCallback* cb = mmPDEPluginCallbackObject.get();
  pc::PMPrintSettings settings = cb ? cb->printSettings() : nullptr;
  setSettingString(settings, kZTLoginNameKey, sys::loginName());
  bool goOn = true;
  if (mmCustomPaneObj && paneUIUpdate(mmCustomPaneObj, false) != 0) goOn = false;
  pc::PMPrintSettings ticket = PDECoreGetPrintSettingZTDictionary(mmZTSession);
  // counts says whether a nonzero update result stops printing. Each pane is loaded, updated and
  // saved in turn, so a later pane loads what earlier ones wrote to the ticket.
  auto refreshAll = [&](bool counts) {
    forEachUsed([&](PaneTableEntry& e) {
      paneLoadValues(e.pane, ticket, kTicketStore, false);
      if (paneUIUpdate(e.pane, false) != 0 && counts) goOn = false;
      paneSaveValues(e.pane, ticket, kTicketStore);
    });
  };
  refreshAll(true);
  if (!goOn) return false;
  // An unsupported paper size ends the checks before the subclass is asked. When CMShouldPrint is
  // not answered, goOn stays true.
  if (mCheckAlertSupportPageSize() != 0) {
    goOn = false;
  } else if (std::optional<bool> hook = CMShouldPrint()) {
    goOn = *hook;
    if (goOn) {
      if (mmCustomPaneObj) paneUIUpdate(mmCustomPaneObj, false);
      // Brings the ticket up to date with whatever the hook changed; the update results no longer
      // stop the job.
      refreshAll(false);
    }
  }
  setSettingString(settings, kZTShouldPrintAllPDEKey, goOn ? "True" : "False");
  if (!goOn) return false;
  return mmCorePaneObj && mmCorePaneObj->shouldPrint();
}

int32_t ZTPlugin::mCheckAlertSupportPageSize() {
  ppd_file_t* ppd = mGetPPD();
  if (!ppd) return 0;
  PPDUIOption* option = CreatePPDUIOption(ppd, "SupportPageSize", mmZTSession);
  if (!option) return 0;
  int32_t status = 0;
  if (option->numChoices > 0) {
    cf::String* value = nullptr;
    cf::Ref<cf::String> key = cf::String::create("SupportPageSize");
    // Only the ticket value "OtherPSize" counts as unsupported; a missing key or a PPD without
    // this option lets the job pass.
    if (PDECustomGetJobTicketPPDDictRoot(mmZTSession, key.get(), &value) == 0 && value && value->equals("OtherPSize")) {
      if (cf::Ref<cf::String> format = ZTCopyCoreString(mmZTSession, "PageSize_InvalidAlert")) {
        cf::Ref<cf::String> paper = CopyDocumentPaperNameArgument(mmZTSession);
        cf::Ref<cf::String> message = formatOneStringPlaceholder(*format, paper ? paper->utf8() : "????");
        MyShowSimpleAlertArgument(kZTAlertTypeCritical, message.get(), nullptr, mmZTSession);
      }
      // Set even when the alert text is missing, so the job then stops without a message.
      // shouldPrint only tests for nonzero.
      status = -50;
    }
  }
  ClearPPDUIOption(option);
  delete option;
  return status;
}

void ZTPlugin::mTimerTimer(ui::Timer*) {
  bool changed = false;
  pc::PMOrientation orientation = 0;
  if (mmPageFormat) pc::PMGetOrientation(mmPageFormat, &orientation);
  uint32_t copies = 0;
  bool collate = false;
  // One difference is handled per tick; the others still differ from the stored fields and are
  // found on later ticks. If orientation and copies change together, the first tick stores the
  // orientation and the second the copies, each with its own update. The comma expressions read a
  // value only when the tests before it found nothing.
  if (orientation != mmOrientation) {
    mmOrientation = orientation;
    changed = true;
  } else if ((mmPrintSettings && pc::PMGetCopies(mmPrintSettings, &copies), copies != mmCopies)) {
    mmCopies = copies;
    changed = true;
  } else if ((mmPrintSettings && pc::PMGetCollate(mmPrintSettings, &collate), collate != static_cast<bool>(mmCollate))) {
    mmCollate = collate;
    changed = true;
  } else {
    bool paperChanged = false;
    cf::Ref<cf::String> name;
    if (mmPageFormat)
      ZTPageFormatGetPaperName(mmPageFormat, &name, static_cast<uint32_t>(mmOSVersion), mmZTSession);
    // A new name does not set changed at once but goes on to the rectangle test below, so a new
    // paper's name and size are both stored in the same tick.
    if (name && !(mmMediaName && mmMediaName->utf8() == name->utf8())) {
      mmMediaName = name;
      UpdateSupportPageSize(mmZTSession);
      paperChanged = true;
    }
    pc::PMRect rect{};
    if (mmPageFormat) pc::PMGetUnadjustedPaperRect(mmPageFormat, &rect);
    if (rect.top != mmMediaRect.top || rect.left != mmMediaRect.left || rect.bottom != mmMediaRect.bottom ||
        rect.right != mmMediaRect.right) {
      mmMediaRect = rect;
      changed = true;
    } else if (paperChanged) {
      changed = true;
    } else if (mRestoreValues) {
      // Used up only on a tick with no other change, so the update after a restore still follows
      // if something else changed first.
      mRestoreValues = 0;
      changed = true;
    }
  }
  if (changed && mmCustomPaneObj) paneUIUpdate(mmCustomPaneObj, true);
}

void ZTPlugin::updateDestinationSheet(cf::Object*) {
  ClearFromMemoryJobTicketConvertDictionary(mmZTSession);
  UpdateSupportPageSize(mmZTSession);
  if (mmCoreContext.isNowShowing) {
    if (mmCustomPaneObj) paneUIUpdate(mmCustomPaneObj, true);
  } else {
    CMUpdateDestinationSheet();
  }
}

void ZTPlugin::terminate() {
  // dealloc and the destructor both call this; the flag lets the work run once.
  if (terminated_ || !mmZTSession) return;
  terminated_ = true;
  // Notifications and the timer stop first, so neither can call into panes that are being taken
  // down.
  if (observing_) ui::NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
  if (mmTimer) {
    mmTimer->invalidate();
    mmTimer.reset();
  }
  // The subclass is told while its panes, tables and session data still exist.
  CMTerminate();
  if (mmCustomPaneObj) paneTerminate(mmCustomPaneObj);
  if (mmDetailView) paneTerminate(mmDetailView);
  for (int32_t i = 0; i < paneTableCount(); ++i) {
    const PaneTableEntry& e = mmPaneTBL[i];
    if (!e.pane) continue;
    bool kind23 = e.used && (e.kind == kPaneKindSubWindow || e.kind == kPaneKindDetailView);
    // These were set up by mSetSubWindow without being marked used, so the used test alone would
    // leave their engines running.
    bool unnamedSub = e.kind == kPaneKindSubWindow && !e.dialogType;
    if (kind23 || unnamedSub) paneTerminate(e.pane);
  }
  mmPaneTBL.clear();
  // Comes after the panes have ended, because their engines were given pointers to the constraint
  // rows released here.
  mDeletePaneData();
  mmCorePaneObj.reset();
  mmPaneBaseView = nullptr;
  mmCustomPaneObj = nullptr;
  mmDetailView = nullptr;
  mmPDEPluginCallbackObject.reset();
  PDECoreOnTerminate(mmZTSession);
  MyPListReleaseRootTmpDictionary(mmZTSession);
  // Only the cache goes; the stored convert dictionary stays in the user preference file.
  ClearFromMemoryJobTicketConvertDictionary(mmZTSession);
  CMReleasePluginOutlet();
  nibObjects_.clear();
}

void registerPluginClasses(rt::Registry& registry) {
  rt::ClassBuilder<ZTPlugin>(rt::frameworkClassName("ZTPlugin"), "Responder").abstract().add(registry);
}

}  // namespace zt
