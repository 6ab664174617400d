// Condition evaluation: current values, comparisons, step lists, the pass's ticket cache.
#include "constraints/cst_condition.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "constraints/constraint_helpers.h"
#include "base/key_table.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "core/document_paper.h"
#include "core/feature_probes.h"
#include "diag/cf_helpers.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "printcore/cups_ppd.h"
#include "store/print_settings.h"
#include "store/ticket.h"

namespace {

// Size of the flag array and also the limit of flag numbers in a step list: a step from 0 to 99
// names a flag, so the two uses must change together.
constexpr int32_t kFlagCount = 100;
// Ends a list that has no IDENT_NONE when the caller gives no step count.
constexpr int32_t kStepLimit = 200;
constexpr int32_t kSaveStackMax = 100;
constexpr size_t kNameMax = 255;
// Above this the host names papers by text and knows fit-to-page.
constexpr int32_t kSystemVersionFitToPage = 0x103F;

// The rule's operand stands on the left. IDENT_GRT with operand 5 holds for a current value of 3
// and fails for 7. Operations not listed, IDENT_EMPTY among them, do not hold for a number.
bool numeric(int32_t op, int32_t operand, int32_t current) {
  switch (op) {
    case IDENT_EQU: return operand == current;
    case IDENT_NEQU: return operand != current;
    case IDENT_GRT: return operand > current;
    case IDENT_LST: return operand < current;
    case IDENT_GRTEQ:
    case IDENT_GRTEQ2: return operand >= current;
    case IDENT_LSTEQ:
    case IDENT_LSTEQ2: return operand <= current;
    default: return false;
  }
}

// Text knows only equal, not equal and empty. An ordering operation on text does not hold.
bool textual(int32_t op, std::string_view operand, std::string_view current) {
  switch (op) {
    case IDENT_EQU: return current == operand;
    case IDENT_NEQU: return current != operand;
    case IDENT_EMPTY: return current.empty();
    default: return false;
  }
}

std::string_view field(const char* f, size_t size) { return std::string_view(f, strnlen(f, size)); }

// Null for empty text or bytes that are not valid UTF-8; callers take that as a name or value that
// does not exist.
cf::Ref<cf::String> makeKey(std::string_view text) {
  if (text.empty() || !cf::isValidUTF8(text)) return nullptr;
  return cf::str(text);
}

// These two settings are looked up anew instead of being answered from the ticket cache. Within a
// pass, ReadMemo may still answer for them.
bool isNeverCachedKey(const cf::String* key) { return key->equals("MediaType") || key->equals("ZTInputSlot"); }

// What one pass has read, by setting name: the host's number, the page format's, and the string
// value. Everything read is dropped when the print settings' stamp moves; the names and their
// key strings stay.
struct ReadMemo {
  struct Entry {
    std::string name;
    cf::Ref<cf::String> key;  // null when the name makes no key
    bool hostRead = false, pageRead = false, settingRead = false, paperRead = false;
    int32_t hostStatus = 0, host = -1, pageStatus = 0, page = -1;
    cf::Ref<cf::String> setting;
  };
  // Number of open CstReadScope objects. At 0 nothing is memoized and each read goes straight to
  // the ticket.
  int32_t depth = 0;
  ZTSession* session = nullptr;
  // Stamp of the print settings the entries were read under; 0 also stands for settings that could
  // not be had.
  uint64_t stamp = 0;
  std::vector<Entry> entries;

  // Clears the read flags and the strings. The stored numbers and statuses may stay, since they
  // are used only while their flag is set.
  void reset() {
    for (Entry& e : entries) {
      e.hostRead = e.pageRead = e.settingRead = e.paperRead = false;
      e.setting.reset();
    }
  }

