/*
 * Works out which installable options the printer reports, compares them with the PPD's default
 * choices and keeps the results in the user preferences. DeviceViewInit reads the customisation
 * dictionary first; DeviceViewCreateInstallableOptionGroup then sets up the rows, and
 * DeviceViewCreateMibOidTable uses their keywords to load the matching rules.
 * DeviceViewRefreshOptionInfo walks the rows, derives or restores their values and ends with one
 * message for the whole list. They share the info block, in which a row, its key, its PPD option
 * and its MIB record sit at the same index.
 */
#include "device/device_options.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "base/core_strings.h"
#include "cf/locale.h"
#include "cf/url.h"
#include "constraints/cst_condition.h"
#include "controls/control_enable.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "device/printer_address.h"
#include "diag/cf_helpers.h"
#include "preview/main_frame.h"
#include "store/preferences.h"
#include "store/print_settings.h"
#include "sys/system.h"
#include "text/message_format.h"
#include "ui/application.h"

namespace {

constexpr const char* kSavedKey = "InstallableOptions";
// Kept in the same dictionary as the option values, so the date is dropped together with them.
constexpr const char* kDateKey = "AcquireInfoDate";
// The trailing .0 addresses the single instance of a scalar MIB object.
constexpr const char* kSysObjectID = "1.3.6.1.2.1.1.2.0";

// The field must hold kMibKeywordSize bytes. Clearing it and copying at most one byte less keeps
// it terminated: a longer keyword is cut and a null one becomes empty.
void copyKey(char* field, const char* text) {
  std::memset(field, 0, kMibKeywordSize);
  if (text) std::memcpy(field, text, strnlen(text, kMibKeywordSize - 1));
}

bool dialogTypeIs(const cf::Object* value, const char* type) {
  auto* s = cf::dyn<cf::String>(value);
  return s && s->compareCaseInsensitive(*cf::str(type)) == 0;
}

// The translation is a format with the date as its one argument; one that does not fit gives
// no message.
cf::Ref<cf::String> dateMessage(const cf::String* format, const cf::String* date) {
  // The date is missing when a restore finds no earlier acquisition.
  if (!format || !date) return nullptr;
  ZTMessageArgument argument{date, 0};
  return ZTCreateMessageWithFormat(format, &argument, 1);
}

// Toolkit changes must happen on the main thread; a worker hands them over without waiting.
void onMainThread(std::function<void()> change) {
  // On the main thread the change is done before this returns; from the worker it is only queued,
  // so the caller must not count on its effect yet. Captures must be by value, since the caller's
  // locals may be gone when the change runs.
  if (ui::Application::isMainThread()) {
    change();
    return;
  }
  ui::Application::shared().performOnMainThread(std::move(change),
                                                ui::kDefaultMode | ui::kModalPanelMode | ui::kEventTrackingMode);
}

// The driver's icon of that name on the message icon.
void setIcon(DeviceViewInfoBlock* block, const char* name) {
  // The table pointer is taken out here so that the queued change does not read the block. The
  // captured reference keeps the icon name alive until then.
  CTbl* table = block->CTLtableRef;
  if (!table) return;
  cf::Ref<cf::String> iconName = cf::str(name);
  onMainThread([table, iconName] {
    if (PDEControlData* icon = PDEControlDataGetByID(table, kDeviceViewMessageIconID))
      PDEControlDataSetIcon(icon, GetIconRefArgument(iconName.get(), nullptr, nullptr).get());
  });
}

void disableAcquire(DeviceViewInfoBlock* block) {
  CTbl* table = block->CTLtableRef;
  if (!table) return;
  onMainThread([table] {
    if (PDEControlData* button = PDEControlDataGetByID(table, kDeviceViewAcquireButtonID))
      PDEControlDataSetEnabled(button, false);
  });
}

// Keywords stay, because they tie a row to its option for the next refresh. Without a value,
// look-ups fall back to the PPD's choice.
void clearRows(DeviceViewInfoBlock* block) {
  for (DeviceViewOptDataBrowserBlock& row : block->pOptData) {
    row.mismatch = 0;
    row.value = nullptr;
  }
}

_stMibOidDeviceOption* findRecord(DeviceViewInfoBlock* block, const char* keyword) {
  const size_t limit = std::min<size_t>(block->pstMibOidTbl.size(), kDeviceViewMibSearchLimit);
  for (size_t i = 0; i < limit; ++i) {
    _stMibOidDeviceOption* record = block->pstMibOidTbl[i].get();
    // The table is filled from the front and filling stops at the first option without an entry,
    // so an empty slot means that no record follows. A disabled record is only passed over.
    if (!record) break;
    if (!record->enable) continue;
    if (record->keyword[0] == 0) break;
    if (std::strcmp(record->keyword, keyword) == 0) return record;
  }
  return nullptr;
}

ppd_option_t* installableOption(DeviceViewInfoBlock* block, int32_t row) {
  // Rows count from 1, so row 1 is pOptGroup[0], and 0 can stand for "not found".
  if (!block->pOptGroup || row < 1 || row > block->iNumOfInstallableOptionKeys) return nullptr;
  return &block->pOptGroup[row - 1];
}

ppd_choice_t* choiceNamed(ppd_option_t* option, const char* keyword) {
  if (!option || !keyword) return nullptr;
  for (int i = 0; i < option->num_choices; ++i)
    if (std::strcmp(option->choices[i].choice, keyword) == 0) return &option->choices[i];
  return nullptr;
}


}  // namespace

