/*
 * Drives the panel's frame view: it sets up the dialogs, control table and preview state, switches
 * between sheet preview and detail view, and refreshes the selected one. Outlets and sub-windows
 * have to be in place before initialize, which passes them to the table, the preview block and the
 * dialogs. Control actions then arrive in actEvent, are matched to an identifier through the table
 * and lead to a view switch, a reset or a dialog. Drawing repaints the preview and applies the
 * starting view once. The free functions at the end build images, two of them from icon data.
 */
#include "preview/main_frame.h"

#include <string>

#include "cf/number.h"
#include "controls/control_enable.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "graphics/image.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "preview/paper_view.h"
#include "printcore/cups_ppd.h"
#include "runtime/class_registry.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/matrix.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace zt {

namespace {

// The windows are stored as plain cf::Object; a null one, or one that does not implement
// MainFrameDialog, gives null here, so callers test the result.
MainFrameDialog* dialogOf(cf::Object* o) { return dynamic_cast<MainFrameDialog*>(o); }

int64_t selectedRow(const ui::Matrix* list) { return list ? list->selectedRow() : -1; }

// The section's view settings apply only when the PPD is a served model.
bool modelServed(ZTSession* session) {
  PDECoreContext* ctx = PDECoreGetContextArgument(session);
  if (!ctx) return false;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return false;
  // The maker and model strings belong to the PPD record, so they have to be used before the
  // reference is given back.
  bool supported = MyPPDModelIsSupported(ppd->manufacturer, ppd->modelname, nullptr);
  FreePPDReference(ppd);
  return supported && PDECoreCheckPPDModel(ctx, session);
}

}  // namespace

MainFrame::MainFrame() { registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); }); }

MainFrame::MainFrame(ui::Rect frame) : ui::View(frame) {
  registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
}

MainFrame::~MainFrame() {
  // A frame that was never ended still gives back what it owns.
  CTblRelease(&mCTLtableRef);
  IconViewReleaseTable(&mIconTable);
}

const char* MainFrame::className() const {
  // Built once and kept, so the returned pointer stays valid. registerMainFrameClass forms the
  // registered name by the same call, and the two have to agree.
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

// Applies the starting view ahead of the first drawing; the later call from drawRect then does
// nothing.
void MainFrame::initDetailView() { applyInitialViewType(); }

// Only stores the pointer. initialize passes the dialogs on to the device dialog, so one set
// afterwards does not reach it. A detail window that is not a ui::View is stored as null.
void MainFrame::SetSubWindow(cf::Object* window, int32_t type) {
  switch (type) {
    case kSubWindowDetailView: DetailView = dynamic_cast<ui::View*>(window); break;
    case kSubWindowDeviceInfo: mDeviceInfoWindow = window; break;
    case kSubWindowVersion: mVersionView = window; break;
    case kSubWindowVersion2: mVersion2View = window; break;
    case kSubWindowWaiting: mWaitingWindow = window; break;
    case kSubWindowSnmp: mSnmpWindow = window; break;
    case kSubWindowWoL: mWoLWindow = window; break;
    default: break;
  }
}

ui::View* MainFrame::paneCustomView() const { return oCoCustUserPane; }
ui::View* MainFrame::MainView() const { return oCoMainRootUserPane; }

void MainFrame::actEvent(cf::Object* sender) {
  switch (CTblGetID(mCTLtableRef, dynamic_cast<ui::View*>(sender))) {
    case kMainFrameViewTypeListID: mEventPaperViewRadio(); break;
    case kMainFrameDeviceInfoButtonID: mEventDeviceInfoButton(); break;
    case kMainFrameResetButtonID: mEventResetButton(); break;
    default: break;
  }
}

// Without a preview block nothing is refreshed, not even the detail view. Otherwise only the
// selected side is brought up to date, so a switch of view has to call this again.
int32_t MainFrame::UIUpdate() {
  if (!mPaperViewInfo) return 0;
  if (selectedRow(oCoMainViewTypeList) == 0) {
    (void)PaperViewUpdate(mPaperViewInfo, true);
    (void)IconViewUpdate(mPaperViewInfo, mPluginData.ZTSession, &mIconTable);
  } else if (auto* detail = dynamic_cast<MainFrameDetail*>(DetailView)) {
    detail->CMReloadView();
  }
  return 0;
}

void MainFrame::drawRect(ui::Rect /*dirty*/) {
  // The preview group is hidden while the detail row is selected, so there is no sheet to paint.
  if (selectedRow(oCoMainViewTypeList) == 1) return;
  if (mPaperViewInfo) {
    if (oCoPaprLayoutPict) oCoPaprLayoutPict->setEnabled(ui::Application::shared().isActive());
    DrawPaperPicture(mPaperViewInfo);
  }
  applyInitialViewType();
}

void MainFrame::draw(ui::Painter& p) const {
  // The toolkit draws a const tree; the preview picture is refreshed as the platform's drawRect:
  // would, before the subviews are drawn.
  const_cast<MainFrame*>(this)->drawRect(bounds());
  ui::View::draw(p);
}

// A repeated call does nothing. The core context's table pointer is cleared before the table is
// released, and only if it still names this frame's table, so a pointer stored there by another
// owner is left alone. The preview block belongs to the context and is finalized here, not freed.
void MainFrame::terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (auto* d = dialogOf(mDeviceInfoWindow)) d->terminate();
  (void)PDECoreOnTerminate(mPluginData.ZTSession);
  if (auto* d = dialogOf(mSnmpWindow)) d->terminate();
  // The core context hands the table to every pane for its hints; it must not outlive it.
  if (PDECoreContext* ctx = PDECoreGetContextArgument(mPluginData.ZTSession);
      ctx && ctx->mainFrame.mainFrameCTable == mCTLtableRef)
    ctx->mainFrame.mainFrameCTable = nullptr;
  CTblRelease(&mCTLtableRef);
  if (mPaperViewInfo) (void)PaperViewFinalize(mPaperViewInfo);
  IconViewReleaseTable(&mIconTable);
  mArrowButton = nullptr;  // the preview group keeps showing it
}

