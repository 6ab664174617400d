// Whether a rule's conditions hold.
//
// A condition names a setting; its current value comes from the first place that has it: a
// control of the pane (through the key table), the host print settings or page format, the job
// ticket, the PPD's current choice, a built-in default. The rule's step list then combines the
// per-condition results. File rules read the ticket through a per-pass cache, so one constraint
// pass reads each key once. Main thread only; a cache belongs to one pass.
#pragma once

#include <cstdint>

#include "cf/object.h"
#include "cf/string.h"
#include "constraints/cst_table.h"

struct CTbl;
struct KEYTABLE_UICST_PPD;
struct ZTSession;

// One cached ticket value of a constraint pass.
struct _ticketCacheNode {
  cf::Ref<cf::String> key;
  cf::Ref<cf::String> value;  // null: the key has no value
  _ticketCacheNode* next;
};

// ---- evaluators

// Decides a condition from a control of the pane when the key table binds its key to a control
// present in the table (numeric comparison of the one-based value). True when it decided; then
// *result is 1 when the condition holds, else 0.
bool bMatchConditionArgument1st(const CTbl* table, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                int32_t keyCount, const _cstCondition* condition, uint8_t* result);
// A compiled-in rule's truth value.
bool bMatchConditionArgument(const CTbl* table, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                             int32_t keyCount, ZTSession* session);
// A rule of the file table selected by isUI; ticket values read join the cache.
bool bMatchConditionWithPlistArgument(const CTbl* table, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                      int32_t keyCount, _ticketCacheNode** cacheHead, int32_t* cacheCount,
                                      ZTSession* session, bool isUI);

// Evaluates a conditional item array: the first item whose expression holds gives a new copy of
// its "STRING" and its "Value" (either result may be null). 1 when the argument is an array
// (whether or not an item held), else 0 with the results untouched.
int32_t MyCSTItemConditionsArrayGetTrayIndex(const cf::Object* items, ZTSession* session, cf::Ref<cf::String>* string,
                                             int32_t* value);

// Combines condition flags (100 of them) by a step list: at most 200 steps, ended by IDENT_NONE
// or after stepCount steps (negative: no count). No steps: false.
bool CstRunStepList(const uint8_t* flags, const int32_t* steps, int32_t stepCount);

// ---- limited matching, for panes asking whether a choice is constrained

// Three pointer-sized fields; matching reads key and value only.
struct CSTLimitedPair {
  const cf::String* key;
  const cf::String* value;
  const void* reserved;
};

// Modes 0 and 1 ask the PPD's constraints (pair 0 against pair 0), modes 0 and 2 the rules of
// the file table selected by isUI whose instruction is `instruction` (MAIN_OPERATOR_MAX: any)
// and whose Change is one of the targets. Any other mode, a pair without key or value, or a
// count below 1: false.
bool bMatchLimitedConditionArgument(ZTSession* session, const CSTLimitedPair* conditions,
                                    const CSTLimitedPair* targets, int32_t conditionCount, int32_t targetCount,
                                    int32_t mode, int32_t instruction, bool isUI);
// One condition against one (key, value) pair.
bool bUIConstLimitedCond1(const _cstCondition* condition, const CSTLimitedPair* pair);

// ---- the ticket cache of a pass (head plus count)

// The cached value of the key (borrowed; null on a miss or a node without value); a hit moves to
// the front. "MediaType" and "ZTInputSlot" are never answered.
void vCheckTicketCache(_ticketCacheNode** cacheHead, int32_t cacheCount, const cf::String* key, cf::String** value);
// Adds (key, value) at the front, or refreshes the node the key has. -108 when memory runs out, -50
// without head or count, else 0.
int32_t vAddTicketCache(_ticketCacheNode** cacheHead, int32_t* cacheCount, const cf::String* key,
                        const cf::String* value);
namespace cst_detail {
// vCheckTicketCache that also tells when the key surely has no node among the first count
// (false for the keys never answered, and on a hit, even one without value).
bool checkTicketCache(_ticketCacheNode** cacheHead, int32_t cacheCount, const cf::String* key, cf::String** value);
// vAddTicketCache for a key checkTicketCache found absent: no second search.
int32_t addTicketCacheNode(_ticketCacheNode** cacheHead, int32_t* cacheCount, const cf::String* key,
                           const cf::String* value);
}  // namespace cst_detail
// Reads every node's value again (before each PPD constraint pass). 0, or -50 without head or
// count.
int32_t UpdateUIConstraintsReloadTicketCache(_ticketCacheNode** cacheHead, int32_t* cacheCount, ZTSession* session);
// Frees the nodes; head none, count 0. 0, or -50 without head or count.
int32_t UpdateUIConstraintsFreeTicketCache(_ticketCacheNode** cacheHead, int32_t* cacheCount);

// ---- reads of one update pass

// While one is open, a setting the pass's conditions and cache reloads read is looked up once
// and read again only after the print settings change. Nests; main thread only.
class CstReadScope {
 public:
  explicit CstReadScope(ZTSession* session);
  ~CstReadScope();
  CstReadScope(const CstReadScope&) = delete;
  CstReadScope& operator=(const CstReadScope&) = delete;

 private:
  ZTSession* previous_;
};

// ---- values the conditions fall back on

// The paper keyword for "PageSize" when the ticket has none; null when none results. *owned
// tells whether the name came from the document (the caller's to release on the platform).
cf::Ref<cf::String> GetPaperNameByStandardTicketArgument(uint8_t* owned, ZTSession* session);
// The keyword of the PPD option's current choice; null without PPD, option or keyword.
cf::Ref<cf::String> cfCopyPpdSelection(ZTSession* session, const cf::String* key);
