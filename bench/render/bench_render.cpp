// The sheet preview as a user gets it: a whole `ztpde preview` process, against ImageMagick's
// `convert` stacking the same layer files into a picture of the same size, each timed from
// spawn to exit, apart and interleaved. The ratio of the interleaved medians is printed at the
// end (goal: at most 0.33), with the start-up floor: an empty program loading only the system
// libraries a preview needs. Beside them, in process: encoding a dialog-sized picture as PNG and
// decoding the preview's layer files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kRoot = std::string(ZT_SOURCE_DIR) + "/driver";
const std::string kPict = kRoot + "/Library/Printers/ORBITA/71K-3/Pict/";
constexpr const char* kSize = "240x240";

std::string gDir;                     // scratch folder of this run
std::vector<std::string> gPreview;    // the ztpde preview command line
std::vector<std::string> gConvert;    // the convert command line, empty without ImageMagick
const std::vector<std::string> gFloor = {RENDER_FLOOR};  // the start-up floor
std::vector<std::string> gLayers;     // the layer files the preview composes, bottom first
std::map<std::string, double> gTimes; // benchmark name -> real seconds per iteration

// Runs the command with its output thrown away; true when it exited with 0.
bool run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The text in single quotes, for a shell command line (the paths here hold no quote).
std::string quoted(const std::string& s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q += s;
  q += '\'';
  return q;
}

std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// ImageMagick's own convert program on the PATH: a script standing in for it (or wrapping it)
// would add its own start-up to the peer's time, so only a real executable counts.
std::string findConvert() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path(dir) / "convert", ec);
    if (ec || access(exe.c_str(), X_OK) != 0) continue;
    char magic[4] = {};
    std::ifstream(exe, std::ios::binary).read(magic, 4);
    if (std::string(magic, 4) != "\x7f" "ELF") continue;
    if (capture(quoted(exe.string()) + " -version 2>/dev/null").find("ImageMagick") != std::string::npos)
      return exe.string();
  }
  return {};
}

// A two-sided, stapled and punched sheet with two copies: seven of the ten layers drawn.
void writeSettings(const std::string& path) {
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>ZTDuplex</key><string>Double</string>
  <key>StapleSet</key><string>True</string>
  <key>StapleOption</key><string>1StapleLeft</string>
  <key>PunchSet</key><string>True</string>
  <key>PunchOption</key><string>2holes</string>
  <key>com.apple.print.PrintSettings.PMCopies</key><integer>2</integer>
</dict></plist>
)";
}

// The layer files that the preview names ("layer 6 Duplex/: pv_tif/Duplex/Duplex_V_L.tif").
std::vector<std::string> layersOf(const std::string& listing) {
  std::vector<std::string> layers;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("layer ", 0) != 0) continue;
    size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string shown = line.substr(colon + 2);
    if (shown == "-" || shown.find(" (missing)") != std::string::npos) continue;
    layers.push_back(kPict + shown);
  }
  return layers;
}

void Process(benchmark::State& state, const std::vector<std::string>* argv) {
  if (argv->empty()) {
    state.SkipWithError("convert (ImageMagick) is not installed; apt-get install imagemagick");
    return;
  }
  for (auto _ : state)
    if (!run(*argv)) {
      state.SkipWithError("the command failed");
      break;
    }
}

