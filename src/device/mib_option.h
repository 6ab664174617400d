// MIB option rules: how a value is recognised from the printer's answers. An entry of the
// customisation file's "PrinterInfo"/"MIB" dictionary lists the OIDs to read, conditions on the
// answers and, per candidate value, an expression over those conditions; the first candidate
// whose expression holds is the value.
#pragma once

#include <cstdint>
#include <vector>

#include "cf/dictionary.h"
#include "cf/string.h"

// Identifier codes of the MIB rules: 1000 plus the position in the list of names. Only these
// act in MIB expressions and conditions.
enum : int32_t {
  kMibIdentAnd = 1003,
  kMibIdentOr = 1004,
  kMibIdentEqu = 1005,
  kMibIdentNequ = 1006,
  kMibIdentPush = 1016,
  kMibIdentPop = 1017,
  kMibIdentNot = 1018,
  kMibIdentNone = 1020,
};
inline constexpr int32_t kMibIdentifierCount = 44;
// The code of an identifier name (case-sensitive); 0 for a name not in the list or null.
int32_t MibIdentifierCode(const cf::String* name);

inline constexpr int32_t kMibKeywordSize = 41;
inline constexpr int32_t kMibStringValueSize = 256;
inline constexpr int32_t kMibOidTextSize = 128;
inline constexpr int32_t kMibStackDepth = 100;

struct _stMibPpdDebug {
  uint8_t bDispEnable;
  uint8_t bLoopBackEnable;
  int32_t iNumOfDebugValue;
  std::vector<int32_t> piValue;
};

// One condition on the answer of one OID.
struct _stMibOidCondition {
  int32_t oidEntry;
  int32_t operation;
  int32_t intValue;
  char strValue[kMibStringValueSize];
  int32_t valueType;  // 2 integer, 4 string, 6 OID
};

// One candidate value.
struct _stMibOidOptionItem {
  int32_t iNumOfCondition;
  std::vector<_stMibOidCondition> conditions;
  int32_t iNumOfCode;
  std::vector<int32_t> codes;
  char name[kMibKeywordSize];
};

struct _stMibOidLeaf {
  char oid[kMibOidTextSize];
  int32_t valueType;  // 4 OCTET STRING, 6 OBJECT IDENTIFIER, otherwise INTEGER
};

struct _stMibOidItem {
  int32_t iNumOfEntry;
  std::vector<_stMibOidLeaf> pstOid;
};

struct _stMibOidDeviceOption {
  _stMibPpdDebug debug;
  uint8_t enable;
  int32_t iNumOfItem;
  std::vector<_stMibOidOptionItem> items;
  _stMibOidItem oids;
  char keyword[kMibKeywordSize];
};

// The printer's answer to one OID, as the conditions see it.
struct MibAnswer {
  bool present;
  int32_t intValue;                       // integer answers (also the first 4 bytes of others)
  char text[kMibStringValueSize + 1];     // string and OID answers, terminated
};

// Reads "Enable", then (when enabled) "item" and "OID", and with withDebug also "DEBUG", from
// one entry of the "MIB" dictionary into a cleared record. The value type of each OID is the
// one of the last condition naming it (INTEGER when none does).
void MibOidDeviceOptionRead(_stMibOidDeviceOption* record, const cf::Dictionary* entry, bool withDebug);

// One condition against the answers (one per OID of the record).
bool deviceViewJudgementSingleCondition(const _stMibOidCondition* condition, const MibAnswer* answers,
                                        int32_t answerCount);
// One line of the evaluation trace, to the system log.
void MibLog(int32_t item, int32_t entry, int32_t code, bool r, bool s, const char* arrow);
// Whether the candidate's expression holds for the answers: the one machine of option detection
// and the Wake-on-LAN setting. A condition index the item has no condition for reads as a
// condition that does not hold, as one left unread does; a push past the stack's depth makes the
// item not hold. With trace, every step goes to MibLog under the item's index.
bool MibOptionItemHolds(const _stMibOidOptionItem& item, const MibAnswer* answers, int32_t answerCount,
                        int32_t itemIndex = 0, bool trace = false);
// The first candidate that holds, or null.
const _stMibOidOptionItem* MibOptionFirstHolding(const _stMibOidDeviceOption& record, const MibAnswer* answers,
                                                 int32_t answerCount, bool trace = false);
