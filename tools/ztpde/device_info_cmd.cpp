// ztpde device-info [--root DIR] [--queue NAME] [--bundle DIR] [--acquire]: the installable
// options as the device-information dialog lists them (option = shown choice, "!" where the
// printer differs from the PPD, "(not acquired)" where nothing was read or remembered), its
// message and whether it would let the user acquire. With --acquire the dialog reads the printer
// on its worker thread first, as its acquire button does, and remembers the result. Messages
// come from the bundle's "Core" table (the sample bundle's without --bundle).
#include <cstdio>
#include <string>

#include "cf/string.h"
#include "command.h"
#include "devdlg/device_dialogs.h"
#include "host_open.h"
#include "runtime/bundle.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace ztpde {

int deviceInfoCommand(const Args& argsIn) {
  const char* usage = "usage: ztpde device-info [--root DIR] [--queue NAME] [--bundle DIR] [--acquire]\n";
  Args args = argsIn;
  const bool acquire = takeFlag(args, "--acquire");
  std::string bundlePath = takeOption(args, "--bundle");
  std::string error;
  auto panel = openHostPanel(args, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  if (!args.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  // The framework's messages come from a bundle's resources: the sample bundle's by default.
  if (bundlePath.empty()) bundlePath = sampleBundlePath();
  cf::Ref<rt::Bundle> bundle;
  if (!bundlePath.empty()) {
    rt::Error e;
    bundle = rt::Bundle::open(bundlePath, &e);
    if (!bundle) {
      std::fprintf(stderr, "ztpde: %s\n", e.message.c_str());
      return 1;
    }
  }
  panel->session()->Bundle = bundle.get();
  (void)PDECoreOnInitialize(panel->session());
  ui::Application::shared().setReaperTimeout(0);  // real network waits

  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(panel->session(), &ppd) != 0 || !ppd) {
    std::fprintf(stderr, "ztpde: the queue has no PPD\n");
    return 1;
  }
  auto dialog = cf::make<zt::DeviceInfoDlg>();
  auto waiting = cf::make<zt::WaitingDlg>();
  auto table = cf::make<ui::TableView>(ui::Rect{0, 0, 300, 200});
  auto cate = cf::make<ui::TableColumn>("cate");
  auto opva = cf::make<ui::TableColumn>("opva");
  table->addTableColumn(cate.get());
  table->addTableColumn(opva.get());
  auto message = cf::make<ui::TextField>(ui::Rect{0, 0, 400, 20});
  auto acquireButton = cf::make<ui::Button>(ui::Rect{0, 0, 100, 24}, "Acquire");
  dialog->oDevwOptDataBrowser = table.get();
  dialog->oDevwMsgAreaText = message.get();
  dialog->oDevwOptionInfoButton = acquireButton.get();
  for (ui::View* v : {static_cast<ui::View*>(table.get()), static_cast<ui::View*>(message.get()),
                      static_cast<ui::View*>(acquireButton.get())})
    dialog->contentView()->addSubview(v);

  PluginData data{};
  data.PPD = ppd;
  data.ZTSession = panel->session();
  data.PluginBundle = bundle.get();
  dialog->initialize(&data);
  waiting->initWindow(panel->session());
  dialog->SetSubWindow(waiting.get(), zt::kSubWindowWaiting);

  // The dialog's own run, even where the customisation shows the version dialog instead.
  dialog->mDeviceInfo.bDispDeviceInfo = 1;
  ui::Application::shared().performOnMainThread(
      [&] {
        if (acquire && acquireButton->isEnabled()) dialog->actEvent(acquireButton.get());
        ui::Application::shared().stopModal();
      },
      ui::kModalPanelMode);
  dialog->WindowOpen(nullptr, nullptr);

  for (int64_t row = 0; row < dialog->numberOfRowsInTableView(table.get()); ++row) {
    auto text = [&](ui::TableColumn* column) {
      cf::Ref<cf::Object> v = dialog->tableViewObjectValueForTableColumnRow(table.get(), column, row);
      auto* s = cf::dyn<cf::String>(v.get());
      return s ? s->utf8() : std::string();
    };
    const auto& data_row = dialog->mDeviceInfo.pOptData[static_cast<size_t>(row)];
    std::printf("%s = %s%s%s\n", text(cate.get()).c_str(), text(opva.get()).c_str(), data_row.mismatch ? " !" : "",
                data_row.value ? "" : " (not acquired)");
  }
  cf::Ref<cf::String> shown = message->stringValue();
  std::printf("message: %s\n", shown && !shown->empty() ? shown->utf8().c_str() : "(none)");
  std::printf("acquire: %s\n", acquireButton->isEnabled() ? "enabled" : "disabled");
  dialog->terminate();
  waiting->terminate();
  FreePPDReference(ppd);
  return 0;
}

}  // namespace ztpde
