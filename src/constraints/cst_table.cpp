// Loading the rule files into tables, walking rules, reading conditional item arrays.
#include "constraints/cst_table.h"

#include <cstring>
#include <new>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "core/core_context.h"
#include "diag/cf_helpers.h"
#include "ppd/ppd_lookup.h"
#include "printcore/cups_ppd.h"

// Turns parsed rule files into fixed-size constraint tables, hands out their rules one by one, and
// reads conditional item arrays into plain structs. A Loader fills one table in a set order:
// condition groups, step lists and options come first, because each rule then stores pointers into
// them and clamps its option count to what was stored. A session's context owns up to two tables,
// one per value of isUI, and the build, reload, lookup and delete functions all work on those two
// slots. Opcode names are turned into numbers through the array below, both for rule files and for
// item arrays.
const char* const kIDENTIFYERS1M[kCstOpcodeCount] = {
    "IDENTIFIER_MIN",
    "IDENT_RPD",
    "IDENT_LPD",
    "IDENT_AND",
    "IDENT_OR",
    "IDENT_EQU",
    "IDENT_NEQU",
    "IDENT_EVENT",
    "IDENT_INVALID",
    "IDENT_COPY",
    "IDENT_GRT",
    "IDENT_LST",
    "IDENT_GRTEQ",
    "IDENT_GRTEQ2",
    "IDENT_LSTEQ",
    "IDENT_LSTEQ2",
    "IDENT_PUSH",
    "IDENT_POP",
    "IDENT_NOT",
    "IDENT_EMPTY",
    "IDENT_NONE",
    "IDENTIFIER_MAX",
    "MAIN_OPERATOR_MIN",
    "M_OPE_ABSTRACTION_CONDITION",
    "M_OPE_ABSTRACTION_TARGET",
    "M_OPE_VRCHG",
    "M_OPE_DPICO",
    "M_OPE_ICON",
    "M_OPE_HINT",
    "MAIN_OPERATOR_MAX",
    "OPTION_OPERATOR_MIN",
    "O_OPE_GOUT",
    "O_OPE_CHMSG",
    "O_OPE_ERMSG",
    "O_OPE_TLC",
    "O_OPE_HINT",
    "kPDE_CONTROLTYPE_UNKNOWN",
    "kPDE_CONTROLTYPE_GROUP",
    "kPDE_CONTROLTYPE_TEXT",
    "kPDE_CONTROLTYPE_MENU",
    "kPDE_CONTROLTYPE_CHKBX",
    "kPDE_CONTROLTYPE_RADIO",
    "kPDE_CONTROLTYPE_EDIT",
    "kPDE_CONTROLTYPE_BUTTON",
    "kPDE_CONTROLTYPE_MAX",
};
// Ties the length of the name list to the opcode enum. The order is not checked: a name's position
// plus IDENTIFIER_MIN is its opcode, so a new opcode must go at the same place in both.
static_assert(kPDE_CONTROLTYPE_MAX == IDENTIFIER_MIN + kCstOpcodeCount - 1);

namespace {

// Folds only A to Z, so the outcome does not depend on the locale and bytes above 127 must match
// exactly.
bool asciiEqualsIgnoreCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The position of the match gives the opcode: "IDENT_AND" is at index 3, so it yields
// IDENTIFIER_MIN + 3. 0 means no match, and callers rely on that to tell a name from other text.
int32_t opcodeFromText(const std::string& text, bool caseSensitive) {
  for (int32_t i = 0; i < kCstOpcodeCount; ++i) {
    bool same = caseSensitive ? text == kIDENTIFYERS1M[i] : asciiEqualsIgnoreCase(text, kIDENTIFYERS1M[i]);
    if (same) return IDENTIFIER_MIN + i;
  }
  return 0;
}

// Leading decimal integer with an optional minus sign; 0 without digits.
int32_t leadingInteger(const std::string& text) { return str2num(text.c_str()); }

int32_t number32(const cf::Number* n) { return n->int32Value(); }
// Keeps the low byte and reads it as signed, so larger file values wrap: 300 becomes 44 and 200
// becomes -56.
int8_t number8(const cf::Number* n) { return static_cast<int8_t>(static_cast<uint8_t>(n->int64Value() & 0xFF)); }

// Fills a table it does not own; the table and the notes vector must outlive it. Rules point into
// the table's own arrays, so the table has to stay at one address once rules() has run. Moving the
// unique_ptr that holds it is fine, copying the table's contents elsewhere is not.
class Loader {
 public:
  Loader(_cstTable* table, std::vector<CstLoadNote>* notes) : t_(table), notes_(notes) {}

