// The PPD pass of the constraint update, over the pane's rows indexed by option: every side
// that holds greys out what the other side names in the control showing it, moves that control
// off it, or, when the pane does not show the option, moves the option in the ticket.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/constraint_explain.h"
#include "constraints/constraint_helpers.h"
#include "constraints/cst_condition.h"
#include "constraints/ppd_constraint_index.h"
#include "constraints/ppd_constraints.h"
#include "controls/control_enable.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "printcore/print_settings.h"
#include "store/print_settings.h"
#include "store/ticket.h"
#include "ui/control.h"

using cst_detail::convertedKeyword;
using Side = PPDConstraintIndex::Side;

namespace {

bool isChoiceControl(uint32_t kind) {
  return kind == kCtlKindPopupButton || kind == kCtlKindRadioGroup || kind == kCtlKindDataBrowser;
}

struct Items {
  bool built = false;
  bool converted = false;
  const cf::String* key = nullptr;             // the control's key they were built for
  std::vector<std::string> keywords;           // item i + 1
  std::vector<std::vector<int32_t>> byChoice;  // interned choice -> items (zero-based)
  std::vector<int32_t> nonNeutral;
};

// What does not change from one pass over a pane to the next: which control shows each option,
// its key-table row, its class, its items by choice, whether the option's values are converted.
// Valid for the same control table, key table, PPD and convert dictionary.
struct PaneShape : PPDConstraintIndex::PassMemory {
  const CTbl* table = nullptr;
  const PDEControlData* records = nullptr;
  int16_t count = 0;
  const KEYTABLE_UICST_PPD* keyTable = nullptr;
  int32_t keyCount = 0;
  const ppd_file_t* ppd = nullptr;
  const void* convert = nullptr;
  std::vector<PDEControlData*> controls;
  std::vector<Items> items;
  std::vector<int8_t> converted;  // -1 not asked yet
  std::vector<std::pair<bool, const KEYTABLE_UICST_PPD*>> keyRows;
  std::vector<std::pair<const ui::View*, const ui::Control*>> views;  // (the view, as a control)

  std::vector<const void*> recordKeys;  // each record's key and kind when mapped
  std::vector<uint32_t> recordKinds;

  bool fits(const CTbl* t, const KEYTABLE_UICST_PPD* k, int32_t kc, const ppd_file_t* p, const void* c) const {
    if (!t || table != t || records != t->records.get() || count != t->count || keyTable != k || keyCount != kc ||
        ppd != p || convert != c || recordKeys.size() != static_cast<size_t>(t->count))
      return false;
    // A table built again in the same place has other key strings.
    for (int16_t i = 0; i < t->count; ++i) {
      const PDEControlData* r = PDEControlDataGetByIndex(t, i);
      if (recordKeys[static_cast<size_t>(i)] != PDEControlDataKey(r) ||
          recordKinds[static_cast<size_t>(i)] != PDEControlDataKind(r))
        return false;
    }
    return true;
  }
};

const void* convertDictionary(ZTSession* session) {
  (void)CreateJobTicketConvertDictionary(session);
  return session && session->Context ? session->Context->mConvertDictionary.get() : nullptr;
}

// One PPD pass: current values are read once (at first need) and the choices of each control
// once, so a row costs two look-ups unless it acts. Over a pane's own index, what the last pass
// learnt about the pane is used again.
class PPDPass {
 public:
  PPDPass(const PPDConstraintIndex& index, ppd_file_t* ppd, ZTSession* session, CTbl* table,
          const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, _ticketCacheNode** cacheHead, int32_t* cacheCount,
          bool* changed, bool keep = false)
      : ix_(index), ppd_(ppd), session_(session), table_(table), keyTable_(keyTable), keyCount_(keyCount),
        cacheHead_(cacheHead), cacheCount_(cacheCount), changed_(changed), shape_(takeShape(keep)),
        controls_(shape_->controls), items_(shape_->items), converted_(shape_->converted),
        keyRows_(shape_->keyRows), views_(shape_->views) {
    size_t n = static_cast<size_t>(ix_.optionCount());
    values_.resize(n);
    live_.resize(n);
    if (controls_.size() != n) {
      controls_.assign(n, nullptr);
      items_.assign(n, Items{});
      converted_.assign(n, -1);
      keyRows_.assign(n, {false, nullptr});
      views_.assign(n, {nullptr, nullptr});
      mapControls();
    }
    reason_.source = ConstraintReason::Source::PPDConstraint;
  }
  ~PPDPass() {
    if (keep_) ix_.passMemory() = std::move(shape_);
  }
  PPDPass(const PPDPass&) = delete;
  PPDPass& operator=(const PPDPass&) = delete;

