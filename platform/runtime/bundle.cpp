/*
 * Opens a bundle directory, loads its library once and finds its resources by language. open reads
 * the description that the name getters answer from; load builds the library path from it, maps
 * the library and lets it register its classes, after which instantiatePrincipal asks the registry
 * for an object by name. String tables and images are both located through pathForResource, which
 * walks a language list shared by the whole process. One mutex per bundle guards the load result
 * and the table caches, a separate one the language list.
 */
#include "runtime/bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cf/plist.h"
#include "sys/system.h"

namespace rt {
namespace {

std::mutex gLanguagesMu;
// Empty means no explicit choice: preferredLanguages then works the list out from the environment
// on each call.
std::vector<std::string> gLanguages;

bool isDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool isFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first variable that is set and not empty decides, and later ones are not consulted. The
// value is cut at the first '_', '.' or '@', so "ja_JP.UTF-8" gives "ja", while "C.UTF-8" is cut
// to "C" and counts as no language.
std::string envLanguage() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    s = s.substr(0, s.find_first_of("_.@"));
    if (s == "C" || s == "POSIX" || s.empty()) return {};
    return s;
  }
  return {};
}

// A resource name must stay inside the bundle: no separators climbing out.
bool safeName(std::string_view n) {
  return !n.empty() && n.find("..") == std::string_view::npos && n.find('\0') == std::string_view::npos &&
         n.front() != '/';
}

}  // namespace

std::vector<std::string> preferredLanguages() {
  std::lock_guard lock(gLanguagesMu);
  if (!gLanguages.empty()) return gLanguages;
  std::vector<std::string> out;
  std::string env = envLanguage();
  if (!env.empty()) out.push_back(env);
  if (env != "en") out.push_back("en");
  return out;
}

void setPreferredLanguages(std::vector<std::string> languages) {
  std::lock_guard lock(gLanguagesMu);
  gLanguages = std::move(languages);
}

Bundle::~Bundle() {
  // The library stays mapped: classes it registered may still be instantiated.
}

bool Bundle::classof(const cf::Object* o) {
  return o && o->typeID() == cf::TypeID::Other && dynamic_cast<const Bundle*>(o) != nullptr;
}

cf::Ref<Bundle> Bundle::open(const std::string& path, Error* error) {
  auto fail = [&](int32_t s, std::string m) {
    if (error) *error = Error::make(s, std::move(m));
    return cf::Ref<Bundle>();
  };
  if (path.empty()) return fail(kParamErr, "empty bundle path");
  if (!isDir(path)) return fail(kNotFound, path + ": no such bundle");
  cf::Ref<Bundle> b(new Bundle());
  // Trailing slashes are trimmed so that the paths built from path_ have single separators:
  // "/x/A.plugin//" becomes "/x/A.plugin". A lone "/" is kept.
  b->path_ = path;
  while (b->path_.size() > 1 && b->path_.back() == '/') b->path_.pop_back();
  std::string infoPath = b->path_ + "/Contents/Info.plist";
  if (isFile(infoPath)) {
    cf::Ref<cf::Object> info = cf::plist::readFile(infoPath);
    auto* dict = cf::dyn<cf::Dictionary>(info.get());
    if (!dict) return fail(kMalformed, infoPath + ": not a property-list dictionary");
    b->info_ = cf::Ref<cf::Dictionary>(dict);
  }
  if (error) *error = {};
  return b;
}

static std::string infoString(const cf::Dictionary* d, std::string_view key) {
  auto* s = d ? d->getAs<cf::String>(key) : nullptr;
  return s ? s->utf8() : std::string();
}

std::string Bundle::identifier() const { return infoString(info_.get(), "CFBundleIdentifier"); }
std::string Bundle::principalClassName() const { return infoString(info_.get(), "NSPrincipalClass"); }
std::string Bundle::executableName() const { return infoString(info_.get(), "CFBundleExecutable"); }

std::string Bundle::executablePath() const {
  std::string exe = executableName();
  // The name becomes part of a library path, so one that could lead out of Contents/Linux gives an
  // empty path. "Core" gives Contents/Linux/libCore.so.
  if (exe.empty() || exe.find('/') != std::string::npos || exe.find("..") != std::string::npos)
    return {};
  return path_ + "/Contents/Linux/lib" + exe + ".so";
}

Error Bundle::load(Registry& registry) {
  std::lock_guard lock(mu_);
  if (loadTried_) return loadResult_;
  // Set before any step can fail, so a failure is remembered like a success and the library is not
  // tried again.
  loadTried_ = true;
  std::string lib = executablePath();
  if (lib.empty()) {
    // An empty path has two causes: a name that executablePath rejected is an error, no name at
    // all means there is no code to load.
    if (!executableName().empty())
      return loadResult_ = Error::make(kLoadFailed, path_ + ": bad executable name");
    return loadResult_ = {};  // resources only
  }
  if (!isFile(lib)) return loadResult_ = Error::make(kNotFound, lib + ": no such library");
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call. RTLD_LOCAL keeps the
  // library's symbols from resolving those of libraries loaded later; each bundle exports the same
  // entry point name.
  void* h = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    return loadResult_ = Error::make(kLoadFailed, lib + ": " + (why ? why : "cannot be loaded"));
  }
  auto fn = reinterpret_cast<RegisterFunction>(::dlsym(h, kRegisterFunction));
  if (!fn) {
    ::dlclose(h);
    return loadResult_ = Error::make(kLoadFailed, lib + ": no " + kRegisterFunction);
  }
  // mu_ is still held during this call, so the registration function must not call load or
  // stringsTable on this bundle.
  if (int32_t s = fn(&registry); s != 0) {
    // Classes it registered may be in use; keep the library mapped.
    handle_ = h;
    return loadResult_ = Error::make(kLoadFailed, lib + ": class registration failed (" +
                                                      std::to_string(s) + ")");
  }
  handle_ = h;
  return loadResult_ = {};
}

