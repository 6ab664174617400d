/*
 * Keeps the state that a session's plug-in shares: names, encryption values and the contents of
 * two driver files. PDECoreInitializeContext must set the plug-in name first; PDECoreOnInitialize
 * then matches the PPD against the model table, checks that the customisation file enables the
 * plug-in and fills in the rest. A context's file caches are filled on first use, whereas the
 * encryption id lookups by model index, which have no session, use a separate cache that notices a
 * replaced file.
 */
#include "core/core_context.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <mutex>

#include "cf/number.h"
#include "cf/plist.h"
#include "diag/cf_helpers.h"
#include "printcore/cups_ppd.h"
#include "store/print_settings.h"
#include "sys/system.h"

using namespace pc;

namespace {

constexpr const char* kDriverRoot = "/Library/Printers/ORBITA/71K-3";
constexpr const char* kPDEPlist = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist";
constexpr const char* kCSTPlist = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist";
constexpr const char* kUICSTPlist = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.UICST.plist";
constexpr const char* kPictDir = "/Library/Printers/ORBITA/71K-3/Pict";
constexpr const char* kIconDir = "/Library/Printers/ORBITA/71K-3/Icons";
constexpr const char* kDriverSettingsPlist = "/Library/Printers/ORBITA/71K-3/Plist/PDEDriverSettings.plist";

PDECoreContext* contextOf(ZTSession* session) { return session ? session->Context : nullptr; }

// Guards the contexts' file caches (the customisation file's and the driver settings' top
// level): device workers read time-outs and the default community through them, and the first
// reader, whichever thread it is on, fills them. Files are read outside the lock.
std::mutex gFileCacheLock;

// A driver file named by its fixed path, read immutably under the file-system root; null when it
// is missing or holds no dictionary.
cf::Ref<cf::Dictionary> readDriverFile(const char* fixedPath) {
  return MyPListCreateDictionaryFromPath(sys::resolve(fixedPath));
}

// ---- the model rows' encryption ids, from the "Models" section of the driver settings

struct ModelIds {
  uint32_t keyID = 0;
  uint32_t modelID = 0;
};

// Takes only whole numbers that fit 32 unsigned bits: 4294967295 passes; 4294967296, -1 and 1.5 do
// not. out is written only on success.
bool readId(const cf::Dictionary& row, const char* key, uint32_t& out) {
  auto* n = row.getAs<cf::Number>(key);
  if (!n || n->isReal() || n->int64Value() < 0 || n->int64Value() > UINT32_MAX) return false;
  out = static_cast<uint32_t>(n->int64Value());
  return true;
}

// index goes into the model table unchecked, so callers must pass a valid one. settings may be
// null; the ids are then 0.
ModelIds modelIdsFrom(const cf::Dictionary* settings, int32_t index) {
  ModelIds ids;
  auto* models = settings ? settings->getAs<cf::Array>("Models") : nullptr;
  if (!models) return ids;
  for (const auto& item : models->items()) {
    auto* row = cf::dyn<cf::Dictionary>(item.get());
    auto* name = row ? row->getAs<cf::String>("ModelName") : nullptr;
    if (!name || !name->equals(MyPrinterModels[index].modelName)) continue;
    // Both ids are read into a separate pair, so a row with just one of them gives 0 and 0, not
    // half a pair. The first row with the model's name decides; later ones are not looked at.
    ModelIds found;
    if (readId(*row, "EncryptKeyID", found.keyID) && readId(*row, "EncryptModelID", found.modelID)) return found;
    sys::log("PDEDriverSettings: Models entry of %s lacks EncryptKeyID or EncryptModelID",
             MyPrinterModels[index].modelName);
    return ids;
  }
  return ids;
}

// Context-free readers share one copy of the file per path and file identity, so a test or an
// installer that replaces the file is seen. The inode and size count too: a file replaced within
// the clock tick of the file system keeps its modification time.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  // -1 is a size no real file has, so a missing file compares equal only to a missing file.
  off_t size = -1;
  timespec mtime{};
  bool operator==(const FileIdentity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

struct SettingsCache {
  std::mutex mu;
  std::string path;
  FileIdentity identity;
  cf::Ref<cf::Dictionary> settings;
};

cf::Ref<cf::Dictionary> cachedDriverSettings() {
  // Allocated once and never freed, so a thread still reading while the process exits does not
  // meet a destroyed mutex.
  static SettingsCache* cache = new SettingsCache;
  std::string path = sys::resolve(kDriverSettingsPlist);
  struct stat st {};
  FileIdentity identity;
  // Taken before the file is read: if the file is replaced in between, the older identity is
  // stored and the next call reads again. The other order could pair old contents with the new
  // identity.
  if (::stat(path.c_str(), &st) == 0) identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  std::lock_guard<std::mutex> g(cache->mu);
  if (cache->path != path || !(cache->identity == identity)) {
    cache->path = path;
    cache->identity = identity;
    // Read with the lock held, so threads arriving together wait for one read instead of each
    // doing their own. A null result is kept too, until the path or identity changes.
    cache->settings = readDriverFile(kDriverSettingsPlist);
  }
  return cache->settings;
}

bool validIndex(int32_t index) { return index >= 0 && index < kMyPrinterModelCount; }

}  // namespace

// ---- creation and end

cf::String* PDECoreInitializeContext(PDECoreContext* context, const cf::String* pluginName) {
  if (!context) return nullptr;
  context->pluginName = pluginName ? cf::String::create(pluginName->utf8()) : nullptr;
  context->ppdProductName = nullptr;
  context->printQueueName = nullptr;
  context->isInitialized = context->isEmbeded = context->isOpenPDE = context->isPrinted = false;
  context->isPresetCleaned = false;
  context->connectionType = -1;
  context->ipAddressString = nullptr;
  context->mibModelCheckFlag = -1;
  context->mainFrame.initialViewState = 1;
  return context->pluginName.get();
}

// Answers 0 on every path, so callers learn nothing about success from it; an unsupported model or
// a disabled plug-in just leaves the encryption values as they were. The plug-in name must be set,
// since the enable check fails without it.
int32_t PDECoreOnInitialize(ZTSession* session) {
  PDECoreContext* ctx = contextOf(session);
  if (!ctx) return 0;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return 0;
  int32_t index = -1;
  bool supported = MyPPDModelIsSupported(ppd->manufacturer, ppd->modelname, &index);
  bool enabled = false;
  if (supported) {
    ctx->ppdProductName = cf::Ref<cf::String>(MyPPDModelGetJobTicketKey(index));
    enabled = PDECoreCheckPPDModel(ctx, session);
  }
  FreePPDReference(ppd);
  if (!supported || !enabled) return 0;

  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(ZTGetPMPrintSession(session), &printer) == kPMNoError && printer)
    ctx->printQueueName = cf::Ref<cf::String>(const_cast<cf::String*>(PMPrinterGetID(printer)));

