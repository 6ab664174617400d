// The session record and the state it reaches: the handle nearly every function of the
// framework takes, and the records one panel owns for its whole life. Plain structures, zeroed
// when the panel is made; owned strings, arrays and dictionaries are held as cf::Ref, so
// clearing a field releases it. Make them by value-initialisation (PluginContext context{}),
// never by memset. The functions on them live with the core context (core/core_context.h) and
// the settings store (store/print_settings.h, store/ticket.h).
#pragma once

#include <cstdint>
#include <vector>

#include "base/ppd_records.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "cf/url.h"
#include "printcore/pde_plugin.h"
#include "printcore/pm.h"

struct ppd_file_s;
typedef struct ppd_file_s ppd_file_t;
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
class PPDConstraintIndex;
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
  PPDConstraintIndex* index;  // owned: the copy indexed by option keyword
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