  // The second half of the only row, on the given control, its first half taken to hold.
  void constrainOne(PDEControlData* control) {
    const PPDConstraintIndex::Constraint& c = ix_.constraints()[0];
    controls_[static_cast<size_t>(c.side[1].option)] = control;
    assumeHolds_ = true;
    setReason(0);
    cst_detail::ReasonScope scope(&reason_, table_);
    constrain(control, c.side[1], c.side[0]);
  }

  void run() {
    const auto& constraints = ix_.constraints();
    for (int32_t k = 0; k < static_cast<int32_t>(constraints.size()); ++k) {
      const PPDConstraintIndex::Constraint& c = constraints[static_cast<size_t>(k)];
      // The row as written first; then the other way round, for a control showing option1.
      if (holds(c.side[0])) apply(k, c.side[1], c.side[0], true);
      if (controls_[static_cast<size_t>(c.side[0].option)] && holds(c.side[1])) apply(k, c.side[0], c.side[1], false);
    }
  }

 private:
  struct Value {
    bool read = false;
    bool present = false;
    bool nonNeutral = false;
    int32_t choice = -1;
  };

  // The last pass's shape when it fits this pane, else a new one.
  std::unique_ptr<PaneShape> takeShape(bool keep) {
    keep_ = keep && table_;
    const void* convert = convertDictionary(session_);
    if (keep_) {
      std::unique_ptr<PPDConstraintIndex::PassMemory>& kept = ix_.passMemory();
      if (auto* shape = dynamic_cast<PaneShape*>(kept.get());
          shape && shape->fits(table_, keyTable_, keyCount_, ppd_, convert)) {
        kept.release();
        return std::unique_ptr<PaneShape>(shape);
      }
    }
    auto shape = std::make_unique<PaneShape>();
    shape->table = table_;
    shape->records = table_ ? table_->records.get() : nullptr;
    shape->count = table_ ? table_->count : 0;
    shape->keyTable = keyTable_;
    shape->keyCount = keyCount_;
    shape->ppd = ppd_;
    shape->convert = convert;
    return shape;
  }

  void mapControls() {
    int16_t count = PDEControlDataTblGetCount(table_);
    shape_->recordKeys.clear();
    shape_->recordKinds.clear();
    for (int16_t i = 0; i < count; ++i) {
      PDEControlData* r = PDEControlDataGetByIndex(table_, i);
      cf::String* k = PDEControlDataKey(r);
      shape_->recordKeys.push_back(k);
      shape_->recordKinds.push_back(PDEControlDataKind(r));
      if (!k || PDEControlDataKind(r) == kCtlKindStaticText) continue;
      int32_t option = ix_.findOption(k->utf8());
      if (option >= 0 && !controls_[static_cast<size_t>(option)]) controls_[static_cast<size_t>(option)] = r;
    }
  }

  bool decide(const Value& v, int32_t choice) const {
    if (!v.present) return false;
    return choice >= 0 ? v.choice == choice : v.nonNeutral;
  }

  bool holds(const Side& side) { return decide(value(side.valueOption), side.valueChoice); }

  void setValue(Value& v, int32_t option, const std::string& text) {
    v.present = true;
    v.choice = ix_.findChoice(option, text);
    v.nonNeutral = !PPDConstraintIndex::isNeutralChoice(text);
  }

