// ztpde secret encode|decode [--root DIR] [--queue NAME] KEY VALUE: the stored form of a setting
// value for a queue's model (or the value behind a stored form), as the dialog would write it
// into the ticket and the preference files. VALUE "-" reads the value from standard input, so a
// secret need not appear in the process list.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "cf/cf.h"
#include "command.h"
#include "frame/core_context.h"
#include "host/host_dialog.h"
#include "secret/secret_field.h"
#include "store/preferences.h"
#include "sys/system.h"

namespace ztpde {
namespace {

constexpr const char* kPluginName = "OrbitaPDE";

// The administrator's custom AES key of the queue, when enabled in its preferences.
cf::Ref<cf::String> customKey(ZTSession* session) {
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  auto* enable = admin ? admin->getAs<cf::String>("CustomAESEnable") : nullptr;
  if (!enable || enable->compareCaseInsensitive(*cf::str("True")) != 0) return nullptr;
  auto* stored = admin->getAs<cf::String>(zt::kCustomAESKeyInfo);
  if (!stored) return nullptr;
  return MyCFStringCreateCopyWithDecodeArgument(cf::str(zt::kCustomAESKeyInfo).get(), stored, nullptr, session);
}

}  // namespace

int secretCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string root = takeOption(args, "--root");
  std::string queue = takeOption(args, "--queue");
  if (args.size() != 3 || (args[0] != "encode" && args[0] != "decode")) {
    std::fprintf(stderr, "usage: ztpde secret encode|decode [--root DIR] [--queue NAME] KEY VALUE\n");
    return 2;
  }
  const bool encode = args[0] == "encode";
  std::string value = args[2];
  if (value == "-") {
    value.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (!value.empty() && value.back() == '\n') value.pop_back();
  }
  if (!root.empty()) sys::setRoot(root);

  std::string error;
  auto dialog = host::Dialog::open(queue, error);
  if (!dialog) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  PDECoreContext context{};
  ZTSession session{};
  session.object = dialog->callback();
  session.Context = &context;
  PDECoreInitializeContext(&context, cf::str(kPluginName).get());
  PDECoreOnInitialize(&session);
  if (!context.ppdProductName || !context.printQueueName) {
    std::fprintf(stderr, "ztpde: queue %s: its model is not served by %s (unsupported model or panel not enabled)\n",
                 dialog->queue().name.c_str(), kPluginName);
    PDECoreOnTerminate(&session);
    return 1;
  }

  auto key = cf::str(args[1]);
  auto custom = customKey(&session);
  cf::Ref<cf::String> result =
      encode ? MyCFStringCreateCopyWithEncodeArgument(key.get(), cf::str(value).get(), custom.get(), &session)
             : MyCFStringCreateCopyWithDecodeArgument(key.get(), cf::str(value).get(), custom.get(), &session);
  PDECoreOnTerminate(&session);
  const std::string out = result ? result->utf8() : std::string();
  std::printf("%s\n", out.c_str());
  if (out.empty() && !value.empty()) {
    std::fprintf(stderr, encode ? "ztpde: the value cannot be stored (too long, or no usable cipher settings)\n"
                                : "ztpde: the stored text does not decode for this queue's model\n");
    return 1;
  }
  return 0;
}

}  // namespace ztpde
