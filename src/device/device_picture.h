// The device-information dialog's picture of the printer and its texts: the printer's name, the
// display texts of the current paper source and output tray, the version dialog's logo and the
// PPD's file version.
//
// Which layers make up the picture is data ("PrinterInfo"/"Main" of the customisation file):
// "Entry" names the picture keys bottom layer first, and each key's dictionary maps a value to a
// layer list. A key's value comes from the installable options (acquired, else the PPD's
// configured choice), then from the ticket. A layer list names files under the block's
// cfBaseFolder, may write "DEF_<key>_<choice>" settings into the ticket, and may stop early on a
// stop list of {"CST_Key", "CST_Value"} conditions. Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "cf/url.h"
#include "device/device_options.h"

namespace gfx {
class Image;
struct Rect;
}  // namespace gfx

// Controls of the device-information dialog filled here.
enum : int32_t {
  kDeviceViewPrinterNameTextID = 5000,
  kDeviceViewPaperSourceTextID = 5031,
  kDeviceViewOutputTrayTextID = 5041,
  kDeviceViewPictureID = 5054,
};

// A "DEF_" ticket setting of more UTF-8 bytes than this is ignored.
inline constexpr size_t kDeviceViewSettingMaxBytes = 40;
// Pieces in which GetppdLineArgument reads the PPD file, and the longest PPD path it opens.
inline constexpr size_t kPpdLinePieceBytes = 1023;

// The current value of a picture key: its installable value, else the ticket's value. Null
// when it has neither.
cf::Ref<cf::String> DeviceViewGetValueArgument(DeviceViewInfoBlock* block, const cf::String* key);
// The ticket's value of the key, or null.
cf::Ref<cf::String> DeviceViewGetPPDValueArgument(const cf::String* key, ZTSession* session);
// "Main" of the block's "PrinterInfo" when it is a dictionary; borrowed.
cf::Dictionary* deviceViewGetMainDictionary(DeviceViewInfoBlock* block);
// The display text of the ticket's choice for the PPD key, or null (no key, no ticket value, no
// PPD or no choice of that keyword, compared ignoring case).
cf::Ref<cf::String> DeviceViewCreatePPDAliasArgument(const cf::String* key, ZTSession* session);

// Fill the printer name (5000), paper source (5031, "ZTInputSlot") and output tray (5041,
// "OutputBin") texts; a text that cannot be had leaves its control as it is. 0.
int32_t DeviceViewDrawNameText(DeviceViewInfoBlock* block);
int32_t DeviceViewDrawSourceText(DeviceViewInfoBlock* block);
int32_t DeviceViewDrawOutputTrayText(DeviceViewInfoBlock* block);

// Rebuilds the layer array and shows the composed picture in control 5054 (veiled when the
// control is disabled). Without the control only the layers are chosen. 0.
int32_t DeviceViewDrawImage(DeviceViewInfoBlock* block);
// Empties drawImageFileArray and fills it from the picture rules.
void MakeImageArray(DeviceViewInfoBlock* block);
// Appends the layers of the picture key for the value; true when a layer was added.
bool AppendImageArray(DeviceViewInfoBlock* block, const cf::String* key, const cf::String* value,
                      const cf::String* baseFolder);
// Walks the layer list stored under the value in the dictionary into the layer array; true when
// a layer was added (also when a stop list ended the walk).
bool AppenToArrayArgument(DeviceViewInfoBlock* block, const cf::Dictionary* dictionary, const cf::String* value,
                          const cf::String* baseFolder, cf::MutableArray* layers);
// 0 when a condition of the stop list holds (the walk stops), else 1.
int32_t CSTDevicePICT(const cf::Array* stopList, DeviceViewInfoBlock* block);
// The layers drawn over grey into an opaque image of the rectangle's whole-pixel size, veiled
// with white at 0.3 when disabled. Null when the image cannot be made. Spelled
// _GetDevicePictureImage on the platform (reserved in C++).
cf::Ref<gfx::Image> GetDevicePictureImage(DeviceViewInfoBlock* block, bool disabled, const gfx::Rect& rect);

// The logo's file URL (cfBaseFolder + "ver/" + "PrinterInfo"/"Version"/"Pict") into *outURL,
// owned by the caller; *outURL is not written when the customisation names none. 0, or -50
// without block or out place.
int32_t DeviceViewGetVersionPictPath(DeviceViewInfoBlock* block, cf::Ref<cf::URL>* outURL);

// Searches the current printer's PPD file for the first line containing the prefix: 1 when
// found, else 0. The text after the prefix (line end included) is copied into the buffer when
// one is given and the text fits with its terminator; otherwise the buffer is left alone.
int32_t GetppdLineArgument(const char* prefix, char* buffer, size_t bufferSize, ZTSession* session);
// The PPD's "*FileVersion:" text between its first two double quotes, or null.
cf::Ref<cf::String> GetPpdVersionArgument(ZTSession* session);
