// Alerts: a message, an informative text, up to three buttons and a style, shown as a modal
// panel or as a sheet on a window. Buttons answer kAlertFirstButtonReturn + their index; alerts
// made with alertWithMessageText answer the classic codes instead (default 1, alternate 0,
// other -1). The alert builds a real window of buttons and texts, so scripts press its buttons
// like any other.
#pragma once

#include <functional>
#include <vector>

#include "ui/button.h"
#include "ui/window.h"

namespace ui {

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

inline constexpr int64_t kAlertFirstButtonReturn = 1000;
inline constexpr int64_t kAlertSecondButtonReturn = 1001;
inline constexpr int64_t kAlertThirdButtonReturn = 1002;
inline constexpr int64_t kAlertDefaultReturn = 1;
inline constexpr int64_t kAlertAlternateReturn = 0;
inline constexpr int64_t kAlertOtherReturn = -1;
inline constexpr int64_t kAlertErrorReturn = -2;

class Alert : public Responder {
 public:
  static constexpr const char* kClassName = "Alert";
  static constexpr int kMaxButtons = 3;
  Alert();
  ~Alert() override;
  const char* className() const override { return kClassName; }

  // The classic form: an empty or missing default title becomes "OK"; empty alternate and other
  // titles give no button. The informative text is shown as it stands.
  static cf::Ref<Alert> alertWithMessageText(std::string message, std::string defaultButton,
                                             std::string alternateButton, std::string otherButton,
                                             std::string informativeText);

  const std::string& messageText() const { return message_; }
  void setMessageText(std::string m) { message_ = std::move(m); laidOut_ = false; }
  const std::string& informativeText() const { return informative_; }
  void setInformativeText(std::string t) { informative_ = std::move(t); laidOut_ = false; }
  AlertStyle alertStyle() const { return style_; }
  void setAlertStyle(AlertStyle s) { style_ = s; laidOut_ = false; }
  // Without an icon of its own the alert shows its style's badge.
  gfx::Image* icon() const;
  void setIcon(gfx::Image* i);

  // The first button gets Return, a button titled "Cancel" gets Escape. A fourth button is
  // refused (null).
  Button* addButtonWithTitle(std::string title);
  const std::vector<cf::Ref<Button>>& buttons() const { return buttons_; }
  // The panel the alert is shown in (laid out on first use).
  Window* window();

  // Runs the alert as an application-modal panel; answers the pressed button's code.
  int64_t runModal();
  // Shows the alert as a sheet on the window; the handler gets the button's code.
  void beginSheetModalForWindow(Window* w, std::function<void(int64_t returnCode)> handler);

  int64_t returnCodeOfButton(int64_t index) const;

 private:
  void layout();
  void buttonPressed(cf::Object* sender);
  std::string message_, informative_;
  AlertStyle style_ = AlertStyle::Warning;
  cf::Ref<cf::Object> icon_;
  std::vector<cf::Ref<Button>> buttons_;
  cf::Ref<Window> window_;
  bool classic_ = false;
  bool laidOut_ = false;
  Window* sheetParent_ = nullptr;
};

// Classic panels: answer kAlertDefaultReturn, kAlertAlternateReturn or kAlertOtherReturn.
int64_t runAlertPanel(std::string title, std::string message, std::string defaultButton,
                      std::string alternateButton, std::string otherButton);
int64_t runCriticalAlertPanel(std::string title, std::string message, std::string defaultButton,
                              std::string alternateButton, std::string otherButton);
int64_t runInformationalAlertPanel(std::string title, std::string message,
                                   std::string defaultButton, std::string alternateButton,
                                   std::string otherButton);

}  // namespace ui