  // The option's value when the pass began: the pass's cache, else the ticket (else for
  // "PageSize" the document's paper), joining the cache; else the PPD's current choice. An option
  // the PPD lacks holds nothing.
  const Value& value(int32_t option) {
    Value& v = values_[static_cast<size_t>(option)];
    if (v.read) return v;
    v.read = true;
    const std::string& keyword = ix_.keyword(option);
    ppd_option_t* o = ppdFindOption(ppd_, keyword.c_str());
    if (!o || o->num_choices < 1) return v;
    const cf::String* key = ix_.key(option);
    cf::String* cached = nullptr;
    bool absent = false;
    if (cacheHead_ && cacheCount_) absent = cst_detail::checkTicketCache(cacheHead_, *cacheCount_, key, &cached);
    cf::Ref<cf::String> read(cached);
    if (!read) {
      read = cst_detail::ticketValue(session_, key);
      if (!read && keyword == "PageSize") {
        uint8_t owned = 0;
        read = GetPaperNameByStandardTicketArgument(&owned, session_);
      }
      if (read && cacheHead_ && cacheCount_)
        (void)(absent ? cst_detail::addTicketCacheNode(cacheHead_, cacheCount_, key, read.get())
                      : vAddTicketCache(cacheHead_, cacheCount_, key, read.get()));
    }
    if (read) {
      setValue(v, option, convertedKeyword(session_, key, read.get(), isConverted(option), true));
      return v;
    }
    setValue(v, option, currentPPDChoice(o));
    return v;
  }

  // The marked choice, else the default; for "Collate" the host's collate check box decides.
  std::string currentPPDChoice(ppd_option_t* o) {
    if (std::strcmp(o->keyword, "Collate") == 0) {
      bool collate = false;
      if (ZTPrintSettingsGetBoolean(PDECoreGetPrintSettingZTDictionary(session_), cf::str(pc::kPMCopyCollateKey).get(),
                                    &collate) == 0) {
        int32_t want = collate ? 1 : 0, at = 0;
        for (int i = 0; i < o->num_choices; ++i) {
          if (std::strcmp(o->choices[i].choice, kPPDCustomProfileChoice) == 0) continue;
          if (at++ == want) return o->choices[i].choice;
        }
      }
    }
    if (const ppd_choice_t* marked = ppdFindMarkedChoice(ppd_, o->keyword)) return marked->choice;
    return o->defchoice;
  }

  // The option's value now: the control showing it, else the ticket, else the PPD. Read again
  // only after the pass wrote something.
  Value liveValue(int32_t option) {
    auto& [epoch, cached] = live_[static_cast<size_t>(option)];
    if (epoch == epoch_ + 1) return cached;
    cached = readLive(option);
    epoch = epoch_ + 1;
    return cached;
  }

  Value readLive(int32_t option) {
    Value v;
    const std::string& keyword = ix_.keyword(option);
    const cf::String* key = ix_.key(option);
    bool keyConverted = isConverted(option);
    if (PDEControlData* control = controls_[static_cast<size_t>(option)]) {
      cf::Ref<cf::Object> current = PDEControlDataGetPPDValueString(control, false);
      if (auto* s = cf::dyn<cf::String>(current.get())) setValue(v, option, convertedKeyword(session_, key, s, keyConverted));
      return v;
    }
    ppd_option_t* o = ppdFindOption(ppd_, keyword.c_str());
    if (!o || o->num_choices < 1) return v;
    if (cf::Ref<cf::String> t = cst_detail::ticketValue(session_, key))
      setValue(v, option, convertedKeyword(session_, key, t.get(), keyConverted, true));
    else
      setValue(v, option, currentPPDChoice(o));
    return v;
  }

  // Whether the option's values go through the convert dictionary; asked once per pass.
  bool isConverted(int32_t option) {
    int8_t& c = converted_[static_cast<size_t>(option)];
    if (c < 0) c = MyTicketIsConvertedKey(session_, ix_.key(option)) ? 1 : 0;
    return c == 1;
  }

  bool liveHolds(const Side& side) { return assumeHolds_ || decide(liveValue(side.valueOption), side.valueChoice); }