  // For a table whose options were read before: entries the rules may reach.
  void setStoredOptions(int32_t n) { stored_ = n; }

  void note(std::string place, std::string text) {
    // Without a notes vector the messages are dropped; loading itself goes on the same way.
    if (notes_) notes_->push_back({std::move(place), std::move(text)});
  }

  // A string into a fixed field; text that does not fit leaves the field empty.
  void copyText(char (&field)[kCstFieldBytes], const cf::String* s, const std::string& place) {
    std::memset(field, 0, sizeof field);
    if (!s) return;
    const std::string& u = s->utf8();
    // The comparison is >= so that one zeroed byte remains as terminator: 63 bytes fit in a
    // 64-byte field, 64 do not.
    if (u.size() >= sizeof field) {
      note(place, "text longer than 63 bytes stored empty");
      return;
    }
    std::memcpy(field, u.data(), u.size());
  }

  // An opcode name or "": true with the value; false for a name outside the vocabulary.
  static bool opcodeField(const cf::String* s, int32_t* out) {
    // The string must not be null; callers test that first. Empty text has to be handled before
    // the search, since 0 from the search means an unknown name.
    if (s->empty()) {
      *out = 0;
      return true;
    }
    *out = opcodeFromText(s->utf8(), false);
    return *out != 0;
  }

  // Returns false, which fails the whole table, only when there is no usable list of groups.
  // Damage inside a group costs that group or ends the reading, and the load still goes on.
  bool conditions(const cf::Object* value) {
    auto* groups = cf::dyn<cf::Array>(value);
    if (!groups || groups->count() == 0) {
      note("CONDITIONS", "missing, not an array or empty");
      return false;
    }
    int64_t n = groups->count();
    if (n > kCstGroupMax) note("CONDITIONS", "more than 200 groups: the rest ignored");
    // Set before the groups are read, so groups that turn out bad are still counted and keep their
    // index. Rules refer to groups by that index.
    t_->NumConditionGroup = static_cast<int32_t>(n < kCstGroupMax ? n : kCstGroupMax);
    for (int32_t g = 0; g < t_->NumConditionGroup; ++g) {
      std::string gplace = "CONDITIONS[" + std::to_string(g) + "]";
      auto* items = cf::dyn<cf::Array>(groups->at(g));
      if (!items || items->count() == 0) {
        note(gplace, "not an array or empty: group left empty");
        continue;
      }
      int64_t m = items->count();
      if (m > kCstGroupItemMax) note(gplace, "more than 100 items: the rest ignored");
      t_->NumConditionItem[g] = static_cast<int32_t>(m < kCstGroupItemMax ? m : kCstGroupItemMax);
      for (int32_t i = 0; i < t_->NumConditionItem[g]; ++i) {
        std::string place = gplace + "[" + std::to_string(i) + "]";
        auto* item = cf::dyn<cf::Dictionary>(items->at(i));
        if (!item) {
          note(place, "not a dictionary: group emptied");
          // Conditions read so far are thrown away too, so a rule never sees a half-read group.
          // The count becomes 0 and the first pointer null.
          emptyGroup(g);
          break;
        }
        auto* featureItem = item->getAs<cf::String>("FeatureItem");
        auto* featureName = item->getAs<cf::String>("FeatureName");
        if (!featureItem || !featureName) {
          note(place, "no string FeatureItem or FeatureName: reading of CONDITIONS ends here");
          // Conditions before this one stay: a fault at item 3 leaves items 0 to 2 and a count of
          // 3. Groups after this one keep a count of 0.
          t_->NumConditionItem[g] = i;
          return true;
        }
        auto* featureValue = item->getAs<cf::Number>("FeatureValue");
        auto* nextOp = item->getAs<cf::String>("wNextOp");
        int32_t op = 0;
        if (!featureValue || !nextOp || !opcodeField(nextOp, &op)) {
          note(place, "no number FeatureValue or no known wNextOp: group emptied");
          emptyGroup(g);
          break;
        }
        auto record = std::unique_ptr<_cstCondition>(new (std::nothrow) _cstCondition{});
        if (!record) {
          emptyGroup(g);
          break;
        }
        copyText(record->FeatureItem, featureItem, place + ".FeatureItem");
        copyText(record->FeatureName, featureName, place + ".FeatureName");
        record->FeatureValue = number32(featureValue);
        record->wNextOp = op;
        t_->Condition[g][i] = std::move(record);
      }
    }
    return true;
  }