  // The name's entry, current with the print settings; null outside a pass of this session.
  Entry* entry(ZTSession* s, std::string_view name) {
    // Entries are found by name alone, so a session other than the one of the current pass must
    // not use them.
    if (depth == 0 || s != session || name.empty()) return nullptr;
    pc::PMPrintSettings settings = nullptr;
    // The stamp is fetched on each look-up, so a ticket write in the middle of a pass makes the
    // next condition read fresh values.
    uint64_t now = ZTGetPrintSettings(s, &settings) == 0 && settings ? settings->stamp() : 0;
    if (now != stamp) {
      reset();
      stamp = now;
    }
    for (Entry& e : entries)
      if (e.name == name) return &e;
    // Adding an entry may move the vector's storage. A pointer returned earlier is therefore good
    // only until another name is added.
    Entry& e = entries.emplace_back();
    e.name = name;
    e.key = makeKey(name);
    return &e;
  }
};

ReadMemo gReads;

// Without an entry the read goes through directly. With one, the string and the paperRead answer
// are stored together, because both come out of the same read.
cf::Ref<cf::String> readSetting(ZTSession* session, const cf::String* key, bool* paperRead, ReadMemo::Entry* memo) {
  if (!memo) return cst_detail::readSetting(session, key, paperRead);
  // The flag decides, not the string, so a setting found absent is remembered as absent and not
  // read again.
  if (!memo->settingRead) {
    memo->setting = cst_detail::readSetting(session, key, &memo->paperRead);
    memo->settingRead = true;
  }
  if (paperRead) *paperRead = memo->paperRead;
  return memo->setting;
}

// The status is kept along with the number, so a failed read is also done once per stamp.
int32_t hostNumber(ZTSession* session, const char* name, int32_t* number, ReadMemo::Entry* memo) {
  if (!memo) return PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, name, number);
  if (!memo->hostRead) {
    memo->hostStatus = PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, name, &memo->host);
    memo->hostRead = true;
  }
  *number = memo->host;
  return memo->hostStatus;
}

// The same scheme for the page format, with its own flag, because a name may be missing in one
// place and present in the other.
int32_t pageNumber(ZTSession* session, const char* name, int32_t* number, ReadMemo::Entry* memo) {
  if (!memo) return PDECustomGetJobTicketSInt32DictPMPageFormatRef(session, name, number);
  if (!memo->pageRead) {
    memo->pageStatus = PDECustomGetJobTicketSInt32DictPMPageFormatRef(session, name, &memo->page);
    memo->pageRead = true;
  }
  *number = memo->page;
  return memo->pageStatus;
}

// Borrowed pointers to the caller's list head and count. Adding a node or moving one to the front
// changes the caller's list.
struct Cache {
  _ticketCacheNode** head;
  int32_t* count;
};

// Steps 2 to 5 of deciding a condition: host settings, the string value, the built-in defaults,
// absence. cache is null for rules without one; itemArray adds the PPD's model name.
bool decideFromSettings(ZTSession* session, std::string_view name, int32_t op, int32_t operand,
                        std::string_view operandText, const Cache* cache, bool itemArray) {
  // Names are at most 255 bytes (item arrays) or 63 (rule files): a NUL-terminated copy on the
  // stack, not one allocation per condition.
  char n[kNameMax + 1];
  // A longer name is cut to 255 bytes, which leaves room for the terminator.
  size_t length = name.size() < kNameMax ? name.size() : kNameMax;
  std::memcpy(n, name.data(), length);
  n[length] = '\0';
  // From here on the name is the copy, so the memo entry and the C-string calls use the same text.
  name = std::string_view(n, length);
  ReadMemo::Entry* memo = gReads.entry(session, name);
  int32_t number = -1;
  // A number found here settles the condition, even one written for text. IDENT_EMPTY is then
  // false, since the setting has a value.
  if (hostNumber(session, n, &number, memo) == 0) return numeric(op, operand, number);
  // The failed call may have left something else in number, so it starts again from -1.
  number = -1;
  if (pageNumber(session, n, &number, memo) == 0) return numeric(op, operand, number);

  // An operand of -1 marks a condition on text. One with a real number skips the string look-up
  // and goes on to the built-in defaults.
  if (operand == -1) {
    if (cf::Ref<cf::String> key = memo ? memo->key : makeKey(name)) {
      cf::Ref<cf::String> current;
      bool absent = false;
      if (cache) {
        cf::String* cached = nullptr;
        // True means the key has no node yet. False with no value means either a node without a
        // value or a key that is not answered from the cache.
        absent = cst_detail::checkTicketCache(cache->head, *cache->count, key.get(), &cached);
        current = cf::Ref<cf::String>(cached);
      }
      bool paperRead = false;
      if (!current) {
        current = readSetting(session, key.get(), &paperRead, memo);
        // Only item arrays reach this: when the ticket has no ModelName, the model name from the
        // PPD is used.
        if (!current && itemArray && name == "ModelName") {
          ppd_file_t* ppd = nullptr;
          if (GetPPDReference(session, &ppd) == 0 && ppd && ppd->modelname) current = makeKey(ppd->modelname);
        }
        // A key known to be absent gets a new node without a second search; otherwise
        // vAddTicketCache refreshes the node if there is one. A missing value is not stored, so
        // the next condition asks for it again.
        if (current && cache)
          (void)(absent ? cst_detail::addTicketCacheNode(cache->head, cache->count, key.get(), current.get())
                        : vAddTicketCache(cache->head, cache->count, key.get(), current.get()));
      }
      if (current) {
        // The cache holds the value as read, and the conversion is done at each comparison. If
        // there is no conversion, the value is compared unchanged.
        if (cf::String* converted = MyTicketGetConvertedSetting(session, key.get(), current.get(), kConvertModeCSTValue))
          current = cf::Ref<cf::String>(converted);
        return textual(op, operandText, current->utf8());
      }
      // The paper was read but gave no string, so the setting counts as the number -1. The operand
      // is -1 here too, so IDENT_EQU holds while IDENT_NEQU and IDENT_EMPTY do not.
      if (paperRead) return numeric(op, operand, -1);
    }
  }

  if (length > 0 && bGetPMTicketDefault(n, &number)) return numeric(op, operand, number);
  // Nothing knows the setting, so only IDENT_EMPTY holds. IDENT_NEQU is false as well: an absent
  // setting does not count as different.
  return op == IDENT_EMPTY;
}

