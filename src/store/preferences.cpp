/*
 * Finds, reads, stamps and writes the two property lists kept for a model and print queue, the
 * user's and the administrator's. The path builders join folder, ticket key and queue name; the
 * readers turn a file into a mutable dictionary or a print-settings store; the stamping writers
 * mark the data, note the same stamp in the session's context and then replace the file. Functions
 * that take a session get both names from its context, so a session without a context reads as
 * empty and fails to write. Administrator paths go through sys::resolve before the disk is
 * touched, while user paths are used as built.
 */
#include "store/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/session.h"
#include "cf/cf.h"
#include "diag/cf_helpers.h"
#include "printcore/pm.h"
#include "store/print_settings.h"
#include "sys/system.h"

namespace {

constexpr const char* kAdminFolder = "/Library/Preferences";
constexpr const char* kFilePrefix = "/jp.zt-ORBITA.printers.";
constexpr size_t kMaxAdminPathBytes = 255;

// A name part that would lead the path out of its folder (a "/" or a NUL) names no file.
bool isNamePart(const cf::String* s) {
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it.
  // Null is refused, an empty name passes.
  return s && s->utf8().find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// With folder "/Library/Preferences", ticket key "A" and queue "q" the result is
// "/Library/Preferences/jp.zt-ORBITA.printers.A.q.plist". The prefix brings its own leading slash,
// so the folder must come without a trailing one.
cf::Ref<cf::String> fileName(const std::string& folder, const cf::String* ticketKey, const cf::String* queueName) {
  if (folder.empty() || !isNamePart(ticketKey) || !isNamePart(queueName)) return nullptr;
  return cf::String::create(folder + kFilePrefix + ticketKey->utf8() + "." + queueName->utf8() + ".plist");
}

cf::String* ticketKeyOf(ZTSession* s) { return s && s->Context ? s->Context->ppdProductName.get() : nullptr; }
cf::String* queueNameOf(ZTSession* s) { return s && s->Context ? s->Context->printQueueName.get() : nullptr; }

std::string userFile(const cf::String* ticketKey, const cf::String* queueName) {
  cf::Ref<cf::String> p = CreateUserPListPathString(ticketKey, queueName);
  return p ? p->utf8() : std::string();
}
std::string adminFile(const cf::String* ticketKey, const cf::String* queueName) {
  cf::Ref<cf::String> p = CreateAdminPListPathString(ticketKey, queueName);
  return p ? sys::resolve(p->utf8()) : std::string();
}

// A preference file's root dictionary with mutable containers; an empty one when the file is
// missing, unreadable or not a dictionary.
cf::Ref<cf::MutableDictionary> readOrEmpty(const std::string& path) {
  cf::Ref<cf::MutableDictionary> d = path.empty() ? nullptr : MyPListCreateDictionaryMutableFromPath(path);
  return d ? d : cf::MutableDictionary::create();
}

// Copies each top-level entry, unlocked, into a new print-settings store; null when the printing
// layer cannot create one.
cf::Ref<pc::PrintSettings> storeFrom(const cf::Dictionary& d) {
  cf::Ref<pc::PrintSettings> store;
  if (pc::PMCreatePrintSettings(&store) != pc::kPMNoError || !store) return nullptr;
  for (const auto& [key, value] : d.entries()) store->setValue(key, value, false);
  return store;
}

uint32_t now1904() {
  // Added in 64 bits, then narrowed: Unix time 1000 becomes 2082845800. The result fits 32
  // unsigned bits up to Unix time 2212122495 and wraps after that.
  return static_cast<uint32_t>(static_cast<int64_t>(std::time(nullptr)) + kZTSecondsFrom1904To1970);
}

bool writeDictionary(const std::string& path, const cf::Dictionary* d) {
  return !path.empty() && WriteDictionaryToPlistFile(d, path);
}

// The user's folder is made on first use; the administrator folder belongs to the system.
bool writeUserDictionary(ZTSession* session, const cf::Dictionary* d) {
  std::string path = userFile(ticketKeyOf(session), queueNameOf(session));
  if (path.empty()) return false;
  // The last slash is the one that starts the file prefix, since neither name may contain a slash,
  // so the cut leaves exactly the folder. A failure to make it is not checked here; it shows when
  // the write fails.
  sys::makeFolders(path.substr(0, path.rfind('/')));
  return writeDictionary(path, d);
}

// Stamps a dictionary or a store with this plug-in's key; answers the stamp.
uint32_t stamp(ZTSession* session, cf::MutableDictionary* d, ZTDictionaryRef store) {
  // The time is taken once, so the stamp in the file and the one the caller puts in the context
  // are equal and can be compared later.
  uint32_t t = now1904();
  std::string key = ZTTimeStampKey(session);
  if (d) d->set(key, cf::Number::create(t));
  if (store) store->setValue(key, cf::Number::create(t), false);
  return t;
}

}  // namespace

cf::Ref<cf::String> CreateUserPListPathString(const cf::String* ticketKey, const cf::String* queueName) {
  return fileName(sys::userPreferencesFolder(), ticketKey, queueName);
}

cf::Ref<cf::String> CreateAdminPListPathString(const cf::String* ticketKey, const cf::String* queueName) {
  return fileName(kAdminFolder, ticketKey, queueName);
}

// Adds no stamp and does not resolve the path, unlike the session writers below; a caller with an
// administrator path has to resolve it first.
bool WriteZTDictionaryToPlistFile(ZTDictionaryRef store, const cf::String* path) {
  if (!store || !path) return false;
  cf::Ref<cf::Dictionary> d = store->copyAsDictionary();
  return writeDictionary(path->utf8(), d.get());
}

cf::Ref<cf::MutableDictionary> CreateUserPListDictionary(const cf::String* ticketKey, const cf::String* queueName) {
  return readOrEmpty(userFile(ticketKey, queueName));
}
cf::Ref<cf::MutableDictionary> CreateUserPListDictionaryArgument(ZTSession* session) {
  return CreateUserPListDictionary(ticketKeyOf(session), queueNameOf(session));
}
cf::Ref<cf::MutableDictionary> CreateAdminPListDictionary(const cf::String* ticketKey, const cf::String* queueName) {
  return readOrEmpty(adminFile(ticketKey, queueName));
}
cf::Ref<cf::MutableDictionary> CreateAdminPListDictionaryArgument(ZTSession* session) {
  return CreateAdminPListDictionary(ticketKeyOf(session), queueNameOf(session));
}

cf::Ref<pc::PrintSettings> CreateUserPlistZTDictionaryArgument(ZTSession* session) {
  return storeFrom(*CreateUserPListDictionaryArgument(session));
}
cf::Ref<pc::PrintSettings> CreateAdminPlistZTDictionaryArgument(ZTSession* session) {
  return storeFrom(*CreateAdminPListDictionaryArgument(session));
}
cf::Ref<pc::PrintSettings> CreateAdminPlistZTDictionary(const cf::String* ticketKey, const cf::String* queueName) {
  return storeFrom(*CreateAdminPListDictionary(ticketKey, queueName));
}

std::string ZTTimeStampKey(ZTSession* session) {
  cf::String* name = session && session->Context ? session->Context->pluginName.get() : nullptr;
  return "LastUpdated." + (name ? name->utf8() : std::string());
}

bool WriteUserPlistDictionaryArgument(ZTSession* session, cf::MutableDictionary* dictionary) {
  if (!session || !dictionary) return false;
  uint32_t t = stamp(session, dictionary, nullptr);
  // Noted before the write, so after a failed write the context holds a newer stamp than the file.
  // PDECoreSyncUserPListTimeStamp brings it back to what the file says.
  if (session->Context) session->Context->userPlistTimeStamp = t;
  return writeUserDictionary(session, dictionary);
}

bool WriteUserPlistZTDictionaryArgument(ZTSession* session, ZTDictionaryRef store) {
  if (!session || !store) return false;
  uint32_t t = stamp(session, nullptr, store);
  if (session->Context) session->Context->userPlistTimeStamp = t;
  // Flattened after stamping, so the stamp is part of what reaches the disk.
  return writeUserDictionary(session, store->copyAsDictionary().get());
}

bool WriteAdminPlistDictionaryArgument(ZTSession* session, cf::MutableDictionary* dictionary) {
  if (!session || !dictionary) return false;
  uint32_t t = stamp(session, dictionary, nullptr);
  if (session->Context) session->Context->adminPlistTimeStamp = t;
  const std::string path = adminFile(ticketKeyOf(session), queueNameOf(session));
  struct stat st;
  // Has to be asked before the write, because afterwards the file exists in either case. lstat
  // counts a symbolic link as existing even when its target is gone.
  const bool existed = !path.empty() && ::lstat(path.c_str(), &st) == 0;
  if (!writeDictionary(path, dictionary)) return false;
  // The administrators' group shares the file; a replaced file keeps the mode it was given.
  if (!existed) (void)::chmod(path.c_str(), 0664);
  return true;
}

uint32_t GetTimeStampFromDictionary(ZTSession* session, const cf::Dictionary* dictionary) {
  if (!dictionary) return 0;
  auto* n = dictionary->getAs<cf::Number>(ZTTimeStampKey(session));
  // Read as 64 bits because present-day stamps are above 2147483647, the largest signed 32-bit
  // value.
  return n ? static_cast<uint32_t>(n->int64Value()) : 0;
}

uint32_t GetTimeStampFromUserPList(ZTSession* session) {
  cf::Ref<cf::MutableDictionary> d = CreateUserPListDictionaryArgument(session);
  return GetTimeStampFromDictionary(session, d.get());
}

void PDECoreSyncUserPListTimeStamp(ZTSession* session) {
  if (session && session->Context) session->Context->userPlistTimeStamp = GetTimeStampFromUserPList(session);
}

bool IsAdminPListWritable(const cf::String* ticketKey, const cf::String* queueName) {
  // The length limit is the system's, on the path as it names it, whatever the root.
  cf::Ref<cf::String> named = CreateAdminPListPathString(ticketKey, queueName);
  // The fixed parts take 50 bytes (20 for the folder, 23 for the prefix, 1 for the dot, 6 for
  // ".plist"), which leaves 205 bytes for ticket key and queue name together. The count is in
  // UTF-8 bytes, not characters.
  if (!named || named->utf8().size() > kMaxAdminPathBytes) return false;
  const std::string path = sys::resolve(named->utf8());
  // Twice: a file another writer creates between the look and the probe is probed as existing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        // The write replaces the link itself; its target is never created or touched here.
        std::string folder = path.substr(0, path.rfind('/'));
        // Replacing a directory entry takes write and search permission on the folder, whatever
        // the link points to.
        return ::access(folder.empty() ? "/" : folder.c_str(), W_OK | X_OK) == 0;
      }
      // Opened without O_TRUNC and with nothing written, so the probe leaves the content as it
      // was. O_NOFOLLOW makes the open fail if a link has taken the file's place since the lstat.
      int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }
    // Created only here (never through a link), and removed again unless it was replaced meanwhile.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0) {
      // Another writer created the file after the lstat above; the next round probes it as an
      // existing file.
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat mine, now;
    // Compared while the descriptor is still open: until it is closed the inode number cannot be
    // reused, so equal inode and device mean the path still names the file made here. If either
    // stat call fails, the file is left in place.
    const bool ours = ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &now) == 0 && mine.st_ino == now.st_ino &&
                      mine.st_dev == now.st_dev;
    ::close(fd);
    if (ours) ::unlink(path.c_str());
    return true;
  }
  // Reached when the file appeared and vanished again in both rounds; the answer is then the
  // cautious one.
  return false;
}

void MyPListReleaseConvertTmpDictionary(ZTSession* session) { ClearFromMemoryJobTicketConvertDictionary(session); }
