/*
 * Builds an alert from ordinary window, text and button objects and turns the pressed button into
 * a return code. The setters and button additions record content and clear laidOut_; layout() then
 * builds the view tree when the window is next asked for or shown. A press arrives through the
 * "alertButton:" action and ends either the sheet or the application's modal run, depending on
 * whether sheetParent_ is set. The code travels in the button's tag, which is fixed when the
 * button is added.
 */
#include "ui/alert.h"
#include "ui/keep_alive.h"

#include <algorithm>
#include <cmath>

#include "graphics/image.h"
#include "ui/application.h"
#include "ui/image_view.h"
#include "ui/render.h"
#include "ui/text_field.h"

namespace ui {

Alert::Alert() {
  // The name must match the action that addButtonWithTitle() gives its buttons, or presses would
  // not reach buttonPressed().
  registerAction("alertButton:", [this](cf::Object* sender) { buttonPressed(sender); });
}
Alert::~Alert() = default;

cf::Ref<Alert> Alert::alertWithMessageText(std::string message, std::string defaultButton,
                                           std::string alternateButton, std::string otherButton,
                                           std::string informativeText) {
  auto a = cf::make<Alert>();
  // Set before the first button is added: the tags are computed at that moment, so a later change
  // would leave them at 1000 and up.
  a->classic_ = true;
  a->setMessageText(std::move(message));
  a->setInformativeText(std::move(informativeText));
  a->addButtonWithTitle(defaultButton.empty() ? "OK" : std::move(defaultButton));
  if (!alternateButton.empty()) a->addButtonWithTitle(std::move(alternateButton));
  if (!otherButton.empty()) {
    // The other button keeps its place (third) even without an alternate.
    if (a->buttons_.size() < 2) {
      // The empty button takes index 1, so the other button lands on index 2 and answers -1.
      // Without it the other button would be at index 1 and answer 0, the alternate code. layout()
      // still gives the hidden button a 90-point frame.
      Button* hidden = a->addButtonWithTitle("");
      hidden->setHidden(true);
    }
    a->addButtonWithTitle(std::move(otherButton));
  }
  return a;
}

gfx::Image* Alert::icon() const { return static_cast<gfx::Image*>(icon_.get()); }
void Alert::setIcon(gfx::Image* i) {
  icon_ = cf::Ref<cf::Object>(i);
  laidOut_ = false;
}

Button* Alert::addButtonWithTitle(std::string title) {
  if (buttons_.size() >= kMaxButtons) return nullptr;
  auto b = cf::make<Button>(Rect{0, 0, 90, 24}, title);
  // The size before the push is the new button's index, while the identifier counts from 1: the
  // first button has index 0 and is "AlertButton1".
  b->setTag(returnCodeOfButton(static_cast<int64_t>(buttons_.size())));
  b->setIdentifier("AlertButton" + std::to_string(buttons_.size() + 1));
  b->setTarget(this);
  b->setAction("alertButton:");
  // Position is tested before the title, so a first button titled "Cancel" gets Return and not
  // Escape.
  if (buttons_.empty())
    b->setKeyEquivalent("\r");
  else if (title == "Cancel")
    b->setKeyEquivalent("\x1b");
  buttons_.push_back(b);
  laidOut_ = false;
  return b.get();
}

int64_t Alert::returnCodeOfButton(int64_t index) const {
  // In classic form, indexes other than 0 and 1 answer -1; otherwise the third button, index 2,
  // answers 1002.
  if (classic_) return index == 0 ? kAlertDefaultReturn : index == 1 ? kAlertAlternateReturn : kAlertOtherReturn;
  return kAlertFirstButtonReturn + index;
}

Window* Alert::window() {
  layout();
  return window_.get();
}

// The badge an alert shows when it has no icon of its own: a triangle for warnings, a circle
// for information, a red octagon for critical alerts, each with its mark.
static cf::Ref<gfx::Image> styleIcon(AlertStyle style) {
  auto ctx = gfx::BitmapContext::create(48, 48);
  if (!ctx) return nullptr;
  cairo_t* cr = ctx->cairo();
  const char* mark = "!";
  switch (style) {
    case AlertStyle::Warning:
      cairo_move_to(cr, 24, 3);
      cairo_line_to(cr, 46, 44);
      cairo_line_to(cr, 2, 44);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, 0.98, 0.78, 0.15);
      break;
    case AlertStyle::Informational:
      cairo_arc(cr, 24, 24, 21, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.23, 0.46, 0.85);
      mark = "i";
      break;
    case AlertStyle::Critical:
      for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees gives the octagon flat sides at top and bottom. The first
        // cairo_line_to() acts as a move, because the path has no current point yet.
        double a = M_PI / 8 + i * M_PI / 4;
        cairo_line_to(cr, 24 + 22 * std::cos(a), 24 + 22 * std::sin(a));
      }
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
      break;
  }
  cairo_fill(cr);
  gfx::Color ink = style == AlertStyle::Warning ? gfx::Color::black() : gfx::Color::white();
  double w = ctx->textWidth(mark, 26, true);
  // Half the measured width is taken off the centre, 24. The warning's mark sits at 40, nearer the
  // triangle's base at 44, where the shape is wider.
  ctx->drawText(mark, {24 - w / 2, style == AlertStyle::Warning ? 40.0 : 34.0}, 26, ink, true);
  return ctx->makeImage();
}