  cf::Ref<cf::Dictionary> root = MyPListCreateRootDictionary(nullptr, session);
  if (root) {
    // The context takes a deep copy, so the list does not depend on the cached file, which
    // MyPListReleaseRootTmpDictionary can drop.
    if (auto* keys = root->getAs<cf::Array>("EncryptTargetKeys"))
      ctx->encryptTargetKeys = cf::deepCopyAs<cf::Array>(keys, cf::Mutability::Immutable);
  }
  ModelIds ids = modelIdsFrom(PDECoreGetDriverSettings(session), index);
  ctx->encryptType = static_cast<int32_t>(MyPPDModelGetEncryptionType(index));
  ctx->encryptKeyID = static_cast<int32_t>(ids.keyID);
  ctx->encryptModelID = static_cast<int32_t>(ids.modelID);
  if (root && ctx->pluginName) {
    if (auto* section = root->getAs<cf::Dictionary>(ctx->pluginName->utf8())) {
      // Without the key, or with a value that is not a boolean, the view state keeps the 1 set by
      // PDECoreInitializeContext.
      if (auto* b = section->getAs<cf::Boolean>("PaperViewDefault")) ctx->mainFrame.initialViewState = b->value() ? 1 : 2;
    }
  }
  return 0;
}

int32_t PDECoreOnTerminate(ZTSession* session) {
  // Drops just three references; the file caches and the queue name stay. Without pluginName the
  // enable check fails, so the context has to go through PDECoreInitializeContext before
  // PDECoreOnInitialize can fill it again.
  if (PDECoreContext* ctx = contextOf(session)) {
    ctx->ppdProductName = nullptr;
    ctx->pluginName = nullptr;
    ctx->encryptTargetKeys = nullptr;
  }
  return 0;
}