  Items& items(int32_t option, PDEControlData* control) {
    Items& it = items_[static_cast<size_t>(option)];
    cf::String* key = PDEControlDataKey(control);
    if (it.built && it.key == key) return it;
    it = Items{};
    it.built = true;
    it.key = key;
    it.byChoice.resize(ix_.choices(option).size());
    ppd_option_t* o = key ? ppdFindOption(ppd_, key->utf8().substr(0, 40).c_str()) : nullptr;
    if (!o) return it;
    it.converted = MyTicketIsConvertedKey(session_, key);
    for (int i = 0; i < o->num_choices; ++i) {
      if (std::strcmp(o->choices[i].choice, kPPDCustomProfileChoice) == 0) continue;
      std::string keyword = it.converted ? convertedKeyword(session_, key, cf::str(o->choices[i].choice).get(), true)
                                         : std::string(o->choices[i].choice);
      int32_t item = static_cast<int32_t>(it.keywords.size());
      int32_t choice = ix_.findChoice(option, keyword);
      if (choice >= 0) it.byChoice[static_cast<size_t>(choice)].push_back(item);
      if (!PPDConstraintIndex::isNeutralChoice(keyword)) it.nonNeutral.push_back(item);
      it.keywords.push_back(std::move(keyword));
    }
    return it;
  }

  // PDEControlDataIsEnabled, with the control's class looked up once per pass.
  bool isEnabled(int32_t option, const PDEControlData* control) {
    auto& [raw, view] = views_[static_cast<size_t>(option)];
    const ui::View* now = PDEControlDataControl(control);
    if (!raw || raw != now) {
      raw = now;
      view = dynamic_cast<const ui::Control*>(now);
    }
    return PDEControlDataKind(control) != kCtlKindSeparator && view && view->isEnabled();
  }

  // The key-table row of the control showing the option, looked up once per pass.
  const KEYTABLE_UICST_PPD* keyRow(int32_t option, const PDEControlData* control) {
    auto& [looked, row] = keyRows_[static_cast<size_t>(option)];
    if (!looked) {
      row = cst_detail::keyRowOfControl(keyTable_, keyCount_, PDEControlDataID(control));
      looked = true;
    }
    return row;
  }

  void setReason(int32_t constraint) {
    const PPDCstRow& row = ix_.row(constraint);
    for (int i = 0; i < 4; ++i) reason_.pair[i] = row[i];
  }

  // `from` holds: the control showing `to` loses what `to` names; an option the pane does not
  // show moves in the ticket (rows as written only).
  void apply(int32_t constraint, const Side& to, const Side& from, bool asWritten) {
    setReason(constraint);
    cst_detail::ReasonScope scope(&reason_, table_);
    if (PDEControlData* control = controls_[static_cast<size_t>(to.option)]) {
      constrain(control, to, from);
      if (table_ && !isEnabled(to.option, control)) cst_detail::disableRelated(table_, keyRow(to.option, control));
      // A control that could not leave the conflict: the other side gives way when the pane does
      // not show it, so no disabled control is left holding a conflicting pair.
      if (!controls_[static_cast<size_t>(from.option)] && liveHolds(to) && liveHolds(from)) moveTicket(from);
    } else if (asWritten) {
      if (liveHolds(to) && liveHolds(from)) moveTicket(to);
    }
  }

  void constrain(PDEControlData* control, const Side& to, const Side& from) {
    uint32_t kind = PDEControlDataKind(control);
    if (kind == kCtlKindIcon) return;
    bool checkBox = kind == kCtlKindCheckBox;
    if (!checkBox && !isChoiceControl(kind)) {
      cst_detail::disableControl(table_, control);
      return;
    }
    Items& it = items(to.option, control);
    const std::vector<int32_t>& targets =
        to.choice >= 0 ? it.byChoice[static_cast<size_t>(to.choice)] : it.nonNeutral;
    for (int32_t item : targets) cst_detail::disableItem(table_, control, item + 1, it.keywords[static_cast<size_t>(item)]);
    if (!targets.empty()) {
      Value current = liveValue(to.option);
      if (current.present) {
        if (!decide(current, to.choice)) {
          if (!checkBox) vDisableBody(control);
        } else if (assumeHolds_ || liveHolds(from)) {
          if (checkBox) {
            PDEControlDataSetIntValue(control, PDEControlDataGetIntValue(control, false) == 0 ? 1 : 0, false);
            cst_detail::noteChanged(table_, control);
          } else {
            (void)cst_detail::selectFirstEnabled(table_, control);
          }
          PDECustomSetJobTicketWithArgument(control, session_);
          ++epoch_;
          if (changed_) *changed_ = true;
          if (!checkBox) vDisableBody(control);
        } else if (!checkBox) {
          vDisableBody(control);
        }
      }
    }
    if (checkBox) cst_detail::disableControl(table_, control);
  }

