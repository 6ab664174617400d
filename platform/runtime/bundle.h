// Bundles: a directory with its description, its code and its resources.
//
//   Name.plugin/Contents/Info.plist             principal class, executable, identifier
//   Name.plugin/Contents/Linux/lib<exe>.so      the code (optional)
//   Name.plugin/Contents/Resources/             resources by name
//   Name.plugin/Contents/Resources/<lang>.lproj localised resources: string tables, descriptions
//
// The code's library exports one C function, kRegisterFunction, that registers its classes with
// the registry it is given; loading the bundle calls it once. The principal class is then found
// by name like every other class.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cf/dictionary.h"
#include "cf/string.h"
#include "graphics/image.h"
#include "runtime/class_registry.h"
#include "runtime/status.h"
#include "runtime/strings_table.h"

namespace rt {

class Registry;

// extern "C" int32_t rtRegisterBundleClasses(rt::Registry* registry): 0 on success.
inline constexpr const char* kRegisterFunction = "rtRegisterBundleClasses";
using RegisterFunction = int32_t (*)(Registry*);

// The languages resources are looked up in, most preferred first. Defaults to the language of
// $LC_ALL / $LC_MESSAGES / $LANG, then "en"; "Base" and the unlocalised folder come last.
std::vector<std::string> preferredLanguages();
void setPreferredLanguages(std::vector<std::string> languages);

class Bundle final : public cf::Object {
 public:
  ~Bundle() override;
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  static bool classof(const cf::Object* o);

  // Opens the bundle directory (Contents/Info.plist is optional: a resources-only bundle has
  // none). Null with the error for a missing directory or a malformed Info.plist.
  static cf::Ref<Bundle> open(const std::string& path, Error* error = nullptr);

  const std::string& path() const { return path_; }
  std::string resourcesPath() const { return path_ + "/Contents/Resources"; }
  // Info.plist, empty when there is none.
  const cf::Dictionary* infoDictionary() const { return info_.get(); }
  std::string identifier() const;          // "CFBundleIdentifier"
  std::string principalClassName() const;  // "NSPrincipalClass"
  std::string executableName() const;      // "CFBundleExecutable"
  std::string executablePath() const;      // Contents/Linux/lib<exe>.so, "" without one

  // Loads the code and registers its classes (once; later calls answer the first result).
  [[nodiscard]] Error load(Registry& registry = Registry::shared());
  bool isLoaded() const { return handle_ != nullptr; }
  // Loads the code and makes an object of the principal class.
  cf::Ref<cf::Object> instantiatePrincipal(Registry& registry = Registry::shared(),
                                           Error* error = nullptr);

  // The localisation folders present ("en", "ja", ...), sorted.
  std::vector<std::string> localizations() const;
  // The full path of a resource ("Core.uidesc.plist", or name and extension), looked up in the
  // preferred languages' folders, then in Resources itself; "" when there is none.
  std::string pathForResource(std::string_view name, std::string_view extension = {}) const;

  // The string table named (without ".strings"); the error tells a missing table from a
  // malformed one; a malformed table is logged once and *out still gives the entries before the
  // error. Tables are read once and kept.
  [[nodiscard]] Error stringsTable(std::string_view table, const StringsTable** out) const;
  // The localised string for the key in the table (default "Localizable"); when the table or
  // the entry is missing, value if it is not empty, else the key itself.
  cf::Ref<cf::String> localizedString(std::string_view key, std::string_view value = {},
                                      std::string_view table = {}) const;

  // An image resource by name (with or without extension: .tiff, .tif, .png, .icns are tried).
  cf::Ref<gfx::Image> imageForResource(std::string_view name) const;

 private:
  Bundle() = default;
  std::string path_;
  cf::Ref<cf::Dictionary> info_;
  void* handle_ = nullptr;
  bool loadTried_ = false;
  Error loadResult_;
  mutable std::mutex mu_;
  mutable std::map<std::string, std::unique_ptr<StringsTable>, std::less<>> tables_;
  mutable std::map<std::string, Error, std::less<>> tableErrors_;
};

}  // namespace rt