// ---- the info block

int32_t DeviceViewInit(DeviceViewInfoBlock* block, ZTSession* session) {
  if (!block) return 0;
  block->session = session;
  block->dictEntry = nullptr;
  block->dictMain = nullptr;
  // The default is to show the information; it changes only when the dictionary holds
  // "DispDeviceInfo".
  block->bDispDeviceInfo = 1;
  block->drawImageFileArray = cf::MutableArray::create();

  cf::Ref<cf::Dictionary> info =
      MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), cf::str("PrinterInfo").get(), session);
  block->dictEntry = info;
  block->printerInfoDict = info;
  if (info) {
    block->dictMain = cf::Ref<cf::Dictionary>(info->getAs<cf::Dictionary>("Main"));
    CFDictionaryGetBooleanIfPresent(info.get(), "DispDeviceInfo", &block->bDispDeviceInfo);
  }

  block->cfBaseFolder = cf::MutableString::create();
  if (cf::Ref<cf::String> pict = PDECoreCopyPictDirectoryPathString()) block->cfBaseFolder->append(*pict);
  // The folder ends with a slash because the picture code appends file names to it directly.
  block->cfBaseFolder->append("/dv/");

  block->versionType = block->snmpType = block->WoLType = 0;
  if (!info) return 0;

  if (auto* version = info->getAs<cf::Dictionary>("Version")) {
    if (dialogTypeIs(version->get("DialogType"), "1M")) block->versionType = 1;
    else if (dialogTypeIs(version->get("DialogType"), "2M")) block->versionType = 2;
  }
  if (auto* acquire = info->getAs<cf::Dictionary>("AcquireInfoSetting"))
    if (auto* type = acquire->getAs<cf::String>("DialogType"); type && type->equals("1M")) block->snmpType = 1;
  if (auto* wol = info->getAs<cf::Dictionary>("WakeOnLan")) {
    cf::Ref<cf::String> type;
    cf::Object* value = wol->get("DialogType");
    // The type is given either directly or as a list of conditions evaluated for this session. A
    // list that yields nothing becomes "None", which matches no known type and leaves WoLType at
    // 0.
    if (cf::dyn<cf::Array>(value)) {
      int32_t index = 0;
      MyCSTItemConditionsArrayGetTrayIndex(value, session, &type, &index);
      if (!type) type = cf::str("None");
    } else if (auto* s = cf::dyn<cf::String>(value)) {
      type = cf::Ref<cf::String>(s);
    }
    if (dialogTypeIs(type.get(), "1M")) block->WoLType = 1;
  }
  return 0;
}

