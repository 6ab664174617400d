// The core context: the PDECore... functions through which every other subsystem and the bundle
// reach the state one panel owns for its whole life (its records: base/session.h).
//
// The model check (PDECoreOnInitialize) decides which supported model and print queue the panel
// serves; only after it are the ticket key, the queue name and the encryption fields valid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/session.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "cf/url.h"
#include "ppd/ppd_option.h"
#include "printcore/pm.h"
// The model tree, the ticket store getter and the PPD handle are reached through these.
#include "store/print_settings.h"
#include "store/ticket.h"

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
