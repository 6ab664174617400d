/*
 * Keeps a control table in step with the PPD, the print ticket and the user's preferences, and
 * applies the constraint rules to its controls. setObject and then initialize must come first: the
 * owner builds the table, defaults are set, and the ticket is loaded and saved back. After that,
 * actEvent carries control values to the ticket, UIUpdate reruns the rules, and loadValues and
 * saveValues exchange values with a store. The owner's CM hooks are asked at fixed points in these
 * steps and can change their course. terminate releases the table before telling the owner.
 */
#include "panel/com_win.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/key_table.h"
#include "cf/copy.h"
#include "cf/number.h"
#include "constraints/constraint_actions.h"
#include "constraints/constraint_explain.h"
#include "constraints/cst_condition.h"
#include "constraints/ppd_constraints.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "controls/ppd_menus.h"
#include "core/feature_probes.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "printcore/print_settings.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "secret/admin_secrets.h"
#include "secret/secret_field.h"
#include "store/preferences.h"
#include "store/ticket.h"
#include "text/text_field.h"
#include "ui/matrix.h"
#include "ui/notification_center.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"

namespace zt {

namespace {

constexpr int32_t kMainFrameHintIconID = 1200;
constexpr int32_t kMainFrameHintStaticID = 1201;
constexpr int32_t kMaxConstraintRepeats = 5;  // six passes in all


// The PPD library's option and choice names: ASCII of at most 31 characters.
bool toPPDName(const cf::String* s, char (&out)[32]) {
  // The output is emptied first, so a refused name leaves an empty string behind.
  out[0] = 0;
  if (!s) return false;
  const std::string& u = s->utf8();
  // 31 bytes and the terminator fill the 32-byte buffer. A longer name is refused and not cut,
  // since a shortened name could match a different option.
  if (u.size() > 31) return false;
  for (unsigned char c : u)
    if (c >= 0x80 || c == 0) return false;
  std::memcpy(out, u.data(), u.size());
  out[u.size()] = 0;
  return true;
}

// A UTF-8 C string cut to at most 40 bytes (the 41-byte fields of the PPD constraint rows).
std::string cut40(const cf::String* s) {
  if (!s) return {};
  std::string u = s->utf8();
  // The cut counts bytes, leaving room for the terminator in a 41-byte field; a 45-byte name keeps
  // its first 40 bytes.
  if (u.size() > 40) u.resize(40);
  return u;
}

// The check box values the system writes are "True" / "False"; a property-list boolean counts too.
bool isTrue(const cf::Object* v) {
  if (auto* b = cf::dyn<cf::Boolean>(v)) return b->value();
  if (auto* s = cf::dyn<cf::String>(v)) return s->compareCaseInsensitive(*cf::str("True")) == 0;
  // Case does not matter, so "TRUE" counts as set, while "1", "Yes" or a missing value does not.
  return false;
}

cf::Ref<cf::String> trueFalse(bool v) { return cf::str(v ? "True" : "False"); }

template <class F>
void forEachRecord(CTbl* table, F f) {
  // The count is read once before the walk, so the callback must not add or remove records.
  int16_t n = PDEControlDataTblGetCount(table);
  for (int16_t i = 0; i < n; ++i)
    if (PDEControlData* r = PDEControlDataGetByIndex(table, i)) f(r);
}

}  // namespace

ZTComWin::~ZTComWin() {
  // The observer's closure holds a bare pointer to this object and must leave the notification
  // centre before the object is gone.
  observeDisabledChoices(false);
  // An owner that never called terminate still must not leak the table.
  CstExplanationsClear(mCTLtableRef);
  CTblRelease(&mCTLtableRef);
}

// ---- set-up and end

void ZTComWin::setObject(ZTComWinOwner* owner, cf::String* groupKey) {
  // initialize returns at once without an owner, so this has to be called before it. The group key
  // later picks this window's section in DialogDictOfPlist.
  mObject = owner;
  mGroupKey = groupKey;
}

void ZTComWin::initialize(PluginData* data, void* userData, bool isPane) {
  if (!mObject || !data || mPluginDataSetFlag) return;
  // The flag is raised before any hook runs, because isAllSetting requires it and loadValues and
  // saveValues do nothing while that is false.
  mPluginDataSetFlag = 1;
  mMyDialogDict = nullptr;
  mPPD = data->PPD;
  mZTSession = data->ZTSession;
  mPluginBundle = data->PluginBundle;
  mSetupPPDKeyTable = data->keyTable;
  mSetupPPDKeyTableCount = data->keyTableCount;
  // The session, PPD and key table are copied before this hook because InitControls reads the PPD
  // and session when it builds the controls.
  mObject->CMMakeCTLtable();
  // Passing false keeps the defaults out of the ticket, whose own values have yet to be loaded.
  SetDefault(false);
  mObject->CMInitialize(userData);
  if (pc::PrintSettings* ticket = PDECoreGetPrintSettingZTDictionary(mZTSession)) {
    // Loading comes before saving, so that the save starts from the values the ticket brought and
    // not from the bare defaults.
    mObject->loadValues(ticket, kZTContainerTicket, true);
    mObject->saveValues(ticket, kZTContainerTicket);
  }
  if (auto solid = mObject->CMCstTableSOLID()) mCstTableSOLID = *solid;
  // A constraint table that is already set wins over the one in the plug-in data. The pointer and
  // its count are replaced together, since the count bounds every walk over the rows.
  if (!mPPDCstTable) {
    mPPDCstTable = data->PPDCstTable;
    mPPDCstTableCount = data->PPDCstTableCount;
  }
  mHintInfo.helpIcon = nullptr;
  mHintInfo.helpStatic = nullptr;
  mHintInfo.groupKey = cf::Ref<cf::String>(mGroupKey);
  // A pane shows its hints in the main frame's controls, found there by id; any other window asks
  // its owner for them.
  if (isPane) {
    PDECoreContext* ctx = PDECoreGetContextArgument(mZTSession);
    if (!mHintInfo.helpIcon && !mHintInfo.helpStatic && ctx && ctx->mainFrame.mainFrameCTable) {
      mHintInfo.helpIcon = PDEControlDataGetByID(ctx->mainFrame.mainFrameCTable, kMainFrameHintIconID);
      mHintInfo.helpStatic = PDEControlDataGetByID(ctx->mainFrame.mainFrameCTable, kMainFrameHintStaticID);
    }
  } else {
    mObject->CMSetHintInfo(&mHintInfo.helpStatic, &mHintInfo.helpIcon);
  }
  // Observing starts last, when the table and the hint controls that the callback uses are in
  // place.
  observeDisabledChoices(true);
}

void ZTComWin::observeDisabledChoices(bool on) {
  auto& center = ui::NotificationCenter::defaultCenter();
  // The earlier registration is removed first, so there is at most one at a time and a second call
  // with true replaces it. A token of 0 means none.
  if (mDisabledChoiceObserver) center.removeObserver(mDisabledChoiceObserver);
  mDisabledChoiceObserver = 0;
  if (!on) return;
  mDisabledChoiceObserver =
      center.addObserver(ui::kControlDisabledChoiceNotification, nullptr, [this](ui::Notification* n) {
        auto* control = ui::as<ui::View>(n->object());
        PDEControlData* r = control && mCTLtableRef ? PDEControlDataGetByID(mCTLtableRef, CTblGetID(mCTLtableRef, control))
                                                    : nullptr;
        // A control that leads to no record in this table is not ours to explain.
        if (!r) return;
        // A missing user-info entry, or one that is not a number, becomes -1, which is later
        // treated as no particular item.
        auto number = [n](const char* key) -> int64_t {
          auto* v = n->userInfo() ? cf::dyn<cf::Number>(n->userInfo()->get(key)) : nullptr;
          return v ? v->int64Value() : -1;
        };
        // The item stays -1 for other kinds of control and for a matrix with several rows and
        // columns, where neither index alone names the item.
        int64_t item = -1;
        if (r->kind == kCtlKindPopupButton) {
          item = number(ui::kDisabledChoiceIndexKey);
        } else if (auto* m = ui::as<ui::Matrix>(control); m && r->kind == kCtlKindRadioGroup) {
          // Radio items run down a column or along a row.
          item = m->numberOfColumns() == 1 ? number(ui::kDisabledChoiceRowKey)
                 : m->numberOfRows() == 1  ? number(ui::kDisabledChoiceColumnKey)
                                           : -1;
        }
        // Indexes count from 0 but items count from 1: index 2 is passed on as item 3. An unknown
        // index of -1 becomes 0, meaning no particular item, and the upper bound keeps the
        // addition from overflowing.
        DisabledChoiceAttempt(PDEControlDataID(r), item >= 0 && item < INT32_MAX ? static_cast<int32_t>(item + 1) : 0);
      });
}

void ZTComWin::DisabledChoiceAttempt(int32_t id, int32_t item) {
  if (!mCTLtableRef) return;
  // With no explanation recorded for this control and item, the hint area is left as it is.
  // UIUpdate clears the explanations at its start, so the answer reflects the latest update.
  cf::Ref<cf::String> why = CopyConstraintExplanationDisplayString(mCTLtableRef, mPPD, mZTSession, id, item);
  if (why) PDECoreCSTHelpDisplayArgument(why.get(), mZTSession, &mHintInfo);
}

CTbl* ZTComWin::InitControls(const CTLDefinition* definitions, const KEYTABLE_UICST_PPD* keyTable) {
  int32_t count = 0;
  // The definitions end at the entry with id 0. The scan also stops at INT16_MAX because the count
  // is narrowed to 16 bits for CTblCreate.
  if (definitions)
    while (definitions[count].id != 0 && count < INT16_MAX) ++count;
  // Without definitions an existing table is kept, and only the PPD set-up and the field wiring
  // below are done again. With definitions, the old table's explanations are cleared while its
  // pointer is still valid.
  if (count > 0) {
    CstExplanationsClear(mCTLtableRef);
  CTblRelease(&mCTLtableRef);
    CTblCreate(&mCTLtableRef, definitions, static_cast<int16_t>(count), mPPD, DialogDictOfPlist(), mZTSession);
  }
  if (!mCTLtableRef) return nullptr;
  CTblUISetByPPD(mCTLtableRef, mPPD, keyTable, mZTSession);
  forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
    if (!r->key || !isEditKind(r->kind)) return;
    // A value meant to be encrypted must not be readable on screen, so a field for such a key is
    // hidden unless it is a secure one.
    if (PDECoreIsEncryptionTargetArgument(r->key.get(), mZTSession) && r->control &&
        !dynamic_cast<ui::SecureTextField*>(r->control))
      PDEControlDataSetHidden(r, true);
    TextInfo* info = PDEControlDataTextInfo(r);
    if (!info || !r->control) return;
    // The cast gives null when the owner is not a responder; the fields then receive their text
    // rule with no callback object.
    auto* owner = dynamic_cast<ui::Responder*>(mObject);
    if (auto* f = dynamic_cast<ZTTextField*>(r->control))
      f->setCallbackObject(owner, info);
    else if (auto* s = dynamic_cast<ZTSecureTextField*>(r->control))
      s->setCallbackObject(owner, info);
    mSetEditTextAttribute(r->control, info, r->key.get());
  });
  return mCTLtableRef;
}