double secondsToRun(const std::vector<std::string>& argv) {
  auto start = std::chrono::steady_clock::now();
  if (!run(argv)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The two processes one after the other in every iteration (and the floor program), so that a
// change of the machine's load meets them alike; the ratio printed at the end is of these medians.
double gOursMedian = 0, gPeerMedian = 0, gFloorMedian = 0;
void Interleaved(benchmark::State& state) {
  if (gConvert.empty()) {
    state.SkipWithError("convert (ImageMagick) is not installed; apt-get install imagemagick");
    return;
  }
  std::vector<double> ours, peer, floor;
  for (auto _ : state) {
    double a = secondsToRun(gPreview), b = secondsToRun(gConvert), c = secondsToRun(gFloor);
    if (a < 0 || b < 0 || c < 0) {
      state.SkipWithError("a command failed");
      return;
    }
    ours.push_back(a);
    peer.push_back(b);
    floor.push_back(c);
    state.SetIterationTime(a + b);
  }
  gOursMedian = median(ours);
  gPeerMedian = median(peer);
  gFloorMedian = median(floor);
  state.counters["ztpde_ms"] = gOursMedian * 1e3;
  state.counters["convert_ms"] = gPeerMedian * 1e3;
  state.counters["ratio"] = gOursMedian / gPeerMedian;
}

void EncodePNG(benchmark::State& state) {
  // The main frame as `ztpde frame` draws it: text, icons and the sheet preview.
  auto image = gfx::loadImage(gDir + "/frame.png");
  if (!image) {
    state.SkipWithError("ztpde frame wrote no picture");
    return;
  }
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!gfx::encodePNG(*image, out)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = double(out.size());
  state.counters["pixels"] = double(image->width()) * image->height();
}

void DecodeLayers(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> files;
  for (const auto& path : gLayers) {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (auto _ : state)
    for (const auto& f : files) {
      auto image = gfx::loadImage(std::span<const uint8_t>(f.data(), f.size()));
      if (!image) state.SkipWithError("a layer did not decode");
      benchmark::DoNotOptimize(image.get());
    }
  state.counters["layers"] = double(files.size());
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred && r.iterations > 0) {
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
        gTimes[r.run_name.function_name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/zt_bench_render_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  gDir = tmpl;
  const std::string settings = gDir + "/settings.plist";
  writeSettings(settings);
  gPreview = {ZTPDE_TOOL, "preview", "--root", kRoot, "--settings", settings, "--size", kSize,
              gDir + "/preview.png"};
  const std::string tool = quoted(ZTPDE_TOOL);
  std::string listing = capture(tool + " preview --root " + quoted(kRoot) + " --settings " + quoted(settings) +
                                " --size " + kSize + " " + quoted(gDir + "/preview.png"));
  gLayers = layersOf(listing);
  if (gLayers.empty()) {
    std::fprintf(stderr, "bench_render: ztpde preview named no layer:\n%s", listing.c_str());
    fs::remove_all(gDir);
    return 1;
  }
  capture(tool + " frame --root " + quoted(kRoot) + " " + quoted(gDir + "/frame.png") + " 2>&1");

  if (std::string convert = findConvert(); !convert.empty()) {
    // Each layer scaled to the preview's size, stacked bottom first.
    gConvert = {convert};
    gConvert.insert(gConvert.end(), gLayers.begin(), gLayers.end());
    gConvert.insert(gConvert.end(), {"-resize", std::string(kSize) + "!", "-flatten", gDir + "/convert.png"});
  } else {
    std::printf("bench_render: ImageMagick's convert is not installed; its side is skipped\n");
  }

  benchmark::RegisterBenchmark("preview/ztpde", Process, &gPreview)
      ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly();
  benchmark::RegisterBenchmark("preview/convert", Process, &gConvert)
      ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly();
  benchmark::RegisterBenchmark("preview/interleaved", Interleaved)
      ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
  benchmark::RegisterBenchmark("encode/png/frame", EncodePNG)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("decode/layers", DecodeLayers)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(gDir);

  double ours = gTimes["preview/ztpde"], peer = gTimes["preview/convert"];
  if (ours > 0 && peer > 0)
    std::printf("\nrun apart: ztpde preview %.2f ms, convert %.2f ms (median real time per process)\n",
                ours * 1e3, peer * 1e3);
  if (gOursMedian > 0 && gPeerMedian > 0)
    std::printf("ztpde preview / convert, %zu layers at %s, interleaved (median real time per process): "
                "%.2f ms / %.2f ms = %.2f (goal: at most 0.33)\n",
                gLayers.size(), kSize, gOursMedian * 1e3, gPeerMedian * 1e3, gOursMedian / gPeerMedian);
  if (gFloorMedian > 0 && gPeerMedian > 0)
    std::printf("start-up floor (an empty program loading only the system libraries a preview needs): "
                "%.2f ms = %.2f of convert\n",
                gFloorMedian * 1e3, gFloorMedian / gPeerMedian);
  return 0;
}
