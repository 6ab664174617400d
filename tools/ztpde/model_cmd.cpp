// ztpde model-check [--root DIR] [--server HOST[:PORT]] [--queue NAME | --all]: what the core
// context learns of a print queue (of every configured queue, or every queue of the server,
// unless one is named): whether its model is supported and
// served, its ticket key, the queue name, the encryption fields and the initial view state.
#include <cstdio>

#include "cf/array.h"
#include "command.h"
#include "host_open.h"
#include "printcore/cups_ppd.h"
#include "sys/system.h"

namespace ztpde {

namespace {

const char* orNone(const cf::String* s) { return s ? s->c_str() : "(none)"; }

int checkOne(HostPanel& panel) {
  ZTSession* s = panel.session();
  PDECoreOnInitialize(s);
  ppd_file_t* ppd = panel.dialog->ppd();
  int32_t row = -1;
  bool supported = MyPPDModelIsSupported(ppd->manufacturer, ppd->modelname, &row);
  std::printf("queue: %s\n", panel.dialog->queue().name.c_str());
  const host::Queue& q = panel.dialog->queue();
  std::printf("  PPD: %s\n", (q.ppdFile.empty() ? sys::resolve(q.ppd) : q.ppdFile).c_str());
  std::printf("  manufacturer: %s\n", ppd->manufacturer ? ppd->manufacturer : "(none)");
  std::printf("  model: %s\n", ppd->modelname ? ppd->modelname : "(none)");
  std::printf("  supported: %s\n", supported ? "yes" : "no");
  std::string refusal;
  if (!checkSupportedModel(*panel.dialog, refusal)) std::printf("  refused: %s\n", refusal.c_str());
  std::printf("  enabled for %s: %s\n", orNone(PDECoreGetPluginNameArgument(s)),
              supported && PDECoreCheckPPDModel(panel.core(), s) ? "yes" : "no");
  std::printf("  ticket key: %s\n", orNone(PDECoreGetPPDProductNameArgument(s)));
  std::printf("  print queue name: %s\n", orNone(PDECoreGetPrintQueueNameArgument(s)));
  std::printf("  encryption: type %d, key id %d, model id %d\n", PDECoreGetEncryptionTypeArgument(s),
              PDECoreGetEncryptionKeyIDArgument(s), PDECoreGetEncryptionModelIDArgument(s));
  std::printf("  encryption target keys:");
  if (const cf::Array* keys = panel.core()->encryptTargetKeys.get()) {
    for (const auto& k : keys->items())
      if (auto* ks = cf::dyn<cf::String>(k.get())) std::printf(" %s", ks->c_str());
  } else {
    std::printf(" (none)");
  }
  std::printf("\n  initial view state: %d\n", panel.core()->mainFrame.initialViewState);
  PDECoreOnTerminate(s);
  MyPListReleaseRootTmpDictionary(s);
  return 0;
}

}  // namespace

int modelCheckCommand(const Args& in) {
  Args args = in;
  std::string error;
  bool all = takeFlag(args, "--all");
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde model-check: %s\n", error.c_str());
    return 1;
  }
  std::shared_ptr<host::CupsServer> server;
  if (!takeServerOption(args, server, error)) {
    std::fprintf(stderr, "ztpde model-check: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  if (!args.empty() || (all && !queue.empty())) {
    std::fprintf(stderr, "usage: ztpde model-check [--root DIR] [--server HOST[:PORT]] [--queue NAME | --all]\n");
    return 2;
  }
  // Without a queue named, every configured queue is checked ("--all" says the same).
  std::vector<std::string> names;
  if (!queue.empty()) {
    names.push_back(queue);
  } else {
    std::vector<host::Queue> queues;
    if (server ? !server->listQueues(queues, error) : !host::readQueues(queues, error)) {
      std::fprintf(stderr, "ztpde model-check: %s\n", error.c_str());
      return 1;
    }
    for (const auto& q : queues) names.push_back(q.name);
    if (names.empty()) names.emplace_back();  // opening the default queue says what is missing
  }
  for (const auto& name : names) {
    auto panel = openHostPanel(server, name, error);
    if (!panel) {
      std::fprintf(stderr, "ztpde model-check: %s\n", error.c_str());
      return 1;
    }
    checkOne(*panel);
  }
  return 0;
}

}  // namespace ztpde