// The order matters: the session is stored first because the table is built with it, and the table
// has to exist before it is handed out and before the section settings look up a control in it. A
// null pluginData keeps the values already held.
void MainFrame::initialize(PluginData* pluginData, CTbl** outTable) {
  if (pluginData) {
    mPluginData.PPD = pluginData->PPD;
    mPluginData.ZTSession = pluginData->ZTSession;
    mPluginData.PluginBundle = pluginData->PluginBundle;
  }
  ZTSession* session = mPluginData.ZTSession;

  mMakeCTLtable();
  if (outTable) *outTable = mCTLtableRef;

  (void)PDECoreOnInitialize(session);
  if (modelServed(session)) {
    // Needs no null test, because modelServed answers true only when the session has a context.
    PDECoreContext* ctx = PDECoreGetContextArgument(session);
    cf::Ref<cf::Dictionary> section = MyPListCreateCustomInfoDictionary(nullptr, ctx->pluginName.get(), session);
    PDEControlData* list = PDEControlDataGetByID(mCTLtableRef, kMainFrameViewTypeListID);
    if (section && list) {
      // PaperViewFixed acts only when true, ShowViewTypeSelect only when false; a missing key
      // leaves the selector as it is.
      if (auto* fixed = section->getAs<cf::Boolean>("PaperViewFixed"); fixed && fixed->value())
        PDEControlDataSetEnabled(list, false);
      if (auto* show = section->getAs<cf::Boolean>("ShowViewTypeSelect"); show && !show->value())
        PDEControlDataSetHidden(list, true);
    }
  }

  if (oCoMainHelpStaticText) oCoMainHelpStaticText->setHidden(true);
  if (oCoPaprNupFacesText) oCoPaprNupFacesText->setHidden(true);
  if (oCoPaprViewGroup) oCoPaprViewGroup->setHidden(false);
  // Row 0 is provisional: it lets the first drawing get past the row check in drawRect and reach
  // applyInitialViewType, which selects the context's starting view.
  if (oCoMainViewTypeList) oCoMainViewTypeList->selectCellAtRowColumn(0, 0);

  // Without a device dialog none of the others is set up here. The windows in mSnmpWindow and
  // mWoLWindow are initialized before they are handed over, and mWaitingWindow goes to both the
  // device dialog and mWoLWindow, so the two share it.
  if (auto* device = dialogOf(mDeviceInfoWindow)) {
    device->initialize(&mPluginData);
    device->SetSubWindow(mVersionView, kSubWindowVersion);
    device->SetSubWindow(mVersion2View, kSubWindowVersion2);
    device->SetSubWindow(mWaitingWindow, kSubWindowWaiting);
    if (auto* snmp = dialogOf(mSnmpWindow)) snmp->initialize(&mPluginData);
    device->SetSubWindow(mSnmpWindow, kSubWindowSnmp);
    if (auto* wol = dialogOf(mWoLWindow)) {
      wol->initialize(&mPluginData);
      wol->SetSubWindow(mWaitingWindow, kSubWindowWaiting);
    }
    device->SetSubWindow(mWoLWindow, kSubWindowWoL);
    if (auto* waiting = dialogOf(mWaitingWindow)) waiting->initWindow(session);
  }

  // The block is part of the core context, so only its address is kept. The outlets are assigned
  // after PaperViewInitializeArgument, so nothing that call writes can replace them.
  if (PDECoreContext* ctx = PDECoreGetContextArgument(session)) {
    mPaperViewInfo = &ctx->paperView;
    (void)PaperViewInitializeArgument(mPaperViewInfo, session);
    mPaperViewInfo->paperLayoutPict = oCoPaprLayoutPict;
    mPaperViewInfo->sourcePaperText = oCoPaprSourceText;
    mPaperViewInfo->targetPaperText = oCoPaprTargetText;
    mPaperViewInfo->directionArrow = oCoPaprDirectionArrow;
    mPaperViewInfo->copiesText = oCoPaprCopiesText;
    mPaperViewInfo->numFacesText = oCoPaprNupFacesText;
  }

  // The identifiers have to match kSlotControlID in icon_view.cpp. The order of the pairs is free,
  // as the lookup goes by identifier, but the zero pair must stay last.
  const IconControlPair pairs[] = {
      {2212, oCoPaprLayoutIcon},       {2211, oCoPaprJobManagemantIcon}, {2213, oCoPaprSetting1Icon},
      {2214, oCoPaprSetting2Icon},     {2215, oCoPaprImageQualityIcon},  {2216, oCoPaprAuthenticIcon},
      {2217, oCoPaprAccountTrackIcon}, {2218, oCoPaprCopyProtectIcon},   {0, nullptr},
  };
  IconViewReleaseTable(&mIconTable);
  IconViewCreateTable(pairs, &mIconTable);
}

