// The core context: the shared state one panel owns for its whole life, and the PDECore...
// functions through which every other subsystem and the bundle reach it.
//
// The records are plain structures, zeroed when the panel is made. The model check
// (PDECoreOnInitialize) decides which supported model and print queue the panel serves; only
// after it are the ticket key, the queue name and the encryption fields valid. Owned strings,
// arrays and dictionaries are held as cf::Ref, so clearing a field releases it. Make them by
// value-initialisation (PluginContext context{}), never by memset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "cf/url.h"
#include "ppd/ppd_option.h"
#include "printcore/pde_plugin.h"
#include "printcore/pm.h"

namespace rt {
class Bundle;
}
namespace ui {
class View;
}

// Records of other subsystems that the context only points to.
struct CTbl;
struct _cstTable;
struct KEYTABLE_UICST_PPD;          // spelled _KEYTABLE_UICST_PPD on the platform (reserved in C++)
struct UIConstraintsListLocalCtrl;  // spelled _UIConstraintsListLocalCtrl on the platform
struct ppd_const_s;
struct PDECoreContext;
struct PaperViewInfoBlock;

// The session record: nearly every function takes it.
struct ZTSession {
  pc::PMPrintSession session;          // cached at the first ask (ZTGetPMPrintSession)
  pc::PDEPluginCallback* object;       // the host's callback object (the panel retains it)
  PDECoreContext* Context;
  rt::Bundle* Bundle;
};

// The PPD's own UI constraints (spelled _UIConstraintsList on the platform; reserved in C++).
struct UIConstraintsList {
  int32_t iNumOfUIConstraints;
  ppd_const_s* ppdConstT;  // owned copy of the PPD's constraint records
  int32_t iNumOfLocalAlloc;
  UIConstraintsListLocalCtrl* pTopOfLocalCtrl;
};

// Spelled _MainFrameControlst on the platform (reserved in C++).
struct MainFrameControlst {
  CTbl* mainFrameCTable;
  int32_t initialViewState;  // 1 or 2
};

// Names the icon of a free icon slot: appends to the path, sets the icon code; false when it
// appended nothing.
using SettingIconNameProc = bool (*)(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* code);

// State of the paper preview (spelled _PaperViewInfoBlock on the platform; reserved in C++).
struct PaperViewInfoBlock {
  ui::View* paperViewGroup;
  ui::View* paperLayoutPict;
  ui::View* sourcePaperText;
  ui::View* targetPaperText;
  ui::View* directionArrow;
  ui::View* copiesText;
  ui::View* numFacesText;
  // The PPD's paper sizes, filled and cleared by the preview.
  PPDUIOption ppdPapers;
  uint8_t bRedraw, bNup, bNupLayout, bBooklet, bPoster, bPosterBorder, b2in1, bBorder, bDuplex, bPunch,
      bStaple, bNumOfCopies, bBlank;
  int32_t iColor, iOrginalImage, iOrient, iBooklet, iPoster, i2in1, iNupFaces, iNupLayout, iDuplex,
      iBorderType, iBindPos, iPunchOption, iStapleOption, iNumOfCopies, iOutputMethod, iFold,
      iAuthentication, iAccountTrack, iCopyProtect, iJimonModeHideOption;
  uint8_t bWMark, bForm, bFunc2in1, bFuncFold, bFuncWMark, bFuncForm;
  ZTSession* session;
  SettingIconNameProc procSettingIconName1;
  SettingIconNameProc procSettingIconName2;
  cf::Ref<cf::String> cfIconFileName[8];
  cf::Ref<cf::String> srcPaperName;
  uint8_t bSrcPaperNameNeedToRelease;
  cf::Ref<cf::String> dstPaperName;
  // One slot per preview layer; a slot is null when its layer has no picture, which a
  // property-list array cannot hold.
  std::vector<cf::Ref<cf::URL>> drawImageURLs;
  std::vector<cf::Ref<cf::Object>> drawImageRefs;  // of gfx::Image
  int32_t PaperViewLayerCount;
};