// Does nothing while the last layout still holds. Otherwise the content view, texts and image view
// are made anew, while the window and the buttons are reused and so keep their identity.
void Alert::layout() {
  if (laidOut_ && window_) return;
  if (buttons_.empty()) addButtonWithTitle("OK");
  const double W = 420, pad = 16, iconSide = 48;
  // The text column starts at 16 + 48 + 16 = 80 and is 420 - 80 - 16 = 324 points wide, so lines
  // wrap at 318.
  double textX = pad + iconSide + pad, textW = W - textX - pad;
  Font bold = Font::boldSystemFont(13), small = Font::smallSystemFont();
  // The texts wrap; each field is as tall as its lines, measured as the renderer draws them
  // (the text starts 3 points into the field on either side).
  auto height = [&](const std::string& s, const Font& f) {
    // At least one line is counted, so an empty message still gets a field of normal height.
    size_t n = std::max<size_t>(1, measureWrappedLines(s, textW - 6, f).size());
    return n * measureLineHeight(f);
  };
  double msgH = height(message_, bold);
  double infoH = informative_.empty() ? 0 : height(informative_, small);
  // The taller column decides. The icon's column needs 120 points; the text column needs 80 plus
  // both text heights, so it takes over once the texts together exceed 40.
  double H = std::max(pad + msgH + 8 + infoH + 16 + 24 + pad, pad + iconSide + 16 + 24 + pad);
  if (!window_) window_ = cf::make<Window>(Rect{0, 0, W, H}, kTitledWindowMask);
  window_->setContentSize({W, H});
  window_->setTitle(style_ == AlertStyle::Critical ? "Alert" : "");
  window_->setLevel(kModalPanelWindowLevel);
  auto content = cf::make<View>(Rect{0, 0, W, H});
  auto iv = cf::make<ImageView>(Rect{pad, pad, iconSide, iconSide});
  iv->setIdentifier("AlertIcon");
  iv->setImage(icon() ? icon() : styleIcon(style_).get());
  content->addSubview(iv.get());
  auto msg = cf::make<TextField>(Rect{textX, pad, textW, msgH}, false);
  msg->setIdentifier("AlertMessage");
  msg->setFont(bold);
  msg->setWraps(true);
  msg->setStringValue(cf::str(message_).get());
  content->addSubview(msg.get());
  if (!informative_.empty()) {
    auto info = cf::make<TextField>(Rect{textX, pad + msgH + 8, textW, infoH}, false);
    info->setIdentifier("AlertInformativeText");
    info->setFont(small);
    info->setWraps(true);
    info->setStringValue(cf::str(informative_).get());
    content->addSubview(info.get());
  }
  // The first button sits at the right, the others to its left.
  double x = W - pad;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    Button* b = buttons_[i].get();
    double w = std::max(90.0, b->title().size() * 8.0 + 24);
    // "OK" needs 2 * 8 + 24 = 40 and is raised to 90, so as first button it starts at 404 - 90 =
    // 314 and the next one ends at 304. Titles of nine or more characters exceed the minimum.
    x -= w;
    b->setFrame({x, H - pad - 24, w, 24});
    x -= 10;
    content->addSubview(b);
  }
  window_->setContentView(content.get());
  laidOut_ = true;
}

