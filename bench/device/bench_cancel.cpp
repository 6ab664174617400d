// How soon a Cancel in the device dialogs returns: the time from the cancel request to the end
// of the wait for the worker (CancelDeviceWorker), while the worker sits in each kind of wait it
// has, with the shipped time-outs and retries. The dialog's target is 50 ms.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "cf/cf.h"
#include "cf/plist.h"
#include "devdlg/device_dialogs.h"
#include "device/device_options.h"
#include "device/ping.h"
#include "device/sleep_release.h"
#include "core/core_context.h"
#include "host/host_dialog.h"
#include "snmp_agent.h"
#include "sys/system.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAsleepOID = "1.3.6.1.4.1.32473.71.50.2.0";

// A private copy of the driver tree whose queues point at one device URI.
class Root {
 public:
  Root() {
    char tmpl[] = "/tmp/zt-bench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    for (const char* d : {"Library", "etc"})
      fs::copy(fs::path(ZT_SOURCE_DIR) / "driver" / d, fs::path(dir_) / d,
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::create_directories(dir_ + "/prefs");
    fs::create_directories(dir_ + "/Library/Preferences");
    ::setenv("ZT_USER_PREFERENCES_DIR", (dir_ + "/prefs").c_str(), 1);
    sys::setRoot(dir_);
  }
  ~Root() {
    sys::setRoot("/");
    fs::remove_all(dir_);
  }
  template <class F>
  void edit(const char* fixedPath, F&& f) {
    auto root = cf::deepCopyAs<cf::MutableDictionary>(cf::plist::readFile(dir_ + fixedPath).get(),
                                                      cf::Mutability::MutableContainers);
    f(*root);
    cf::plist::writeFile(dir_ + fixedPath, root.get());
  }
  void pointQueuesAt(const std::string& uri) {
    edit(host::kQueuesPath, [&](cf::MutableDictionary& r) {
      for (const auto& q : r.getAs<cf::MutableArray>("Queues")->items())
        cf::dyn<cf::MutableDictionary>(q.get())->set("DeviceURI", cf::str(uri));
    });
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// A panel's session on the queue, as the panel sets it up.
struct Session {
  explicit Session(const char* queue) {
    std::string error;
    dialog = host::Dialog::open(queue, error);
    if (!dialog) return;
    ctx = std::make_unique<PluginContext>();
    ctx->ZTSession.object = dialog->callback();
    ctx->ZTSession.Context = &ctx->coreContext;
    PDECoreInitializeContext(&ctx->coreContext, cf::str("OrbitaPDE").get());
    (void)PDECoreOnInitialize(&ctx->ZTSession);
  }
  ZTSession* get() { return ctx ? &ctx->ZTSession : nullptr; }
  std::unique_ptr<host::Dialog> dialog;
  std::unique_ptr<PluginContext> ctx;
};

// Runs `work` as the dialogs' worker does, lets it reach its wait, then times the cancel.
// Sets "of_50ms", the mean time as a share of the 50 ms target.
template <class Work>
void measureCancel(benchmark::State& state, Work work) {
  double total = 0;
  for (auto _ : state) {
    MibCancelFlag flag{kMibCancelRunning};
    std::thread worker([&] {
      work(flag);
      MibCancelFinish(flag);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const auto t0 = std::chrono::steady_clock::now();
    zt::CancelDeviceWorker(flag);
    const auto t1 = std::chrono::steady_clock::now();
    worker.join();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  if (state.iterations() > 0) state.counters["of_50ms"] = total / static_cast<double>(state.iterations()) / 0.050;
}

// An acquisition waiting for a printer that does not answer (shipped time-out and retries).
void BM_CancelDuringQuery(benchmark::State& state) {
  Root root;
  zttest::SilentPort silent;
  zttest::SnmpAgent::isolateClients(root.dir() + "/snmp");
  root.pointQueuesAt("lpd://127.0.0.1:" + std::to_string(silent.port()) + "/q");
  Session session("Orbita_71K_3");
  DeviceViewInfoBlock block{};
  DeviceViewInit(&block, session.get());
  if (DeviceViewCreateInstallableOptionGroup(&block) != 0) {
    state.SkipWithError("no installable options");
    return;
  }
  (void)DeviceViewCreateMibOidTable(&block);
  measureCancel(state, [&](MibCancelFlag& flag) { (void)DeviceViewRefreshOptionInfo(&block, 0, &flag); });
  DeviceViewReleaseMibOidTable(&block);
  (void)DeviceViewTerm(&block);
}

// A sleep release pausing between two polls of a printer that still sleeps (shipped pause).
void BM_CancelDuringSleepPause(benchmark::State& state) {
  Root root;
  zttest::SnmpAgent agent;
  zttest::SnmpAgent::isolateClients(agent.folder() + "/client");
  std::string error;
  if (!agent.start("public", {{kAsleepOID, "integer", "5"}}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  root.pointQueuesAt("lpd://" + agent.address() + "/q");
  root.edit("/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist", [](cf::MutableDictionary& r) {
    auto* mib = r.getAs<cf::MutableDictionary>("PrinterInfo")->getAs<cf::MutableDictionary>("MIB");
    mib->set("SleepMode", cf::Dictionary::create({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                                  {"OID", cf::Array::create({cf::str(kAsleepOID)})},
                                                  {"item", cf::Array::create({cf::Dictionary::create(
                                                               {{"Value", cf::Number::create(int64_t{5})}})})}}));
  });
  Session session("Orbita_74K_3");
  measureCancel(state, [&](MibCancelFlag& flag) { (void)PDECoreSleepReleaseByMIB(session.get(), nullptr, &flag); });
}

// Wake-up pings waiting for an echo that cannot come (shipped wait per attempt).
void BM_CancelDuringPing(benchmark::State& state) {
  Root root;
  root.pointQueuesAt("lpd://localhost/q");
  Session session("Orbita_71K_3");
  measureCancel(state, [&](MibCancelFlag& flag) { (void)PDECoreSendMPAndPing(session.get(), &flag); });
}

BENCHMARK(BM_CancelDuringQuery)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelDuringSleepPause)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelDuringPing)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
