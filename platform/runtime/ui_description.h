// UI descriptions: a property list that describes a tree of objects (windows, views, controls,
// plain objects), instantiated through the class registry and wired to an owner.
//
//   <dict>
//     <key>Objects</key>                 top-level objects, each an object entry
//     <array>
//       <dict>
//         <key>Class</key>      <string>Window</string>      registered class name
//         <key>ID</key>         <string>main</string>        optional; "@main" refers to it
//         <key>Outlet</key>     <string>oWindow</string>     the owner's outlet set to it
//         <key>Properties</key> <dict>...</dict>             name -> value, typed by the class
//         <key>Target</key>     <string>@owner</string>      action target ("@owner", "@id")
//         <key>Action</key>     <string>actEvent:</string>   action selector
//         <key>Subviews</key>   <array>...</array>           children, added by the class
//       </dict>
//     </array>
//   </dict>
//
// Properties are applied in the order the class declares them, superclass first, so that a
// pop-up's items exist before its selection. Object references ("@id", "@owner") are resolved
// after every object exists. The load is all or nothing: any error (unknown class, a class of
// the wrong kind, unknown property, bad value, a coordinate beyond 100000, unknown reference or
// "@nil", an outlet the owner lacks, one outlet named twice or a required outlet left
// unconnected) fails it with the class, property and path in the message, and no outlet of the
// owner is changed.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cf/object.h"
#include "runtime/class_registry.h"
#include "runtime/status.h"

namespace rt {

class Bundle;

// The owner is a shared object held by a Ref elsewhere (references to it are counted).
// The objects a load made. Top-level objects are kept alive by this record (the owner's
// outlets keep what they point at); drop it when the owner holds what it needs.
struct LoadedDescription {
  std::vector<cf::Ref<cf::Object>> topLevel;
  std::map<std::string, cf::Ref<cf::Object>, std::less<>> byID;

  cf::Object* find(std::string_view id) const {
    auto it = byID.find(id);
    return it == byID.end() ? nullptr : it->second.get();
  }
};

struct LoadOptions {
  const Registry* registry = nullptr;  // default: Registry::shared()
  const Bundle* bundle = nullptr;      // where image resources come from
  std::string pathForMessages = "<description>";
};

// Loads a description from the parsed property list.
[[nodiscard]] Error loadDescription(const cf::Object* plist, cf::Object* owner,
                                    LoadedDescription& out, const LoadOptions& options = {});
// From the bytes of an XML (or binary) property list.
[[nodiscard]] Error loadDescriptionData(std::span<const uint8_t> bytes, cf::Object* owner,
                                        LoadedDescription& out, const LoadOptions& options = {});
// The description named (without extension) from the bundle's resources:
// "<name>.uidesc.plist" in the preferred localisation, as Bundle::pathForResource finds it.
[[nodiscard]] Error loadDescriptionNamed(const Bundle& bundle, std::string_view name,
                                         cf::Object* owner, LoadedDescription& out,
                                         const Registry* registry = nullptr);

// The file name of a description.
inline constexpr std::string_view kDescriptionExtension = "uidesc.plist";

}  // namespace rt
