// Device option detection: which installable options the printer of the current queue has
// fitted, recognised from its MIB by the rules of "PrinterInfo"/"MIB", compared with the options
// configured in the PPD and remembered in the user preferences with the date of acquisition.
//
// The device-information dialog owns one info block for its whole life. The acquisition (mode 0
// of DeviceViewRefreshOptionInfo) runs on the dialog's worker thread; everything else runs on the
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "device/mib_option.h"
#include "device/snmp.h"
#include "printcore/cups_ppd.h"

struct CTbl;
struct ZTSession;
namespace ui {
class Window;
}

// Controls of the device-information dialog that the refresh changes.
enum : int32_t {
  kDeviceViewAcquireButtonID = 5010,
  kDeviceViewMessageTextID = 5021,
  kDeviceViewMessageIconID = 5022,
};

// At most this many records of the MIB OID table are searched for an option.
inline constexpr int32_t kDeviceViewMibSearchLimit = 32;

struct _stPpdOptionKey {
  char key[kMibKeywordSize];
};

// One row of the option list (spelled _DeviceViewOptDataBrowserBlock on the platform; reserved
// in C++).
struct DeviceViewOptDataBrowserBlock {
  uint8_t mismatch = 0;            // the printer's value differs from the PPD's configured choice
  cf::Ref<cf::String> keyword;
  cf::Ref<cf::String> value;       // a choice keyword; none until acquired or restored
};

// Spelled _DeviceViewInfoBlock on the platform (reserved in C++). Make it by
// value-initialisation.
struct DeviceViewInfoBlock {
  CTbl* CTLtableRef = nullptr;                        // the dialog's, borrowed
  cf::Ref<cf::MutableArray> drawImageFileArray;      // of file URLs, bottom layer first
  int64_t versionType = 0;                            // 0 none, 1 "1M", 2 "2M"
  ui::Window* ver_window = nullptr;
  int64_t snmpType = 0;
  int64_t WoLType = 0;
  cf::Ref<cf::Dictionary> printerInfoDict;
  cf::Ref<cf::MutableString> cfBaseFolder;
  uint8_t bPressEnter = 0;
  uint8_t bPressEsc = 0;
  uint8_t bDispDeviceInfo = 0;
  cf::Ref<cf::Dictionary> dictEntry;
  cf::Ref<cf::Dictionary> dictMain;
  ZTSession* session = nullptr;
  int32_t iNumOfInstallableOptionKeys = 0;
  std::vector<_stPpdOptionKey> pstInstallableOptionKeys;  // n keywords and an empty slot
  ppd_option_t* pOptGroup = nullptr;                      // the PPD's, borrowed
  std::vector<DeviceViewOptDataBrowserBlock> pOptData;    // n rows and an empty row
  // One slot per installable option; an empty slot means the option has no rules.
  std::vector<std::unique_ptr<_stMibOidDeviceOption>> pstMibOidTbl;
};

// Fills the block from "PrinterInfo" of the customisation file. Always 0.
int32_t DeviceViewInit(DeviceViewInfoBlock* block, ZTSession* session);
// Releases what the block owns except the MIB OID table; clears bPressEnter and bPressEsc. 0.
int32_t DeviceViewTerm(DeviceViewInfoBlock* block);

// The options of the PPD group named exactly "InstallableOptions" and their number; null (count
// 0) when there is none.
ppd_option_t* DeviceViewGetPpdOptionGroup(ppd_file_t* ppd, int32_t* count);
// 0, or -1 when the block, the PPD, the group or its options are missing.
int32_t DeviceViewCreateInstallableOptionGroup(DeviceViewInfoBlock* block);

// Builds the MIB OID table from "PrinterInfo"/"MIB": 0; -50 without a block or installable
// options; -108 out of memory; -1 without "MIB" or when an installable option has no entry (the
// options read before stay usable).
int32_t DeviceViewCreateMibOidTable(DeviceViewInfoBlock* block);
void DeviceViewReleaseMibOidTable(DeviceViewInfoBlock* block);

// The value the printer's answers give the option, or null: the first candidate whose
// expression holds. With an address, it replaces the cached one first. Queries are made only
// with a cancel flag that reads 0; loop-back debug settings answer from the file instead.
cf::Ref<cf::String> deviceViewCreateOptionValueByMibArgument(const cf::String* keyword, const cf::String* address,
                                                             const _stMibPpdDebug* debug,
                                                             DeviceViewInfoBlock* block, ZTSession* session,
                                                             MibCancelFlag* cancel);

// Mode 0 acquires from the printer (worker thread), mode 1 restores the saved acquisition. 0.
int32_t DeviceViewRefreshOptionInfo(DeviceViewInfoBlock* block, int32_t mode, MibCancelFlag* cancel);

// The choice of an installable option (by keyword, or by row number from 1 when keyword is null)
// that the row's value names, else its default choice; the option's first choice when none
// matches. Null when there is no such option.
ppd_choice_t* DeviceViewGetPpdOption(DeviceViewInfoBlock* block, const cf::String* keyword, int32_t row);
// The acquired value of the option, else the keyword of its PPD choice; null when the option is
// not installable.
cf::Ref<cf::String> DeviceViewGetInstallableOptionValueArgument(DeviceViewInfoBlock* block,
                                                                const cf::String* keyword);
// 1 when the printer can be asked: an LPD or DNS-SD queue whose printer answers sysObjectID and
// passes the model check; else 0.
int32_t DeviceViewEnableToAccess(DeviceViewInfoBlock* block);
