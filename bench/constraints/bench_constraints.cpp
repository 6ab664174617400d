// One full constraint update of a pane after a single change (the reset, the rule files' rules,
// the PPD pass, repeated while it moves a control), side by side with libcups resolving the same
// change (cupsResolveConflicts), on the sample driver and on a real PPD with 9,286 constraints.
// The panes show the sample bundle's five controls, or every option of the PPD. Prints the ratio
// of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "constraints/cst_table.h"
#include "constraints/ppd_option_pane.h"
#include "core/core_context.h"
#include "host/host_dialog.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/application.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, double> gTimes;  // name -> real time per iteration, ns

// A panel's session on a queue (or on a PPD file standing for one), its rule tables and a pane
// of every option.
struct Setup {
  std::unique_ptr<host::Dialog> dialog;
  PluginContext context{};
  std::unique_ptr<PPDOptionPane> pane;
  ppd_file_t* ppd = nullptr;
  std::string error;

  explicit Setup(const host::Queue* file, const std::vector<std::string>* only = nullptr) {
    dialog = file ? host::Dialog::open(*file, error) : host::Dialog::open("Orbita_71K_3", error);
    if (!dialog) return;
    context.ZTSession.object = dialog->callback();
    context.ZTSession.Context = &context.coreContext;
    PDECoreInitializeContext(&context.coreContext, cf::str("OrbitaPDE").get());
    (void)PDECoreOnInitialize(&context.ZTSession);
    (void)PDECoreCreateCSTHelpTableArgument(&context.ZTSession, false);
    (void)PDECoreCreateCSTHelpTableArgument(&context.ZTSession, true);
    ppd = dialog->ppd();
    pane = PPDOptionPane::create(&context.ZTSession, only);
  }
  ~Setup() {
    pane.reset();
    if (!dialog) return;
    PDECoreDeleteCSTHelpTableArgument(&context.ZTSession);
    ClearFromMemoryJobTicketConvertDictionary(&context.ZTSession);
    PDECoreOnTerminate(&context.ZTSession);
    MyPListReleaseRootTmpDictionary(&context.ZTSession);
  }
};

struct Change {
  const char* option;
  const char* a;
  const char* b;
};

// The sample bundle's pane: paper source, paper type, print type, staple, output tray.
const std::vector<std::string> kBundlePane = {"ZTInputSlot", "MediaType", "ZTDuplex", "StapleSet", "OutputBin"};

std::unique_ptr<Setup> open(const std::string& which) {
  if (which == "sample") return std::make_unique<Setup>(nullptr);
  if (which == "sample_pane") return std::make_unique<Setup>(nullptr, &kBundlePane);
#ifdef ZT_REAL_PPD
  std::error_code ec;
  if (!fs::exists(ZT_REAL_PPD, ec)) return nullptr;
  // Paths are resolved under the root; a relative one is left as it is.
  host::Queue q{"real", "", fs::relative(ZT_REAL_PPD, fs::current_path(ec), ec).string()};
  return std::make_unique<Setup>(&q);
#else
  return nullptr;
#endif
}

Change changeFor(const std::string& which) {
  if (which == "sample_pane") return Change{"ZTDuplex", "Booklet", "Single"};
  return which == "sample" ? Change{"PageSize", "Env10", "A4"} : Change{"PageSize", "Letter", "A4"};
}

void PaneUpdate(benchmark::State& state, std::string which) {
  std::unique_ptr<Setup> s = open(which);
  if (!s || !s->pane) {
    state.SkipWithError(s ? s->error.c_str() : "openprinting-ppds is not installed: no real PPD to measure");
    return;
  }
  Change c = changeFor(which);
  bool flip = false;
  for (auto _ : state) {
    s->pane->choose(c.option, flip ? c.a : c.b);
    (void)CstRunFullUpdate(s->pane->refs(), &s->context.ZTSession, true);
    flip = !flip;
  }
  state.counters["constraints"] = s->ppd->num_consts;
}

void CupsResolve(benchmark::State& state, std::string which) {
  std::unique_ptr<Setup> s = open(which);
  if (!s || !s->ppd) {
    state.SkipWithError(s ? s->error.c_str() : "openprinting-ppds is not installed: no real PPD to measure");
    return;
  }
  Change c = changeFor(which);
  bool flip = false;
  for (auto _ : state) {
    const char* choice = flip ? c.a : c.b;
    (void)ppdMarkOption(s->ppd, c.option, choice);
    cups_option_t* options = nullptr;
    int n = 0;
    benchmark::DoNotOptimize(cupsResolveConflicts(s->ppd, c.option, choice, &n, &options));
    cupsFreeOptions(n, options);
    flip = !flip;
  }
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark.
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.benchmark_name();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name != "median") continue;
        name = r.run_name.str();
      }
      gTimes[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The sample driver tree as the file-system root: its queues, rule files and customisation.
  sys::setRoot(std::string(ZT_SOURCE_DIR) + "/driver");
  ui::Application::shared().reset();
  for (const char* which : {"sample_pane", "sample", "real"}) {
    std::string w = which;
    benchmark::RegisterBenchmark(("pane_update/" + w).c_str(), PaneUpdate, w)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("cupsResolveConflicts/" + w).c_str(), CupsResolve, w)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // sample_pane: the sample bundle's five controls; sample, real: every option of the PPD.
  std::printf("\n%-12s %16s %24s %8s\n", "pane", "pane update us", "cupsResolveConflicts us", "ratio");
  for (const char* which : {"sample_pane", "sample", "real"}) {
    std::string w = which;
    auto ours = gTimes.find("pane_update/" + w), peer = gTimes.find("cupsResolveConflicts/" + w);
    if (ours == gTimes.end() || peer == gTimes.end()) {
      std::printf("%-12s not measured (filtered out, or openprinting-ppds is not installed)\n", which);
      continue;
    }
    std::printf("%-12s %16.1f %24.1f %8.2f\n", which, ours->second, peer->second,
                peer->second > 0 ? ours->second / peer->second : 0.0);
  }
  return 0;
}
