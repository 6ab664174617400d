// The host print dialog's protocols with a dialog-extension bundle.
//
// The host loads a bundle, makes its principal class (a PDEPlugIn), asks it for panels of the
// print-dialog type with its callback object, and then drives each panel (a PDEPanel) on the
// main thread. The callback object is the panel's only road to the host's print objects.
// PDEPlugIn and PDEPanel are interfaces that the bundle's classes implement next to their own
// object base; the host finds them in the returned array with dynamic_cast.
#pragma once

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/object.h"
#include "cf/string.h"
#include "printcore/pm.h"

namespace rt {
class Bundle;
}
namespace ui {
class View;
}

namespace pc {

// The panel type under which the host asks for print-dialog panels.
inline constexpr const char* kPrintDialogPanelType = "BDB091F4-E57F-11D3-B5CC-0050E4603277";

// The host's callback object. Each answer may be null; the objects are the host's (borrowed).
class PDEPluginCallback : public cf::Object {
 public:
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  static bool classof(const cf::Object* o);

  virtual PMPrintSession printSession() = 0;
  virtual PMPrintSettings printSettings() = 0;
  virtual PMPageFormat pageFormat() = 0;
  // The open libcups PPD record of the current queue.
  virtual ppd_file_t* ppdFile() = 0;
};

// The bundle's principal class.
class PDEPlugIn {
 public:
  virtual ~PDEPlugIn() = default;
  virtual bool initWithBundle(rt::Bundle* bundle) = 0;
  // Objects that implement PDEPanel, or null when the bundle has none for the type.
  virtual cf::Ref<cf::Array> PDEPanelsForType(const cf::String* type, PDEPluginCallback* hostInfo) = 0;
};

// One panel of the print dialog, as the host drives it.
class PDEPanel {
 public:
  virtual ~PDEPanel() = default;

  // The view the host shows (borrowed; the panel keeps it).
  virtual ui::View* panelView() = 0;
  virtual cf::Ref<cf::String> panelName() = 0;
  virtual cf::Ref<cf::String> panelKind() = 0;
  virtual cf::Ref<cf::Array> supportedPPDOptionKeys() = 0;
  virtual bool shouldShowHelp() = 0;
  virtual void willShow() = 0;
  virtual bool shouldHide() = 0;
  virtual bool printWindowWillClose(bool userCanceled) = 0;
  // The error out-arguments are never set by this system's panels; a host passes null or a slot.
  virtual bool saveValuesAndReturnError(cf::Ref<cf::Object>* error) = 0;
  virtual bool restoreValuesAndReturnError(cf::Ref<cf::Object>* error) = 0;
  // Another panel changed a PPD option.
  virtual void PPDOptionKeyValueDidChange(const cf::String* option, const cf::String* choice) = 0;
  virtual cf::Ref<cf::Dictionary> summaryInfo() = 0;
  virtual bool shouldPrint() = 0;
  // The destination-paper notification's action; the argument is the notification.
  virtual void updateDestinationSheet(cf::Object* notification) = 0;
  // The host is releasing the panel.
  virtual void terminate() = 0;
  // Why the panel could not be built from its bundle (null when it was); the host tells the
  // user instead of showing an empty panel.
  virtual cf::Ref<cf::String> panelError() { return nullptr; }
};

}  // namespace pc
