/*
 * Gives the rest of the platform its view of the system: a relocatable root, the preferences
 * folder, the user's name, the system version, logging, libraries loaded at run time and
 * whole-file reads and writes. Settings come from environment variables unless a setter has
 * replaced them. They are shared by the whole process, behind a mutex or in atomics. Writing goes
 * through a temporary file that is renamed over the target, and each write first clears away
 * temporaries left by dead writers.
 */
#include "sys/system.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace sys {

namespace {

// Guards gRoot, gRootSet and gLogSink. It is not recursive, so root() and log() must not be called
// while it is held.
std::mutex gMutex;
std::string gRoot;
bool gRootSet = false;
std::atomic<uint32_t> gSystemVersion{0};
std::function<void(const std::string&)> gLogSink;
std::atomic<int> gFailRenames{0};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The effective user's entry in the password database. getpwuid_r, since getpwuid's shared
// record would race with worker threads that resolve preference paths.
struct Account {
  std::string name, home;
};

Account account() {
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 4096);
  passwd pw{};
  passwd* found = nullptr;
  int rc;
  // ERANGE means the record did not fit. The buffer doubles, from 4096 if the system gives no
  // hint, until it reaches 1 MiB; after that the lookup counts as failed.
  while ((rc = getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found)) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (rc != 0 || !found) return {};
  // The fields of the record point into buf, so they are copied out before it goes. An unknown
  // user gives two empty strings.
  return {found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

}  // namespace

// The environment is read once, on first use. Later changes to ZT_ROOT have no effect, and a
// setRoot() before the first call wins over it.
std::string root() {
  std::lock_guard lock(gMutex);
  if (!gRootSet) {
    std::string fromEnv = env("ZT_ROOT");
    gRoot = fromEnv.empty() ? std::string("/") : std::move(fromEnv);
    gRootSet = true;
  }
  return gRoot;
}

void setRoot(std::string dir) {
  std::lock_guard lock(gMutex);
  gRoot = dir.empty() ? "/" : std::move(dir);
  gRootSet = true;
}

// Places an absolute path under the root: with root "/srv/x/" the path "/etc/a" becomes
// "/srv/x/etc/a". Relative and empty paths come back unchanged.
std::string resolve(std::string_view p) {
  if (p.empty() || p[0] != '/') return std::string(p);
  std::string r = root();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  if (r == "/") return std::string(p);
  return r + std::string(p);
}

std::string userPreferencesFolder() {
  std::string d = env("ZT_USER_PREFERENCES_DIR");
  if (!d.empty()) return d;
  std::string base = env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks.
  if (base.empty() || base[0] != '/') {
    std::string home = env("HOME");
    if (home.empty())
      home = account().home;
    base = home + "/.config";
  }
  return base + "/ztpde/Preferences";
}

// Creates each prefix in turn: for "/a/b" first "/a", then "/a/b".
bool makeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    cur = path.substr(0, pos);
    if (cur.empty()) continue;
    // EEXIST is also returned when the name is a plain file, so the stat at the end decides
    // whether a folder is really there.
    if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The password database comes first; USER can be set to anything and serves only when there is no
// entry.
std::string loginName() {
  std::string name = account().name;
  return name.empty() ? env("USER") : name;
}

uint32_t systemVersion() {
  // Zero stands for not set, so setSystemVersion(0) goes back to the environment or the default.
  uint32_t v = gSystemVersion.load();
  if (v) return v;
  std::string e = env("ZT_SYSTEM_VERSION");
  if (!e.empty()) {
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. Text after the number, zero
    // or a value over 32 bits leads to the default.
    unsigned long parsed = std::strtoul(e.c_str(), &end, 0);
    if (end && *end == 0 && parsed > 0 && parsed <= 0xFFFFFFFFul) return static_cast<uint32_t>(parsed);
  }
  return kDefaultSystemVersion;
}

void setSystemVersion(uint32_t v) { gSystemVersion.store(v); }

void log(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  // Longer messages are cut to 2047 characters and the terminating null.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // The sink is copied under the lock and called outside it, so it may itself call log() or
  // setLogSink() without a deadlock.
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(gMutex);
    sink = gLogSink;
  }
  if (sink) {
    sink(buf);
  } else {
    // The finished text goes through "%s" so that a percent sign in it is not read as a format
    // again.
    syslog(LOG_USER | LOG_NOTICE, "%s", buf);
  }
}

void setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(gMutex);
  gLogSink = std::move(sink);
}

bool loadLibrary(const char* what, const std::string& soname, std::initializer_list<LibraryFunction> functions,
                 const char* consequence) {
  // Either all pointers are set or all are null, so a caller may test any one of them.
  for (const LibraryFunction& f : functions) *f.pointer = nullptr;
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    log("%s: %s cannot be loaded (%s); %s", what, soname.c_str(), why ? why : "unknown error", consequence);
    return false;
  }
  for (const LibraryFunction& f : functions) {
    *f.pointer = ::dlsym(handle, f.name);
    if (!*f.pointer) {
      log("%s: %s has no %s; %s", what, soname.c_str(), f.name, consequence);
      for (const LibraryFunction& g : functions) *g.pointer = nullptr;
      ::dlclose(handle);
      return false;
    }
  }
  // The handle is left open on purpose: closing it could unload the code the pointers now lead to.
  return true;
}

namespace {

// Temporaries are named ".zt-PID-N" in the file's folder, apart from the file's own name, so that
// a name of any legal length can be written.
constexpr const char* kTempPrefix = ".zt-";
// A temporary older than this belongs to a writer that is gone, whatever its process id says.
constexpr time_t kStaleTemporarySeconds = 3600;

// The process id of one of our temporaries, or 0 for any other name.
pid_t temporaryOwner(const char* name) {
  // Accepts exactly the pattern written below: ".zt-1234-7" gives 1234, while ".zt-1234" and
  // ".zt-1234-7x" give 0. The bound in the digit loop keeps pid from overflowing.
  if (std::strncmp(name, kTempPrefix, 4) != 0) return 0;
  const char* p = name + 4;
  long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < 100000000) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p++ != '-' || !(*p >= '0' && *p <= '9')) return 0;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == '\0' && pid > 0 ? pid_t(pid) : 0;
}

// Removes temporaries left by writers that were killed mid-write: those whose process is gone,
// and any older than the limit. A live writer's temporary is left alone.
void removeStaleTemporaries(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return;
  }
  const time_t now = std::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    pid_t owner = temporaryOwner(e->d_name);
    if (!owner) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; EPERM means it
    // runs under another user.
    bool gone = owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
    if (gone || now - st.st_mtime > kStaleTemporarySeconds) ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(d);
}

// The temporary has to be in the target's own folder, because rename cannot cross file systems.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, Durability durability) {
  if (path.empty() || path.back() == '/') return false;
  const std::string dir = folderOf(path);
  removeStaleTemporaries(dir);
  // The temporary is created with 0666 so that the umask applies, as it would to the file itself.
  std::string tmpl;
  int fd = -1;
  // Shared by all threads, so two writers in one process do not pick the same name.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmpl = dir + "/" + kTempPrefix + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; with any other error the next name would
    // fail too.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // A replaced file keeps its permissions.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) ok = ok && fchmod(fd, st.st_mode & 07777) == 0;
  // The data is synced before the rename; otherwise a crash could leave the new name on a file
  // whose content never reached the disk.
  ok = ok && (durability == Durability::Unsynced || fsync(fd) == 0);
  // close comes first in the expression so that it runs even after a failure. Its own error
  // counts, since some file systems report a failed write only here.
  ok = (::close(fd) == 0) && ok;
  if (ok && gFailRenames.load() > 0) {
    gFailRenames.fetch_sub(1);
    ok = false;
  }
  // Readers see either the old file or the complete new one. Until this succeeds the target is
  // untouched.
  ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = durability == Durability::Synced ? ::open(dir.c_str(), O_RDONLY | O_DIRECTORY) : -1;
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
  return writeFileAtomically(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                             durability);
}

bool readFile(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  // Non-blocking open: a FIFO or device at the path must not hang the reader; only regular
  // files are read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    // The file may have grown since fstat, so the limit is checked again on what was really read.
    // Exactly maxBytes is still accepted.
    if (out.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      out.clear();
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

namespace testing {
// Makes the next n writes that get as far as the rename fail there, which exercises the clean-up
// path with the old file left in place.
void failNextRenames(int n) { gFailRenames.store(n); }
}  // namespace testing

}  // namespace sys
