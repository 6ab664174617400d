// System services the platform would provide: the file-system root under which fixed paths
// resolve, the user's preferences folder and login name, the system version, the system log,
// crash-safe file replacement, and libraries loaded on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace sys {

// The root that fixed platform paths ("/Library/...", "/etc/cups/ppd") resolve under. Defaults
// to $ZT_ROOT when set, else "/".
std::string root();
void setRoot(std::string dir);
// The fixed path under the root; a relative path is returned unchanged.
std::string resolve(std::string_view fixedPath);

// The per-user preferences folder: $ZT_USER_PREFERENCES_DIR, else $XDG_CONFIG_HOME (or
// ~/.config) + "/ztpde/Preferences". Not created here.
std::string userPreferencesFolder();
// Creates a folder and its parents (mode 0755); true when it exists afterwards.
bool makeFolders(const std::string& path);

// The login name of the process's user (from the password database, else $USER), or "".
std::string loginName();

// The packed system version ('sysv': 10.5.8 is 0x1058). A host setting: $ZT_SYSTEM_VERSION
// (hex or decimal) or setSystemVersion(); defaults to the current release of the host.
uint32_t systemVersion();
void setSystemVersion(uint32_t v);
inline constexpr uint32_t kDefaultSystemVersion = 0x1095;

// One line to the system log (syslog, facility user).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Tests capture log lines here instead (an empty function restores the system log).
void setLogSink(std::function<void(const std::string&)> sink);

// A library that only some runs need, loaded when first needed instead of at every start: opens
// it by its soname and stores each named function into its pointer. False, with one log line
// "WHAT: SONAME cannot be loaded (why); CONSEQUENCE" (or "... has no NAME; ..."), when it cannot
// be opened or lacks a name; the pointers are then left null. An opened library stays loaded.
// Callers keep the answer, so a process tries and logs once.
struct LibraryFunction {
  const char* name;
  void** pointer;
};
bool loadLibrary(const char* what, const std::string& soname, std::initializer_list<LibraryFunction> functions,
                 const char* consequence);
// The entry of a function pointer, for loadLibrary().
template <class F>
LibraryFunction libraryFunction(const char* name, F*& pointer) {
  return {name, reinterpret_cast<void**>(&pointer)};
}

// Replaces the file with the bytes: a temporary file in the same folder is written, flushed to
// disk and renamed over the path, so readers see the old or the new content, never a torn file.
// False (old file untouched, temporary removed) on any failure. The temporary's short name
// (".zt-PID-N") leaves every legal file name writable; temporaries that writers killed mid-write
// left in the folder (their process gone, or older than an hour) are removed first.
// Unsynced skips the two flushes (file and folder): the replace is as atomic for readers and
// for a crash of the writer, but a crash of the system may lose it. For output that is made
// again on demand (pictures), where each flush costs milliseconds on a busy disk.
enum class Durability { Synced, Unsynced };
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         Durability durability = Durability::Synced);
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         Durability durability = Durability::Synced);

// Reads a whole file; false when it cannot be opened or read, or is larger than maxBytes.
bool readFile(const std::string& path, std::string& out, size_t maxBytes = 64u << 20);

namespace testing {
// The next n renames of writeFileAtomically fail (simulates a crash before the replace).
void failNextRenames(int n);
}  // namespace testing

}  // namespace sys
