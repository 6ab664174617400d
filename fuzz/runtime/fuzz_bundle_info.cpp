// A bundle's Info.plist, from opening the bundle to making its principal class: any bytes open
// or fail with a message, the code path stays inside the bundle, and the principal class is made
// only when the registry knows it and no library is missing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cf/object.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Principal : cf::Object {
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
};

const std::string& bundleDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/zt-fuzz-bundle-XXXXXX";
    check(::mkdtemp(tmpl) != nullptr);
    std::string d = std::string(tmpl) + "/Fuzz.plugin";
    std::filesystem::create_directories(d + "/Contents/Resources/en.lproj");
    std::filesystem::create_directories(d + "/Contents/Linux");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = bundleDir();
  FILE* f = std::fopen((dir + "/Contents/Info.plist").c_str(), "wb");
  check(f != nullptr);
  if (size) check(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);

  rt::Error e;
  cf::Ref<rt::Bundle> bundle = rt::Bundle::open(dir, &e);
  if (!bundle) {
    check(e && e.message.rfind(dir, 0) == 0);
    return 0;
  }
  (void)bundle->identifier();
  const std::string exe = bundle->executablePath();
  if (!exe.empty()) {
    check(exe.rfind(dir + "/Contents/Linux/lib", 0) == 0);
    check(exe.find("/..") == std::string::npos && exe.find('/', dir.size() + 19) == std::string::npos);
  }
  rt::Registry registry;
  rt::ClassBuilder<Principal>("FuzzPrincipal", "").add(registry);
  cf::Ref<cf::Object> p = bundle->instantiatePrincipal(registry, &e);
  if (p) {
    check(bundle->principalClassName() == "FuzzPrincipal");
    check(bundle->executableName().empty());
  } else {
    check(static_cast<bool>(e));
  }
  (void)bundle->pathForResource(bundle->identifier(), "strings");
  (void)bundle->localizedString(bundle->principalClassName());
  return 0;
}