void ZTComWin::terminate() {
  if (!mPluginDataSetFlag) return;
  // The observer goes first, so that no notification can reach a table that is being taken apart.
  observeDisabledChoices(false);
  mHintInfo.helpIcon = nullptr;
  mHintInfo.helpStatic = nullptr;
  mMyDialogDict = nullptr;
  mCstTableSOLID = nullptr;
  // The fields are the owner's and may outlive the table: they must not keep its text rules
  // (a field still being edited checks its text when it loses the focus).
  forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
    if (auto* f = dynamic_cast<ZTTextField*>(r->control))
      f->setCallbackObject(nullptr, nullptr);
    else if (auto* s = dynamic_cast<ZTSecureTextField*>(r->control))
      s->setCallbackObject(nullptr, nullptr);
  });
  CstExplanationsClear(mCTLtableRef);
  CTblRelease(&mCTLtableRef);
  // The owner's hook comes last, when the table is already released, so it cannot read control
  // values through this object any more.
  if (mObject) mObject->CMTerminate();
}

// This is the common guard for saving, loading and the summary. It is false before initialize and
// again once the table is released.
bool ZTComWin::isAllSetting() const { return mObject && mPluginDataSetFlag && mCTLtableRef; }

// ---- events and updates

void ZTComWin::actEvent(ui::View* sender, bool* outDoUpdate) {
  // This stands in when the caller passes no flag. The update is on by default, and the owner's
  // hook can turn it off for this event.
  bool local = true;
  bool* update = outDoUpdate ? outDoUpdate : &local;
  *update = true;
  int32_t id = CTblGetID(mCTLtableRef, sender);
  PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id);
  if (r && r->kind == kCtlKindUnicodeEditText && mObject) {
    TextInfo* info = PDEControlDataTextInfo(r);
    // The answer is dropped on purpose of this path: a text that fails the check does not stop the
    // ticket update below.
    if (info && (info->textType == 0 || info->textType == 1)) (void)mObject->SpValidateEdit(id, nullptr, nullptr);
  }
  if (mObject) mObject->CMActEvent(sender, id, update);
  // Only the ticket is written here. The constraint rules are run by UIUpdate, which this method
  // does not call itself.
  if (*update) UpdateTicketALL();
}