  // Works like conditions(): false only when there is no list at all. Each list keeps its index
  // even when it is left empty, because rules name lists by number.
  bool steps(const cf::Object* value) {
    auto* lists = cf::dyn<cf::Array>(value);
    if (!lists || lists->count() == 0) {
      note("CONDITIONS2ND", "missing, not an array or empty");
      return false;
    }
    int64_t n = lists->count();
    if (n > kCstStepListMax) note("CONDITIONS2ND", "more than 200 lists: the rest ignored");
    t_->NumCondition2nd = static_cast<int32_t>(n < kCstStepListMax ? n : kCstStepListMax);
    for (int32_t l = 0; l < t_->NumCondition2nd; ++l) {
      std::string lplace = "CONDITIONS2ND[" + std::to_string(l) + "]";
      auto* list = cf::dyn<cf::Array>(lists->at(l));
      if (!list || list->count() == 0) {
        note(lplace, "not an array or empty: list left empty");
        continue;
      }
      int64_t m = list->count();
      if (m > kCstStepMax) note(lplace, "more than 400 steps: the rest ignored");
      t_->NumStep[l] = static_cast<int32_t>(m < kCstStepMax ? m : kCstStepMax);
      for (int32_t i = 0; i < t_->NumStep[l]; ++i) {
        auto* s = cf::dyn<cf::String>(list->at(i));
        if (!s) {
          note(lplace + "[" + std::to_string(i) + "]", "not a string: list ends here");
          // The steps from here on keep the 0 the new table was created with, and NumStep still
          // counts them.
          break;
        }
        t_->Condition2nd[l][i] = fileStep(s);
      }
    }
    return true;
  }

  // An opcode name (any case), "" as 0, or a leading decimal integer of at most 31 bytes.
  static int32_t fileStep(const cf::String* s) {
    if (s->empty()) return 0;
    // Names are tried before numbers. For example "ident_or" gives IDENT_OR, "12" gives 12, and
    // text that is neither gives 0.
    if (int32_t op = opcodeFromText(s->utf8(), false)) return op;
    if (s->utf8().size() > 31) return 0;
    return leadingInteger(s->utf8());
  }

  void options(const cf::Object* value) {
    auto* entries = cf::dyn<cf::Array>(value);
    if (!entries || entries->count() == 0) {
      // Without options in the file, entry 0 gets a default so that lpOpt 0 has something to point
      // at. NumOption stays 0 in this case; iCreateCstTableArgument depends on that when it works
      // out the stored count again.
      t_->Option[0] = {O_OPE_GOUT, 0};
      stored_ = 1;
      return;
    }
    int64_t n = entries->count();
    if (n > kCstOptionMax) note("OPTION", "more than 10 entries: the rest ignored");
    t_->NumOption = static_cast<int32_t>(n < kCstOptionMax ? n : kCstOptionMax);
    for (int32_t i = 0; i < t_->NumOption; ++i) {
      auto* entry = cf::dyn<cf::Dictionary>(entries->at(i));
      auto* instruction = entry ? entry->getAs<cf::String>("instruction") : nullptr;
      auto* id = entry ? entry->getAs<cf::Number>("id") : nullptr;
      int32_t op = 0;
      if (!instruction || !id || !opcodeField(instruction, &op)) {
        note("OPTION[" + std::to_string(i) + "]", "no known instruction or no number id: dropped");
        continue;
      }
      // stored_ moves only for accepted entries, so they lie side by side from 0. With the second
      // of three entries dropped, the third lands in Option[1] and stored_ ends at 2 while
      // NumOption is 3.
      t_->Option[stored_++] = {op, number32(id)};
    }
  }