bool decideRuleCondition(const CTbl* table, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                         int32_t keyCount, const _cstCondition* c, ZTSession* session, const Cache* cache) {
  // A missing condition counts as not met.
  if (!c) return false;
  uint8_t result = 0;
  // A control on the pane goes before the ticket, because it shows what the user sees now. The
  // return value says whether a control decided, and result says how.
  if (bMatchConditionArgument1st(table, rule, keyTable, keyCount, c, &result)) return result != 0;
  return decideFromSettings(session, field(c->FeatureName, sizeof c->FeatureName), c->wNextOp, c->FeatureValue,
                            field(c->FeatureItem, sizeof c->FeatureItem), cache, false);
}

// A negative count becomes 0 and a large one 100, so the loops over the result stay inside the
// flag array.
int32_t conditionCount(int8_t n) { return n < 0 ? 0 : (n > kFlagCount ? kFlagCount : n); }

void deleteNode(_ticketCacheNode* node) { delete node; }

}  // namespace

// ---- step lists

bool CstRunStepList(const uint8_t* flags, const int32_t* steps, int32_t stepCount) {
  // Evaluates the list with an accumulator, a second operand and a stack. Take flags 1, 1, 0, 1
  // and steps 0, 1, AND, PUSH, 2, 3, OR, POP, AND. The first AND gives 1, which is pushed; flags 2
  // and 3 under OR give 1; POP brings the saved 1 back as second operand, and the last AND gives
  // 1.
  if (!flags || !steps || stepCount == 0) return false;
  // A list that ends before naming a flag gives the answer of condition 0.
  int32_t accumulator = flags[0];
  int32_t second = 0;
  bool firstOperand = true;
  uint8_t stack[kSaveStackMax];
  int32_t depth = 0;
  // A negative stepCount means the length is unknown; the list then ends at IDENT_NONE or after
  // 200 steps.
  for (int32_t i = 0; i < kStepLimit && (stepCount < 0 || i < stepCount); ++i) {
    int32_t step = steps[i];
    if (step == IDENT_NONE) break;
    if (step >= 0 && step < kFlagCount) {
      // The first flag named at the start or after a PUSH loads the accumulator. Those after it
      // load the second operand, each replacing the one before.
      if (firstOperand) {
        accumulator = flags[step];
        firstOperand = false;
      } else {
        second = flags[step];
      }
      continue;
    }
    // A number that is neither a flag nor an identifier makes the whole list fail, whatever was
    // computed up to then.
    if (step < IDENTIFIER_MIN) return false;
    switch (step) {
      case IDENT_AND:
        accumulator = (accumulator && second) ? 1 : 0;
        // The operand is used up. Another AND without a new flag would see 0 and give 0, and
        // another OR would leave the accumulator as it is.
        second = 0;
        break;
      case IDENT_OR:
        accumulator = (accumulator || second) ? 1 : 0;
        second = 0;
        break;
      case IDENT_PUSH:
        // A full stack keeps its entries; the value is not saved.
        if (depth < kSaveStackMax) stack[depth++] = static_cast<uint8_t>(accumulator);
        // The next flag begins a new group instead of becoming the second operand of the old one.
        firstOperand = true;
        break;
      case IDENT_POP:
        // The saved group returns as the second operand, so an AND or OR has to follow to join it
        // with the current one. On an empty stack the step does nothing.
        if (depth > 0) second = stack[--depth];
        break;
      // Negates the accumulator only, not a second operand that has been loaded but not yet
      // combined.
      case IDENT_NOT: accumulator = accumulator != 1 ? 1 : 0; break;
      default: break;
    }
  }
  return accumulator != 0;
}

