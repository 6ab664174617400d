// The main frame: the view the host shows for the panel. Around the bundle's main pane it holds
// the selector between the sheet preview and the bundle's optional detail view, the preview group
// (picture, paper names, arrow, copies, pages-per-sheet text, setting icons), the device button,
// the reset button and the hint icon and text. It comes from the framework's own "Core" UI
// description, which CorePDE (core_pde.h) loads; the outlets below are connected there.
//
// The frame sets up the framework's device dialogs that CorePDE hands to it and the preview
// state, and redraws the preview whenever the main pane changes (UIUpdate) or the view is drawn.
#pragma once

#include <cstdint>
#include <optional>

#include "cf/object.h"
#include "cf/string.h"
#include "cf/url.h"
#include "core/core_context.h"
#include "preview/icon_view.h"
#include "ui/view.h"

struct CTbl;
namespace gfx {
class Image;
}
namespace rt {
class Registry;
}
namespace ui {
class Button;
class ImageView;
class Matrix;
class TextField;
class Window;
}  // namespace ui

namespace zt {

// What the frame asks of the framework's device dialogs (device information, versions, waiting
// sheet, acquisition settings, Wake-on-LAN). A dialog answers what it implements; each default
// answers "not implemented" (false or empty), which the frame treats as a dialog that lacks it.
class MainFrameDialog {
 public:
  virtual ~MainFrameDialog() = default;
  virtual bool initialize(PluginData* /*pluginData*/) { return false; }
  virtual bool SetSubWindow(cf::Object* /*window*/, int32_t /*type*/) { return false; }
  virtual bool WindowOpen(cf::Object* /*opener*/, ui::Window* /*printDialog*/) { return false; }
  virtual bool initWindow(ZTSession* /*session*/) { return false; }
  virtual bool terminate() { return false; }
  virtual std::optional<bool> shouldPrint() { return std::nullopt; }
};

// What the frame asks of a pane in its pane area: a view that answers ResetPane (the main pane).
class MainFramePane {
 public:
  virtual ~MainFramePane() = default;
  virtual int32_t ResetPane() = 0;
  virtual void UpdateTicketALL() = 0;
  virtual int32_t UIUpdate(bool cst) = 0;
};

// What the frame asks of the detail view; false when it does not reload.
class MainFrameDetail {
 public:
  virtual ~MainFrameDetail() = default;
  virtual bool CMReloadView() { return false; }
};

// Control identifiers of the frame's own table.
inline constexpr int32_t kMainFrameViewTypeListID = 1100;
inline constexpr int32_t kMainFrameDeviceInfoButtonID = 1101;
inline constexpr int32_t kMainFrameResetButtonID = 1102;
inline constexpr int32_t kMainFrameHelpIconID = 1200;
inline constexpr int32_t kMainFrameHelpTextID = 1201;
inline constexpr int32_t kMainFrameCustViewGroupID = 3000;

// Sub-window types of SetSubWindow.
enum MainFrameSubWindow : int32_t {
  kSubWindowDetailView = 0,
  kSubWindowDeviceInfo = 1,
  kSubWindowVersion = 2,
  kSubWindowVersion2 = 3,
  kSubWindowWaiting = 4,
  kSubWindowSnmp = 5,
  kSubWindowWoL = 6,
};

class MainFrame : public ui::View {
 public:
  static constexpr const char* kPlainClassName = "MainFrame";  // registered with the framework suffix
  MainFrame();
  explicit MainFrame(ui::Rect frame);  // initWithFrame:
  ~MainFrame() override;
  const char* className() const override;