  // Reads the "Change" or "Object" half of a rule. On false, out may already hold a new wNextOp,
  // so the caller has to discard the record, as rule() does.
  bool part(const cf::Dictionary* rule, const char* key, _cstCondition* out, const std::string& place) {
    auto* d = rule->getAs<cf::Dictionary>(key);
    if (!d) return false;
    auto* featureItem = d->getAs<cf::String>("FeatureItem");
    auto* featureName = d->getAs<cf::String>("FeatureName");
    auto* featureValue = d->getAs<cf::Number>("FeatureValue");
    auto* nextOp = d->getAs<cf::String>("wNextOp");
    if (!featureItem || !featureName || !featureValue || !nextOp || !opcodeField(nextOp, &out->wNextOp)) return false;
    copyText(out->FeatureItem, featureItem, place + "." + key + ".FeatureItem");
    copyText(out->FeatureName, featureName, place + "." + key + ".FeatureName");
    out->FeatureValue = number32(featureValue);
    return true;
  }

  // Needs the conditions and options to be loaded already, as it takes pointers to the first and
  // clamps by the count of the second. Null means the rule was dropped or memory ran out.
  std::unique_ptr<_cstRecord> rule(const cf::Dictionary* d, const std::string& place) {
    auto r = std::unique_ptr<_cstRecord>(new (std::nothrow) _cstRecord{});
    if (!r) return nullptr;
    auto* instruction = d->getAs<cf::String>("instruction");
    auto* step2nd = d->getAs<cf::Number>("iStepOfCondition2nd");
    auto* lpCondition = d->getAs<cf::Number>("lpCondition");
    auto* lpCondition2nd = d->getAs<cf::Number>("lpCondition2nd");
    auto* lpOpt = d->getAs<cf::Number>("lpOpt");
    auto* numCondition = d->getAs<cf::Number>("NumCondition");
    auto* numOpt = d->getAs<cf::Number>("NumOpt");
    // lpOpt is the one key read above that may be missing; the rule then simply has no options.
    if (!part(d, "Change", &r->Change, place) || !instruction || !opcodeField(instruction, &r->instruction) ||
        !step2nd || !lpCondition || !lpCondition2nd || !numCondition || !numOpt ||
        !part(d, "Object", &r->Object, place)) {
      note(place, "a required key is missing, of the wrong type or names an unknown opcode: rule dropped");
      return nullptr;
    }
    r->iStepOfCondition2nd = number32(step2nd);
    r->lpCondition = number32(lpCondition);
    r->NumCondition = number8(numCondition);
    // Borrows the group's first condition from the table. The pointer is null for an index out of
    // range and also for a group that was emptied.
    if (r->lpCondition >= 0 && r->lpCondition < kCstGroupMax)
      r->conditions = t_->Condition[r->lpCondition][0].get();
    else
      note(place, "lpCondition outside 0..199: the rule never holds");
    int32_t list = number32(lpCondition2nd);
    if (list >= 0 && list < kCstStepListMax)
      r->lpCondition2nd = t_->Condition2nd[list];
    else
      note(place, "lpCondition2nd outside 0..199: the rule never holds");
    int32_t numOptions = number8(numOpt);
    if (lpOpt) {
      int32_t first = number32(lpOpt);
      if (first >= 0 && first < kCstOptionMax) {
        r->lpOpt = &t_->Option[first];
        // Cuts the option count so that a reader starting at lpOpt stays within the stored
        // entries. With 3 stored, first 2 and NumOpt 5, one is available and NumOpt becomes 1;
        // with first 4, available is -1 and NumOpt becomes 0.
        int32_t available = stored_ - first;
        if (numOptions > available) numOptions = available > 0 ? available : 0;
      } else {
        note(place, "lpOpt outside 0..9: the rule has no options");
        numOptions = 0;
      }
    } else {
      numOptions = 0;
    }
    r->NumOpt = static_cast<int8_t>(numOptions);
    return r;
  }

