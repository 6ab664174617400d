// Rule tables of the constraint engine: the opcode vocabulary, the rule records, the tables
// loaded from the two rule files into the core context, and conditional item arrays.
//
// A rule says "when these conditions hold, do this to that control". Its conditions sit in a
// condition group of its table, its step list (how the condition results combine) in a step
// list of the table, its options in the table's option entries. Compiled-in tables use the same
// records laid out contiguously and end with a MAIN_OPERATOR_MIN record. Tables are built once
// per panel, then only read. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/object.h"
#include "cf/string.h"

struct ZTSession;
struct ppd_file_s;
typedef struct ppd_file_s ppd_file_t;

// ---- the opcode vocabulary: a name's value is 1000 plus its position in kIDENTIFYERS1M

enum : int32_t {
  IDENTIFIER_MIN = 1000,
  IDENT_RPD,
  IDENT_LPD,
  IDENT_AND,
  IDENT_OR,
  IDENT_EQU,
  IDENT_NEQU,
  IDENT_EVENT,
  IDENT_INVALID,
  IDENT_COPY,
  IDENT_GRT,
  IDENT_LST,
  IDENT_GRTEQ,
  IDENT_GRTEQ2,
  IDENT_LSTEQ,
  IDENT_LSTEQ2,
  IDENT_PUSH,
  IDENT_POP,
  IDENT_NOT,
  IDENT_EMPTY,
  IDENT_NONE,
  IDENTIFIER_MAX,
  MAIN_OPERATOR_MIN,
  M_OPE_ABSTRACTION_CONDITION,
  M_OPE_ABSTRACTION_TARGET,
  M_OPE_VRCHG,
  M_OPE_DPICO,
  M_OPE_ICON,
  M_OPE_HINT,
  MAIN_OPERATOR_MAX,
  OPTION_OPERATOR_MIN,
  O_OPE_GOUT,
  O_OPE_CHMSG,
  O_OPE_ERMSG,
  O_OPE_TLC,
  O_OPE_HINT,
  kPDE_CONTROLTYPE_UNKNOWN,
  kPDE_CONTROLTYPE_GROUP,
  kPDE_CONTROLTYPE_TEXT,
  kPDE_CONTROLTYPE_MENU,
  kPDE_CONTROLTYPE_CHKBX,
  kPDE_CONTROLTYPE_RADIO,
  kPDE_CONTROLTYPE_EDIT,
  kPDE_CONTROLTYPE_BUTTON,
  kPDE_CONTROLTYPE_MAX,
};

inline constexpr int32_t kCstOpcodeCount = 45;
extern const char* const kIDENTIFYERS1M[kCstOpcodeCount];

// The opcode a name spells (case-blind for the rule files, exact for item arrays); 0 when the
// name is not in the vocabulary.
int32_t CstOpcodeFromName(const cf::String* name, bool caseSensitive);
// The name of an opcode value; null outside 1000..1044.
const char* CstOpcodeName(int32_t opcode);

// ---- limits of a loaded table

inline constexpr int32_t kCstGroupMax = 200;      // condition groups
inline constexpr int32_t kCstGroupItemMax = 100;  // conditions of a group
inline constexpr int32_t kCstStepListMax = 200;   // step lists
inline constexpr int32_t kCstStepMax = 400;       // steps of a list
inline constexpr int32_t kCstRuleMax = 200;       // rules
inline constexpr int32_t kCstOptionMax = 10;      // option entries
inline constexpr int32_t kCstFieldBytes = 64;     // text fields, NUL included

// ---- records

// A condition, or a rule's Object or Change part.
struct _cstCondition {
  char FeatureName[kCstFieldBytes];  // a ticket, PPD or host print-settings key
  char FeatureItem[kCstFieldBytes];  // a choice keyword, or a second key
  int32_t FeatureValue;              // in a condition, -1 selects the string comparison
  int32_t wNextOp;                   // opcode; 0 when the file gives ""
};

struct _cstOption {
  int32_t instruction;  // O_OPE_GOUT .. O_OPE_HINT, 0 when empty
  int32_t id;           // message number of "HINT_%03d"
};

struct _cstRecord {
  int32_t instruction;   // MAIN_OPERATOR_MIN .. MAIN_OPERATOR_MAX, 0 when empty
  int32_t lpCondition;   // condition group in the table
  int8_t NumCondition;   // conditions to evaluate; negative: none
  // Compiled-in tables: NumCondition contiguous records. File tables: the group's first record
  // (the evaluator reads the group itself); null when the group index is outside the table.
  const _cstCondition* conditions;
  int32_t iStepOfCondition2nd;   // carried, no behaviour
  const int32_t* lpCondition2nd;  // the step list (compiled-in: ended by IDENT_NONE); may be null
  _cstCondition Object;
  _cstCondition Change;
  // Option entries from lpOpt on. File tables clamp NumOpt to the entries stored from lpOpt, so
  // a reader may take NumOpt entries as they stand.
  int8_t NumOpt;
  const _cstOption* lpOpt;  // null: no options
};