// ---- evaluators

bool bMatchConditionArgument1st(const CTbl* table, const _cstRecord*, const KEYTABLE_UICST_PPD* keyTable,
                                int32_t keyCount, const _cstCondition* condition, uint8_t* result) {
  // Returns true when a control decided the condition and false when the caller must look further.
  // In the false case result is not written.
  if (!table || !keyTable || !condition) return false;
  std::string_view name = field(condition->FeatureName, sizeof condition->FeatureName);
  // A negative value marks a condition on text, which an item number in a control cannot answer.
  if (name.empty() || condition->FeatureValue < 0) return false;
  for (int32_t i = 0; i < keyCount && keyTable[i].key[0] != '\0'; ++i) {
    if (field(keyTable[i].key, sizeof keyTable[i].key) != name) continue;
    const PDEControlData* control = PDEControlDataGetByID(table, keyTable[i].controlID);
    // The key may have another row whose control is on this pane, so the search goes on. The first
    // control found decides.
    if (!control) continue;
    bool holds = numeric(condition->wNextOp, condition->FeatureValue, PDEControlDataGetIntValue(control, false));
    if (result) *result = holds ? 1 : 0;
    return true;
  }
  return false;
}

bool bMatchConditionArgument(const CTbl* table, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                             int32_t keyCount, ZTSession* session) {
  if (!rule) return false;
  uint8_t flags[kFlagCount] = {};
  int32_t k = conditionCount(rule->NumCondition);
  // Compiled rules carry their own condition array, so no group look-up and no ticket cache are
  // needed. Without the array the flags stay 0 and the step list still runs.
  for (int32_t i = 0; i < k && rule->conditions; ++i)
    flags[i] = decideRuleCondition(table, rule, keyTable, keyCount, &rule->conditions[i], session, nullptr) ? 1 : 0;
  return CstRunStepList(flags, rule->lpCondition2nd, -1);
}

bool bMatchConditionWithPlistArgument(const CTbl* table, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                      int32_t keyCount, _ticketCacheNode** cacheHead, int32_t* cacheCount,
                                      ZTSession* session, bool isUI) {
  if (!rule) return false;
  // isUI must be the value the rule was walked with, because lpCondition is an index into the
  // condition groups of that same table.
  const _cstTable* rules = PDECoreGetCSTHelpTablePtrArgument(session, isUI);
  Cache cache{cacheHead, cacheCount};
  // The cache is used only when both the head and the count are given; otherwise each condition
  // reads without it.
  const Cache* useCache = cacheHead && cacheCount ? &cache : nullptr;
  uint8_t flags[kFlagCount] = {};
  int32_t k = conditionCount(rule->NumCondition);
  // With a group number out of range no condition is evaluated and the flags stay 0. The step list
  // still decides, so one that ends in NOT can match.
  bool group = rules && rule->lpCondition >= 0 && rule->lpCondition < kCstGroupMax;
  for (int32_t i = 0; i < k && group; ++i) {
    const _cstCondition* c = rules->Condition[rule->lpCondition][i].get();
    flags[i] = decideRuleCondition(table, rule, keyTable, keyCount, c, session, useCache) ? 1 : 0;
  }
  return CstRunStepList(flags, rule->lpCondition2nd, kCstStepMax);
}