void Alert::buttonPressed(cf::Object* sender) {
  auto* b = as<Button>(sender);
  // A sender that is not a button counts as the first button.
  int64_t code = b ? b->tag() : returnCodeOfButton(0);
  // Ending the sheet or the run may drop the last outside reference to the alert.
  auto keep = detail::hold(this);
  if (sheetParent_) {
    Window* parent = sheetParent_;
    // Cleared before endSheet(): if a handler shows this alert as a sheet again from inside that
    // call, clearing afterwards would wipe the new parent.
    sheetParent_ = nullptr;
    parent->endSheet(window_.get(), code);
  } else {
    Application::shared().stopModalWithCode(code);
  }
}

// Blocks in a nested run loop until a button stops it, and holds the alert meanwhile because code
// run in that loop may release it. The answer can also be kModalResponseAbort, when the run is
// aborted, reaped or refused.
int64_t Alert::runModal() {
  layout();
  auto keep = detail::hold(this);
  window_->center();
  int64_t code = Application::shared().runModalForWindow(window_.get());
  window_->orderOut();
  return code;
}

void Alert::beginSheetModalForWindow(Window* w, std::function<void(int64_t)> handler) {
  // Without a window to attach to, the alert runs application-modal and the handler is called
  // before this method returns.
  if (!w) {
    int64_t code = runModal();
    if (handler) handler(code);
    return;
  }
  layout();
  // Tells buttonPressed() to end the sheet instead of stopping a modal run.
  sheetParent_ = w;
  cf::Ref<Alert> self(this);  // kept until the sheet ends
  w->beginSheet(window_.get(), [self, handler = std::move(handler)](int64_t code) {
    if (handler) handler(code);
  });
}

static int64_t runPanel(AlertStyle style, std::string title, std::string message, std::string d,
                        std::string a, std::string o) {
  // The panel's title becomes the alert's message text, and its message becomes the informative
  // text.
  auto alert = Alert::alertWithMessageText(std::move(title), std::move(d), std::move(a), std::move(o), std::move(message));
  alert->setAlertStyle(style);
  int64_t code = alert->runModal();
  // An aborted, reaped or refused run answers kAlertErrorReturn, so callers need not know the
  // modal codes.
  return code == kModalResponseAbort ? kAlertErrorReturn : code;
}

int64_t runAlertPanel(std::string t, std::string m, std::string d, std::string a, std::string o) {
  return runPanel(AlertStyle::Warning, std::move(t), std::move(m), std::move(d), std::move(a), std::move(o));
}
int64_t runCriticalAlertPanel(std::string t, std::string m, std::string d, std::string a, std::string o) {
  return runPanel(AlertStyle::Critical, std::move(t), std::move(m), std::move(d), std::move(a), std::move(o));
}
int64_t runInformationalAlertPanel(std::string t, std::string m, std::string d, std::string a, std::string o) {
  return runPanel(AlertStyle::Informational, std::move(t), std::move(m), std::move(d), std::move(a), std::move(o));
}

}  // namespace ui