// Resets the first subview that is a MainFramePane and stops there. The frame's own preview is
// refreshed last, after the pane has been reset and has updated its ticket and controls.
void MainFrame::mEventResetButton() {
  if (!oCoCustUserPane) return;
  // A copy: a reset may rearrange the pane area.
  std::vector<cf::Ref<ui::View>> panes = oCoCustUserPane->subviews();
  for (auto& view : panes) {
    auto* pane = dynamic_cast<MainFramePane*>(view.get());
    if (!pane) continue;
    (void)pane->ResetPane();
    pane->UpdateTicketALL();
    (void)pane->UIUpdate(true);
    UIUpdate();
    return;
  }
}

void MainFrame::mEventDeviceInfoButton() {
  // The device-information dialog opens over the print dialog's window.
  if (auto* device = dialogOf(mDeviceInfoWindow)) device->WindowOpen(nullptr, window());
}

void MainFrame::mEventPaperViewRadio() {
  int64_t row = selectedRow(oCoMainViewTypeList);
  // The detail view joins its group at the first switch, not when SetSubWindow stores it; the flag
  // keeps it from being added twice.
  if (DetailView && !setDetailViewFlag) {
    setDetailViewFlag = 1;
    if (oCoCustViewGroup) oCoCustViewGroup->addSubview(DetailView);
  }
  // Any row but 1 shows the sheet preview, including -1 for a missing list. The old group is
  // hidden before the new one appears, so both are not visible at once.
  ui::View* shown = row == 1 ? oCoCustViewGroup : oCoPaprViewGroup;
  ui::View* hidden = row == 1 ? oCoPaprViewGroup : oCoCustViewGroup;
  if (hidden) hidden->setHidden(true);
  if (shown) shown->setHidden(false);
  UIUpdate();
}

// Finds the PPD option and the ticket's value by the same key, then looks the value up among the
// option's choices. PPDUIOptionPtr holds the option, so the early returns need no cleanup.
int32_t MainFrame::mGetTicketValueIndex(const cf::String* key) {
  if (!key) return -1;
  PPDUIOptionPtr option(CreatePPDUIOption(mPluginData.PPD, key->utf8().c_str(), mPluginData.ZTSession));
  if (!option) return -1;
  cf::String* value = nullptr;
  if (PDECustomGetJobTicketPPDDict(mPluginData.ZTSession, key, &value) != 0 || !value) return -1;
  return PPDUIOptionKeyToIndex(option.get(), value);
}

