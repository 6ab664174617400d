// Network time-outs and repeat counts of every exchange with the printer, the per-model
// functions, and the records that the sleep release and the MAC-address query poll by. All of
// it is read from the customisation file ("Timeout", "ModelFunction", "PrinterInfo"/"MIB") when
// asked for; a missing or malformed entry is never an error but its default.
#pragma once

#include <cstdint>
#include <memory>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"

struct ZTSession;

// Defaults of the "Timeout" entries.
inline constexpr double kBonjourTimeoutDefaultSeconds = 1.0;
// Used when "SNMP"/"MilliSecond" is absent: 250 ms, in the session's unit (microseconds).
inline constexpr int64_t kSnmpTimeoutDefaultMicroseconds = 250000;
inline constexpr int32_t kSnmpRetriesDefault = 3;
inline constexpr int64_t kWakeOnLanTimeoutDefaultMilliseconds = 1;
inline constexpr int32_t kWakeOnLanCountDefault = 10;
inline constexpr uint32_t kSleep2TimeoutDefaultMilliseconds = 250;
inline constexpr uint32_t kSleep2CountDefault = 20;

// Seconds allowed for resolving a DNS-SD service name ("Bonjour": whole seconds of the
// milliseconds; 1.0 when absent).
double GetBonjorTimeoutArgument(ZTSession* session);
// The SNMP time-out of one attempt (microseconds) and the retries after it. Either output may
// be null, not both: -50, nothing written, when both are or the session is null; else 0.
[[nodiscard]] int32_t GetSnmpTimeoutArgument(ZTSession* session, int64_t* timeout, int32_t* retries);
// The wait for one echo reply after a magic packet (milliseconds) and the number of attempts;
// the same shape and -50 rule.
[[nodiscard]] int32_t GetWakeOnLanTimeoutArgument(ZTSession* session, int64_t* milliseconds, int32_t* count);
// Pause between two sleep-state polls (milliseconds) and the number of polls; the default for a
// null session.
uint32_t GetSleep2TimeoutArgument(ZTSession* session);
uint32_t GetSleep2TimeoutCountArgument(ZTSession* session);

// "ModelFunction" / function / model: a new string, or null when an argument, the section, the
// function's dictionary or a string value is missing.
cf::Ref<cf::String> CopyModelFunctionArgument(ZTSession* session, const cf::String* function, const cf::String* model);
// 1 when the PPD model's "SleepMode" function is "Sleep2" (any case), else 0.
int32_t GetSnmpSleepModeArgument(ZTSession* session);

// One OID of the sleep poll and the answer that means the printer still sleeps.
struct SnmpSleepModeItem {
  cf::Ref<cf::String> valueType;  // "STRING" or "OID" as written; null for integer entries
  cf::Ref<cf::String> oid;
  cf::Ref<cf::String> stringValue;  // "STRING" and "OID" entries
  int16_t intValue;                 // integer entries
};

inline constexpr int32_t kSnmpSleepModeItemMax = 15;

struct SnmpSleepModeStruct {
  int32_t count;
  bool enable;
  uint32_t sleepTime;   // pause between polls, milliseconds
  uint32_t sleepCount;  // number of polls
  // The first count slots are used, in the order of the "OID" array; OIDs past the last slot
  // are not polled.
  SnmpSleepModeItem* items[kSnmpSleepModeItemMax];
};

// A new record, or null without a session. The poll pause and count are set even when the
// "SleepMode" entry is missing or disabled (count 0 then).
SnmpSleepModeStruct* CreateSnmpSleepModeStructArgument(ZTSession* session);
// Frees the entries and the record; null is accepted.
void ClearSnmpSleepModeStructArgument(SnmpSleepModeStruct* record);

// An on/off entry with its OIDs (the MAC-address query).
struct SnmpNoneConditionStruct {
  bool enable;
  cf::Ref<cf::Array> oids;  // a copy of "OID"; null when disabled or absent
};

// A new record from the entry's dictionary, or null without one.
SnmpNoneConditionStruct* CreateSnmpNoneConditionStructArgument(const cf::Dictionary* entry);
void ClearSnmpNoneConditionStructArgument(SnmpNoneConditionStruct* record);

namespace zt {
struct SnmpSleepModeDeleter {
  void operator()(SnmpSleepModeStruct* r) const { ClearSnmpSleepModeStructArgument(r); }
};
struct SnmpNoneConditionDeleter {
  void operator()(SnmpNoneConditionStruct* r) const { ClearSnmpNoneConditionStructArgument(r); }
};
using SnmpSleepModePtr = std::unique_ptr<SnmpSleepModeStruct, SnmpSleepModeDeleter>;
using SnmpNoneConditionPtr = std::unique_ptr<SnmpNoneConditionStruct, SnmpNoneConditionDeleter>;
}  // namespace zt