// ---- getters and setters

PDECoreContext* PDECoreGetContextArgument(ZTSession* session) { return contextOf(session); }
cf::String* PDECoreGetPluginNameArgument(ZTSession* s) { return contextOf(s) ? contextOf(s)->pluginName.get() : nullptr; }
cf::String* PDECoreGetPPDProductNameArgument(ZTSession* s) {
  return contextOf(s) ? contextOf(s)->ppdProductName.get() : nullptr;
}
cf::String* PDECoreGetPrintQueueNameArgument(ZTSession* s) {
  return contextOf(s) ? contextOf(s)->printQueueName.get() : nullptr;
}
// Points into the context, so a non-null answer does not mean that the papers have been filled in.
PPDUIOption* PDECoreGetPPDPapers(ZTSession* s) { return contextOf(s) ? &contextOf(s)->paperView.ppdPapers : nullptr; }
bool PDECoreIsInitializedArgument(ZTSession* s) { return contextOf(s) && contextOf(s)->isInitialized; }
bool PDECoreIsEmbededArgument(ZTSession* s) { return contextOf(s) && contextOf(s)->isEmbeded; }
bool PDECoreIsOpenPDEArgument(ZTSession* s) { return contextOf(s) && contextOf(s)->isOpenPDE; }
bool PDECoreIsPrintedArgument(ZTSession* s) { return contextOf(s) && contextOf(s)->isPrinted; }
void PDECoreSetPrintedArgument(ZTSession* s, bool printed) {
  if (contextOf(s)) contextOf(s)->isPrinted = printed;
}
int32_t PDECoreGetEncryptionTypeArgument(ZTSession* s) { return contextOf(s) ? contextOf(s)->encryptType : 0; }
int32_t PDECoreGetEncryptionKeyIDArgument(ZTSession* s) { return contextOf(s) ? contextOf(s)->encryptKeyID : 0; }
int32_t PDECoreGetEncryptionModelIDArgument(ZTSession* s) { return contextOf(s) ? contextOf(s)->encryptModelID : 0; }

bool PDECoreIsEncryptionTargetArgument(const cf::String* key, ZTSession* session) {
  PDECoreContext* ctx = contextOf(session);
  return key && ctx && ctx->encryptTargetKeys && ctx->encryptTargetKeys->contains(key);
}

// ---- supported models

const MyPrinterModel MyPrinterModels[kMyPrinterModelCount] = {
    {"ORBITA", "Orbita 74K-3", "74K-3", 1},
    {"ORBITA", "Orbita 71K-3", "71K-3", 1},
};

bool MyPPDModelIsSupported(const char* manufacturer, const char* modelName, int32_t* index) {
  // Both names must match exactly, including case. The row number is the answer: the second row
  // gives 1.
  if (manufacturer && *manufacturer && modelName && *modelName) {
    for (int32_t i = 0; i < kMyPrinterModelCount; ++i) {
      if (!strcmp(manufacturer, MyPrinterModels[i].manufacturer) && !strcmp(modelName, MyPrinterModels[i].modelName)) {
        if (index) *index = i;
        return true;
      }
    }
  }
  if (index) *index = -1;
  return false;
}