// Reads the outlet pointers as they are now, so the outlets have to be connected first. Running it
// again replaces both the table and the second arrow button.
void MainFrame::mMakeCTLtable() {
  const CTLDefinition definitions[] = {
      {kMainFrameViewTypeListID, oCoMainViewTypeList, kCtlKindRadioGroup, nullptr},
      {kMainFrameDeviceInfoButtonID, oCoMainDeviceInfoButton, kCtlKindPushButton, nullptr},
      {kMainFrameCustViewGroupID, oCoCustViewGroup, kCtlKindUserPane, nullptr},
      {kMainFrameHelpIconID, oCoMainHelpIconButton, kCtlKindIcon, nullptr},
      {kMainFrameHelpTextID, oCoMainHelpStaticText, kCtlKindStaticText, nullptr},
      {kMainFrameResetButtonID, oCoMainResetButton, kCtlKindPushButton, nullptr},
      {0, nullptr, 0, nullptr},
  };
  CTblRelease(&mCTLtableRef);
  // Seven counts the six controls and the closing zero row, and has to change with the rows above.
  CTblCreate(&mCTLtableRef, definitions, 7, nullptr, nullptr, mPluginData.ZTSession);

  if (!oCoPaprDirectionArrow) return;
  oCoPaprDirectionArrow->setState(1);
  ui::Rect frame = oCoPaprDirectionArrow->frame();
  oCoPaprDirectionArrow->setEnabled(false);

  // Without this a second run would leave the earlier button in the preview group under the new
  // one.
  if (mArrowButton) mArrowButton->removeFromSuperview();
  mArrowButton = cf::make<ui::Button>(frame);
  if (!mArrowButton) return;
  mArrowButton->setBezelStyle(oCoPaprDirectionArrow->bezelStyle());
  mArrowButton->setTitle(oCoPaprDirectionArrow->title());
  mArrowButton->setButtonType(ui::ButtonType::OnOff);
  mArrowButton->setState(1);
  mArrowButton->setEnabled(false);
  if (oCoPaprViewGroup) oCoPaprViewGroup->addSubview(mArrowButton.get());
}

// initialViewState counts from 1 and the list's rows from 0: state 1 selects row 0, the sheet
// preview, and state 2 row 1, the detail view. Without a context state 1 applies.
// mEventPaperViewRadio is called directly so that the groups follow the selection.
void MainFrame::applyInitialViewType() {
  if (mDrawInitFlag) return;
  int32_t state = 1;
  if (PDECoreContext* ctx = PDECoreGetContextArgument(mPluginData.ZTSession)) state = ctx->mainFrame.initialViewState;
  if (oCoMainViewTypeList) oCoMainViewTypeList->selectCellAtRowColumn(state - 1, 0);
  mEventPaperViewRadio();
  mDrawInitFlag = 1;
}