// Each pass enables all controls, then applies the SOLID table, the list rules, the owner's hook
// and the PPD rules, in that order. Only a change made by the PPD rules starts another pass. The
// result is the last non-zero code from the list or PPD rules, or 0.
int32_t ZTComWin::UIUpdate(bool clearHint, bool cst) {
  if (mObject) mObject->CMPreUIUpdate();
  // Why controls are greyed out or changed is kept for this update only.
  CstExplanationsClear(mCTLtableRef);
  // Both switches live outside the loop, so when a hook gives no answer in a later pass the
  // previous answer still holds.
  bool runListRules = true;
  bool runPPDRules = true;
  int32_t result = 0;
  int32_t repeat = 0;
  _ticketCacheNode* cache = nullptr;
  int32_t cacheCount = 0;
  for (;;) {
    // Every pass starts from enabled controls, so a control greyed by a rule that no longer
    // applies becomes usable again.
    UIConstraintsPPDEnableAllControlsArgument(mCTLtableRef, mSetupPPDKeyTable, mSetupPPDKeyTableCount, mZTSession,
                                              clearHint, &mHintInfo);
    if (mCstTableSOLID)
      (void)UpdateUIConstraintsSOLIDArgument(mCstTableSOLID, mSetupPPDKeyTable, mSetupPPDKeyTableCount,
                                             mCTLtableRef, mZTSession, &mHintInfo);
    if (mObject)
      if (auto answer = mObject->CMIsPlistConstraint()) runListRules = *answer;
    if (runListRules) {
      // With cst set the list rules run twice in a pass, first with the last argument true and
      // then with it false, sharing one ticket cache.
      if (cst) {
        int32_t r = UpdateUIConstraintsPLISTArgument(mSetupPPDKeyTable, mSetupPPDKeyTableCount, mCTLtableRef,
                                                     mZTSession, &cache, &cacheCount, &mHintInfo, true);
        if (r != 0) result = r;
      }
      int32_t r = UpdateUIConstraintsPLISTArgument(mSetupPPDKeyTable, mSetupPPDKeyTableCount, mCTLtableRef,
                                                   mZTSession, &cache, &cacheCount, &mHintInfo, false);
      if (r != 0) result = r;
    }
    if (mObject)
      mObject->CMPostUpdateUIConstraintsPLISTArgument(mCTLtableRef, mSetupPPDKeyTable, mSetupPPDKeyTableCount,
                                                      mZTSession, &mHintInfo, cst);
    if (mObject)
      if (auto answer = mObject->CMIsPPDConstraint()) runPPDRules = *answer;
    // Leaving here ends the update after a single pass, because the list rules alone never ask for
    // a repeat. The cache is still freed after the loop.
    if (!runPPDRules || !mPPDCstTable) break;
    (void)UpdateUIConstraintsReloadTicketCache(&cache, &cacheCount, mZTSession);
    bool changed = false;
    int32_t r = UpdateUIConstraintsPPDArgument(mPPDCstTable, mPPDCstTableCount, mSetupPPDKeyTable,
                                               mSetupPPDKeyTableCount, mCTLtableRef, mZTSession, &cache,
                                               &cacheCount, &changed);
    if (r != 0) result = r;
    // The counter is 0 in the first pass and 5 in the sixth, where the loop ends even if values
    // still change. Without this limit, two rules that keep undoing each other would never let it
    // finish.
    if (!changed || repeat >= kMaxConstraintRepeats) break;
    // The changed values may trigger other rules, so the cached ticket is reloaded and the next
    // pass works on current settings.
    ++repeat;
    (void)UpdateUIConstraintsReloadTicketCache(&cache, &cacheCount, mZTSession);
  }
  (void)UpdateUIConstraintsFreeTicketCache(&cache, &cacheCount);
  if (mObject) {
    mObject->CMUIUpdate(cst);
    mObject->CMPostUIUpdate();
  }
  return result;
}

