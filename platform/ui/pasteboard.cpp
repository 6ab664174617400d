/*
 * Keeps one text for the whole program and tells the backend, if any, when setString replaces it.
 */
#include "ui/pasteboard.h"

#include "ui/application.h"

namespace ui {

Pasteboard& Pasteboard::general() {
  // Never deleted, so it stays usable during static destruction.
  static Pasteboard* p = new Pasteboard();
  return *p;
}

void Pasteboard::setString(std::string text) {
  text_ = std::move(text);
  if (Backend* b = Application::shared().backend()) b->pasteboardDidChange(text_);
}

}  // namespace ui
