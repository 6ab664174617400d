// Logging for dialog-extension bundles. The general entry points are silent in this build; a
// debug object tags its lines with an identifier and a title and writes them to the system log.
#pragma once

#include <cstdint>

#include "cf/cf.h"

namespace rt {
class Registry;
}

namespace zt {

class ZTDebug : public cf::Object {
 public:
  static cf::Ref<ZTDebug> create() { return cf::make<ZTDebug>(); }
  // The general way to obtain a debug object; none in this build, so its callers log nothing.
  static cf::Ref<ZTDebug> Start(const cf::Object* identifier, const cf::String* title);

  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  void setTitle(const cf::Object* identifier, const cf::String* title);
  cf::String* getTitle() const { return title.get(); }
  cf::Object* getID() const { return mID.get(); }

  cf::Ref<cf::String> title;
  cf::Ref<cf::Object> mID;

 private:
  ZTDebug() = default;
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);
};

namespace diag {
// Registers ZTDebug (under its framework class name) with the object runtime.
void registerClasses(rt::Registry& registry);
}  // namespace diag

}  // namespace zt

// One line "LOG  [time] [self(id)] title text" to the system log; nothing without a debug
// object. The format takes printf conversions and "%@" for objects (const cf::Object*).
// (Published with a leading underscore, which C++ reserves.)
void DebugIngLog(const zt::ZTDebug* debug, const char* format, ...);
// Silent in this build. (Published with a leading underscore.)
void DebugLog(const char* format, ...);
void ErrorLog(const char* format, ...);
void LogEnd();

// Formats with the object formatting rules and writes the text and two line feeds to standard
// error, in the system's default encoding (unconvertible characters become "?").
void MyCFPrintf(const char* format, ...);