void ZTComWin::PPDOptionKeyValueDidChange(const cf::String* keyword, const cf::String* choice, bool isPane) {
  if (!mCTLtableRef || !keyword) return;
  PDEControlData* found = nullptr;
  forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
    // The first record whose key matches, whatever its case, is kept; the walk goes on but later
    // matches are ignored.
    if (!found && r->key && r->key->compareCaseInsensitive(*keyword) == 0) found = r;
  });
  if (!found) return;
  PDEControlDataSetPPDValueString(found, choice);
  // The control takes the new choice first, so that the rules for this choice see it. The ticket
  // is written next, and the full update then runs over the result.
  mUpdateUIConstraintsPPDOptionValueChange(keyword, choice);
  UpdateTicketALL();
  UIUpdate(isPane, false);
}

// Applies just the PPD rows that name the changed option and choice on their first side, ahead of
// the full UIUpdate made by the caller.
void ZTComWin::mUpdateUIConstraintsPPDOptionValueChange(const cf::String* keyword, const cf::String* choice) {
  if (!mPPDCstTable || mPPDCstTableCount <= 0) return;
  std::string kw = cut40(keyword);
  std::string ch = cut40(choice);
  int32_t scan = mPPDCstTableCount;
  // The copy has room for every row, as all of them may match. If memory runs out this early step
  // is skipped, and the caller's full update still follows.
  std::unique_ptr<PPDCstRow[]> rows(new (std::nothrow) PPDCstRow[static_cast<size_t>(scan)]);
  if (!rows) return;
  int32_t n = 0;
  for (int32_t i = 0; i < scan; ++i) {
    const PPDCstRow& row = mPPDCstTable[i];
    // The comparison covers the length of the given name, so a null choice, turned into an empty
    // string, compares 0 bytes and the rows are picked by keyword alone.
    if (std::strncmp(row[kPPDCstOption1], kw.c_str(), kw.size()) == 0 &&
        std::strncmp(row[kPPDCstChoice1], ch.c_str(), ch.size()) == 0)
      std::memcpy(rows[n++], row, sizeof(PPDCstRow));
  }
  if (n == 0) return;
  _ticketCacheNode* cache = nullptr;
  int32_t cacheCount = 0;
  // The change flag is not used here: repeating passes is left to UIUpdate. The cache is local to
  // this call and freed before it returns.
  bool changed = false;
  (void)UpdateUIConstraintsPPDArgument(rows.get(), n, mSetupPPDKeyTable, mSetupPPDKeyTableCount, mCTLtableRef,
                                       mZTSession, &cache, &cacheCount, &changed);
  (void)UpdateUIConstraintsFreeTicketCache(&cache, &cacheCount);
}

