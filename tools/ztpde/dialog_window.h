// ztpde dialog --window: the sample host print dialog in a real window, until the user presses
// Print or Cancel.
#pragma once

#include <memory>
#include <string>

namespace host {
class PanelHost;
}

namespace ztpde {

class DialogWindow {
 public:
  // Opens the display; null with a message when there is none or this build has no windows.
  static std::unique_ptr<DialogWindow> open(std::string& error);
  // Leaves the toolkit headless again.
  ~DialogWindow();

  // Adds Print and Cancel below the shown panel and waits for the user's press. True for
  // Print, false for Cancel or closing the window.
  bool run(host::PanelHost& panel);

 private:
  DialogWindow() = default;
};

}  // namespace ztpde
