/*
 * Turns entries of the customisation file into numbers, strings and heap records. The time-out
 * getters read "Timeout" through section() and exactInt32(), and a missing or malformed entry ends
 * in the default. The sleep record takes its pause and count from the Sleep2 getters and its OIDs
 * from "PrinterInfo", and is returned even when partly filled. No state is kept between calls;
 * records belong to the caller until the matching Clear function frees them.
 */
#include "device/timeouts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "cf/copy.h"
#include "cf/number.h"
#include "core/core_context.h"
#include "printcore/cups_ppd.h"

namespace {

// The caller must hold this reference while it uses pointers that getAs() or get() borrowed from
// the dictionary.
cf::Ref<cf::Dictionary> section(ZTSession* session, const char* key) {
  return MyPListCreateCustomInfoDictionary(nullptr, cf::str(key).get(), session);
}

// A number that a signed 32-bit integer holds exactly; none otherwise.
bool exactInt32(const cf::Object* value, int32_t* out) {
  auto* n = cf::dyn<cf::Number>(value);
  if (!n || n->isUnsigned()) return false;
  if (n->isReal()) {
    double d = n->doubleValue();
    // The negated test also rejects NaN, and it must precede the cast, which is undefined out of
    // range. 250.0 passes as 250; 250.5 fails on trunc().
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) || std::trunc(d) != d)
      return false;
    *out = static_cast<int32_t>(d);
    return true;
  }
  int64_t v = n->int64Value();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// "Timeout" / sub / key as a 32-bit integer, or the default.
int32_t timeoutValue(ZTSession* session, const char* sub, const char* key, int32_t fallback) {
  cf::Ref<cf::Dictionary> timeout = section(session, "Timeout");
  auto* entry = timeout ? timeout->getAs<cf::Dictionary>(sub) : nullptr;
  int32_t v = 0;
  return entry && exactInt32(entry->get(key), &v) ? v : fallback;
}

// Reports presence apart from the value because callers convert units: their defaults are already
// in seconds or microseconds and must not be scaled.
bool timeoutPresent(ZTSession* session, const char* sub, const char* key, int32_t* out) {
  cf::Ref<cf::Dictionary> timeout = section(session, "Timeout");
  auto* entry = timeout ? timeout->getAs<cf::Dictionary>(sub) : nullptr;
  return entry && exactInt32(entry->get(key), out);
}

}  // namespace

double GetBonjorTimeoutArgument(ZTSession* session) {
  int32_t ms = 0;
  if (!session || !timeoutPresent(session, "Bonjour", "MilliSecond", &ms)) return kBonjourTimeoutDefaultSeconds;
  // Integer division drops the fraction first: 2500 gives 2.0, and 999 gives 0.0 rather than the
  // default.
  return static_cast<double>(ms / 1000);
}

int32_t GetSnmpTimeoutArgument(ZTSession* session, int64_t* timeout, int32_t* retries) {
  if (!session || (!timeout && !retries)) return -50;
  if (timeout) {
    // Widened before multiplying: 3,000,000 ms becomes 3,000,000,000 microseconds, too large for a
    // signed 32-bit integer.
    int32_t ms = 0;
    *timeout = timeoutPresent(session, "SNMP", "MilliSecond", &ms) ? static_cast<int64_t>(ms) * 1000
                                                                    : kSnmpTimeoutDefaultMicroseconds;
  }
  if (retries) *retries = timeoutValue(session, "SNMP", "Count", kSnmpRetriesDefault);
  return 0;
}

int32_t GetWakeOnLanTimeoutArgument(ZTSession* session, int64_t* milliseconds, int32_t* count) {
  if (!session || (!milliseconds && !count)) return -50;
  if (milliseconds)
    *milliseconds = timeoutValue(session, "WakeOnLan", "MilliSecond",
                                 static_cast<int32_t>(kWakeOnLanTimeoutDefaultMilliseconds));
  if (count) *count = timeoutValue(session, "WakeOnLan", "Count", kWakeOnLanCountDefault);
  return 0;
}

uint32_t GetSleep2TimeoutArgument(ZTSession* session) {
  if (!session) return kSleep2TimeoutDefaultMilliseconds;
  return static_cast<uint32_t>(
      timeoutValue(session, "Sleep2", "MilliSecond", static_cast<int32_t>(kSleep2TimeoutDefaultMilliseconds)));
}

uint32_t GetSleep2TimeoutCountArgument(ZTSession* session) {
  if (!session) return kSleep2CountDefault;
  return static_cast<uint32_t>(timeoutValue(session, "Sleep2", "Count", static_cast<int32_t>(kSleep2CountDefault)));
}