// ---- values

void ZTComWin::saveRecord(PDEControlData* r, pc::PrintSettings* store, int32_t type) {
  cf::Ref<cf::Object> value = PDEControlDataGetPPDValueString(r, false);
  if (!value) return;
  if (isEditKind(r->kind)) {
    // Edit fields reach the stores through the owner's hooks.
    if (auto* s = cf::dyn<cf::String>(value.get())) PDEControlDataSetEditTextString(r, s);
    // For an edit field only the record's edit string is refreshed; nothing is written to the
    // store here.
    return;
  }
  char key[32];
  bool keyFits = toPPDName(r->key.get(), key);
  // When the PPD has a marked choice for this key, that choice replaces the control's value. A key
  // that does not fit a PPD name skips the lookup and keeps the control's value.
  if (keyFits && mPPD)
    if (ppd_choice_t* marked = ppdFindMarkedChoice(mPPD, key)) value = cf::str(marked->choice);
  if (auto* s = cf::dyn<cf::String>(value.get())) {
    ZTDictionarySetValue(store, r->key.get(), cf::str(s->utf8()).get());
    char choice[32];
    // Only a ticket save marks the choice in the PPD, so saving preferences leaves its marks
    // alone. Empty names are kept away from the PPD library.
    if (type == kZTContainerTicket && mPPD && keyFits && key[0] && toPPDName(s, choice) && choice[0])
      ppdMarkOption(mPPD, key, choice);
  } else if (type != kZTContainerTicket) {
    // A value that is not a string goes to other stores as it stands, but never into the ticket
    // from here.
    ZTDictionarySetValue(store, r->key.get(), value.get());
  }
}