// One rule file's table. Owns its condition and rule records.
struct _cstTable {
  int32_t NumConditionGroup;
  int32_t NumConditionItem[kCstGroupMax];
  std::unique_ptr<_cstCondition> Condition[kCstGroupMax][kCstGroupItemMax];
  int32_t NumCondition2nd;
  int32_t NumStep[kCstStepListMax];
  int32_t Condition2nd[kCstStepListMax][kCstStepMax];  // zero beyond what the file gives
  int32_t NumRecord;
  std::unique_ptr<_cstRecord> Record[kCstRuleMax];  // empty: a rule that failed to load
  int32_t RecordSource[kCstRuleMax];  // the rule's position in the file's "CST" array
  int32_t NumOption;
  _cstOption Option[kCstOptionMax];
};

// ---- walking rules: first empty slot, a MAIN_OPERATOR_MIN record or the 200th slot ends it

// The rule at a walk position of a file table; null where the walk has ended.
const _cstRecord* CstTableWalkRule(const _cstTable* table, int32_t index);
// The same over a compiled-in table (its end marker ends the walk).
const _cstRecord* CstSolidWalkRule(const _cstRecord* table, int32_t index);

// ---- the rule files

// The rule set of this plug-in (CST file, under the plug-in name) or "PrinterInfoPDE" (UICST
// file), retained; null when the file or the key is missing.
cf::Ref<cf::Object> PDECoreCreateCustomDictionaryArgument(ZTSession* session, bool isUI);
// Builds one file's table into the core context. 0 (also without a file or rule set), or -50 for
// a malformed rule set: both tables are released and the requested slot gets an empty table
// holding only an end marker.
[[nodiscard]] int32_t PDECoreCreateCSTHelpTableArgument(ZTSession* session, bool isUI);
// Reads the "CST" rules of a rule set into the table of the slot selected by isUI. 0 or -50.
int32_t iCreateCstTableArgument(const cf::Object* ruleSet, ZTSession* session, bool isUI);
// A UICST rule is used when its "Plugin" is empty or names this plug-in (case-blind).
bool bIsUsingCSTUIItemDict(const cf::Object* rule, ZTSession* session);
// CstTableUIView when isUI, else CstTable; null when not built. Borrowed.
_cstTable* PDECoreGetCSTHelpTablePtrArgument(ZTSession* session, bool isUI);
// Releases both tables. 0.
int32_t PDECoreDeleteCSTHelpTableArgument(ZTSession* session);

// ---- loading without a core context (the probe tool, fuzzing)

// Where loading stopped or what it dropped, for a driver developer reading a rule file.
struct CstLoadNote {
  std::string place;  // e.g. "CST[3]", "CONDITIONS[0][2]"
  std::string text;
};

// Builds a table from a rule set; for the UICST file (isUI) only the rules for pluginName are
// used. Returns 0 and the table, or -50 and the fall-back empty table. Notes receive every
// dropped or clamped element when given.
// With a PPD, a rule that sets an item number the option's menu does not have (M_OPE_VRCHG with
// IDENT_EVENT and a FeatureValue above the option's choice count) is refused: it stays in its
// slot with no instruction, so it never acts and the walk goes on past it.
int32_t CstTableCreateFromRuleSet(const cf::Object* ruleSet, const cf::String* pluginName, bool isUI,
                                  std::unique_ptr<_cstTable>* table, std::vector<CstLoadNote>* notes = nullptr,
                                  ppd_file_t* ppd = nullptr);
// An empty table whose first rule is the end marker.
std::unique_ptr<_cstTable> CstTableCreateEmpty();

// ---- conditional item arrays

inline constexpr int32_t kCstItemTextBytes = 256;  // NUL included

struct CstItemCondition {
  char name[kCstItemTextBytes];    // ASCII; empty when the text was not ASCII or too long
  int32_t operation;               // opcode (exact-case names), 0 outside the vocabulary
  int32_t value;                   // -1 selects the string comparison
  char string[kCstItemTextBytes];  // ASCII, as name
};

struct CstItem {
  int32_t value = 0;
  cf::Ref<cf::String> string;
  std::vector<CstItemCondition> conditions;
  std::vector<int32_t> steps;
};

// Reads an item array (see MyCSTItemConditionsArrayGetTrayIndex). Not an array: false.
bool CstItemsRead(const cf::Object* array, std::vector<CstItem>* items);