struct PDECoreContext {
  cf::Ref<cf::String> pluginName;
  cf::Ref<cf::String> title;
  cf::Ref<cf::String> ppdProductName;  // the model's ticket key, e.g. "71K-3"
  // Retained here although the platform lends it: the host may switch queues while the panel
  // still names its files after this one.
  cf::Ref<cf::String> printQueueName;
  MainFrameControlst mainFrame;
  PaperViewInfoBlock paperView;
  UIConstraintsList CstList;
  _cstTable* CstTable;
  _cstTable* CstTableUIView;
  cf::Ref<cf::Array> encryptTargetKeys;
  int32_t encryptType;
  int32_t encryptKeyID;
  int32_t encryptModelID;
  uint8_t isInitialized;
  uint8_t isEmbeded;
  uint8_t isOpenPDE;
  uint8_t isPrinted;
  uint8_t isPresetCleaned;
  int32_t printHitType;
  uint8_t hitPrintButton;
  uint8_t hitSpecialButton;
  // The address cache, shared by the device workers and the main thread: read and written only
  // through the locked accessors of device/printer_address.h, never directly.
  int32_t connectionType;
  cf::Ref<cf::String> ipAddressString;
  int32_t mibModelCheckFlag;
  uint32_t userPlistTimeStamp;
  uint32_t adminPlistTimeStamp;
  // The customisation file's top level, filled by the first reader on any thread
  // (MyPListCreateRootDictionary) under the file-cache lock; device workers read time-outs
  // through it.
  cf::Ref<cf::Dictionary> mRootDictionary;
  cf::Ref<cf::Dictionary> mConvertDictionary;
  // The driver settings file's top level, read at the first ask (PDECoreGetDriverSettings) under
  // the same lock.
  cf::Ref<cf::Dictionary> mDriverSettings;
};

struct PluginContext {
  KEYTABLE_UICST_PPD* keyTable;  // owned by the bundle
  int32_t keyTableCount;
  char (*PPDCstTable)[4][41];    // rows of four 41-byte strings
  int32_t PPDCstTableCount;
  PDECoreContext coreContext;
  ::ZTSession ZTSession;
  int8_t isNowShowing;
};

// Handed to every pane (spelled _PluginData on the platform; reserved in C++).
struct PluginData {
  ppd_file_t* PPD;
  ::ZTSession* ZTSession;
  rt::Bundle* PluginBundle;
  KEYTABLE_UICST_PPD* keyTable;
  int32_t keyTableCount;
  char (*PPDCstTable)[4][41];
  int32_t PPDCstTableCount;
  UIConstraintsList* pCstList;
};

// ---- creation and end

// Sets the initial state and keeps a copy of the plug-in name, which it returns (borrowed).
cf::String* PDECoreInitializeContext(PDECoreContext* context, const cf::String* pluginName);
// The model check. Always 0.
int32_t PDECoreOnInitialize(ZTSession* session);
// Releases the names and the encryption target keys. 0.
int32_t PDECoreOnTerminate(ZTSession* session);

// ---- getters and setters (null session: null, false or 0)

PDECoreContext* PDECoreGetContextArgument(ZTSession* session);
cf::String* PDECoreGetPluginNameArgument(ZTSession* session);
cf::String* PDECoreGetPPDProductNameArgument(ZTSession* session);
cf::String* PDECoreGetPrintQueueNameArgument(ZTSession* session);
// The address of the paper-view block's record of the PPD's paper sizes (null without a context).
PPDUIOption* PDECoreGetPPDPapers(ZTSession* session);
bool PDECoreIsInitializedArgument(ZTSession* session);
bool PDECoreIsEmbededArgument(ZTSession* session);
bool PDECoreIsOpenPDEArgument(ZTSession* session);
bool PDECoreIsPrintedArgument(ZTSession* session);
void PDECoreSetPrintedArgument(ZTSession* session, bool printed);
int32_t PDECoreGetEncryptionTypeArgument(ZTSession* session);
int32_t PDECoreGetEncryptionKeyIDArgument(ZTSession* session);
int32_t PDECoreGetEncryptionModelIDArgument(ZTSession* session);
bool PDECoreIsEncryptionTargetArgument(const cf::String* key, ZTSession* session);

// ---- print settings and the model tree