int32_t DeviceViewTerm(DeviceViewInfoBlock* block) {
  if (!block) return 0;
  block->drawImageFileArray = nullptr;
  block->printerInfoDict = nullptr;
  block->cfBaseFolder = nullptr;
  block->dictEntry = nullptr;
  block->dictMain = nullptr;
  block->pstInstallableOptionKeys.clear();
  block->pOptData.clear();
  // The options belong to the PPD, so the pointer is dropped and not freed. With it null and the
  // count at 0, installableOption turns down any row number, which keeps look-ups off the cleared
  // rows.
  block->pOptGroup = nullptr;
  block->iNumOfInstallableOptionKeys = 0;
  block->bPressEnter = 0;
  block->bPressEsc = 0;
  return 0;
}

ppd_option_t* DeviceViewGetPpdOptionGroup(ppd_file_t* ppd, int32_t* count) {
  // Set before the checks so that an early return leaves a count that agrees with the null result.
  if (count) *count = 0;
  if (!ppd || !ppd->groups) return nullptr;
  for (int g = 0; g < ppd->num_groups; ++g) {
    ppd_group_t& group = ppd->groups[g];
    if (std::strcmp(group.name, "InstallableOptions") != 0) continue;
    if (count) *count = group.num_options;
    return group.num_options > 0 ? group.options : nullptr;
  }
  return nullptr;
}

int32_t DeviceViewCreateInstallableOptionGroup(DeviceViewInfoBlock* block) {
  if (!block) return -1;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(block->session, &ppd) != 0 || !ppd) return -1;
  int32_t n = 0;
  ppd_option_t* options = DeviceViewGetPpdOptionGroup(ppd, &n);
  FreePPDReference(ppd);
  if (!options || n <= 0) return -1;
  try {
    // One element more than there are options: with 3 options both vectors hold 4, the last one
    // being an empty key and a row without a keyword.
    block->pstInstallableOptionKeys.assign(static_cast<size_t>(n) + 1, _stPpdOptionKey{});
    block->pOptData.assign(static_cast<size_t>(n) + 1, DeviceViewOptDataBrowserBlock{});
  } catch (const std::bad_alloc&) {
    // If the second allocation fails, the first vector has already been resized; emptying both
    // keeps them the same length.
    block->pstInstallableOptionKeys.clear();
    block->pOptData.clear();
    return -1;
  }
  block->iNumOfInstallableOptionKeys = n;
  block->pOptGroup = options;
  for (int32_t i = 0; i < n; ++i) {
    copyKey(block->pstInstallableOptionKeys[static_cast<size_t>(i)].key, options[i].keyword);
    // Made from the copied key and not from the PPD's keyword, so that a keyword cut to fit still
    // equals the one stored in the MIB record.
    block->pOptData[static_cast<size_t>(i)].keyword = cf::str(block->pstInstallableOptionKeys[static_cast<size_t>(i)].key);
  }
  return 0;
}

// ---- the MIB OID table

