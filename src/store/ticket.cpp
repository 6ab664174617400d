/*
 * Reads and writes the current job's ticket: string and number look-ups in the host's print
 * settings, the copying of plain dictionaries into them, and the model tree stored there under
 * "Qel2", then ticket key, then queue name. Strings too wide for one entry are also stored in
 * numbered "#" pieces, which PDECoreGetPrintSettingDictionary strips again when it takes a plain
 * copy. The convert dictionary is separate: it comes from "MIBCustom" in the user's preference
 * file and is cached in the context until it is cleared. Strings handed out as raw pointers are
 * borrowed from the settings, the tree or that cache.
 */
#include "store/ticket.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/session.h"
#include "cf/cf.h"
#include "printcore/pm.h"
#include "store/preferences.h"
#include "store/print_settings.h"
#include "sys/system.h"
#include "text/text_info.h"

namespace {

constexpr std::string_view kMediaTypePrefix = "MediaType-";

// Folds ASCII letters only, independent of the locale; bytes of multi-byte UTF-8 characters are
// compared as they are.
bool hasPrefixIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(s[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Whether `key` is a piece of `base`: base, "#", then only digits.
bool isPieceOf(std::string_view key, std::string_view base) {
  // The 3 stands for "#" and at least two digits, the shortest suffix setWithPieces writes. For
  // base "Foo", "Foo#01" and "Foo#100" are pieces, while "Foo#1" and "Foo#0a" are not.
  if (key.size() < base.size() + 3 || !key.starts_with(base) || key[base.size()] != '#') return false;
  for (size_t i = base.size() + 1; i < key.size(); ++i)
    if (key[i] < '0' || key[i] > '9') return false;
  return true;
}

// Splits UTF-8 text into pieces of at most kZTTicketPieceBytes bytes, each ending on a character
// boundary, so that the pieces join back to the whole text.
std::vector<std::string_view> pieces(std::string_view utf8) {
  std::vector<std::string_view> out;
  while (!utf8.empty()) {
    size_t n = std::min(utf8.size(), static_cast<size_t>(kZTTicketPieceBytes));
    // utf8[n] is the first byte after the cut. While it is a continuation byte (10xxxxxx) the cut
    // lies inside a character and moves back: a cut before the third byte of a three-byte
    // character moves two bytes, so the whole character goes to the next piece.
    if (n < utf8.size())
      while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    if (n == 0) n = std::min(utf8.size(), static_cast<size_t>(kZTTicketPieceBytes));  // not UTF-8: cut by bytes
    // The pieces are views into the caller's text, which must outlive them. Each n is above zero,
    // so the loop ends.
    out.push_back(utf8.substr(0, n));
    utf8.remove_prefix(n);
  }
  return out;
}

// Writes a value whole and, when it is wider than a piece, in pieces; pieces left from an
// earlier, longer value of the key are removed so the pieces always join back to the value.
void setWithPieces(pc::PrintSettings& settings, const std::string& key, cf::String* value) {
  // Works on a copy of the key list, as the loop below removes entries from the settings.
  cf::Ref<cf::Array> keys = settings.copyKeys();
  for (const auto& k : keys->items())
    if (auto* ks = cf::dyn<cf::String>(k.get()); ks && isPieceOf(ks->utf8(), key)) settings.setValue(ks->utf8(), nullptr);
  // The whole value goes in under the plain key even when pieces follow, so readers that know
  // nothing of pieces still find it.
  settings.setValue(key, cf::Ref<cf::Object>(value));
  if (MyGetCFStringTextByteSize(value) <= kZTTicketPieceBytes) return;
  int number = 1;
  for (std::string_view piece : pieces(value->utf8())) {
    char suffix[16];
    // Numbering starts at 1: "Foo#01", "Foo#02". Past 99 the number just grows to three digits,
    // which isPieceOf accepts; the buffer has room for any positive int.
    std::snprintf(suffix, sizeof suffix, "#%02d", number++);
    settings.setValue(key + suffix, cf::String::create(piece));
  }
}

// Null in, null out, so look-ups through several levels can be nested without a test at each one.
cf::Dictionary* dictionaryAt(const cf::Dictionary* d, const cf::String* key) {
  return d && key ? d->getAs<cf::Dictionary>(key->utf8()) : nullptr;
}

}  // namespace

// ---- general accessors

void ZTDictionarySetValue(ZTDictionaryRef store, const cf::String* key, cf::Object* value) {
  if (store && key) store->setValue(key->utf8(), cf::Ref<cf::Object>(value), false);
}
void ZTDictionarySetValue(ZTDictionaryRef store, std::string_view key, cf::Object* value) {
  if (store) store->setValue(key, cf::Ref<cf::Object>(value), false);
}
// Removal is a write of null: the store drops a key whose value is set to null.
void ZTDictionaryRemoveValue(ZTDictionaryRef store, const cf::String* key) { ZTDictionarySetValue(store, key, nullptr); }
void ZTDictionaryRemoveValue(ZTDictionaryRef store, std::string_view key) { ZTDictionarySetValue(store, key, nullptr); }
cf::Object* ZTDictionaryGetValue(ZTDictionaryRef store, const cf::String* key) {
  return store && key ? store->value(key->utf8()) : nullptr;
}
cf::Object* ZTDictionaryGetValue(ZTDictionaryRef store, std::string_view key) {
  return store ? store->value(key) : nullptr;
}
bool ZTDictionaryContainsKey(ZTDictionaryRef store, const cf::String* key) {
  return ZTDictionaryGetValue(store, key) != nullptr;
}
bool ZTDictionaryContainsKey(ZTDictionaryRef store, std::string_view key) {
  return ZTDictionaryGetValue(store, key) != nullptr;
}
bool ZTDictionaryGetValueIfPresent(ZTDictionaryRef store, const cf::String* key, cf::Object** value) {
  cf::Object* v = ZTDictionaryGetValue(store, key);
  // `*value` is written just when the key is present, so a caller's default survives a miss.
  if (v && value) *value = v;
  return v != nullptr;
}

// ---- the ticket of the current job

int32_t PDECustomGetJobTicketPPDDict(ZTSession* session, const cf::String* key, cf::String** out) {
  pc::PMPrintSettings settings = session ? PDECoreGetPrintSettingZTDictionary(session) : nullptr;
  if (!settings) {
    sys::log("PDECoreGetPrintSettingZTDictionary ERR");
    return kZTStatusMissingOrWrongType;
  }
  if (!key) return kZTStatusMissingOrWrongType;
  // The job's own entry wins. If it exists but is not a string the call fails at once and the tray
  // list below is not consulted.
  if (cf::Object* v = ZTDictionaryGetValue(settings, key)) {
    auto* s = cf::dyn<cf::String>(v);
    if (!s) return kZTStatusMissingOrWrongType;
    if (out) *out = s;
    return kZTStatusOK;
  }
  // With key "mediatype-Tray1" the tray is "Tray1" and the answer is TrayListSetting / Tray1 /
  // MediaType in the model tree. The prefix may be in any case, but the tray name is looked up as
  // written.
  if (!hasPrefixIgnoringCase(key->utf8(), kMediaTypePrefix)) return kZTStatusMissingOrWrongType;
  // A tray's paper type, from the trays the bundle recorded in the model tree.
  std::string_view tray = std::string_view(key->utf8()).substr(kMediaTypePrefix.size());
  // Asking for the model tree creates its missing levels, so even a failed tray look-up can add
  // empty dictionaries to the job's settings.
  cf::MutableDictionary* model = PDECoreGetModelDictionary(session);
  auto* trays = model ? model->getAs<cf::Dictionary>("TrayListSetting") : nullptr;
  auto* loaded = trays ? trays->getAs<cf::Dictionary>(tray) : nullptr;
  auto* mediaType = loaded ? loaded->getAs<cf::String>("MediaType") : nullptr;
  if (!mediaType) return kZTStatusMissingOrWrongType;
  if (out) *out = mediaType;
  return kZTStatusOK;
}

int32_t PDECustomGetJobTicketPPDDictRoot(ZTSession* session, const cf::String* key, cf::String** out) {
  if (!out) return kZTStatusMissingOrWrongType;
  pc::PMPrintSettings settings = nullptr;
  int32_t status = ZTGetPrintSettings(session, &settings);
  // The look-up's own status is dropped and the returned one tells just whether the settings could
  // be reached. A missing key leaves `*out` unchanged, so the caller should set it to null
  // beforehand.
  if (status == kZTStatusOK && settings) (void)ZTPrintSettingsGetString(settings, key, out);
  return status;
}

bool CoreJobTicketValueCompareArgument(const cf::String* key, const cf::String* value, ZTSession* session) {
  if (!key || !value || !session) return false;
  pc::PMPrintSettings settings = PDECoreGetPrintSettingZTDictionary(session);
  cf::String* s = nullptr;
  // A missing key and a value that is not a string both compare as unequal, even to an empty
  // `value`.
  if (!settings || ZTPrintSettingsGetString(settings, key, &s) != kZTStatusOK || !s) return false;
  return s->utf8() == value->utf8();
}

// Reads a number or boolean of the host's print settings as an integer, with true as 1 and false
// as 0. A missing key or another type writes -1 with an error status. Without settings, or with an
// unusable key, `*out` is not written.
int32_t PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(ZTSession* session, const char* key, int32_t* out) {
  pc::PMPrintSettings settings = nullptr;
  int32_t status = ZTGetPrintSettings(session, &settings);
  if (status != kZTStatusOK || !settings) return status;
  if (!key || !cf::isValidUTF8(key)) return -10;
  // Rule conditions ask this for every host key they name: one look-up, no key object.
  cf::Object* v = settings->value(key);
  if (!v) {
    if (out) *out = -1;
    return pc::kPMKeyNotFound;
  }
  if (auto* n = cf::dyn<cf::Number>(v)) {
    if (out) *out = n->int32Value();
    return kZTStatusOK;
  }
  auto* b = cf::dyn<cf::Boolean>(v);
  if (out) *out = b ? (b->value() ? 1 : 0) : -1;
  return b ? kZTStatusOK : kZTStatusMissingOrWrongType;
}

int32_t PDECustomGetJobTicketSInt32DictPMPageFormatRef(ZTSession* session, const char* key, int32_t* out) {
  pc::PMPageFormat format = nullptr;
  int32_t status = ZTGetPageFormat(session, &format);
  if (status != kZTStatusOK || !format) return status;
  // An unusable key gives status 0 here and leaves `*out` alone, unlike the print-settings twin
  // above, which gives -10.
  if (!key || !cf::isValidUTF8(key)) return kZTStatusOK;
  // The page format knows only the orientation.
  if (std::string_view(key) != kZTOrientationKey) {
    if (out) *out = -1;
    return kZTStatusMissingOrWrongType;
  }
  int32_t value = -1;
  status = ZTPageFormatGetSInt32(format, cf::String::create(key).get(), &value);
  if (out) *out = status == kZTStatusOK ? value : -1;
  return status;
}

// Copies the string entries of `source` into the job's print settings, cutting wide ones into
// pieces. The status is 0 in every case, even when there are no settings to write to.
int32_t CFDictionaryMapToDictionary105(const cf::Dictionary* source, ZTSession* session) {
  pc::PMPrintSettings settings = session ? PDECoreGetPrintSettingZTDictionary(session) : nullptr;
  if (!settings) return kZTStatusOK;
  // Replaces the model tree with an empty one before anything else, also for a null source.
  // Pointers taken earlier from PDECoreGetModelDictionary must not be used after this; its next
  // call builds the levels again.
  settings->setValue("Qel2", cf::MutableDictionary::create());
  if (!source) return kZTStatusOK;
  for (const auto& [key, value] : source->entries())
    if (auto* s = cf::dyn<cf::String>(value.get())) setWithPieces(*settings, key, s);
  return kZTStatusOK;
}

// Merges: string entries overwrite the destination's keys of the same name, values of other types
// are skipped, and keys the source lacks stay. No pieces are made here.
int32_t CFDictionaryMapToDictionary(const cf::Dictionary* source, cf::MutableDictionary* destination) {
  if (!source || !destination) return kZTStatusOK;
  for (const auto& [key, value] : source->entries())
    if (cf::dyn<cf::String>(value.get())) destination->set(key, value);
  return kZTStatusOK;
}

// ---- the convert dictionary

cf::Ref<cf::Dictionary> CreateJobTicketConvertDictionary(ZTSession* session) {
  PDECoreContext* context = session ? session->Context : nullptr;
  if (!context) return nullptr;
  // Once filled, the cache answers without reading the file, so later changes to the file are not
  // seen until ClearFromMemoryJobTicketConvertDictionary runs.
  if (context->mConvertDictionary) return context->mConvertDictionary;
  cf::Ref<cf::MutableDictionary> user = CreateUserPListDictionaryArgument(session);
  auto* entry = user->getAs<cf::Dictionary>("MIBCustom");
  // An empty dictionary is cached when the file has no "MIBCustom", so its absence is remembered
  // and the file is not read again for each setting.
  context->mConvertDictionary =
      entry ? cf::deepCopyAs<cf::Dictionary>(entry, cf::Mutability::Immutable) : cf::Dictionary::create();
  // The filling call answers with the entry just read, which is null when there was none; later
  // calls answer with the cached copy, then an empty dictionary. Callers have to allow for both
  // forms of "nothing".
  return cf::Ref<cf::Dictionary>(entry);
}

// Looks up three levels of the cached dictionary: key "K" with value "V" in device-name mode reads
// K / V / DeviceName. The string is borrowed from the cache and must not be used once the convert
// dictionary has been cleared.
cf::String* MyTicketGetConvertedSetting(ZTSession* session, const cf::String* key, const cf::String* value,
                                        int32_t mode) {
  if (!session || !key || !value) return nullptr;
  const char* field = mode == kConvertModeCSTValue ? "CSTValue" : mode == kConvertModeDeviceName ? "DeviceName" : nullptr;
  // An unknown mode is turned away before the preference file is read.
  if (!field) return nullptr;
  (void)CreateJobTicketConvertDictionary(session);  // fills the cache the answer is borrowed from
  const cf::Dictionary* convert = session->Context ? session->Context->mConvertDictionary.get() : nullptr;
  auto* entry = dictionaryAt(dictionaryAt(convert, key), value);
  return entry ? entry->getAs<cf::String>(field) : nullptr;
}

bool MyTicketIsConvertedKey(ZTSession* session, const cf::String* key) {
  if (!session || !key) return false;
  cf::Ref<cf::Dictionary> convert = CreateJobTicketConvertDictionary(session);
  // Tests the top level only: the key may be present while a particular value has no conversion.
  return convert && convert->get(key) != nullptr;
}

void ClearFromMemoryJobTicketConvertDictionary(ZTSession* session) {
  if (session && session->Context) session->Context->mConvertDictionary.reset();
}

void DeleteJobTicketConvertDictionary(ZTSession* session) {
  if (!session) return;
  // Loaded as a whole so that the file's other entries survive; just "MIBCustom" is taken out
  // before it is written back with a new stamp. If that write fails, the entry is still on disk
  // and the next look-up loads it into the cleared cache again.
  cf::Ref<pc::PrintSettings> store = CreateUserPlistZTDictionaryArgument(session);
  ClearFromMemoryJobTicketConvertDictionary(session);
  ZTDictionaryRemoveValue(store.get(), "MIBCustom");
  (void)WriteUserPlistZTDictionaryArgument(session, store.get());
}

// ---- print settings and the model tree

pc::PMPrintSettings PDECoreGetPrintSettingZTDictionary(ZTSession* session) {
  pc::PMPrintSettings settings = nullptr;
  if (ZTGetPrintSettings(session, &settings) != 0) return nullptr;
  return settings;
}

// Returns a new dictionary of the print settings' string entries. It also changes the job: keys
// containing "#" are deleted from the live settings on the way.
cf::Ref<cf::Dictionary> PDECoreGetPrintSettingDictionary(ZTSession* session) {
  pc::PMPrintSettings settings = PDECoreGetPrintSettingZTDictionary(session);
  cf::Ref<cf::Array> keys;
  if (!settings || pc::PMPrintSettingsCopyKeys(settings, &keys) != pc::kPMNoError || !keys) return nullptr;
  auto result = cf::MutableDictionary::create();
  // The keys are a copied list, so deleting from the settings inside the loop does not disturb the
  // walk.
  for (const auto& item : keys->items()) {
    auto* key = cf::dyn<cf::String>(item.get());
    if (!key) continue;
    if (key->contains("#")) {
      (void)pc::PMPrintSettingsSetValue(settings, key, nullptr, false);
      continue;
    }
    if (auto* s = cf::dyn<cf::String>(settings->value(key->utf8()))) result->set(key->utf8(), s);
  }
  return result;
}

namespace {

constexpr const char* kModelTreeKey = "Qel2";

// A level of the model tree that can take entries: an immutable dictionary found there (a tree
// that came back from a file) is replaced by a mutable copy in place.
cf::MutableDictionary* mutableLevel(cf::Object* value, const std::function<void(cf::Object*)>& store) {
  // Already mutable: returned as it is, so changes go straight into the tree.
  if (auto* m = cf::dyn<cf::MutableDictionary>(value)) return m;
  if (!cf::dyn<cf::Dictionary>(value)) return nullptr;
  // Nested dictionaries become mutable as well, so one copy at the top level serves the levels
  // below it.
  auto copy = cf::deepCopyAs<cf::MutableDictionary>(value, cf::Mutability::MutableContainers);
  if (!copy) return nullptr;
  // The copy must be stored before returning: `copy` drops its reference at the end of the
  // function, and the raw pointer then relies on the parent's.
  store(copy.get());
  return copy.get();  // the parent holds it now
}

// The model tree's ticket-key level ("Qel2" / ppdProductName), both levels created when asked.
// Logs "error1" with the print settings' status and "error2" as both model-tree functions do.
cf::MutableDictionary* productLevel(ZTSession* session, bool create, int32_t& status) {
  PDECoreContext* ctx = (session ? session->Context : nullptr);
  pc::PMPrintSettings settings = nullptr;
  cf::MutableDictionary* top = nullptr;
  // The caller receives this status even when a later step fails, so status 0 does not mean that a
  // level was found.
  status = ZTGetPrintSettings(session, &settings);
  auto qel2 = cf::str(kModelTreeKey);
  if (status != 0) {
    sys::log("PDECoreGetModelDictionary error1:%d", status);
  } else {
    // An existing entry is left alone whatever its type; if it is not a dictionary, mutableLevel
    // below gives null and the search ends there.
    if (create && !ZTIsPrintSettingsItem(settings, qel2.get()))
      (void)ZTPrintSettingsSetItem(settings, nullptr, qel2.get(), cf::MutableDictionary::create().get(), false);
    cf::Object* v = nullptr;
    if (ZTPrintSettingsGetCFDictionary(settings, qel2.get(), &v) == 0)
      top = mutableLevel(v, [&](cf::Object* c) { (void)ZTPrintSettingsSetItem(settings, nullptr, qel2.get(), c, false); });
  }
  cf::MutableDictionary* model = nullptr;
  // Without a ticket key the level cannot be named; a "Qel2" entry created above stays in the
  // settings all the same.
  if (ctx && ctx->ppdProductName && top) {
    const std::string& k = ctx->ppdProductName->utf8();
    if (create && !top->contains(k)) top->set(k, cf::MutableDictionary::create());
    model = mutableLevel(top->get(k), [&](cf::Object* c) { top->set(k, c); });
  }
  if (!model) sys::log("PDECoreGetModelDictionary error2");
  return model;
}

}  // namespace

// Returns the queue's own dictionary in the job's settings, Qel2 / ticket key / queue name,
// creating missing levels. The pointer is borrowed from the tree, and what is written through it
// becomes part of the job. Null without a ticket key or queue name.
cf::MutableDictionary* PDECoreGetModelDictionary(ZTSession* session) {
  int32_t st = 0;
  cf::MutableDictionary* model = productLevel(session, true, st);
  PDECoreContext* ctx = (session ? session->Context : nullptr);
  if (ctx && ctx->printQueueName && model) {
    const std::string& k = ctx->printQueueName->utf8();
    if (!model->contains(k)) model->set(k, cf::MutableDictionary::create());
    if (auto* queue = mutableLevel(model->get(k), [&](cf::Object* c) { model->set(k, c); })) return queue;
  }
  sys::log("PDECoreGetModelDictionary error3");
  return nullptr;
}

// Replaces the queue's dictionary in the model tree. Missing upper levels are not created, so
// without them the dictionary is not stored and the log alone tells; a successful
// PDECoreGetModelDictionary call beforehand puts them in place.
int32_t PDECoreSetModelDictionary(ZTSession* session, cf::Dictionary* dictionary) {
  int32_t st = 0;
  cf::MutableDictionary* model = productLevel(session, false, st);
  PDECoreContext* ctx = (session ? session->Context : nullptr);
  if (ctx && ctx->printQueueName && model)
    model->set(ctx->printQueueName->utf8(), dictionary);
  else
    sys::log("PDECoreGetModelDictionary error3");
  // The print settings' status, not the outcome of the store: it is 0 even when the branch above
  // just logged.
  return st;
}
