// The customisation file as the panel and the device link read it: any bytes in place of
// PDECustomize.plist give every section's readers their value or their default (time-outs,
// model functions, the sleep poll, custom paper limits, the model check, the reason a section
// is missing), on a queue of the sample driver.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cf/string.h"
#include "core/core_context.h"
#include "core/custom_paper.h"
#include "device/timeouts.h"
#include "host/host_dialog.h"
#include "sys/system.h"

namespace {

// A trap ends the process with a signal, which the fuzzer records as a crash together with the
// input; unlike assert it stays active under NDEBUG.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr const char* kCustomize = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist";

// ctx holds pointers into itself and into the dialog once fixture() has filled it, so a Fixture
// must not be copied or moved afterwards.
struct Fixture {
  std::string root;
  std::unique_ptr<host::Dialog> dialog;
  PluginContext ctx{};
  ZTSession* session() { return &ctx.ZTSession; }
};

// Built on the first input and reused by all later ones, since copying the tree and opening a
// dialog each time would be slow. It is never freed, so the pointers in ctx stay valid until the
// process ends.
Fixture& fixture() {
  static Fixture* f = [] {
    auto* x = new Fixture();
    char tmpl[] = "/tmp/zt-fuzz-root-XXXXXX";
    check(::mkdtemp(tmpl) != nullptr);
    x->root = tmpl;
    namespace fs = std::filesystem;
    for (const char* dir : {"Library", "etc"})
      fs::copy(fs::path(ZT_SOURCE_DIR) / "driver" / dir, fs::path(x->root) / dir,
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The root has to be redirected before the dialog opens, so that paths resolved from here on
    // lie in the scratch copy.
    sys::setRoot(x->root);
    sys::setLogSink([](const std::string&) {});
    std::string error;
    x->dialog = host::Dialog::open("", error);
    check(x->dialog != nullptr);
    x->ctx.ZTSession.object = x->dialog->callback();
    x->ctx.ZTSession.Context = &x->ctx.coreContext;
    PDECoreInitializeContext(&x->ctx.coreContext, cf::str("OrbitaPDE").get());
    (void)PDECoreOnInitialize(x->session());
    return x;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  const std::string path = sys::resolve(kCustomize);
  // The copy kept symbolic links as links, and opening one for writing would overwrite its target;
  // remove() deletes the link itself.
  std::filesystem::remove(path);  // the sample tree may hold a link
  FILE* out = std::fopen(path.c_str(), "wb");
  check(out != nullptr);
  // Empty input leaves a zero-length file, which the readers must also survive.
  if (size) check(std::fwrite(data, 1, size, out) == size);
  std::fclose(out);
  // The session outlives each input, so data held from the previous file has to go after the new
  // one is written and before any reader runs.
  MyPListReleaseRootTmpDictionary(f.session());
  ZTSession* s = f.session();

  check(GetBonjorTimeoutArgument(s) >= 0);
  // Starting from -1 makes the checks below fail if a reader reports 0 without storing a value.
  int64_t timeout = -1, ms = -1;
  int32_t retries = -1, count = -1;
  check(GetSnmpTimeoutArgument(s, &timeout, &retries) == 0);
  check(timeout >= 0 && retries >= 0);
  check(GetWakeOnLanTimeoutArgument(s, &ms, &count) == 0);
  check(ms >= 0 && count >= 0);
  (void)GetSleep2TimeoutArgument(s);
  (void)GetSleep2TimeoutCountArgument(s);
  (void)CopyModelFunctionArgument(s, cf::str("SleepMode").get(), PDECoreGetPPDProductNameArgument(s));
  const int32_t sleep2 = GetSnmpSleepModeArgument(s);
  check(sleep2 == 0 || sleep2 == 1);
  // Null is an accepted result; otherwise each slot below count must be filled.
  if (SnmpSleepModeStruct* poll = CreateSnmpSleepModeStructArgument(s)) {
    check(poll->count >= 0 && poll->count <= kSnmpSleepModeItemMax);
    for (int32_t i = 0; i < poll->count; ++i) check(poll->items[i] != nullptr);
    ClearSnmpSleepModeStructArgument(poll);
  }
  CustomPaperList papers;
  if (CreateCustomPaperListArgument(s, &papers) == 0) check(papers.count >= 0);
  ClearCustomPaperListArgument(&papers);
  const bool enabled = PDECoreCheckPPDModel(&f.ctx.coreContext, s);
  const std::string missing = MyPListDescribeMissingSection(cf::str("OrbitaPDE").get());
  // This holds one way only: a failed model check may still come with no missing section.
  if (enabled) check(missing.empty());
  // rfind at position 0 is a prefix test: the reason must begin with the resolved path of the
  // file.
  if (!missing.empty()) check(missing.rfind(path, 0) == 0);
  return 0;
}