  // Skipped rules take no slot, but dropped ones do, and their record stays null. If entry 0 is
  // for another plug-in, entry 1 is broken and entry 2 is good, slot 0 is null, slot 1 holds entry
  // 2 and NumRecord is 2. CstTableWalkRule stops at a null record, so a dropped rule also hides
  // the ones after it.
  bool rules(const cf::Object* value, const cf::String* pluginName, bool isUI) {
    auto* list = cf::dyn<cf::Array>(value);
    if (!list || list->count() == 0) {
      note("CST", "missing, not an array or empty");
      return false;
    }
    // The limit counts entries of the file, before the plug-in filter. An entry past the first 200
    // is not looked at even when earlier ones were skipped.
    int64_t n = list->count() < kCstRuleMax ? list->count() : kCstRuleMax;
    if (list->count() > kCstRuleMax) note("CST", "more than 200 rules: the rest ignored");
    int32_t slot = 0;
    for (int64_t i = 0; i < n; ++i) {
      std::string place = "CST[" + std::to_string(i) + "]";
      cf::Object* element = list->at(i);
      if (isUI && !usedBy(element, pluginName)) {
        note(place, "not for this plug-in: skipped");
        continue;
      }
      auto* d = cf::dyn<cf::Dictionary>(element);
      if (d) t_->Record[slot] = rule(d, place);
      else note(place, "not a dictionary: rule dropped");
      // Records which file entry the slot came from, since skipping makes slot and file index
      // drift apart.
      t_->RecordSource[slot] = static_cast<int32_t>(i);
      if (t_->Record[slot]) refuseOutOfRange(t_->Record[slot].get(), place);
      ++slot;
    }
    t_->NumRecord = slot;
    return true;
  }

  // An empty "Plugin" means every plug-in, a missing one means none. With a null pluginName, only
  // rules with an empty "Plugin" match.
  static bool usedBy(const cf::Object* element, const cf::String* pluginName) {
    auto* d = cf::dyn<cf::Dictionary>(element);
    auto* plugin = d ? d->getAs<cf::String>("Plugin") : nullptr;
    if (!plugin) return false;
    if (plugin->empty()) return true;
    return pluginName && plugin->compareCaseInsensitive(*pluginName) == 0;
  }

  // Optional and borrowed. While it is null, refuseOutOfRange lets every rule pass.
  void setPPD(ppd_file_t* ppd) { ppd_ = ppd; }

 private:
  // A value change to an item the option's menu does not have would deselect the menu while the
  // ticket keeps the old value.
  void refuseOutOfRange(_cstRecord* r, const std::string& place) {
    if (!ppd_ || r->instruction != M_OPE_VRCHG || r->Object.wNextOp != IDENT_EVENT || r->Object.FeatureValue < 0)
      return;
    ppd_option_t* o = ppdFindOption(ppd_, r->Object.FeatureName);
    // A value equal to the number of choices is accepted: an option with 4 choices allows 0 to 4
    // and refuses 5. Options the PPD does not know are not checked.
    if (!o || r->Object.FeatureValue <= o->num_choices) return;
    note(place, "FeatureValue " + std::to_string(r->Object.FeatureValue) + " is outside the " +
                    std::to_string(o->num_choices) + " items of " + r->Object.FeatureName + ": rule refused");
    // Clears the opcode instead of dropping the record. A null record would end CstTableWalkRule
    // here and cut off the rules behind it.
    r->instruction = 0;
  }