// Finds the first item whose conditions hold and hands out its string and value. It returns 0 only
// when the array cannot be read; a result of 1 with the outputs untouched means that no item
// matched.
int32_t MyCSTItemConditionsArrayGetTrayIndex(const cf::Object* array, ZTSession* session, cf::Ref<cf::String>* string,
                                             int32_t* value) {
  std::vector<CstItem> items;
  if (!CstItemsRead(array, &items)) return 0;
  for (const CstItem& item : items) {
    uint8_t flags[kFlagCount] = {};
    size_t k = item.conditions.size() < kFlagCount ? item.conditions.size() : kFlagCount;
    for (size_t i = 0; i < k; ++i) {
      const CstItemCondition& c = item.conditions[i];
      if (c.operation == 0) continue;  // an unreadable condition never holds
      flags[i] = decideFromSettings(session, field(c.name, sizeof c.name), c.operation, c.value,
                                    field(c.string, sizeof c.string), nullptr, true)
                     ? 1
                     : 0;
    }
    // An item without steps has a step count of 0, which CstRunStepList answers with false, so it
    // is not chosen.
    if (!CstRunStepList(flags, item.steps.data(), static_cast<int32_t>(item.steps.size()))) continue;
    // An item without a string sets the output to null, so an older value does not remain there.
    if (string) *string = item.string ? cf::str(item.string->utf8()) : nullptr;
    if (value) *value = item.value;
    break;
  }
  return 1;
}

// ---- limited matching

bool bUIConstLimitedCond1(const _cstCondition* condition, const CSTLimitedPair* pair) {
  // Tests a condition against a supposed key and value from the caller instead of the current
  // settings.
  if (!condition || !pair || !pair->key || !pair->value) return false;
  if (!pair->key->equals(field(condition->FeatureName, sizeof condition->FeatureName))) return false;
  std::string operand(field(condition->FeatureItem, sizeof condition->FeatureItem));
  if (operand.empty()) {
    // With neither an item text nor a number there is nothing to compare.
    if (condition->FeatureValue < 0) return false;
    // The number is turned into text for the equality tests: 5 becomes "5", which equals a value
    // of "5" but not "05".
    operand = std::to_string(condition->FeatureValue);
  }
  switch (condition->wNextOp) {
    case IDENT_EQU: return pair->value->utf8() == operand;
    case IDENT_NEQU: return pair->value->utf8() != operand;
    case IDENT_GRT:
    case IDENT_LST:
    case IDENT_GRTEQ:
    case IDENT_GRTEQ2:
    case IDENT_LSTEQ:
    case IDENT_LSTEQ2:
      return numeric(condition->wNextOp, condition->FeatureValue, str2num(pair->value->c_str()));
    default: return false;
  }
}