cf::Ref<cf::Object> Bundle::instantiatePrincipal(Registry& registry, Error* error) {
  Error e = load(registry);
  if (e) {
    if (error) *error = e;
    return nullptr;
  }
  std::string name = principalClassName();
  if (name.empty()) {
    if (error) *error = Error::make(kNotFound, path_ + ": no principal class");
    return nullptr;
  }
  return registry.instantiate(name, {}, error);
}

std::vector<std::string> Bundle::localizations() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(resourcesPath(), ec)) {
    std::string n = e.path().filename().string();
    // The length test rejects a folder named just ".lproj", which would give an empty language;
    // "ja.lproj" gives "ja".
    if (n.size() > 6 && n.ends_with(".lproj") && e.is_directory(ec)) out.push_back(n.substr(0, n.size() - 6));
  }
  // Directory order is unspecified; sorting makes the last fallback in pathForResource pick the
  // same language each time.
  std::sort(out.begin(), out.end());
  return out;
}

std::string Bundle::pathForResource(std::string_view name, std::string_view extension) const {
  if (!safeName(name) || (!extension.empty() && !safeName(extension))) return {};
  std::string file(name);
  if (!extension.empty()) {
    // The extension may come with or without its dot: "strings" and ".strings" both give
    // "Localizable.strings".
    if (extension.front() != '.') file += '.';
    file += extension;
  }
  std::string res = resourcesPath();
  std::vector<std::string> langs = preferredLanguages();
  langs.push_back("Base");
  for (const std::string& l : langs) {
    // Language names can come from setPreferredLanguages or the environment and become a folder
    // name here, so they pass the same check as resource names.
    if (!safeName(l)) continue;
    std::string p = res + "/" + l + ".lproj/" + file;
    if (isFile(p)) return p;
  }
  std::string p = res + "/" + file;
  if (isFile(p)) return p;
  // Any localisation at all rather than nothing (a bundle localised only in Japanese).
  for (const std::string& l : localizations()) {
    std::string q = res + "/" + l + ".lproj/" + file;
    if (isFile(q)) return q;
  }
  return {};
}

Error Bundle::stringsTable(std::string_view table, const StringsTable** out) const {
  *out = nullptr;
  std::string name = table.empty() ? std::string("Localizable") : std::string(table);
  std::lock_guard lock(mu_);
  // The two caches together hold three outcomes: a good table is only in tables_, a failed read
  // only in tableErrors_, and a malformed table in both, so the caller gets the partial table and
  // the error. Entries are not replaced or erased, so the pointer handed out lasts as long as the
  // bundle. The key is the table name alone, so a later language change does not affect tables
  // already read.
  if (auto it = tables_.find(name); it != tables_.end()) *out = it->second.get();
  if (auto it = tableErrors_.find(name); it != tableErrors_.end()) return it->second;
  if (*out) return {};
  std::string p = pathForResource(name, "strings");
  Error e;
  auto t = std::make_unique<StringsTable>();
  if (p.empty())
    e = Error::make(kNotFound, path_ + ": no string table '" + name + "'");
  else
    e = StringsTable::readFile(p, *t);
  if (e.status == kMalformed) {
    // What parsed before the error still serves; the error is logged once, with file and line.
    sys::log("%s", e.message.c_str());
    tableErrors_[name] = e;
    *out = t.get();
    tables_[name] = std::move(t);
    return e;
  }
  if (e) {
    // Missing tables are remembered too, so repeated lookups do not search the folders again.
    tableErrors_[name] = e;
    return e;
  }
  *out = t.get();
  tables_[name] = std::move(t);
  return {};
}

cf::Ref<cf::String> Bundle::localizedString(std::string_view key, std::string_view value,
                                            std::string_view table) const {
  const StringsTable* t = nullptr;
  (void)stringsTable(table, &t);  // a malformed table still answers what it holds
  if (t)
    if (const std::string* v = t->find(key)) return cf::String::create(*v);
  return cf::String::create(value.empty() ? key : value);
}

cf::Ref<gfx::Image> Bundle::imageForResource(std::string_view name) const {
  std::string p = pathForResource(name);
  // The name is tried as given first, then with each extension in turn; the first file found is
  // the one loaded.
  if (p.empty())
    for (const char* ext : {"tiff", "tif", "png", "icns"})
      if (!(p = pathForResource(name, ext)).empty()) break;
  return p.empty() ? nullptr : gfx::loadImage(p);
}

}  // namespace rt