// The strings are the property names by which the outlets are connected, so they have to match the
// UI description letter for letter, oCoPaprJobManagemantIcon included. Renaming a field does not
// rename its property.
void registerMainFrameClass(rt::Registry& registry) {
  using B = rt::ClassBuilder<MainFrame>;
  B b(rt::frameworkClassName(MainFrame::kPlainClassName), ui::View::kClassName);
  // Each helper turns a member pointer into a setter. The setter captures that pointer by value
  // because it is used after this function has returned.
  auto view = [&b](const char* name, ui::View* MainFrame::*field) {
    b.outlet<ui::View>(name, ui::View::kClassName, [field](MainFrame& f, ui::View* v) { f.*field = v; });
  };
  auto image = [&b](const char* name, ui::ImageView* MainFrame::*field) {
    b.outlet<ui::ImageView>(name, ui::ImageView::kClassName, [field](MainFrame& f, ui::ImageView* v) { f.*field = v; });
  };
  auto text = [&b](const char* name, ui::TextField* MainFrame::*field) {
    b.outlet<ui::TextField>(name, ui::TextField::kClassName, [field](MainFrame& f, ui::TextField* v) { f.*field = v; });
  };
  auto button = [&b](const char* name, ui::Button* MainFrame::*field) {
    b.outlet<ui::Button>(name, ui::Button::kClassName, [field](MainFrame& f, ui::Button* v) { f.*field = v; });
  };
  view("oCoMainRootUserPane", &MainFrame::oCoMainRootUserPane);
  b.outlet<ui::Matrix>("oCoMainViewTypeList", ui::Matrix::kClassName,
                       [](MainFrame& f, ui::Matrix* m) { f.oCoMainViewTypeList = m; });
  button("oCoMainDeviceInfoButton", &MainFrame::oCoMainDeviceInfoButton);
  button("oCoMainResetButton", &MainFrame::oCoMainResetButton);
  image("oCoMainHelpIconButton", &MainFrame::oCoMainHelpIconButton);
  text("oCoMainHelpStaticText", &MainFrame::oCoMainHelpStaticText);
  view("oCoPaprViewGroup", &MainFrame::oCoPaprViewGroup);
  image("oCoPaprLayoutPict", &MainFrame::oCoPaprLayoutPict);
  text("oCoPaprSourceText", &MainFrame::oCoPaprSourceText);
  text("oCoPaprTargetText", &MainFrame::oCoPaprTargetText);
  button("oCoPaprDirectionArrow", &MainFrame::oCoPaprDirectionArrow);
  text("oCoPaprCopiesText", &MainFrame::oCoPaprCopiesText);
  text("oCoPaprNupFacesText", &MainFrame::oCoPaprNupFacesText);
  image("oCoPaprJobManagemantIcon", &MainFrame::oCoPaprJobManagemantIcon);
  image("oCoPaprLayoutIcon", &MainFrame::oCoPaprLayoutIcon);
  image("oCoPaprSetting1Icon", &MainFrame::oCoPaprSetting1Icon);
  image("oCoPaprSetting2Icon", &MainFrame::oCoPaprSetting2Icon);
  image("oCoPaprImageQualityIcon", &MainFrame::oCoPaprImageQualityIcon);
  image("oCoPaprAuthenticIcon", &MainFrame::oCoPaprAuthenticIcon);
  image("oCoPaprAccountTrackIcon", &MainFrame::oCoPaprAccountTrackIcon);
  image("oCoPaprCopyProtectIcon", &MainFrame::oCoPaprCopyProtectIcon);
  view("oCoCustViewGroup", &MainFrame::oCoCustViewGroup);
  view("oCoCustUserPane", &MainFrame::oCoCustUserPane);
  // Each colon stands for one argument, as in Objective-C, so SetSubWindow:Type: takes two.
  b.selectors({"initDetailView", "SetSubWindow:Type:", "paneCustomView", "MainView", "actEvent:", "UIUpdate",
               "drawRect:", "terminate", "initialize:CTable:", "initWithFrame:", "mEventResetButton",
               "mEventDeviceInfoButton", "mEventPaperViewRadio", "mGetTicketValueIndex:", "mMakeCTLtable"});
  b.add(registry);
}

}  // namespace zt

// ---- image functions

cf::Ref<gfx::Image> CreateNSImageFromCGImage(const gfx::Image* image) {
  if (!image) return nullptr;
  // Drawing through an RGBA bitmap makes the result independent of the source's own pixel format.
  auto context = gfx::BitmapContext::create(image->width(), image->height(), gfx::BitmapContext::Format::RGBA);
  if (!context) return nullptr;
  context->drawImage(*image, context->bounds());
  return context->makeImage();
}

// With prefix P/, infix I/ and name N the file is folder/P/I/N.icns; without infix it is
// folder/P/N.icns; without prefix it is folder/N.icns and an infix is ignored. A prefix with
// neither infix nor name is taken as the rest of the path and gets no extension.
cf::Ref<gfx::Image> GetIconRefArgument(const cf::String* name, const cf::String* prefix, const cf::String* infix) {
  cf::Ref<cf::String> folder = PDECoreCopyIconDirectoryPathString();
  if (!folder) return nullptr;
  std::string path = PDECoreResolvePath(folder.get());
  if (path.empty()) return nullptr;
  path += "/";
  if (prefix) {
    path += prefix->utf8();
    if (infix) {
      path += infix->utf8();
      if (name) path += name->utf8();
      path += ".icns";
    } else if (name) {
      path += name->utf8() + ".icns";
    }
  } else {
    if (name) path += name->utf8();
    path += ".icns";
  }
  // The icon row asks for its icons at every update; each file is decoded once while unchanged.
  return gfx::loadCachedImage(path);
}

cf::Ref<gfx::Image> GetSystemIconRefArgument(uint32_t iconType) {
  std::vector<uint8_t> family = gfx::copySystemIconFamily(gfx::kSystemIconCreator, iconType);
  if (family.size() < 8) return nullptr;
  // The family data starts with a four-byte type and a four-byte big-endian length that includes
  // these eight bytes, hence the minimum of 8 below. The bytes 00 01 02 00 give 0x00010200, or
  // 66048. The shifted bytes are widened first, as a top byte of 0x80 or more would not fit an
  // int.
  uint32_t length = uint32_t(family[4]) << 24 | uint32_t(family[5]) << 16 | uint32_t(family[6]) << 8 | family[7];
  // The size field is the file's word: never read past what is there.
  if (length < 8 || length > family.size()) return nullptr;
  return gfx::loadImage(std::span<const uint8_t>(family.data(), length));
}
