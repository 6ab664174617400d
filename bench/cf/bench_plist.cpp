// Reading and writing XML property lists: ours against libplist (in process) and Python's
// plistlib (timed in a python3 subprocess on the same files), with the ratios at the end.
#include <benchmark/benchmark.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"

namespace {

// Builds two synthetic property lists, times parsing and serialising them with cf::plist and
// libplist, then times plistlib on the same text and prints rates and ratios. The texts must be in
// gFiles before the benchmarks run, because they look them up by size label. Collector copies the
// measured byte rates into gRates, and main joins those with the map returned by timePlistlib. The
// join is by name, so the labels used at registration, inside the Python script and in the final
// table have to agree.
std::map<std::string, std::string> gFiles;  // "4KB", "1MB" -> XML text
std::map<std::string, double> gRates;       // benchmark name -> bytes per second

// A preference-file-like tree of about the given size.
std::string makeXML(size_t target) {
  auto root = cf::MutableDictionary::create();
  // Measured after every item for small files, after every section for large ones.
  bool fine = target < (64u << 10);
  // The whole tree is serialised again before each section, so the result is at least target bytes
  // long and may run past it by part of a section.
  for (int i = 0; cf::plist::toXML(root.get()).size() < target; ++i) {
    auto entry = cf::MutableDictionary::create();
    for (int k = 0; k < 20; ++k) {
      auto item = cf::MutableDictionary::create();
      item->set("Name", cf::String::createFormat("Option %d-%d with some text & more", i, k));
      item->set("Index", cf::Number::create(int64_t{i * 100 + k}));
      item->set("Scale", cf::Number::create(0.25 * k + i));
      item->set("Enabled", cf::Boolean::get(k % 2 == 0));
      item->set("Stamp", cf::Date::create(86400.0 * (i + k)));
      uint8_t bytes[24];
      for (int b = 0; b < 24; ++b) bytes[b] = static_cast<uint8_t>(i + k + b);
      item->set("Blob", cf::Data::create(bytes, sizeof bytes));
      auto list = cf::MutableArray::create();
      for (int j = 0; j < 4; ++j) list->append(cf::String::createFormat("value%d", j));
      item->set("Choices", list);
      entry->set(std::string(cf::String::createFormat("Key%02d", k)->utf8()), item);
      // entry is not yet attached to root, so its size is estimated at 900 bytes an item. For the
      // 4096-byte target the first section stops at k = 5 at the latest (900 * 5 = 4500), which
      // leaves at most six items.
      if (fine && cf::plist::toXML(root.get()).size() + 900 * k > target) break;
    }
    root->set(cf::String::createFormat("Section%04d", i)->utf8(), entry);
  }
  return cf::plist::toXML(root.get());
}

void ReadOurs(benchmark::State& state, const std::string& size) {
  const std::string& xml = gFiles[size];
  for (auto _ : state) {
    // v is released at the end of each iteration, so the time covers freeing the tree as well as
    // building it.
    auto v = cf::plist::parse(xml);
    if (!v) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void WriteOurs(benchmark::State& state, const std::string& size) {
  const std::string& xml = gFiles[size];
  // Parsed once outside the loop, so that only serialising is timed.
  auto v = cf::plist::parse(xml);
  for (auto _ : state) {
    std::string out = cf::plist::toXML(v.get());
    benchmark::DoNotOptimize(out);
  }
  // Counts the bytes of the source text, not of the output. WriteLibplist uses the same figure, so
  // the ratio of the two rates depends on time alone.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void ReadLibplist(benchmark::State& state, const std::string& size) {
  const std::string& xml = gFiles[size];
  for (auto _ : state) {
    // Reset in each iteration, so a failed parse shows as null below.
    plist_t p = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &p);
    if (!p) state.SkipWithError("libplist parse failed");
    // Freed inside the loop to match ReadOurs, whose tree is also released there.
    plist_free(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void WriteLibplist(benchmark::State& state, const std::string& size) {
  const std::string& xml = gFiles[size];
  plist_t p = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &p);
  for (auto _ : state) {
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(p, &out, &len);
    benchmark::DoNotOptimize(out);
    plist_to_xml_free(out);
  }
  plist_free(p);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // This counter comes from SetBytesProcessed; a run without it leaves no entry in gRates.
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) gRates[r.benchmark_name()] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// plistlib's rates in bytes per second, keyed "read/4KB" etc.
std::map<std::string, double> timePlistlib(const std::string& dir) {
  // Each operation repeats for at least half a second, and its rate is input length times rounds
  // over elapsed time: 1000 rounds of 4000 bytes in 0.5 s give 8,000,000 bytes per second. Writes
  // also count input bytes, as the C++ benchmarks do.
  std::string script =
      "import plistlib, sys, time\n"
      "for name in ('4KB', '1MB'):\n"
      "    data = open(sys.argv[1] + '/' + name + '.plist', 'rb').read()\n"
      "    for op in ('read', 'write'):\n"
      "        value = plistlib.loads(data)\n"
      "        n, start = 0, time.perf_counter()\n"
      "        while time.perf_counter() - start < 0.5:\n"
      "            if op == 'read': plistlib.loads(data)\n"
      "            else: plistlib.dumps(value)\n"
      "            n += 1\n"
      "        print(op + '/' + name, len(data) * n / (time.perf_counter() - start))\n";
  std::string path = dir + "/time.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before python3 opens it.
  std::ofstream(path) << script;
  std::map<std::string, double> rates;
  FILE* p = popen(("python3 " + path + " " + dir).c_str(), "r");
  // A missing python3 is not caught here, since the shell itself still starts; the scan below then
  // reads nothing and the map stays empty.
  if (!p) return rates;
  char key[64];
  double rate;
  while (std::fscanf(p, "%63s %lf", key, &rate) == 2) rates[key] = rate;
  pclose(p);
  return rates;
}

}  // namespace

int main(int argc, char** argv) {
  gFiles["4KB"] = makeXML(4 << 10);
  gFiles["1MB"] = makeXML(1 << 20);
  // mkdtemp replaces the X characters in place, so this must be a writable array.
  char tmpl[] = "/tmp/zt_bench_plist_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  for (auto& [name, xml] : gFiles) std::ofstream(dir + "/" + name + ".plist", std::ios::binary) << xml;

  for (const char* size : {"4KB", "1MB"}) {
    std::string s = size;
    benchmark::RegisterBenchmark(("read/ours/" + s).c_str(), ReadOurs, s);
    benchmark::RegisterBenchmark(("read/libplist/" + s).c_str(), ReadLibplist, s);
    benchmark::RegisterBenchmark(("write/ours/" + s).c_str(), WriteOurs, s);
    benchmark::RegisterBenchmark(("write/libplist/" + s).c_str(), WriteLibplist, s);
  }
  benchmark::Initialize(&argc, argv);
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto py = timePlistlib(dir);
  std::filesystem::remove_all(dir);
  std::printf("\n%-12s %10s %12s %12s %14s %14s\n", "", "ours MB/s", "libplist", "plistlib", "x libplist", "x plistlib");
  for (const char* op : {"read", "write"}) {
    for (const char* size : {"4KB", "1MB"}) {
      std::string tail = std::string("/") + size;
      // A benchmark that was filtered out has no entry, so operator[] yields 0 and the row still
      // prints.
      double ours = gRates[std::string(op) + "/ours" + tail];
      double lib = gRates[std::string(op) + "/libplist" + tail];
      double pyr = py[std::string(op) + tail];
      std::printf("%-12s %10.1f %12.1f %12.1f %14.2f %14.2f\n", (std::string(op) + tail).c_str(), ours / 1e6,
                  lib / 1e6, pyr / 1e6, lib > 0 ? ours / lib : 0.0, pyr > 0 ? ours / pyr : 0.0);
    }
  }
  return 0;
}