  void emptyGroup(int32_t g) {
    for (auto& c : t_->Condition[g]) c.reset();
    t_->NumConditionItem[g] = 0;
  }

  _cstTable* t_;
  std::vector<CstLoadNote>* notes_;
  int32_t stored_ = 0;  // option entries stored
  ppd_file_t* ppd_ = nullptr;
};

// Returns a reference to the context's pointer, so callers can replace the table as well as read
// it. The context must not be null.
_cstTable*& slotOf(PDECoreContext* context, bool isUI) { return isUI ? context->CstTableUIView : context->CstTable; }

}  // namespace

int32_t CstOpcodeFromName(const cf::String* name, bool caseSensitive) {
  return name ? opcodeFromText(name->utf8(), caseSensitive) : 0;
}

// The reverse of CstOpcodeFromName: IDENTIFIER_MIN + 3 gives "IDENT_AND". Numbers outside the
// list, including plain step numbers that fall outside it, give null.
const char* CstOpcodeName(int32_t opcode) {
  if (opcode < IDENTIFIER_MIN || opcode > kPDE_CONTROLTYPE_MAX) return nullptr;
  return kIDENTIFYERS1M[opcode - IDENTIFIER_MIN];
}

// A rule can be reached only if every slot before it is filled and none holds the
// MAIN_OPERATOR_MIN end marker. That lets callers count up from 0 until they get null. The record
// still belongs to the table.
const _cstRecord* CstTableWalkRule(const _cstTable* table, int32_t index) {
  if (!table || index < 0 || index >= kCstRuleMax) return nullptr;
  for (int32_t i = 0; i <= index; ++i) {
    const _cstRecord* r = table->Record[i].get();
    if (!r || r->instruction == MAIN_OPERATOR_MIN) return nullptr;
  }
  return table->Record[index].get();
}

// The same walk over a compiled-in array, which has no null slots. The array must hold an end
// marker or at least index + 1 records, otherwise the loop reads past its end.
const _cstRecord* CstSolidWalkRule(const _cstRecord* table, int32_t index) {
  if (!table || index < 0 || index >= kCstRuleMax) return nullptr;
  for (int32_t i = 0; i <= index; ++i)
    if (table[i].instruction == MAIN_OPERATOR_MIN) return nullptr;
  return &table[index];
}

// Gives a valid table whose first record is the end marker, so a walk ends at index 0 and readers
// need no special case for a failed load. Null when memory runs out.
std::unique_ptr<_cstTable> CstTableCreateEmpty() {
  auto table = std::unique_ptr<_cstTable>(new (std::nothrow) _cstTable{});
  if (!table) return nullptr;
  auto marker = std::unique_ptr<_cstRecord>(new (std::nothrow) _cstRecord{});
  if (!marker) return nullptr;
  marker->instruction = MAIN_OPERATOR_MIN;
  marker->Object.wNextOp = IDENT_NONE;
  marker->Change.wNextOp = IDENT_NONE;
  table->Record[0] = std::move(marker);
  return table;
}

// The status alone does not tell whether there is a table. A malformed rule set gives -50 together
// with an empty table, while running out of memory for the table gives 0 and leaves *out null, so
// callers must test both.
int32_t CstTableCreateFromRuleSet(const cf::Object* ruleSet, const cf::String* pluginName, bool isUI,
                                  std::unique_ptr<_cstTable>* out, std::vector<CstLoadNote>* notes,
                                  ppd_file_t* ppd) {
  if (!out) return -50;
  out->reset();
  auto* d = cf::dyn<cf::Dictionary>(ruleSet);
  auto table = std::unique_ptr<_cstTable>(new (std::nothrow) _cstTable{});
  if (!table) return 0;
  Loader loader(table.get(), notes);
  loader.setPPD(ppd);
  bool ok = d != nullptr;
  if (!ok) loader.note("rule set", "not a dictionary");
  // Each step runs only if the one before succeeded. options() cannot fail, as it falls back to a
  // default, but it has to come before rules().
  ok = ok && loader.conditions(d->get("CONDITIONS"));
  ok = ok && loader.steps(d->get("CONDITIONS2ND"));
  if (ok) loader.options(d->get("OPTION"));
  ok = ok && loader.rules(d->get("CST"), pluginName, isUI);
  if (!ok) {
    *out = CstTableCreateEmpty();
    return -50;
  }
  *out = std::move(table);
  return 0;
}