void ZTComWin::saveValues(pc::PrintSettings* store, int32_t type) {
  if (!isAllSetting() || !store) return;
  // Clearing is the default, so a store type for which nothing is saved still loses this table's
  // keys. For preferences the hook can change that through the pointer.
  bool clearFirst = true;
  bool savePreference = false;
  bool saveTicket = false;
  if (type == kZTContainerUserPreference) {
    if (auto answer = mObject->CMIsSavePreference(&clearFirst)) savePreference = *answer;
  } else if (type == kZTContainerTicket) {
    // An answer of true clears and then saves, and false does neither. No answer clears the keys
    // without writing any of them.
    if (auto answer = mObject->CMIsCommomSaveJobTicket()) saveTicket = clearFirst = *answer;
  }
  if (clearFirst)
    forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
      if (r->key) ZTDictionaryRemoveValue(store, r->key.get());
    });
  if (savePreference || saveTicket) {
    forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
      if (!r->key || r->kind == kCtlKindStaticText) return;
      // A record is left out only when it is hidden, disabled and also disabled from the start. If
      // just one of the three does not hold, it is saved.
      if (PDEControlDataIsHidden(r) && !PDEControlDataIsEnabled(r) && !PDEControlDataInitEnable(r)) return;
      saveRecord(r, store, type);
    });
  } else if (type == kZTContainerUserPreference) {
    // When the preferences are not saved, the state of the "save" box itself still is, so that
    // loadValues can restore it next time. This must follow the clearing above, which removes its
    // key too.
    int32_t saveID = 0, dontShowID = 0;
    mObject->CMSetSaveControlID(&saveID, &dontShowID);
    PDEControlData* box = PDEControlDataGetByID(mCTLtableRef, saveID);
    if (saveID != 0 && box && box->key) {
      cf::Ref<cf::Object> v = PDEControlDataGetPPDValueString(box, true);
      ZTDictionarySetValue(store, box->key.get(), trueFalse(isTrue(v.get())).get());
    }
  }
  // The ticket hook runs even when no records were saved above, which lets the owner write its own
  // keys. For preferences it runs only if saving was agreed.
  if (type == kZTContainerTicket || savePreference) mObject->CMSaveValues(store, type);
}

// Puts stored values into the controls and passes them on to the ticket. Edit fields and anything
// special are left to the owner's CMLoadValues at the end.
void ZTComWin::loadValues(pc::PrintSettings* store, int32_t type, bool couldBePreset) {
  if (!isAllSetting()) return;
  if (type == kZTContainerUserPreference || type == kZTContainerTicket) {
    bool load = type == kZTContainerTicket ? mObject->CMIsLoadJobTicket(store, couldBePreset)
                                           : mObject->CMIsLoadPreference(store);
    // A refused ticket load changes nothing at all. A refused preference load still restores the
    // one "save" box, the counterpart of what saveValues writes in that case.
    if (!load) {
      if (type == kZTContainerTicket) return;
      int32_t saveID = 0, dontShowID = 0;
      mObject->CMSetSaveControlID(&saveID, &dontShowID);
      PDEControlData* box = PDEControlDataGetByID(mCTLtableRef, saveID);
      if (saveID != 0 && box && box->key)
        if (cf::Object* v = ZTDictionaryGetValue(store, box->key.get())) {
          cf::Ref<cf::String> s = trueFalse(isTrue(v));
          PDEControlDataSetPPDValueString(box, s.get());
          (void)PDECustomSetJobTicketPPDDict(mZTSession, box->key.get(), s.get());
        }
      return;
    }
  }
  if (!store) return;
  forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
    if (!r->key) return;
    if (!ZTDictionaryContainsKey(store, r->key.get())) {
      // A key missing from the ticket puts the control back to its default. For any other store
      // the control keeps its present value, so preferences can be laid over a ticket.
      if (type == kZTContainerTicket) PDEControlDataSetDefaultSetting(r);
      return;
    }
    // This test comes after the missing-key branch, so an edit field absent from the ticket still
    // gets its default.
    if (r->kind == kCtlKindStaticText || isEditKind(r->kind)) return;
    cf::Object* value = ZTDictionaryGetValue(store, r->key.get());
    auto* s = cf::dyn<cf::String>(value);
    auto* b = cf::dyn<cf::Boolean>(value);
    if (!s && !b) return;  // only strings and booleans are loaded
    bool useStored = true;
    if (type == kZTContainerTicket && couldBePreset) {
      // The owner can refuse a preset's value for a single control. That control then takes its
      // default, unless the store has "IsPresetCustom", in which case it stays as it is.
      bool ifLoad = true;
      mObject->CMLoadValueIfPresetFromID(r->id, &ifLoad);
      if (!ifLoad) {
        useStored = false;
        if (!ZTDictionaryContainsKey(store, "IsPresetCustom")) PDEControlDataSetDefaultSetting(r);
      }
    }
    if (useStored) {
      if (s) {
        PDEControlDataSetPPDValueString(r, s);
        (void)PDECustomSetJobTicketPPDDict(mZTSession, r->key.get(), s);
      } else {
        PDEControlDataSetIntValue(r, b->value() ? 1 : 0, true);
      }
    }
    // This runs even when the stored value was refused, so the ticket follows what the control
    // ended up with.
    UpdateTicketWithPDEControl(r, mZTSession);
  });
  // The owner's hook comes last and can therefore override what the walk above has set.
  mObject->CMLoadValues(store, type, couldBePreset);
}