cf::String* MyPPDModelGetJobTicketKey(int32_t index) {
  // One key per model row, made once and kept for the life of the process, so the answers can be
  // borrowed. A new row needs its entry here too: an initialiser left out would be a null pointer.
  static cf::String* keys[kMyPrinterModelCount] = {
      cf::String::create(MyPrinterModels[0].ticketKey).leak(),
      cf::String::create(MyPrinterModels[1].ticketKey).leak(),
  };
  return validIndex(index) ? keys[index] : nullptr;
}

uint32_t MyPPDModelGetEncryptionType(int32_t index) {
  return validIndex(index) ? MyPrinterModels[index].encryptType : 0;
}

uint32_t MyPPDModelGetEncryptionKeyID(int32_t index) {
  // Follows the file as it now stands, while the context keeps the id that PDECoreOnInitialize
  // found.
  return validIndex(index) ? modelIdsFrom(cachedDriverSettings().get(), index).keyID : 0;
}

uint32_t MyPPDModelGetEncryptionModelID(int32_t index) {
  return validIndex(index) ? modelIdsFrom(cachedDriverSettings().get(), index).modelID : 0;
}

// ---- customisation file

cf::Ref<cf::Dictionary> MyPListCreateRootDictionary(const cf::String*, ZTSession* session) {
  // The first argument is ignored. The answer is a counted reference to the shared copy, so it
  // stays usable after MyPListReleaseRootTmpDictionary.
  PDECoreContext* ctx = contextOf(session);
  if (ctx) {
    std::lock_guard<std::mutex> lock(gFileCacheLock);
    if (ctx->mRootDictionary) return ctx->mRootDictionary;
  }
  cf::Ref<cf::Dictionary> root = readDriverFile(kPDEPlist);  // read immutably: callers cannot change the cache
  // A failed read is not stored, so the next call tries the file again; without a context every
  // call reads it.
  if (root && ctx) {
    std::lock_guard<std::mutex> lock(gFileCacheLock);
    // A reader on another thread may have filled it meanwhile; everyone shares the first copy.
    if (ctx->mRootDictionary) return ctx->mRootDictionary;
    ctx->mRootDictionary = root;
  }
  return root;
}

cf::Ref<cf::Dictionary> MyPListCreateCustomInfoDictionary(const cf::String* ticketKey, const cf::String* key,
                                                          ZTSession* session) {
  if (!key) return nullptr;
  // ticketKey ends up in an ignored argument; key alone picks the section. A section that is not a
  // dictionary gives null, the same as a missing one.
  cf::Ref<cf::Dictionary> root = MyPListCreateRootDictionary(ticketKey, session);
  return root ? cf::Ref<cf::Dictionary>(root->getAs<cf::Dictionary>(key->utf8())) : nullptr;
}

std::string MyPListDescribeMissingSection(const cf::String* key) {
  // Reads the file afresh and goes from the outside in, since each test relies on the one before:
  // file, format, top level, section. An empty answer means that the section is there and is a
  // dictionary.
  const std::string path = sys::resolve(kPDEPlist);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return path + ": no customisation file";
  cf::Ref<cf::Object> root = cf::plist::readFile(path);
  if (!root) return path + ": not a well-formed property list";
  auto* dict = cf::dyn<cf::Dictionary>(root.get());
  if (!dict) return path + ": the top level is not a dictionary";
  const std::string name = key ? key->utf8() : std::string();
  if (!dict->get(name)) return path + ": no section \"" + name + "\" for the plug-in";
  if (!dict->getAs<cf::Dictionary>(name)) return path + ": the section \"" + name + "\" is not a dictionary";
  return {};
}

