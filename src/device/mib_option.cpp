/*
 * Turns one rule entry of the customisation file into plain records and evaluates them against a
 * printer's answers. MibOidDeviceOptionRead fills the record, with MibIdentifierCode translating
 * operator names into numbers. MibOptionFirstHolding then tries the candidates in order through
 * MibOptionItemHolds, a small machine with two registers and a stack, which asks
 * deviceViewJudgementSingleCondition about each condition it loads. Conditions and OIDs are linked
 * by position alone: oidEntry indexes both the record's OID list and the answer array, so the
 * answers must be passed in the order of that list.
 */
#include "device/mib_option.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cf/array.h"
#include "cf/number.h"
#include "diag/cf_helpers.h"
#include "sys/system.h"

namespace {

// Position carries the meaning: the name at index i has code 1000 + i, so IDENT_AND at index 3
// matches kMibIdentAnd, 1003. Inserting or removing a name shifts the codes after it away from the
// header's constants.
const char* const kMibIdentifiers[kMibIdentifierCount] = {
    "IDENTIFIER_MIN", "IDENT_RPD", "IDENT_LPD", "IDENT_AND", "IDENT_OR", "IDENT_EQU", "IDENT_NEQU",
    "IDENT_EVENT", "IDENT_INVALID", "IDENT_COPY", "IDENT_GRT", "IDENT_LST", "IDENT_GRTEQ", "IDENT_GRTEQ2",
    "IDENT_LSTEQ", "IDENT_LSTEQ2", "IDENT_PUSH", "IDENT_POP", "IDENT_NOT", "IDENT_EMPTY", "IDENT_NONE",
    "IDENTIFIER_MAX", "MAIN_OPERATOR_MIN", "M_OPE_ABSTRACTION_CONDITION", "M_OPE_ABSTRACTION_TARGET",
    "M_OPE_VRCHG", "M_OPE_DPICO", "M_OPE_HINT", "MAIN_OPERATOR_MAX", "OPTION_OPERATOR_MIN", "O_OPE_GOUT",
    "O_OPE_CHMSG", "O_OPE_ERMSG", "O_OPE_TLC", "O_OPE_HINT", "kPDE_CONTROLTYPE_UNKNOWN",
    "kPDE_CONTROLTYPE_GROUP", "kPDE_CONTROLTYPE_TEXT", "kPDE_CONTROLTYPE_MENU", "kPDE_CONTROLTYPE_CHKBX",
    "kPDE_CONTROLTYPE_RADIO", "kPDE_CONTROLTYPE_EDIT", "kPDE_CONTROLTYPE_BUTTON", "kPDE_CONTROLTYPE_MAX",
};

// ASCII text into a fixed field, cut to fit; non-ASCII text leaves the field empty.
void copyAscii(char* field, size_t size, const cf::String* s) {
  // Clearing the whole field first supplies the terminator and makes the early returns leave an
  // empty string. At most size - 1 bytes are copied, so a 41-byte name field keeps 40 characters.
  std::memset(field, 0, size);
  if (!s) return;
  const std::string& text = s->utf8();
  for (unsigned char c : text)
    if (c >= 0x80) return;
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

int32_t numberAt(const cf::Dictionary* d, const char* key, int32_t fallback) {
  auto* n = d ? cf::dyn<cf::Number>(d->get(key)) : nullptr;
  return n ? n->int32Value() : fallback;
}

// A missing or unknown "ValueType" falls through to integer, which also decides that "Value" is
// read as a number.
int32_t valueTypeOf(const cf::Dictionary* condition) {
  auto* type = condition->getAs<cf::String>("ValueType");
  if (type && type->equals("STRING")) return 4;
  if (type && type->equals("OID")) return 6;
  return 2;
}

}  // namespace

int32_t MibIdentifierCode(const cf::String* name) {
  if (!name) return 0;
  for (int32_t i = 0; i < kMibIdentifierCount; ++i)
    if (name->equals(kMibIdentifiers[i])) return 1000 + i;
  return 0;
}

void MibOidDeviceOptionRead(_stMibOidDeviceOption* record, const cf::Dictionary* entry, bool withDebug) {
  if (!record || !entry) return;
  // A disabled entry returns with the lists untouched, so a record that was not cleared would keep
  // its old items and OIDs.
  record->enable = CFDictionaryGetBoolean(entry, "Enable") ? 1 : 0;
  if (!record->enable) return;
  // The value type each OID is read with: the last condition naming it decides.
  int32_t oidTypes[256] = {};
  if (auto* items = entry->getAs<cf::Array>("item")) {
    record->iNumOfItem = static_cast<int32_t>(items->count());
    record->items.resize(static_cast<size_t>(items->count()));
    for (int64_t i = 0; i < items->count(); ++i) {
      auto* dict = cf::dyn<cf::Dictionary>(items->at(i));
      // An entry that is not a dictionary ends the reading of items. The resize has already
      // created the remaining ones with no codes, so they stay in the count but never hold.
      if (!dict) break;
      _stMibOidOptionItem& item = record->items[static_cast<size_t>(i)];
      copyAscii(item.name, sizeof item.name, dict->getAs<cf::String>("Name"));
      if (auto* conditions = dict->getAs<cf::Array>("Conditions")) {
        item.iNumOfCondition = static_cast<int32_t>(conditions->count());
        item.conditions.resize(static_cast<size_t>(conditions->count()));
        for (int64_t c = 0; c < conditions->count(); ++c) {
          auto* cd = cf::dyn<cf::Dictionary>(conditions->at(c));
          if (!cd) break;
          _stMibOidCondition& cond = item.conditions[static_cast<size_t>(c)];
          cond.oidEntry = numberAt(cd, "OID_Entry", 0);
          cond.operation = MibIdentifierCode(cd->getAs<cf::String>("Operation"));
          cond.valueType = valueTypeOf(cd);
          if (cond.valueType == 2)
            cond.intValue = numberAt(cd, "Value", 0);
          else
            copyAscii(cond.strValue, sizeof cond.strValue, cd->getAs<cf::String>("Value"));
          // The range check protects the local table. For example, a STRING condition with
          // "OID_Entry" 3 sets slot 3 to 4, and the OID at position 3 is later given type 4.
          if (cond.oidEntry >= 0 && cond.oidEntry < 256) oidTypes[cond.oidEntry] = cond.valueType;
        }
      }
      if (auto* codes = dict->getAs<cf::Array>("Conditions2nd")) {
        item.iNumOfCode = static_cast<int32_t>(codes->count());
        item.codes.assign(static_cast<size_t>(codes->count()), 0);
        for (int64_t c = 0; c < codes->count(); ++c) {
          auto* s = cf::dyn<cf::String>(codes->at(c));
          if (!s) break;
          int32_t code = MibIdentifierCode(s);
          // An operator name gives its code, such as 1003 for "IDENT_AND". Text outside the name
          // list gives 0 there and goes to str2num, which is how condition indexes get into the
          // expression.
          item.codes[static_cast<size_t>(c)] = code ? code : str2num(s->c_str());
        }
      }
    }
  }
  if (auto* oids = entry->getAs<cf::Array>("OID")) {
    record->oids.iNumOfEntry = static_cast<int32_t>(oids->count());
    record->oids.pstOid.assign(static_cast<size_t>(oids->count()), _stMibOidLeaf{});
    for (int64_t i = 0; i < oids->count(); ++i) {
      _stMibOidLeaf& leaf = record->oids.pstOid[static_cast<size_t>(i)];
      // Zero in the table means that no condition named this OID, so it becomes integer; positions
      // from 256 on have no slot and are integer too.
      leaf.valueType = i < 256 && oidTypes[i] ? oidTypes[i] : 2;
      auto* s = cf::dyn<cf::String>(oids->at(i));
      // The leaf was zeroed by assign, so copying without a terminator is enough. Text of 128
      // bytes or more is not cut but leaves the OID empty.
      if (s && s->utf8().size() < sizeof leaf.oid) std::memcpy(leaf.oid, s->c_str(), s->utf8().size());
    }
  }
  if (!withDebug) return;
  auto* debug = entry->getAs<cf::Dictionary>("DEBUG");
  if (!debug) return;
  if (auto* values = debug->getAs<cf::Array>("Values")) {
    record->debug.iNumOfDebugValue = static_cast<int32_t>(values->count());
    record->debug.piValue.assign(static_cast<size_t>(values->count()), 0);
    // A value that is not a number stays 0 and the loop goes on, so later values keep their
    // positions.
    for (int64_t i = 0; i < values->count(); ++i)
      if (auto* n = cf::dyn<cf::Number>(values->at(i))) record->debug.piValue[static_cast<size_t>(i)] = n->int32Value();
  }
  record->debug.bDispEnable = CFDictionaryGetBoolean(debug, "DispEnable") ? 1 : 0;
  record->debug.bLoopBackEnable = CFDictionaryGetBoolean(debug, "LoopBackEnable") ? 1 : 0;
}

bool deviceViewJudgementSingleCondition(const _stMibOidCondition* condition, const MibAnswer* answers,
                                        int32_t answerCount) {
  if (!condition || !answers || condition->oidEntry < 0 || condition->oidEntry >= answerCount) return false;
  const MibAnswer& a = answers[condition->oidEntry];
  const bool isInteger = condition->valueType != 4 && condition->valueType != 6;
  switch (condition->operation) {
    case kMibIdentAnd:
      // Tests for shared bits: answer 6 with condition value 2 holds, answer 4 with 2 does not.
      return (a.intValue & condition->intValue) != 0;
    case kMibIdentOr:
      return (a.intValue | condition->intValue) != 0;
    case kMibIdentEqu:
      return isInteger ? a.intValue == condition->intValue
                       : a.present && std::strcmp(a.text, condition->strValue) == 0;
    case kMibIdentNequ:
      // For string and OID values a missing answer satisfies neither equality nor inequality, so
      // an unanswered OID does not count as different.
      return isInteger ? a.intValue != condition->intValue
                       : a.present && std::strcmp(a.text, condition->strValue) != 0;
    default:
      return false;
  }
}

namespace {

// "True " is padded to the length of "False" to keep the trace columns aligned.
const char* truth(bool b) { return b ? "True " : "False"; }

}  // namespace

void MibLog(int32_t item, int32_t entry, int32_t code, bool r, bool s, const char* arrow) {
  char label[16];
  switch (code) {
    case kMibIdentAnd: std::snprintf(label, sizeof label, "%-6s", "AND"); break;
    case kMibIdentOr: std::snprintf(label, sizeof label, "%-6s", "OR"); break;
    case kMibIdentPush: std::snprintf(label, sizeof label, "%-6s", "PUSH"); break;
    case kMibIdentPop: std::snprintf(label, sizeof label, "%-5s", "POP"); break;
    case kMibIdentNot: std::snprintf(label, sizeof label, "%-5s", "NOT"); break;
    default:
      if (code >= 0 && code <= 99) std::snprintf(label, sizeof label, "GET %2d", code);
      else std::snprintf(label, sizeof label, "[%04d]", code);
  }
  sys::log("Mib Conditions2nd:item%2d-%2d.%s [%s/%s] %s\n", item, entry, label, truth(r), truth(s), arrow ? arrow : "");
}

// r is the running result and s the second operand. The codes 0 1 OR PUSH 2 3 OR POP AND compute
// (c0 or c1) and (c2 or c3): PUSH saves the first result, the second group is built in r, and POP
// brings the saved one back into s. An expression with no codes does not hold.
bool MibOptionItemHolds(const _stMibOidOptionItem& item, const MibAnswer* answers, int32_t answerCount,
                        int32_t itemIndex, bool trace) {
  bool r = false, s = false, first = true;
  bool stack[kMibStackDepth];
  int32_t depth = 0;
  const int32_t codeCount = std::min<int32_t>(item.iNumOfCode, static_cast<int32_t>(item.codes.size()));
  for (int32_t k = 0; k < codeCount; ++k) {
    const int32_t code = item.codes[static_cast<size_t>(k)];
    // IDENT_NONE ends the expression early, and the result is whatever r holds by then.
    if (code == kMibIdentNone) break;
    if (code >= 0 && code <= 99) {
      // A condition the item does not have never holds.
      const bool v = code < static_cast<int32_t>(item.conditions.size()) && code < item.iNumOfCondition &&
                     deviceViewJudgementSingleCondition(&item.conditions[static_cast<size_t>(code)], answers,
                                                        answerCount);
      // The first condition of a group goes to r, and later ones go to s, each replacing the one
      // before. An operator is therefore needed after each further operand, or the earlier s is
      // lost.
      const bool toR = k == 0 || first;
      if (toR) {
        r = v;
        first = false;
      } else {
        s = v;
      }
      if (trace) MibLog(itemIndex, k, code, r, s, toR ? "<-" : "->");
      continue;
    }
    if (code < 1000) return false;  // 100 to 999 and negative codes
    switch (code) {
      case kMibIdentAnd:
        r = r && s;
        if (trace) MibLog(itemIndex, k, code, r, s, "<-");
        break;
      case kMibIdentOr:
        r = r || s;
        if (trace) MibLog(itemIndex, k, code, r, s, "<-");
        break;
      case kMibIdentPush:
        // The stack holds 100 values; a deeper expression does not hold.
        if (depth == kMibStackDepth) return false;
        stack[depth++] = r;
        // Starts a new group, so the next condition loads r instead of s.
        first = true;
        if (trace) MibLog(itemIndex, k, code, r, s, "<-push");
        break;
      case kMibIdentPop:
        // With an empty stack s keeps its value.
        if (depth > 0) s = stack[--depth];
        if (trace) MibLog(itemIndex, k, code, r, s, "<-pop");
        break;
      case kMibIdentNot:
        r = !r;
        if (trace) MibLog(itemIndex, k, code, r, s, "<-");
        break;
      // Other codes from 1000 up, such as IDENT_EQU, are skipped without changing r or s.
      default:
        break;
    }
  }
  return r;
}

const _stMibOidOptionItem* MibOptionFirstHolding(const _stMibOidDeviceOption& record, const MibAnswer* answers,
                                                 int32_t answerCount, bool trace) {
  const int32_t n = std::min<int32_t>(record.iNumOfItem, static_cast<int32_t>(record.items.size()));
  // Order decides when several candidates hold. The returned pointer refers into the record's
  // items and is valid only while that vector is unchanged.
  for (int32_t i = 0; i < n; ++i)
    if (MibOptionItemHolds(record.items[static_cast<size_t>(i)], answers, answerCount, i, trace))
      return &record.items[static_cast<size_t>(i)];
  return nullptr;
}