  void initDetailView();
  // Types 0 to 6 (MainFrameSubWindow); any other type is ignored. Not retained.
  void SetSubWindow(cf::Object* window, int32_t type);
  ui::View* paneCustomView() const;
  ui::View* MainView() const;
  void actEvent(cf::Object* sender);
  int32_t UIUpdate();
  void drawRect(ui::Rect dirty);
  void terminate();
  // outTable (may be null) receives the frame's control table, which the frame keeps owning.
  void initialize(PluginData* pluginData, CTbl** outTable);
  void mEventResetButton();
  void mEventDeviceInfoButton();
  void mEventPaperViewRadio();
  // The index of the ticket's value for the key among its option's choices; -1 when the PPD has
  // no such option or the ticket no value.
  int32_t mGetTicketValueIndex(const cf::String* key);
  void mMakeCTLtable();

  // The toolkit draws through here: the preview is refreshed at each drawing.
  void draw(ui::Painter& p) const override;

  // Outlets (borrowed: the view tree owns them), in the order of the published record.
  ui::View* oCoMainRootUserPane = nullptr;
  ui::Matrix* oCoMainViewTypeList = nullptr;
  ui::Button* oCoMainDeviceInfoButton = nullptr;
  ui::Button* oCoMainResetButton = nullptr;
  ui::ImageView* oCoMainHelpIconButton = nullptr;
  ui::TextField* oCoMainHelpStaticText = nullptr;
  ui::View* oCoPaprViewGroup = nullptr;
  ui::ImageView* oCoPaprLayoutPict = nullptr;
  ui::TextField* oCoPaprSourceText = nullptr;
  ui::TextField* oCoPaprTargetText = nullptr;
  ui::Button* oCoPaprDirectionArrow = nullptr;
  ui::TextField* oCoPaprCopiesText = nullptr;
  ui::TextField* oCoPaprNupFacesText = nullptr;
  ui::ImageView* oCoPaprJobManagemantIcon = nullptr;
  ui::ImageView* oCoPaprLayoutIcon = nullptr;
  ui::ImageView* oCoPaprSetting1Icon = nullptr;
  ui::ImageView* oCoPaprSetting2Icon = nullptr;
  ui::ImageView* oCoPaprImageQualityIcon = nullptr;
  ui::ImageView* oCoPaprAuthenticIcon = nullptr;
  ui::ImageView* oCoPaprAccountTrackIcon = nullptr;
  ui::ImageView* oCoPaprCopyProtectIcon = nullptr;
  ui::View* oCoCustViewGroup = nullptr;
  ui::View* oCoCustUserPane = nullptr;

  ui::View* DetailView = nullptr;  // not retained
  uint8_t setDetailViewFlag = 0;
  PluginData mPluginData{};  // only PPD, ZTSession and PluginBundle are filled
  CTbl* mCTLtableRef = nullptr;  // owned
  PaperViewInfoBlock* mPaperViewInfo = nullptr;  // the core context's, not owned
  IconViewTable mIconTable;
  cf::Object* mDeviceInfoWindow = nullptr;  // the dialogs: not retained
  cf::Object* mVersionView = nullptr;
  cf::Object* mVersion2View = nullptr;
  cf::Object* mWaitingWindow = nullptr;
  cf::Object* mSnmpWindow = nullptr;
  cf::Object* mWoLWindow = nullptr;
  uint8_t mDrawInitFlag = 0;
  cf::Ref<ui::Button> mArrowButton;  // owned

 private:
  void applyInitialViewType();
  bool terminated_ = false;
};

// Registers MainFrame under its framework class name, with its outlets as properties.
void registerMainFrameClass(rt::Registry& registry);

}  // namespace zt

// ---- image functions (each result is the caller's)

// The picture of the image: a new image of the same pixel size with the picture drawn once at
// the origin.
cf::Ref<gfx::Image> CreateNSImageFromCGImage(const gfx::Image* image);
// An icon of the driver's icon folder: folder "/" [prefix [infix]] name ".icns" (see the table in
// the source); null when any path or the image cannot be made.
cf::Ref<gfx::Image> GetIconRefArgument(const cf::String* name, const cf::String* prefix, const cf::String* infix);
// The operating system's icon of the four-character type, from its whole icon-family data.
cf::Ref<gfx::Image> GetSystemIconRefArgument(uint32_t iconType);