void ZTComWin::ReLoadJobTicketAndPreferences() {
  pc::PrintSettings* ticket = PDECoreGetPrintSettingZTDictionary(mZTSession);
  if (!ticket || !mObject) return;
  cf::Ref<pc::PrintSettings> prefs = CreateUserPlistZTDictionaryArgument(mZTSession);
  if (!prefs) return;
  // The preferences are loaded second and only if the ticket load gave a true answer. In
  // loadValues a key found in both then ends with the preference's value.
  if (mObject->loadValues(ticket, kZTContainerTicket, false))
    mObject->loadValues(prefs.get(), kZTContainerUserPreference, false);
  mObject->UIUpdate(false);
  // The rules have run by now, so what is saved is the state after constraints. The preferences
  // are again written only if the ticket save gave a true answer.
  if (mObject->saveValues(ticket, kZTContainerTicket))
    mObject->saveValues(prefs.get(), kZTContainerUserPreference);
}

void ZTComWin::SetDefault(bool update) {
  forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
    PDEControlDataSetDefault(r);
    // Without update only the controls change and the ticket keeps its values, as initialize needs
    // before it loads them.
    if (update) UpdateTicketWithPDEControl(r, mZTSession);
  });
}

void ZTComWin::UpdateTicketALL() {
  forEachRecord(mCTLtableRef, [&](PDEControlData* r) {
    if (r->key && r->kind != kCtlKindStaticText) UpdateTicketWithPDEControl(r, mZTSession);
  });
}

cf::Ref<cf::Object> ZTComWin::CTLGetKeyValue(int32_t id, bool alias) {
  PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id);
  return r ? PDEControlDataGetPPDValueString(r, alias) : nullptr;
}

void ZTComWin::CTLSetKeyValue(int32_t id, const cf::String* value) {
  // Only the control changes; the ticket follows when CTLUpdateTicket or UpdateTicketALL is
  // called. An unknown id is ignored.
  if (PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id)) PDEControlDataSetPPDValueString(r, value);
}

void ZTComWin::CTLUpdateTicket(int32_t id) {
  if (PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id)) UpdateTicketWithPDEControl(r, mZTSession);
}

void ZTComWin::CTLSetDefaultString(int32_t id, const cf::String* string) {
  if (PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id)) PDEControlDataDefSetString(r, string);
}

void ZTComWin::CTLRebuildPopup(int32_t id) {
  PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id);
  if (!r || !r->ppdInfo) return;
  if (auto* popup = dynamic_cast<ui::PopUpButton*>(r->control)) RebuildPopupMenuWithPPDOption(popup, r->ppdInfo.get());
}

void ZTComWin::CTLRefreshPPDAndPopup(int32_t id) {
  PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, id);
  if (!r) return;
  // The old option data is dropped before the new is sought. If the key or the PPD is missing it
  // stays empty, and CTLRebuildPopup then leaves the menu as it was.
  r->ppdInfo.reset();
  ppd_file_t* ppd = nullptr;
  if (r->key && GetPPDReference(mZTSession, &ppd) == 0 && ppd)
    r->ppdInfo.reset(CreatePPDUIOptionWithCFKey(ppd, r->key.get(), mZTSession));
  CTLRebuildPopup(id);
}

// ---- summary

void ZTComWin::summary(cf::MutableArray* titles, cf::MutableArray* values, int32_t indent) {
  if (!isAllSetting()) return;
  std::optional<const SummaryTableEntry*> table = mObject->CMSummaryTable();
  if (!table || !*table) return;
  cf::Ref<cf::String> title;
  cf::Ref<cf::String> value;
  // A row with id 0 still counts when it is custom; only id 0 without the custom flag ends the
  // table.
  for (const SummaryTableEntry* row = *table; row->controlID != 0 || row->custom; ++row) {
    if (PDEControlData* r = PDEControlDataGetByID(mCTLtableRef, row->controlID)) {
      title = LocalizedString(row->labelKey ? cf::str(row->labelKey).get() : nullptr);
      // A control disabled from the start drops its whole row, including the custom hook at the
      // end of the loop.
      if (!PDEControlDataInitEnable(r)) continue;
      value = nullptr;
      if (isEditKind(r->kind)) {
        if (cf::MutableString* text = PDEControlDataGetEditTextString(r)) {
          // The value of a key meant for encryption appears in the summary only as a mask.
          if (r->key && PDECoreIsEncryptionTargetArgument(r->key.get(), mZTSession))
            value = ZTChangePasswordMaskString(text);
          else
            value = text->empty() ? cf::str("---") : cf::str(text->utf8());
        }
      } else if (r->key) {
        cf::String* entry = nullptr;
        // The value is read from the ticket and not from the control, so the summary shows what
        // the job carries. The alias is preferred, and the raw entry is used when there is none.
        if (PDECustomGetJobTicketPPDDict(mZTSession, r->key.get(), &entry) == 0 && entry) {
          cf::Ref<cf::String> alias = PDECustomGetPPDAliasItem(r->key.get(), entry, mPPD, mZTSession);
          value = alias ? alias : cf::Ref<cf::String>(entry);
        }
      }
    }
    // Titles and values are appended in pairs, so the two arrays stay aligned; a title without a
    // value adds nothing.
    if (title && value && titles && values) {
      // Only an indent of exactly 1 adds the four spaces: "Copies" becomes "    Copies".
      titles->append(indent == 1 ? cf::str("    " + title->utf8()).get() : title.get());
      values->append(value.get());
      title = nullptr;
      value = nullptr;
    }
    // The hook runs after the row's own pair, so lines it appends come below that pair.
    if (row->custom) mObject->CMSummary(row, titles, values, indent);
  }
}