int32_t DeviceViewCreateMibOidTable(DeviceViewInfoBlock* block) {
  // The option group has to be created first: its count sets the table's size and its keys select
  // the entries.
  if (!block || block->iNumOfInstallableOptionKeys <= 0) return -50;
  const auto n = static_cast<size_t>(block->iNumOfInstallableOptionKeys);
  try {
    // Clearing before resizing frees the earlier records and leaves n empty slots, so a return
    // part-way exposes nothing from a previous run.
    block->pstMibOidTbl.clear();
    block->pstMibOidTbl.resize(n);
  } catch (const std::bad_alloc&) {
    return -108;
  }
  auto* mib = block->printerInfoDict ? block->printerInfoDict->getAs<cf::Dictionary>("MIB") : nullptr;
  if (!mib) return -1;
  for (size_t i = 0; i < n && i < block->pstInstallableOptionKeys.size(); ++i) {
    const char* keyword = block->pstInstallableOptionKeys[i].key;
    auto* entry = mib->getAs<cf::Dictionary>(keyword);
    if (!entry) return -1;
    std::unique_ptr<_stMibOidDeviceOption> record(new (std::nothrow) _stMibOidDeviceOption{});
    if (!record) return 0;
    copyKey(record->keyword, keyword);
    try {
      MibOidDeviceOptionRead(record.get(), entry, true);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    // Stored only once it has been read completely; if reading runs out of memory, the slot stays
    // empty and the partial record is freed.
    block->pstMibOidTbl[i] = std::move(record);
  }
  return 0;
}

void DeviceViewReleaseMibOidTable(DeviceViewInfoBlock* block) {
  if (block) block->pstMibOidTbl.clear();
}

// ---- deriving one value

cf::Ref<cf::String> deviceViewCreateOptionValueByMibArgument(const cf::String* keyword, const cf::String* address,
                                                             const _stMibPpdDebug* debug,
                                                             DeviceViewInfoBlock* block, ZTSession* session,
                                                             MibCancelFlag* cancel) {
  const bool trace = debug && debug->bDispEnable;
  const bool loopBack = debug && debug->bLoopBackEnable;
  if (trace)
    sys::log(loopBack ? "Mib Conditions2nd: Get [%s] Option(From plist)-----------------\n"
                      : "Mib Conditions2nd: Get [%s] Option(From printer)---------------\n",
             keyword ? keyword->c_str() : "(null)");
  if (!keyword || !block) return nullptr;
  const _stMibOidDeviceOption* record = findRecord(block, keyword->c_str());
  if (!record) return nullptr;
  if (address) PDECoreSetIPAddress(PDECoreGetContextArgument(session), address);

  // The stated count is limited to the leaves really held: with 5 stated and 3 held, 3 are asked.
  const int32_t count = std::min<int32_t>(record->oids.iNumOfEntry, static_cast<int32_t>(record->oids.pstOid.size()));
  std::vector<MibAnswer> answers(static_cast<size_t>(std::max(count, 0)), MibAnswer{});
  for (int32_t i = 0; i < count; ++i) {
    const _stMibOidLeaf& leaf = record->oids.pstOid[static_cast<size_t>(i)];
    const int32_t kind = leaf.valueType == kMibValueString || leaf.valueType == kMibValueOID ? leaf.valueType
                                                                                              : kMibValueInteger;
    char buffer[kMibValueBufferSize] = {};
    // Stands for a query that was not made. Without a flag that reads 0, it leads to the error
    // return below unless loop-back is on.
    int32_t status = kMibTimeoutErr;
    if (cancel && cancel->load() == 0) status = PDECoreGetMibValue(session, kind, leaf.oid, buffer, cancel);
    MibAnswer& a = answers[static_cast<size_t>(i)];
    // Loop-back replaces whatever the query left. With piValue {4, 7} and three leaves, the
    // answers are 4, 7 and absent.
    if (loopBack) {
      // Values beyond the file's list stay absent.
      if (i >= debug->iNumOfDebugValue || i >= static_cast<int32_t>(debug->piValue.size())) continue;
      std::memset(buffer, 0, sizeof buffer);
      const int32_t v = debug->piValue[static_cast<size_t>(i)];
      std::memcpy(buffer, &v, sizeof v);
    } else if (status == kMibNoSuchNameErr) {
      // An object the printer does not have counts as present, with 0 and an empty text. Any other
      // error gives up on the option instead of judging it on part of its answers.
      std::memset(buffer, 0, sizeof buffer);
    } else if (status != kMibNoErr) {
      return nullptr;
    }
    a.present = true;
    // The same bytes are kept as a number and as text. The text's terminator goes one place past
    // the copied buffer, so a completely filled buffer still ends properly.
    std::memcpy(&a.intValue, buffer, sizeof a.intValue);
    std::memcpy(a.text, buffer, kMibValueBufferSize);
    a.text[kMibValueBufferSize] = 0;
  }

  const _stMibOidOptionItem* item = MibOptionFirstHolding(*record, answers.data(), count, trace);
  // This null looks the same to the refresh as a failed query: either one marks the acquisition as
  // failed.
  if (!item) return nullptr;
  if (trace) sys::log("Mib Conditions2nd: (%s) --------------------------\n", item->name);
  return cf::str(item->name);
}

// ---- the option list

int32_t DeviceViewRefreshOptionInfo(DeviceViewInfoBlock* block, int32_t mode, MibCancelFlag* cancel) {
  if (!block) return 0;
  ZTSession* session = block->session;
  cf::Ref<cf::MutableDictionary> prefs = CreateUserPListDictionaryArgument(session);
  if (!prefs) prefs = cf::MutableDictionary::create();
  cf::Ref<cf::MutableDictionary> saved;
  // Changes go into a copy that starts from the old entries, so options passed over below keep
  // what was saved for them.
  if (auto* old = prefs->getAs<cf::Dictionary>(kSavedKey))
    saved = cf::MutableDictionary::create(old->entries());
  else
    saved = cf::MutableDictionary::create();

  cf::Ref<cf::String> date;
  if (mode == 1) {
    date = cf::Ref<cf::String>(saved->getAs<cf::String>(kDateKey));
  } else {
    // The date is saved as formatted text, so a later restore shows it as it was written at
    // acquisition.
    date = CFStringCreateWithCurrentLocaleDateTime(static_cast<int32_t>(cf::DateStyle::Medium),
                                                   static_cast<int32_t>(cf::DateStyle::Short));
    saved->set(kDateKey, date);
  }

  bool failed = false, cancelled = false, mismatch = false;
  for (size_t k = 0; k < block->pOptData.size(); ++k) {
    if (cancel && cancel->load() != 0) {
      cancelled = true;
      break;
    }
    DeviceViewOptDataBrowserBlock& row = block->pOptData[k];
    row.mismatch = 0;
    row.value = nullptr;
    _stMibOidDeviceOption* record = k < block->pstMibOidTbl.size() ? block->pstMibOidTbl[k].get() : nullptr;
    // Rows without a keyword, such as the empty last one, and options without enabled rules count
    // neither as a failure nor as a mismatch.
    if (!row.keyword || row.keyword->utf8().empty() || !record || !record->enable) continue;
    cf::Ref<cf::String> value;
    if (mode == 0) {
      value = deviceViewCreateOptionValueByMibArgument(row.keyword.get(), nullptr, &record->debug, block, session,
                                                       cancel);
      if (!value) {
        // The loop goes on to the other options, but one failure is enough to discard the whole
        // list below.
        failed = true;
        continue;
      }
    } else {
      value = cf::Ref<cf::String>(saved->getAs<cf::String>(row.keyword->utf8()));
      if (!value) continue;
    }
    ppd_option_t* option = installableOption(block, static_cast<int32_t>(k) + 1);
    // A row gets a value only if the PPD's default is one of the option's choices. With a default
    // of "False" and an acquired "True", mismatch becomes 1 and the warning follows.
    if (ppd_choice_t* configured = option ? choiceNamed(option, option->defchoice) : nullptr) {
      row.value = cf::str(value->utf8());
      row.mismatch = std::strcmp(configured->choice, value->c_str()) != 0 ? 1 : 0;
      mismatch = mismatch || row.mismatch;
    }
    // Saved whether or not the row was filled; a restore makes the comparison again with the PPD's
    // default of that time.
    saved->set(row.keyword.get(), value);
  }
  // A cancel that ended the last query counts too: that option was not derived.
  if (cancel && cancel->load() != 0) cancelled = true;
  prefs->set(kSavedKey, saved);

  cf::Ref<cf::String> message;
  // Cancelled is tested first because a query ended by the cancel gives no value and sets failed
  // too; the user would otherwise get an error for their own request.
  if (cancelled) {
    clearRows(block);
    // This drops the earlier acquisition and its date as well, so after mode 0 a later restore
    // finds neither.
    prefs->remove(kSavedKey);
  } else if (failed) {
    clearRows(block);
    message = ZTCopyCoreString(session, "CantGetInformation");
    setIcon(block, "Hint");
    disableAcquire(block);
    prefs->remove(kSavedKey);
  } else if (mismatch) {
    cf::Ref<cf::String> format = ZTCopyCoreString(session, "SetteingMismatchDate");
    if (!format) format = ZTCopyCoreString(session, "SetteingMismatch");
    message = dateMessage(format.get(), date.get());
    setIcon(block, "Warning");
  } else {
    message = dateMessage(ZTCopyCoreString(session, "SetteingMatchDate").get(), date.get());
  }

  if (CTbl* table = block->CTLtableRef) {
    cf::Ref<cf::String> shown = message ? message : cf::str("");
    onMainThread([table, shown] {
      if (PDEControlData* text = PDEControlDataGetByID(table, kDeviceViewMessageTextID))
        PDEControlDataSetStringValue(text, shown.get());
    });
  }
  // A restore does not write the preferences back; its changes stay in this call's dictionary.
  if (mode == 0) WriteUserPlistDictionaryArgument(session, prefs.get());
  return 0;
}

// ---- PPD look-ups

ppd_choice_t* DeviceViewGetPpdOption(DeviceViewInfoBlock* block, const cf::String* keyword, int32_t row) {
  if (!block) return nullptr;
  if (keyword) {
    // The keyword overrides the row passed in. If it is not found, row 0 makes installableOption
    // return null.
    row = 0;
    for (int32_t i = 0; i < block->iNumOfInstallableOptionKeys; ++i)
      if (keyword->equals(block->pstInstallableOptionKeys[static_cast<size_t>(i)].key)) {
        row = i + 1;
        break;
      }
  }
  ppd_option_t* option = installableOption(block, row);
  if (!option || option->num_choices <= 0) return nullptr;
  // installableOption has limited row to 1 through the option count, so the index stays within the
  // rows.
  const DeviceViewOptDataBrowserBlock& data = block->pOptData[static_cast<size_t>(row - 1)];
  const char* wanted = data.value ? data.value->c_str() : option->defchoice;
  if (ppd_choice_t* choice = choiceNamed(option, wanted)) return choice;
  return &option->choices[0];
}

cf::Ref<cf::String> DeviceViewGetInstallableOptionValueArgument(DeviceViewInfoBlock* block,
                                                                const cf::String* keyword) {
  if (!block || !keyword) return nullptr;
  for (const DeviceViewOptDataBrowserBlock& row : block->pOptData)
    if (row.keyword && row.value && row.keyword->equals(keyword->utf8())) return cf::str(row.value->utf8());
  ppd_choice_t* choice = DeviceViewGetPpdOption(block, keyword, 0);
  return choice ? cf::str(choice->choice) : nullptr;
}

int32_t DeviceViewEnableToAccess(DeviceViewInfoBlock* block) {
  if (!block) return 0;
  const int32_t type = GetConnectionType(block->session);
  if (type != kConnectionLPD && type != kConnectionDNSSD) return 0;
  char buffer[kMibValueBufferSize] = {};
  // Only the success of the query counts; the answer in buffer is not used. Without a cancel flag,
  // MibCancelRequest cannot end this query early.
  if (PDECoreGetMibValue(block->session, kMibValueOID, kSysObjectID, buffer, nullptr) != kMibNoErr) return 0;
  return PDECoreCheckPrinterModelByMib(block->session, nullptr);
}