cf::Ref<cf::Dictionary> MyEntryPListCreateCustomDictionaryArgument(const void* flag, ZTSession* session) {
  PDECoreContext* ctx = contextOf(session);
  // flag is only tested for null. The file is then read on each call, past the cache.
  if (!flag || !ctx || !ctx->pluginName) return nullptr;
  cf::Ref<cf::Dictionary> root = readDriverFile(kPDEPlist);
  return root ? cf::Ref<cf::Dictionary>(root->getAs<cf::Dictionary>(ctx->pluginName->utf8())) : nullptr;
}

void MyPListReleaseRootTmpDictionary(ZTSession* session) {
  PDECoreContext* ctx = contextOf(session);
  if (!ctx) return;
  cf::Ref<cf::Dictionary> released;  // let go outside the lock
  // Locals are destroyed in reverse order, so declaring the lock after released ends it before the
  // dictionary is let go.
  std::lock_guard<std::mutex> lock(gFileCacheLock);
  released = std::move(ctx->mRootDictionary);
}

bool PDECoreCheckPPDModel(PDECoreContext* context, ZTSession* session) {
  if (!context || !context->pluginName) {
    sys::log("thisPtr->pluginName==NULL");
    return false;
  }
  cf::Ref<cf::Dictionary> section = MyPListCreateCustomInfoDictionary(nullptr, context->pluginName.get(), session);
  auto* enable = section ? section->getAs<cf::Boolean>("Enable") : nullptr;
  // A missing file, section or key, or a value that is not a boolean, all count as disabled.
  return enable && enable->value();
}

// ---- driver settings

cf::Dictionary* PDECoreGetDriverSettings(ZTSession* session) {
  // The answer is a bare pointer, unlike the customisation file's dictionary, which can be
  // released and is therefore handed out as a reference. A failed read leaves the cache empty and
  // is tried again by the next call.
  PDECoreContext* ctx = contextOf(session);
  if (!ctx) return nullptr;
  {
    std::lock_guard<std::mutex> lock(gFileCacheLock);
    if (ctx->mDriverSettings) return ctx->mDriverSettings.get();
  }
  cf::Ref<cf::Dictionary> settings = readDriverFile(kDriverSettingsPlist);
  std::lock_guard<std::mutex> lock(gFileCacheLock);
  // Kept for the context's life once set: the answer is borrowed.
  if (!ctx->mDriverSettings) ctx->mDriverSettings = std::move(settings);
  return ctx->mDriverSettings.get();
}

cf::Ref<cf::Dictionary> PDECoreCopyDriverSettingsFromFile() { return readDriverFile(kDriverSettingsPlist); }

// ---- driver paths

cf::Ref<cf::String> PDECoreCopyDriverRootPathString(const void*) { return cf::str(kDriverRoot); }
// These are the fixed paths as written; PDECoreResolvePath turns one into the path to open.
cf::Ref<cf::String> PDECoreCopyPDEPlistPathString(const void*) { return cf::str(kPDEPlist); }
cf::Ref<cf::String> PDECoreCopyCSTPlistPathString(const void*) { return cf::str(kCSTPlist); }
cf::Ref<cf::String> PDECoreCopyUICSTPlistPathString(const void*) { return cf::str(kUICSTPlist); }
cf::Ref<cf::String> PDECoreCopyPictDirectoryPathString(const void*) { return cf::str(kPictDir); }
cf::Ref<cf::String> PDECoreCopyIconDirectoryPathString(const void*) { return cf::str(kIconDir); }
cf::Ref<cf::String> PDECoreCopyDriverSettingsPathString(const void*) { return cf::str(kDriverSettingsPlist); }

std::string PDECoreResolvePath(const cf::String* fixedPath) {
  return fixedPath ? sys::resolve(fixedPath->utf8()) : std::string();
}

// ---- other

void CoArrayAddObject(cf::MutableArray* array, cf::Object* object) {
  // A null on either side does nothing, so a failed lookup can be passed straight in.
  if (array && object) array->append(object);
}