// ---- edit fields

void ZTComWin::mSetEditTextAttribute(ui::View* field, const TextInfo* info, const cf::String* key) {
  SetEditTextAttribute(field, info, key);
}

void ZTComWin::SetEditTextAttribute(ui::View* field, const TextInfo* info, const cf::String* /*key*/) {
  ZTTextFieldSetTextRule(field, info);
}

// ---- secrets and resources

cf::Ref<cf::String> ZTComWin::Encode(const cf::String* key, const cf::String* value) {
  // The custom key is fetched anew for each call and not kept in this object. Decode fetches it
  // the same way, since both directions need the same key.
  cf::Ref<cf::String> custom = MyCopyCustomEncryptionKeyArgument(mZTSession);
  return MyCFStringCreateCopyWithEncodeArgument(key, value, custom.get(), mZTSession);
}

cf::Ref<cf::String> ZTComWin::Decode(const cf::String* key, const cf::String* value) {
  cf::Ref<cf::String> custom = MyCopyCustomEncryptionKeyArgument(mZTSession);
  // An empty result is ambiguous, and this flag tells a stored empty value from a text that could
  // not be decoded.
  bool decoded = false;
  cf::Ref<cf::String> plain = MyCFStringCreateCopyWithDecodeArgument(key, value, custom.get(), mZTSession, &decoded);
  // A stored empty value is a value; only a text that does not decode is handed back as it is.
  if (plain && (decoded || !plain->empty())) return plain;
  return value ? cf::str(value->utf8()) : nullptr;
}

cf::Ref<cf::String> ZTComWin::LocalizedString(const cf::String* key) {
  if (!key) return nullptr;
  // Without a bundle the key itself serves as the text, while a null key gives null.
  if (!mPluginBundle) return cf::str(key->utf8());
  return mPluginBundle->localizedString(key->utf8());
}

cf::Dictionary* ZTComWin::DialogDictOfPlist() {
  // Only a found section is kept, so a failed lookup is tried again on the next call. The caller
  // borrows the pointer, which lasts until initialize or terminate drops the dictionary.
  if (mMyDialogDict) return mMyDialogDict.get();
  cf::String* product = PDECoreGetPPDProductNameArgument(mZTSession);
  cf::String* plugin = PDECoreGetPluginNameArgument(mZTSession);
  if (!product || !plugin) return nullptr;
  cf::Ref<cf::Dictionary> section = MyPListCreateCustomInfoDictionary(product, plugin, mZTSession);
  if (!section || !mGroupKey) return nullptr;
  // The deep copy lets this window's part outlive the whole section, which is released on return,
  // and being immutable it cannot be altered by those who borrow it.
  if (auto* mine = section->getAs<cf::Dictionary>(mGroupKey->utf8()))
    mMyDialogDict = cf::deepCopyAs<cf::Dictionary>(mine, cf::Mutability::Immutable);
  return mMyDialogDict.get();
}

namespace frame {

void registerClasses(rt::Registry& registry) {
  // Registers a factory under the framework's class name, so that an instance can be created by
  // name through the registry.
  rt::ClassBuilder<ZTComWin>(rt::frameworkClassName(ZTComWin::kPlainClassName), "")
      .factory([] { return cf::Ref<cf::Object>(ZTComWin::create()); })
      .add(registry);
}

}  // namespace frame

}  // namespace zt
