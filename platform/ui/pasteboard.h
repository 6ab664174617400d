// The general pasteboard: the text that copy and cut leave and paste takes. A windowing backend
// keeps it in step with the system clipboard.
#pragma once

#include <string>

namespace ui {

class Pasteboard {
 public:
  static Pasteboard& general();
  const std::string& string() const { return text_; }
  // Tells the backend, which hands the text on to the system clipboard.
  void setString(std::string text);
  // Takes the system clipboard's text without telling the backend back.
  void takeString(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace ui