cf::Ref<cf::Object> PDECoreCreateCustomDictionaryArgument(ZTSession* session, bool isUI) {
  PDECoreContext* context = PDECoreGetContextArgument(session);
  cf::Ref<cf::String> path = isUI ? PDECoreCopyUICSTPlistPathString() : PDECoreCopyCSTPlistPathString();
  cf::Ref<cf::MutableDictionary> root = MyPListCreateDictionaryMutableFromPath(PDECoreResolvePath(path.get()));
  if (!root) return nullptr;
  // The UI file keeps one rule set for all plug-ins, which Loader::rules filters by "Plugin"
  // later. The other file has a rule set per plug-in name, so there a missing name means no rules.
  if (isUI) return cf::Ref<cf::Object>(root->get("PrinterInfoPDE"));
  if (!context || !context->pluginName) return nullptr;
  return cf::Ref<cf::Object>(root->get(context->pluginName.get()));
}

// Without a context or a rule set it returns 0 and leaves any existing table alone. Otherwise the
// old table is freed, so pointers taken earlier from PDECoreGetCSTHelpTablePtrArgument must not be
// used afterwards.
int32_t PDECoreCreateCSTHelpTableArgument(ZTSession* session, bool isUI) {
  PDECoreContext* context = PDECoreGetContextArgument(session);
  if (!context) return 0;
  cf::Ref<cf::Object> ruleSet = PDECoreCreateCustomDictionaryArgument(session, isUI);
  if (!ruleSet) return 0;
  std::unique_ptr<_cstTable> table;
  ppd_file_t* ppd = nullptr;
  // The PPD serves only the range check on value changes, so the load goes on without it.
  if (GetPPDReference(session, &ppd) != 0) ppd = nullptr;
  int32_t status = CstTableCreateFromRuleSet(ruleSet.get(), context->pluginName.get(), isUI, &table, nullptr, ppd);
  // A bad rule set removes both tables of the session, not just the one isUI selects. The empty
  // table from the failed load is then stored in the selected slot.
  if (status != 0) (void)PDECoreDeleteCSTHelpTableArgument(session);
  if (!table) return status;
  // A table built again replaces the one before instead of leaving it unreachable.
  delete slotOf(context, isUI);
  slotOf(context, isUI) = table.release();
  return status;
}

// Reads only the "CST" rules again and keeps the conditions, step lists and options the table
// already has, so the new rules' indexes refer to those. The table object stays the same, but
// pointers to its old records die.
int32_t iCreateCstTableArgument(const cf::Object* ruleSet, ZTSession* session, bool isUI) {
  PDECoreContext* context = PDECoreGetContextArgument(session);
  auto* d = cf::dyn<cf::Dictionary>(ruleSet);
  if (!context || !d) return -50;
  _cstTable*& slot = slotOf(context, isUI);
  if (!slot) {
    slot = new (std::nothrow) _cstTable{};
    if (!slot) return 0;
  }
  // rules() writes only the slots it fills, so a shorter new list would otherwise leave old rules
  // behind it.
  for (auto& r : slot->Record) r.reset();
  slot->NumRecord = 0;
  Loader loader(slot, nullptr);
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) == 0) loader.setPPD(ppd);
  // A NumOption of 0 can still mean one stored entry, the default that options() puts in
  // Option[0]. Its nonzero instruction tells that case from a table just created, where the count
  // is 0.
  loader.setStoredOptions(slot->NumOption > 0 ? slot->NumOption : (slot->Option[0].instruction ? 1 : 0));
  return loader.rules(d->get("CST"), context->pluginName.get(), isUI) ? 0 : -50;
}

