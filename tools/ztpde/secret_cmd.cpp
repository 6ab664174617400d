// ztpde secret encode|decode [--root DIR] [--queue NAME] KEY VALUE: the stored form of a setting
// value for a queue's model (or the value behind a stored form), as the dialog would write it
// into the ticket and the preference files. VALUE "-" reads the value from standard input, so a
// secret need not appear in the process list. The custom key is the administrator's, read from
// the queue's administrator preferences as the dialog reads it.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "cf/cf.h"
#include "command.h"
#include "core/core_context.h"
#include "core/feature_probes.h"
#include "host_open.h"
#include "secret/admin_secrets.h"
#include "secret/secret_field.h"

namespace ztpde {

int secretCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  if (args.size() != 3 || (args[0] != "encode" && args[0] != "decode")) {
    std::fprintf(stderr, "usage: ztpde secret encode|decode [--root DIR] [--queue NAME] KEY VALUE|-\n");
    return 2;
  }
  const bool encode = args[0] == "encode";
  std::string value = args[2];
  if (value == "-") {
    value.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (!value.empty() && value.back() == '\n') value.pop_back();
  }

  auto panel = openHostPanel(queue, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  ZTSession* session = panel->session();
  PDECoreOnInitialize(session);
  if (!panel->core()->ppdProductName || !panel->core()->printQueueName) {
    std::fprintf(stderr, "ztpde: queue %s: its model is not served by OrbitaPDE (unsupported model or panel not enabled)\n",
                 panel->dialog->queue().name.c_str());
    PDECoreOnTerminate(session);
    return 1;
  }

  auto key = cf::str(args[1]);
  auto custom = MyCopyCustomEncryptionKeyArgument(session);
  bool decoded = false;
  cf::Ref<cf::String> result =
      encode ? MyCFStringCreateCopyWithEncodeArgument(key.get(), cf::str(value).get(), custom.get(), session)
             : MyCFStringCreateCopyWithDecodeArgument(key.get(), cf::str(value).get(), custom.get(), session, &decoded);
  PDECoreOnTerminate(session);
  const std::string out = result ? result->utf8() : std::string();
  std::printf("%s\n", out.c_str());
  if (encode ? out.empty() && !value.empty() : !decoded) {
    std::fprintf(stderr, encode ? "ztpde: the value cannot be stored (too long, or no usable cipher settings)\n"
                                : "ztpde: the stored text does not decode for this queue's model\n");
    return 1;
  }
  return 0;
}

}  // namespace ztpde