  // The option goes to its first choice libcups accepts with the other marks; none: the ticket
  // stays as it is.
  void moveTicket(const Side& side) {
    const std::string& keyword = ix_.keyword(side.option);
    ppd_option_t* o = ppdFindOption(ppd_, keyword.c_str());
    if (!o) return;
    for (int i = 0; i < o->num_choices; ++i) {
      const char* choice = o->choices[i].choice;
      if (std::strcmp(choice, kPPDCustomProfileChoice) == 0) continue;
      cups_option_t* conflicts = nullptr;
      int n = cupsGetConflicts(ppd_, keyword.c_str(), choice, &conflicts);
      cupsFreeOptions(n, conflicts);
      if (n != 0) continue;
      (void)ppdMarkOption(ppd_, keyword.c_str(), choice);
      (void)PDECustomSetJobTicketPPDDict(session_, cf::str(keyword).get(), cf::str(choice).get());
      ++epoch_;
      cst_detail::noteTicketChanged(table_, keyword, choice);
      return;
    }
  }

  const PPDConstraintIndex& ix_;
  ppd_file_t* ppd_;
  ZTSession* session_;
  CTbl* table_;
  const KEYTABLE_UICST_PPD* keyTable_;
  int32_t keyCount_;
  _ticketCacheNode** cacheHead_;
  int32_t* cacheCount_;
  bool* changed_;
  bool keep_ = false;
  std::unique_ptr<PaneShape> shape_;
  std::vector<PDEControlData*>& controls_;
  std::vector<Items>& items_;
  std::vector<int8_t>& converted_;
  std::vector<std::pair<bool, const KEYTABLE_UICST_PPD*>>& keyRows_;
  std::vector<std::pair<const ui::View*, const ui::Control*>>& views_;
  std::vector<Value> values_;
  std::vector<std::pair<uint64_t, Value>> live_;  // (epoch + 1, value)
  uint64_t epoch_ = 0;                            // writes so far
  ConstraintReason reason_;
  bool assumeHolds_ = false;
};

// The index a pane list was handed out with; null for rows from elsewhere.
const PPDConstraintIndex* paneIndex(ZTSession* session, const PPDCstRow* rows, int32_t count) {
  if (!session || !session->Context) return nullptr;
  for (const UIConstraintsListLocalCtrl* node = session->Context->CstList.pTopOfLocalCtrl; node; node = node->next)
    if (node->rows == rows && node->count == count) return node->index;
  return nullptr;
}

}  // namespace

int32_t UpdateUIConstraintsPPDArgument(const PPDCstRow* rows, int32_t count, const KEYTABLE_UICST_PPD* keyTable,
                                       int32_t keyCount, CTbl* table, ZTSession* session,
                                       _ticketCacheNode** cacheHead, int32_t* cacheCount, bool* changed) {
  if (changed) *changed = false;
  return UpdateUIConstraintsPPDImplementArgument(rows, count, keyTable, keyCount, table, session, cacheHead,
                                                 cacheCount, changed);
}

int32_t UpdateUIConstraintsPPDImplementArgument(const PPDCstRow* rows, int32_t count,
                                                const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, CTbl* table,
                                                ZTSession* session, _ticketCacheNode** cacheHead,
                                                int32_t* cacheCount, bool* changed) {
  ppd_file_t* ppd = nullptr;
  if (!rows || count <= 0 || GetPPDReference(session, &ppd) != 0 || !ppd) return 0;
  try {
    std::unique_ptr<PPDConstraintIndex> own;
    const PPDConstraintIndex* index = paneIndex(session, rows, count);
    if (!index) {
      own = PPDConstraintIndex::build(rows, count);
      index = own.get();
    }
    PPDPass(*index, ppd, session, table, keyTable, keyCount, cacheHead, cacheCount, changed, !own).run();
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* control, ppd_file_t* ppd,
                                                        const PPDCstRow* row, ZTSession* session, bool* changed) {
  if (!control || !row || !ppd) return;
  try {
    std::unique_ptr<PPDConstraintIndex> index = PPDConstraintIndex::build(row, 1);
    PPDPass(*index, ppd, session, nullptr, nullptr, 0, nullptr, nullptr, changed).constrainOne(control);
  } catch (const std::bad_alloc&) {
  }
}