// Answers whether the given settings would trigger a constraint on one of the targets, without
// reading the current values. Mode 1 looks only at the PPD's own constraints, mode 2 only at the
// rule table, and mode 0 at both, the PPD first. A pair lacking its key or value makes the answer
// false.
bool bMatchLimitedConditionArgument(ZTSession* session, const CSTLimitedPair* conditions,
                                    const CSTLimitedPair* targets, int32_t conditionCount, int32_t targetCount,
                                    int32_t mode, int32_t instruction, bool isUI) {
  if (!conditions || !targets || conditionCount < 1 || targetCount < 1) return false;
  for (int32_t i = 0; i < conditionCount; ++i)
    if (!conditions[i].key || !conditions[i].value) return false;
  for (int32_t i = 0; i < targetCount; ++i)
    if (!targets[i].key || !targets[i].value) return false;
  if (mode < 0 || mode > 2) return false;

  if (mode == 0 || mode == 1) {
    ppd_file_t* ppd = nullptr;
    if (GetPPDReference(session, &ppd) == 0 && ppd) {
      for (int i = 0; i < ppd->num_consts && ppd->consts; ++i) {
        // Only the first condition and the first target are compared with the PPD, whose
        // constraints each name two options.
        const ppd_const_t& c = ppd->consts[i];
        if (conditions[0].key->equals(c.option1) && conditions[0].value->equals(c.choice1) &&
            targets[0].key->equals(c.option2) && targets[0].value->equals(c.choice2))
          return true;
      }
    }
  }
  if (mode == 1) return false;

  const _cstTable* table = PDECoreGetCSTHelpTablePtrArgument(session, isUI);
  for (int32_t r = 0; const _cstRecord* rule = CstTableWalkRule(table, r); ++r) {
    // MAIN_OPERATOR_MAX serves as a wildcard and lets rules of any instruction through.
    if (instruction != MAIN_OPERATOR_MAX && instruction != rule->instruction) continue;
    std::string_view changeName = field(rule->Change.FeatureName, sizeof rule->Change.FeatureName);
    std::string_view changeItem = field(rule->Change.FeatureItem, sizeof rule->Change.FeatureItem);
    // One matching target is enough; the others need not appear in the rule.
    bool targeted = false;
    for (int32_t t = 0; t < targetCount && !targeted; ++t)
      targeted = targets[t].key->equals(changeName) && targets[t].value->equals(changeItem);
    if (!targeted) continue;
    int32_t k = rule->NumCondition > kFlagCount ? kFlagCount : rule->NumCondition;
    // A rule with fewer conditions than given pairs is passed over. This also drops a negative
    // count, since conditionCount is at least 1.
    if (k < conditionCount) continue;
    bool group = rule->lpCondition >= 0 && rule->lpCondition < kCstGroupMax;
    uint8_t flags[kFlagCount] = {};
    bool all = true;
    // Each given pair must meet some condition of the rule, and the first one it meets gets its
    // flag set. Conditions that no pair meets keep 0. With one pair on condition 0, the steps 0,
    // 1, OR succeed and 0, 1, AND fail.
    for (int32_t p = 0; p < conditionCount && all; ++p) {
      bool found = false;
      for (int32_t i = 0; i < k && group && !found; ++i) {
        if (bUIConstLimitedCond1(table->Condition[rule->lpCondition][i].get(), &conditions[p])) {
          flags[i] = 1;
          found = true;
        }
      }
      all = found;
    }
    if (all && CstRunStepList(flags, rule->lpCondition2nd, kCstStepMax)) return true;
  }
  return false;
}

// ---- the ticket cache

namespace cst_detail {

// Returns true only when the key was searched for and has no node, which tells the caller to add
// one. A hit, a missing argument and a key kept out of the cache all return false. The value
// handed out still belongs to the node and must not outlive it or a refresh of it.
bool checkTicketCache(_ticketCacheNode** cacheHead, int32_t cacheCount, const cf::String* key, cf::String** value) {
  if (value) *value = nullptr;
  if (!cacheHead || !key || !value || isNeverCachedKey(key)) return false;
  _ticketCacheNode* previous = nullptr;
  _ticketCacheNode* node = *cacheHead;
  for (int32_t i = 0; node && i < cacheCount; ++i, previous = node, node = node->next) {
    if (!node->key || !node->key->equals(key->utf8())) continue;
    // Moves the node to the front, so settings that many rules ask about are found after few
    // steps. A node already in front has no previous and stays put.
    if (previous) {
      previous->next = node->next;
      node->next = *cacheHead;
      *cacheHead = node;
    }
    *value = node->value.get();
    return false;
  }
  return true;
}

// Puts a new node in front without looking for an existing one, so the caller must know that the
// key is absent.
int32_t addTicketCacheNode(_ticketCacheNode** cacheHead, int32_t* cacheCount, const cf::String* key,
                           const cf::String* value) {
  if (!cacheHead || !cacheCount || !key) return -50;
  auto* node = new (std::nothrow) _ticketCacheNode{};
  // Nothing has been linked or counted yet, so a failed allocation leaves the list as it was.
  if (!node) return -108;
  // Own copies: the ticket may replace the values it lent.
  node->key = cf::str(key->utf8());
  if (value) node->value = cf::str(value->utf8());
  node->next = *cacheHead;
  *cacheHead = node;
  // The count goes up with each node, because the searches visit no more than that many nodes.
  ++*cacheCount;
  return 0;
}

}  // namespace cst_detail

