// The common window engine behind every pane and sub-window: it builds the owner's control table,
// binds the controls to PPD options and ticket keys, answers control events, runs the constraint
// passes, moves values between the controls and the two value stores, builds summary lines and
// configures edit fields.
//
// Value stores have the interface of the print settings; a container type says which one a call
// works on: 1 the ticket store (the host's current print settings), 2 a user preference store
// (filled from the user preference file; it reaches the file only when its maker writes it).
//
// The owner (the bundle's pane or sub-window) implements ZTComWinOwner. Every hook but the three
// marked required is optional: its base version answers "not implemented" (false, or an empty
// optional), and the engine behaves as if the owner did not answer it. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/object.h"
#include "cf/string.h"
#include "constraints/help_control_info.h"
#include "core/core_context.h"

namespace rt {
class Registry;
}
namespace ui {
class View;
}
struct CTbl;
struct CTLDefinition;
struct PDEControlData;
struct TextInfo;
struct _cstRecord;

// Container types of the value stores.
inline constexpr int32_t kZTContainerTicket = 1;
inline constexpr int32_t kZTContainerUserPreference = 2;

// One row of an owner's summary table. A table ends with a row whose controlID is 0 and custom is
// false; a row with controlID 0 and custom true is a valid row.
struct SummaryTableEntry {
  int32_t controlID;
  const char* labelKey;  // key of the row's label in the bundle's default string table
  uint8_t custom;        // the owner adds its own lines for this row
};

namespace zt {

class ZTSubWindow;

class ZTComWinOwner {
 public:
  virtual ~ZTComWinOwner() = default;

  // ---- the owner's own value operations (the engine sends them back to the owner)
  // Optional; true when handled.
  virtual bool loadValues(pc::PrintSettings* /*store*/, int32_t /*type*/, bool /*couldBePreset*/) { return false; }
  virtual bool saveValues(pc::PrintSettings* /*store*/, int32_t /*type*/) { return false; }
  // Required: the owner's constraint update.
  virtual int32_t UIUpdate(bool cst) = 0;

  // ---- set-up and end
  virtual bool CMMakeCTLtable() { return false; }
  virtual bool CMInitialize(void* /*userData*/) { return false; }
  virtual std::optional<const _cstRecord*> CMCstTableSOLID() { return std::nullopt; }
  // Sub-windows name their own hint controls (static text slot first, then the icon slot).
  virtual bool CMSetHintInfo(PDEControlData** /*helpStatic*/, PDEControlData** /*helpIcon*/) { return false; }
  virtual bool CMTerminate() { return false; }

  // ---- what the panel asks of the panes of its table that own an engine (pane views and
  // sub-windows); a kind without the operation keeps the default
  virtual void postRestoreValues() {}
  virtual std::optional<bool> CMIsPaneSavePreference() { return std::nullopt; }
  virtual void PPDOptionKeyValueDidChange(const cf::String* /*keyword*/, const cf::String* /*choice*/) {}
  virtual bool CMSetSubWindow(cf::String* /*groupKey*/, ZTSubWindow* /*window*/) { return false; }
  virtual void terminate() {}

  // ---- events and constraint passes
  virtual std::optional<bool> SpValidateEdit(int32_t /*id*/, const cf::String* /*labelKey*/,
                                             const cf::String* /*cancelString*/) {
    return std::nullopt;
  }
  // May clear *outDoUpdate to keep the engine from writing every control to the ticket.
  virtual bool CMActEvent(ui::View* /*sender*/, int32_t /*id*/, bool* /*outDoUpdate*/) { return false; }
  virtual bool CMPreUIUpdate() { return false; }
  virtual std::optional<bool> CMIsPlistConstraint() { return std::nullopt; }
  virtual bool CMPostUpdateUIConstraintsPLISTArgument(CTbl* /*table*/, const KEYTABLE_UICST_PPD* /*keyTable*/,
                                                      int32_t /*keyCount*/, ZTSession* /*session*/,
                                                      HelpControlInfo* /*help*/, bool /*isUI*/) {
    return false;
  }
  virtual std::optional<bool> CMIsPPDConstraint() { return std::nullopt; }
  virtual bool CMUIUpdate(bool /*cst*/) { return false; }
  virtual bool CMPostUIUpdate() { return false; }

  // ---- summary
  virtual std::optional<const SummaryTableEntry*> CMSummaryTable() { return std::nullopt; }
  virtual bool CMSummary(const SummaryTableEntry* /*row*/, cf::MutableArray* /*titles*/, cf::MutableArray* /*values*/,
                         int32_t /*indent*/) {
    return false;
  }