bool bIsUsingCSTUIItemDict(const cf::Object* rule, ZTSession* session) {
  PDECoreContext* context = PDECoreGetContextArgument(session);
  return Loader::usedBy(rule, context ? context->pluginName.get() : nullptr);
}

// The table still belongs to the context. Null without a context or before a table was built.
_cstTable* PDECoreGetCSTHelpTablePtrArgument(ZTSession* session, bool isUI) {
  PDECoreContext* context = PDECoreGetContextArgument(session);
  return context ? slotOf(context, isUI) : nullptr;
}

// Frees the tables for both values of isUI. The pointers are cleared, so calling it again does no
// harm.
int32_t PDECoreDeleteCSTHelpTableArgument(ZTSession* session) {
  PDECoreContext* context = PDECoreGetContextArgument(session);
  if (!context) return 0;
  delete context->CstTable;
  delete context->CstTableUIView;
  context->CstTable = nullptr;
  context->CstTableUIView = nullptr;
  return 0;
}

// ---- conditional item arrays

namespace {

// ASCII text of at most 255 bytes; anything else stores empty, as a failed conversion does.
void copyAscii(char (&field)[kCstItemTextBytes], const cf::String* s) {
  std::memset(field, 0, sizeof field);
  if (!s) return;
  const std::string& u = s->utf8();
  if (u.size() >= sizeof field) return;
  // The whole text is checked before anything is copied, so one non-ASCII byte leaves the field
  // empty, not cut short.
  for (unsigned char c : u)
    if (c >= 0x80) return;
  std::memcpy(field, u.data(), u.size());
}

}  // namespace

// Returns true for any array, even one with broken elements, and a null items asks only that
// question. Opcode names must match in exact case here, unlike in the rule files.
bool CstItemsRead(const cf::Object* value, std::vector<CstItem>* items) {
  auto* array = cf::dyn<cf::Array>(value);
  if (!array) return false;
  if (!items) return true;
  items->clear();
  // Sized up front, so an item has the same index as its array element even when reading stops
  // early.
  items->resize(static_cast<size_t>(array->count()));
  for (int64_t i = 0; i < array->count(); ++i) {
    auto* d = cf::dyn<cf::Dictionary>(array->at(i));
    if (!d) break;  // this item and the later ones keep no conditions and no steps
    CstItem& item = (*items)[static_cast<size_t>(i)];
    auto* conditions = d->getAs<cf::Array>("Conditions");
    // Without "Conditions" the item's value and string are not read either, though its steps below
    // still are.
    if (conditions) {
      if (auto* v = d->getAs<cf::Number>("Value")) item.value = v->int32Value();
      if (auto* s = d->getAs<cf::String>("STRING")) item.string = cf::str(s->utf8());
      // Sized before reading, so each condition keeps its position from the file.
      item.conditions.resize(static_cast<size_t>(conditions->count()));
      for (int64_t c = 0; c < conditions->count(); ++c) {
        auto* cd = cf::dyn<cf::Dictionary>(conditions->at(c));
        if (!cd) break;  // the rest stay empty conditions that never hold
        CstItemCondition& cond = item.conditions[static_cast<size_t>(c)];
        copyAscii(cond.name, cd->getAs<cf::String>("Name"));
        auto* op = cd->getAs<cf::String>("Operation");
        cond.operation = op ? opcodeFromText(op->utf8(), true) : 0;
        auto* v = cd->getAs<cf::Number>("Value");
        cond.value = v ? v->int32Value() : 0;
        copyAscii(cond.string, cd->getAs<cf::String>("STRING"));
      }
    }
    if (auto* steps = d->getAs<cf::Array>("Conditions2nd")) {
      for (int64_t s = 0; s < steps->count(); ++s) {
        auto* text = cf::dyn<cf::String>(steps->at(s));
        if (!text) break;
        int32_t op = opcodeFromText(text->utf8(), true);
        // "IDENT_AND" is stored as its opcode and "1" as 1. "ident_and" fails the exact match, has
        // no leading digits and becomes 0.
        item.steps.push_back(op ? op : leadingInteger(text->utf8()));
      }
    }
  }
  return true;
}