void vCheckTicketCache(_ticketCacheNode** cacheHead, int32_t cacheCount, const cf::String* key, cf::String** value) {
  // An empty cache is answered here; value is cleared so the caller does not see an old pointer.
  if (cacheCount < 1) {
    if (value) *value = nullptr;
    return;
  }
  (void)cst_detail::checkTicketCache(cacheHead, cacheCount, key, value);
}

int32_t vAddTicketCache(_ticketCacheNode** cacheHead, int32_t* cacheCount, const cf::String* key,
                        const cf::String* value) {
  if (!cacheHead || !cacheCount || !key) return -50;
  // A key read again (the keys never answered from the cache) refreshes its node instead of
  // adding one per look-up.
  _ticketCacheNode* existing = *cacheHead;
  for (int32_t i = 0; existing && i < *cacheCount; ++i, existing = existing->next) {
    if (!existing->key || !existing->key->equals(key->utf8())) continue;
    // A null value empties the node but keeps it, so the key still counts as present.
    if (!value)
      existing->value.reset();
    else if (!existing->value || !existing->value->equals(value->utf8()))
      existing->value = cf::str(value->utf8());
    // The refreshed node keeps its place and the count is unchanged.
    return 0;
  }
  return cst_detail::addTicketCacheNode(cacheHead, cacheCount, key, value);
}

// Reads the value of each cached key again. Nodes, keys and their order stay; a setting that has
// gone leaves its node without a value. Pointers taken from a replaced value are no longer valid
// afterwards.
int32_t UpdateUIConstraintsReloadTicketCache(_ticketCacheNode** cacheHead, int32_t* cacheCount, ZTSession* session) {
  if (!cacheHead || !cacheCount) return -50;
  _ticketCacheNode* node = *cacheHead;
  for (int32_t i = 0; node && i < *cacheCount; ++i, node = node->next) {
    if (!node->key) continue;
    // Inside a pass this goes through the memo, so a setting already read under the current stamp
    // is not read twice.
    cf::Ref<cf::String> fresh = readSetting(session, node->key.get(), nullptr, gReads.entry(session, node->key->utf8()));
    // An unchanged value keeps its copy.
    if (!fresh)
      node->value.reset();
    else if (!node->value || !node->value->equals(fresh->utf8()))
      node->value = cf::str(fresh->utf8());
  }
  return 0;
}

int32_t UpdateUIConstraintsFreeTicketCache(_ticketCacheNode** cacheHead, int32_t* cacheCount) {
  if (!cacheHead || !cacheCount) return -50;
  // The whole chain goes, even nodes beyond a count that fell behind.
  for (_ticketCacheNode* node = *cacheHead; node;) {
    // The link has to be saved before the node is deleted.
    _ticketCacheNode* next = node->next;
    deleteNode(node);
    node = next;
  }
  *cacheHead = nullptr;
  *cacheCount = 0;
  return 0;
}

// ---- reads of one update pass

CstReadScope::CstReadScope(ZTSession* session) : previous_(gReads.session) {
  // The outermost scope starts afresh, and so does a nested one for another session, since entries
  // do not record their session. A nested scope for the same session keeps what has been read.
  // previous_ was saved in the initializer, before gReads.session is overwritten here.
  if (gReads.depth++ == 0 || session != gReads.session) {
    gReads.session = session;
    gReads.reset();
    gReads.stamp = 0;
  }
}

CstReadScope::~CstReadScope() {
  // When the last scope closes, the values are dropped and the session pointer is cleared, so
  // nothing read in this pass serves the next.
  if (--gReads.depth == 0) {
    gReads.reset();
    gReads.session = nullptr;
    return;
  }
  // The nested scope had switched sessions. The outer session is put back, and the values are
  // dropped because they belong to the inner one.
  if (previous_ != gReads.session) {
    gReads.session = previous_;
    gReads.reset();
    gReads.stamp = 0;
  }
}