  // ---- saving and loading
  // *clearFirst (true on entry) may be cleared; the answer: save the values.
  virtual std::optional<bool> CMIsSavePreference(bool* /*clearFirst*/) { return std::nullopt; }
  // Clear the pane's keys and save the values.
  virtual std::optional<bool> CMIsCommomSaveJobTicket() { return std::nullopt; }
  // The check boxes asking to save the settings and not to show the window again (0: none).
  virtual bool CMSetSaveControlID(int32_t* /*saveID*/, int32_t* /*dontShowID*/) { return false; }
  virtual bool CMSaveValues(pc::PrintSettings* /*store*/, int32_t /*type*/) { return false; }
  // Required.
  virtual bool CMIsLoadPreference(pc::PrintSettings* store) = 0;
  // Required.
  virtual bool CMIsLoadJobTicket(pc::PrintSettings* store, bool preset) = 0;
  // *ifLoad (true on entry) cleared: the control keeps its value from the preset.
  virtual bool CMLoadValueIfPresetFromID(int32_t /*id*/, bool* /*ifLoad*/) { return false; }
  virtual bool CMLoadValues(pc::PrintSettings* /*store*/, int32_t /*type*/, bool /*couldBePreset*/) { return false; }
};

class ZTComWin : public cf::Object {
 public:
  static constexpr const char* kPlainClassName = "ZTComWin";
  static cf::Ref<ZTComWin> create() { return cf::make<ZTComWin>(); }
  ZTComWin() = default;
  ~ZTComWin() override;
  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  // ---- set-up and end
  void setObject(ZTComWinOwner* owner, cf::String* groupKey);
  void initialize(PluginData* pluginData, void* userData, bool isPane);
  // Builds the control table from the definitions (up to the first of identifier 0).
  CTbl* InitControls(const CTLDefinition* definitions, const KEYTABLE_UICST_PPD* keyTable);
  void terminate();
  bool isAllSetting() const;

  // ---- events and updates
  void actEvent(ui::View* sender, bool* outDoUpdate);
  int32_t UIUpdate(bool clearHint, bool cst);
  // The user chose a disabled item of one of the table's controls, or clicked a disabled control
  // (item 0; items count from 1): the hint area shows why the last update disabled it. Nothing
  // when the update left no reason. The engine observes the toolkit's disabled-choice
  // notification from initialize to terminate and calls this for its own controls.
  void DisabledChoiceAttempt(int32_t id, int32_t item);
  void PPDOptionKeyValueDidChange(const cf::String* keyword, const cf::String* choice, bool isPane);
  void mUpdateUIConstraintsPPDOptionValueChange(const cf::String* keyword, const cf::String* choice);

  // ---- values
  void saveValues(pc::PrintSettings* store, int32_t type);
  void loadValues(pc::PrintSettings* store, int32_t type, bool couldBePreset);
  void ReLoadJobTicketAndPreferences();
  void SetDefault(bool update);
  void UpdateTicketALL();
  cf::Ref<cf::Object> CTLGetKeyValue(int32_t id, bool alias);
  void CTLSetKeyValue(int32_t id, const cf::String* value);
  void CTLUpdateTicket(int32_t id);
  void CTLSetDefaultString(int32_t id, const cf::String* string);
  void CTLRebuildPopup(int32_t id);
  void CTLRefreshPPDAndPopup(int32_t id);

  // ---- summary: titles and values get one line per shown row
  void summary(cf::MutableArray* titles, cf::MutableArray* values, int32_t indent);

  // ---- edit fields
  void mSetEditTextAttribute(ui::View* field, const TextInfo* info, const cf::String* key);
  // Gives the field the valid characters of the rule's type (the key is not used).
  static void SetEditTextAttribute(ui::View* field, const TextInfo* info, const cf::String* key);

  // ---- secrets and resources (new references)
  cf::Ref<cf::String> Encode(const cf::String* key, const cf::String* value);
  cf::Ref<cf::String> Decode(const cf::String* key, const cf::String* value);
  cf::Ref<cf::String> LocalizedString(const cf::String* key);
  // Borrowed; cached until terminate.
  cf::Dictionary* DialogDictOfPlist();

  // Fields in the order of the published record.
  ppd_file_t* mPPD = nullptr;
  ZTSession* mZTSession = nullptr;
  rt::Bundle* mPluginBundle = nullptr;  // not retained
  CTbl* mCTLtableRef = nullptr;         // owned
  ZTComWinOwner* mObject = nullptr;     // not retained
  cf::String* mGroupKey = nullptr;      // not retained
  int8_t mShowFlag = 0;
  int8_t mPluginDataSetFlag = 0;
  UIConstraintsList* mUICstList = nullptr;
  const _cstRecord* mCstTableSOLID = nullptr;  // the owner's; not owned
  const KEYTABLE_UICST_PPD* mSetupPPDKeyTable = nullptr;
  int32_t mSetupPPDKeyTableCount = 0;
  const char (*mPPDCstTable)[4][41] = nullptr;
  int32_t mPPDCstTableCount = 0;
  cf::Ref<cf::Dictionary> mMyDialogDict;
  HelpControlInfo mHintInfo;

 private:
  void saveRecord(PDEControlData* record, pc::PrintSettings* store, int32_t type);
  void observeDisabledChoices(bool on);

  uint64_t mDisabledChoiceObserver = 0;
};

namespace frame {
// Registers ZTComWin under its framework class name.
void registerClasses(rt::Registry& registry);
}  // namespace frame

}  // namespace zt
