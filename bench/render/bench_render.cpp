// The sheet preview as the tour renders it: a whole `ztpde preview` process (start-up, driver
// files, layer decoding, composition, PNG encoding) against ImageMagick's `convert` stacking the
// same layer files into a picture of the same size. Prints the ratio of the two (the goal is at
// most 0.33). Without `convert` only the preview is measured, with a message.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kRoot = std::string(ZT_SOURCE_DIR) + "/driver";
const std::string kPict = kRoot + "/Library/Printers/ORBITA/71K-3/Pict/";

struct Setup {
  std::string dir, settings, out;
  std::vector<std::string> layers;  // full paths, bottom first
  std::string size;                 // "WxH"
  std::string convert;              // path, or empty when not installed
};

// Runs argv; its standard output into *captured when asked. The exit status, or -1.
int run(const std::vector<std::string>& argv, std::string* captured = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipefd[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captured && ::pipe(pipefd) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (captured && pipefd[1] >= 0) {
    ::close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) captured->append(buf, size_t(n));
    ::close(pipefd[0]);
  }
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string which(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

// The PNG's width and height from its header.
std::string pngSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
  return std::to_string(be(16)) + "x" + std::to_string(be(20));
}

Setup& setup() {
  static Setup s = [] {
    Setup s;
    char tmpl[] = "/tmp/zt-bench-render-XXXXXX";
    s.dir = ::mkdtemp(tmpl);
    s.settings = s.dir + "/settings.plist";
    s.out = s.dir + "/out.png";
    // Two-sided, stapled, two copies: the tour's busiest preview.
    std::ofstream(s.settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                                 "<key>ZTDuplex</key><string>Double</string>\n"
                                 "<key>StapleSet</key><string>True</string>\n"
                                 "<key>StapleOption</key><string>1StapleLeft</string>\n"
                                 "<key>com.apple.print.PrintSettings.PMCopies</key><integer>2</integer>\n"
                                 "</dict></plist>\n";
    std::string listing;
    if (run({ZTPDE_TOOL, "preview", "--root", kRoot, "--settings", s.settings, s.out}, &listing) != 0) return s;
    // "layer N NAME: pv_tif/....tif" for every layer drawn.
    std::stringstream ls(listing);
    for (std::string line; std::getline(ls, line);) {
      auto colon = line.rfind(": ");
      if (line.rfind("layer ", 0) != 0 || colon == std::string::npos) continue;
      std::string file = line.substr(colon + 2);
      if (file != "-") s.layers.push_back(kPict + file);
    }
    s.size = pngSize(s.out);
    s.convert = which("convert");
    return s;
  }();
  return s;
}

void BM_ZtpdePreview(benchmark::State& state) {
  Setup& s = setup();
  if (s.layers.empty()) {
    state.SkipWithError("ztpde preview drew no layer");
    return;
  }
  const std::vector<std::string> argv = {ZTPDE_TOOL, "preview", "--root", kRoot, "--settings", s.settings, s.out};
  for (auto _ : state)
    if (run(argv) != 0) state.SkipWithError("ztpde preview failed");
  state.counters["layers"] = double(s.layers.size());
}

void BM_ConvertLayers(benchmark::State& state) {
  Setup& s = setup();
  if (s.convert.empty()) {
    state.SkipWithError("ImageMagick's convert is not installed (Debian package imagemagick)");
    return;
  }
  std::vector<std::string> argv = {s.convert};
  argv.insert(argv.end(), s.layers.begin(), s.layers.end());
  for (const char* a : {"-resize", "", "-background", "none", "-flatten", ""}) argv.push_back(a);
  argv[argv.size() - 5] = s.size + "!";
  argv.back() = "png:" + s.dir + "/convert.png";
  for (auto _ : state)
    if (run(argv) != 0) state.SkipWithError("convert failed");
}

BENCHMARK(BM_ZtpdePreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real time per iteration of each run, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto preview = reporter.times.find("BM_ZtpdePreview/real_time");
  auto convert = reporter.times.find("BM_ConvertLayers/real_time");
  if (preview != reporter.times.end() && convert != reporter.times.end() && convert->second > 0)
    std::printf("ztpde preview / convert: %.2f (goal: at most 0.33; %zu layers, %s)\n",
                preview->second / convert->second, setup().layers.size(), setup().size.c_str());
  else if (setup().convert.empty())
    std::printf("ztpde preview / convert: not measured, ImageMagick's convert is not installed\n");
  benchmark::Shutdown();
  return 0;
}