cf::Ref<cf::String> CopyModelFunctionArgument(ZTSession* session, const cf::String* function, const cf::String* model) {
  if (!session || !function || !model) return nullptr;
  cf::Ref<cf::Dictionary> functions = section(session, "ModelFunction");
  auto* byModel = functions ? functions->getAs<cf::Dictionary>(function->utf8()) : nullptr;
  auto* value = byModel ? byModel->getAs<cf::String>(model->utf8()) : nullptr;
  // Copied because value belongs to the section, which functions releases on return.
  return value ? cf::String::create(value->utf8()) : nullptr;
}

int32_t GetSnmpSleepModeArgument(ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return 0;
  // The name is copied before FreePPDReference(), after which ppd must not be read. An empty name
  // becomes null, and the result is then 0.
  cf::Ref<cf::String> model = ppd->modelname[0] ? cf::String::create(ppd->modelname) : nullptr;
  FreePPDReference(ppd);
  cf::Ref<cf::String> mode = CopyModelFunctionArgument(session, cf::str("SleepMode").get(), model.get());
  return mode && mode->compareCaseInsensitive(*cf::str("Sleep2")) == 0 ? 1 : 0;
}

SnmpSleepModeStruct* CreateSnmpSleepModeStructArgument(ZTSession* session) {
  if (!session) return nullptr;
  // Value-initialised, so the early returns below hand out a record with count 0 and null slots
  // that the Clear function can free.
  auto* record = new (std::nothrow) SnmpSleepModeStruct{};
  if (!record) return nullptr;
  record->sleepTime = GetSleep2TimeoutArgument(session);
  record->sleepCount = GetSleep2TimeoutCountArgument(session);

  cf::Ref<cf::Dictionary> info = section(session, "PrinterInfo");
  auto* mib = info ? info->getAs<cf::Dictionary>("MIB") : nullptr;
  auto* entry = mib ? mib->getAs<cf::Dictionary>("SleepMode") : nullptr;
  if (!entry) return record;
  auto* enable = entry->getAs<cf::Boolean>("Enable");
  record->enable = enable && enable->value();
  if (!record->enable) return record;
  auto* oids = entry->getAs<cf::Array>("OID");
  auto* items = entry->getAs<cf::Array>("item");
  // A record can thus be enabled and still have count 0.
  if (!oids || !items || oids->count() < 1 || items->count() < 1) return record;

  const int64_t n = std::min<int64_t>(oids->count(), kSnmpSleepModeItemMax);
  for (int64_t i = 0; i < n; ++i) {
    auto* item = new (std::nothrow) SnmpSleepModeItem{};
    if (!item) break;
    record->items[i] = item;
    // Raised per slot, so count stays right if the next allocation fails and ends the loop. An
    // entry with an unusable OID or description still takes its slot, keeping both arrays aligned
    // by index.
    record->count = static_cast<int32_t>(i + 1);
    if (auto* oid = cf::dyn<cf::String>(oids->at(i))) item->oid = cf::String::create(oid->utf8());
    auto* dict = cf::dyn<cf::Dictionary>(items->at(i));
    if (!dict) continue;
    auto* type = dict->getAs<cf::String>("ValueType");
    // Other or missing types go to the numeric branch, where 65535 is stored as -1; without a
    // numeric Value, intValue stays 0.
    if (type && (type->compareCaseInsensitive(*cf::str("STRING")) == 0 ||
                 type->compareCaseInsensitive(*cf::str("OID")) == 0)) {
      item->valueType = cf::String::create(type->utf8());
      if (auto* value = dict->getAs<cf::String>("Value")) item->stringValue = cf::String::create(value->utf8());
    } else if (auto* value = dict->getAs<cf::Number>("Value")) {
      // Read as a signed 16-bit number, as the poll compares it.
      item->intValue = static_cast<int16_t>(value->int32Value());
    }
  }
  return record;
}

void ClearSnmpSleepModeStructArgument(SnmpSleepModeStruct* record) {
  if (!record) return;
  // Covers the unused slots too: they are null, and deleting null does nothing.
  for (SnmpSleepModeItem*& item : record->items) {
    delete item;
    item = nullptr;
  }
  delete record;
}

SnmpNoneConditionStruct* CreateSnmpNoneConditionStructArgument(const cf::Dictionary* entry) {
  if (!entry) return nullptr;
  auto* record = new (std::nothrow) SnmpNoneConditionStruct{};
  if (!record) return nullptr;
  auto* enable = entry->getAs<cf::Boolean>("Enable");
  record->enable = enable && enable->value();
  // The deep copy lets the record outlive the dictionary that entry belongs to.
  if (record->enable)
    if (auto* oids = entry->getAs<cf::Array>("OID"))
      record->oids = cf::deepCopyAs<cf::Array>(oids, cf::Mutability::Immutable);
  return record;
}

void ClearSnmpNoneConditionStructArgument(SnmpNoneConditionStruct* record) { delete record; }
