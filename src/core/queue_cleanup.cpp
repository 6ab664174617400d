/*
 * Removes what deleted print queues leave behind for one product: preference files in the user's
 * folder and keys in the "Qel2" tree of the print settings. CleanJobticketAndPlistArgument drives
 * it: it builds one list of the queues that still exist, passes that list to the file pass and
 * then to the tree pass, and frees it. Both passes work by exclusion, deleting what the list does
 * not name, so a missing list has to stop the work before either pass starts.
 */
#include "core/queue_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cf/dictionary.h"
#include "core/core_context.h"
#include "store/print_settings.h"
#include "sys/system.h"

namespace {

// Compares whole names, case included. A null list counts as empty, so the answer is then false.
bool inList(char** list, const std::string& name) {
  for (char** p = list; p && *p; ++p)
    if (name == *p) return true;
  return false;
}

// Names of a folder's entries, without "." and "..". Empty when it cannot be opened.
std::vector<std::string> entriesOf(int dirFd) {
  std::vector<std::string> names;
  // closedir() also closes the descriptor given to fdopendir(), so a duplicate is handed over and
  // the caller's dirFd stays open for its later fstatat() and unlinkat() calls. The two share one
  // read position, so a second call on the same dirFd would not start at the beginning.
  int fd = ::dup(dirFd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  // The names are all collected before the caller acts on them, so no file is unlinked while the
  // folder is still being read.
  while (dirent* e = ::readdir(dir)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

// True when a second "." follows the first one after the prefix. With the prefix "pre.X",
// "pre.X.q1.plist" passes, while "pre.X.plist" fails because its first and last "." are the same.
bool hasQueuePart(const std::string& file, size_t prefixLength) {
  size_t first = file.find('.', prefixLength);
  return first != std::string::npos && file.rfind('.') > first;
}

// Queue name of a preference file: after the first "." following the prefix, before the last
// ".".
std::string queueNameOf(const std::string& file, size_t prefixLength) {
  // Call this only after hasQueuePart() has returned true; otherwise the positions do not enclose
  // a name. For "pre.X.q1.plist" and prefix length 5, the dots are at 5 and 8, so substr(6, 2)
  // gives "q1".
  size_t first = file.find('.', prefixLength);
  return file.substr(first + 1, file.rfind('.') - first - 1);
}

// Each queue key of the product's model tree that names no queue of the list goes.
void cleanModelTree(const std::string& product, char** queues, ZTSession* session) {
  pc::PMPrintSettings settings = nullptr;
  if (ZTGetPrintSettings(session, &settings) != 0 || !settings) return;
  auto* tree = cf::dyn<cf::Dictionary>(settings->value("Qel2"));
  auto* model = tree ? tree->getAs<cf::Dictionary>(product) : nullptr;
  if (!model) return;
  // The keys are gathered first and removed afterwards, so the dictionary does not change while
  // its keys are being walked.
  std::vector<std::string> gone;
  for (const auto& key : model->keys()) {
    // Longer than a file name can be: no queue of the list.
    if (key->utf8().size() > 255 || !inList(queues, key->utf8())) gone.push_back(key->utf8());
  }
  if (gone.empty()) return;
  // Editing in place needs both levels to be mutable; if either is not, the copying path below is
  // taken.
  if (auto* m = cf::dyn<cf::MutableDictionary>(model); m && cf::dyn<cf::MutableDictionary>(tree)) {
    for (const auto& k : gone) m->remove(k);
    return;
  }
  // An immutable tree (as read from a flattened store) is replaced by an edited copy.
  auto newModel = cf::MutableDictionary::create(model->entries());
  for (const auto& k : gone) newModel->remove(k);
  // The entries of other products are carried over as they are; only this product's value is
  // replaced before the new tree is stored.
  auto newTree = cf::MutableDictionary::create(tree->entries());
  newTree->set(product, newModel);
  (void)settings->setValue("Qel2", newTree);
}

}  // namespace

char** mCreatePrintQueueList() {
  std::string folder = sys::resolve("/etc/cups/ppd");
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return nullptr;
  std::vector<std::string> queues;
  for (const std::string& name : entriesOf(dirFd)) {
    // The queue name is what stands before the last ".": "office.ppd" gives "office" and "a.b.ppd"
    // gives "a.b". Names without a "." or with their only one in front are skipped.
    size_t last = name.rfind('.');
    if (last == std::string::npos || last == 0) continue;
    queues.push_back(name.substr(0, last));
  }
  ::close(dirFd);
  if (queues.empty()) return nullptr;
  // One slot more than the names, zeroed by calloc(), so the list is null-terminated from the
  // start. That lets mDeletePrintQueueList() free a half-filled list when strdup() fails below.
  auto** list = static_cast<char**>(std::calloc(queues.size() + 1, sizeof(char*)));
  if (!list) return nullptr;
  for (size_t i = 0; i < queues.size(); ++i) {
    list[i] = ::strdup(queues[i].c_str());
    if (!list[i]) {
      mDeletePrintQueueList(&list);
      return nullptr;
    }
  }
  return list;
}

void mDeletePrintQueueList(char*** list) {
  if (!list || !*list) return;
  // Stops at the null terminator, so a list without one must not be passed in. Clearing the
  // caller's pointer afterwards turns a second call into a no-op.
  for (char** p = *list; *p; ++p) std::free(*p);
  std::free(*list);
  *list = nullptr;
}

void mCleanPreferenceFolder(const char* productName, const char* prefix, char** queueList) {
  // With no list to compare against, each matching file would look like a leftover, hence the
  // early return.
  if (!productName || !prefix || !queueList) return;
  std::string folder = sys::userPreferencesFolder();
  if (folder.empty()) return;
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  const std::string filePrefix = std::string(prefix) + productName;
  for (const std::string& name : entriesOf(dirFd)) {
    // Keeps the name a direct child of the folder, since unlinkat() would resolve a path with "/"
    // further down.
    if (name.find('/') != std::string::npos) continue;
    if (name.compare(0, filePrefix.size(), filePrefix) != 0 || name.size() <= filePrefix.size() + 5) continue;
    // A name without the ".<queue>." part is no preference file of a queue.
    if (!hasQueuePart(name, filePrefix.size())) continue;
    if (inList(queueList, queueNameOf(name, filePrefix.size()))) continue;
    struct stat st;
    // The check and the removal both go through dirFd, so they act in the folder that was listed
    // even if its path is renamed meanwhile. AT_SYMLINK_NOFOLLOW reports a link as a link, which
    // then fails S_ISREG.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    (void)::unlinkat(dirFd, name.c_str(), 0);
  }
  ::close(dirFd);
}

int32_t CleanJobticketAndPlistArgument(const cf::String* productName, ZTSession* session) {
  if (!productName) return 0;
  const std::string product = productName->utf8();
  char** queues = mCreatePrintQueueList();
  // Null stands for an unreadable folder, no queues or a failed allocation alike; in each case
  // nothing is cleaned and the call still returns 1.
  if (!queues) return 1;
  mCleanPreferenceFolder(product.c_str(), kZTPreferenceFilePrefix, queues);
  cleanModelTree(product, queues, session);
  mDeletePrintQueueList(&queues);
  return 1;
}