// ---- fall-back values

cf::Ref<cf::String> GetPaperNameByStandardTicketArgument(uint8_t* owned, ZTSession* session) {
  // Set first, so each early return reports nothing owned.
  if (owned) *owned = 0;
  PPDUIOption* papers = PDECoreGetPPDPapers(session);
  if (!papers || papers->numChoices <= 0) return nullptr;
  cf::Ref<cf::String> documentName;
  uint8_t documentOwned = 0;
  if (GetDocumentPaperName(session, &documentName, &documentOwned) != 0 || !documentName) return nullptr;
  pc::PMRect rect{};
  if (GetDocumentPaperRect(session, &rect, 1) != 0) return nullptr;
  pc::PMOrientation orientation = 1;
  // An orientation that cannot be read counts as 1, while a missing paper name or rectangle ends
  // the search with null.
  if (GetDocumentOrientation(session, &orientation) != 0) orientation = 1;

  cf::Ref<cf::String> result;
  uint8_t resultOwned = 0;
  cf::String* key = nullptr;
  // A paper of the PPD with the document's size comes first, then the document's own name if the
  // size is allowed as custom, and last the PPD's default paper.
  if (PPDPaperSizeFindAdjustedPMRect(papers, &rect, orientation, &key) && key) {
    result = cf::Ref<cf::String>(key);
  } else if (IsCustomPaperSizeWithinRange(session, &rect, orientation)) {
    result = documentName;
    resultOwned = documentOwned;
  } else {
    result = cf::Ref<cf::String>(PPDUIOptionGetDefaultKey(papers));
  }

  if (GetSystemVersion() > kSystemVersionFitToPage && IsDocumentUseFitToPage(session)) {
    // A failed read keeps the name found above.
    cf::Ref<cf::String> destination;
    if (CopyDestinationPaperName(session, &destination) == 0 && destination) {
      // A destination paper the PPD knows by an alias is replaced by the PPD's own key. An unknown
      // one is returned under the name the host gave, and then owned is set to 1.
      if (cf::String* alias = PPDUIOptionAliasToKey(papers, destination.get())) {
        result = cf::Ref<cf::String>(alias);
        resultOwned = 0;
      } else {
        result = destination;
        resultOwned = 1;
      }
    }
  }
  if (owned) *owned = result ? resultOwned : 0;
  return result;
}

cf::Ref<cf::String> cfCopyPpdSelection(ZTSession* session, const cf::String* key) {
  // Keys that are empty or longer than 41 bytes are not looked up.
  if (!key || key->utf8().empty() || key->utf8().size() > 41) return nullptr;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return nullptr;
  // The current choice as the small option record gives it (the marked choice, exactly or by
  // prefix, else the default), without building the record.
  ppd_option_t* o = ppdFindOption(ppd, key->c_str());
  if (!o || o->num_choices < 1 || !o->keyword[0] || !o->text[0]) return nullptr;
  int n = o->num_choices < 32767 ? o->num_choices : 32767;
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, o->keyword);
  // -1 means not found. The loop does not stop at a hit, so if several choices qualify the last
  // one counts.
  int exact = -1, prefix = -1, def = -1;
  for (int i = 0; i < n; ++i) {
    const char* choice = o->choices[i].choice;
    if (!std::strcmp(choice, o->defchoice)) def = i;
    if (!marked) continue;
    // The prefix test asks whether the listed choice begins the marked one: a marked "A4.Full"
    // accepts a listed "A4", but a marked "A4" does not accept "A4.Full".
    if (!std::strcmp(marked->choice, choice))
      exact = i;
    else if (std::strncmp(marked->choice, choice, std::strlen(choice)) == 0)
      prefix = i;
  }
  // With no exact, prefix or default match the first choice is taken; num_choices was checked
  // above, so it exists.
  int cur = exact >= 0 ? exact : prefix >= 0 ? prefix : (def < 0 ? 0 : def);
  // Reads at most 41 bytes of the choice, so a missing terminator does not carry the read further.
  std::string_view keyword(o->choices[cur].choice, strnlen(o->choices[cur].choice, 41));
  return keyword.empty() ? nullptr : makeKey(keyword);
}