// The host's print settings (borrowed): the ticket store.
pc::PMPrintSettings PDECoreGetPrintSettingZTDictionary(ZTSession* session);
// A snapshot of the string values; drops the keys holding "#" (pieces of long values) from the
// print settings on the way.
cf::Ref<cf::Dictionary> PDECoreGetPrintSettingDictionary(ZTSession* session);
// "Qel2" / ticket key / queue name, created on demand; borrowed (it lives in the settings).
cf::MutableDictionary* PDECoreGetModelDictionary(ZTSession* session);
// Stores the dictionary under the existing levels; creates none. The print settings' status.
int32_t PDECoreSetModelDictionary(ZTSession* session, cf::Dictionary* dictionary);

// ---- the PPD handle (the host's; giving it back does nothing)

int32_t GetPPDReference(ZTSession* session, ppd_file_t** ppd);
void FreePPDReference(ppd_file_t* ppd);

// ---- supported models

struct MyPrinterModel {
  const char* manufacturer;
  const char* modelName;
  const char* ticketKey;
  uint32_t encryptType;
};
inline constexpr int32_t kMyPrinterModelCount = 2;
// The constant columns; the key id and model id come from the driver settings ("Models").
extern const MyPrinterModel MyPrinterModels[kMyPrinterModelCount];

bool MyPPDModelIsSupported(const char* manufacturer, const char* modelName, int32_t* index);
// Borrowed; null for an index outside the table.
cf::String* MyPPDModelGetJobTicketKey(int32_t index);
uint32_t MyPPDModelGetEncryptionType(int32_t index);
// From the "Models" section of the driver settings under the current root (0 when the file or
// the model's row lacks it).
uint32_t MyPPDModelGetEncryptionKeyID(int32_t index);
uint32_t MyPPDModelGetEncryptionModelID(int32_t index);

// ---- customisation file

cf::Ref<cf::Dictionary> MyPListCreateRootDictionary(const cf::String* ticketKey, ZTSession* session);
cf::Ref<cf::Dictionary> MyPListCreateCustomInfoDictionary(const cf::String* ticketKey, const cf::String* key,
                                                          ZTSession* session);
// Why the customisation file has no section for the key, naming the file: it is missing, not a
// property-list dictionary, or lacks the section. Empty when the section is there.
std::string MyPListDescribeMissingSection(const cf::String* key);
// Read from the file, not the cache; null when flag is null or the section is absent.
cf::Ref<cf::Dictionary> MyEntryPListCreateCustomDictionaryArgument(const void* flag, ZTSession* session);
void MyPListReleaseRootTmpDictionary(ZTSession* session);
bool PDECoreCheckPPDModel(PDECoreContext* context, ZTSession* session);

// ---- driver settings (PDEDriverSettings.plist: "Models", "Cipher", "SNMP"...)

// The file's top level, read once per context; borrowed; null when missing or not a dictionary.
cf::Dictionary* PDECoreGetDriverSettings(ZTSession* session);
// The same file read now, for callers without a context. Null when missing.
cf::Ref<cf::Dictionary> PDECoreCopyDriverSettingsFromFile();

// ---- driver paths: the fixed paths as the system names them (new strings; the argument is
// ignored), and PDECoreResolvePath to turn one into the file to open under the file-system root.

cf::Ref<cf::String> PDECoreCopyDriverRootPathString(const void* = nullptr);
cf::Ref<cf::String> PDECoreCopyPDEPlistPathString(const void* = nullptr);
cf::Ref<cf::String> PDECoreCopyCSTPlistPathString(const void* = nullptr);
cf::Ref<cf::String> PDECoreCopyUICSTPlistPathString(const void* = nullptr);
cf::Ref<cf::String> PDECoreCopyPictDirectoryPathString(const void* = nullptr);
cf::Ref<cf::String> PDECoreCopyIconDirectoryPathString(const void* = nullptr);
cf::Ref<cf::String> PDECoreCopyDriverSettingsPathString(const void* = nullptr);
std::string PDECoreResolvePath(const cf::String* fixedPath);

// ---- other

void CoArrayAddObject(cf::MutableArray* array, cf::Object* object);
