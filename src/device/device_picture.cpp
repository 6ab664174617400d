/*
 * Chooses the image layers that show the printer with its present options, composes them into one
 * picture and fills the dialog's texts. DeviceViewDrawImage drives the picture: MakeImageArray
 * turns the keys of "Main"/"Entry" and their current values into file URLs in the block's
 * drawImageFileArray, and GetDevicePictureImage paints those in order. Walking the layer lists can
 * also write job ticket settings, so building the array is more than a read. DeviceViewInit must
 * have filled the block's dictionaries and picture folder before. The last functions find the
 * version picture and read the PPD file's version line.
 */
#include "device/device_picture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "core/feature_probes.h"
#include "diag/cf_helpers.h"
#include "graphics/image.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_writers.h"
#include "preview/main_frame.h"
#include "preview/paper_view.h"
#include "printcore/pm.h"
#include "store/print_settings.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/image_view.h"

namespace {

constexpr const char* kDefPrefix = "DEF_";
constexpr double kBackgroundGray = 0.8;
constexpr double kVeilOpacity = 0.3;

// The layer file of a name under the picture folder, resolved under the file-system root.
cf::Ref<cf::URL> layerURL(const cf::String* baseFolder, std::string_view name) {
  // The name is joined on without a separator, so the folder has to end with a slash, as the one
  // made by DeviceViewInit does.
  return cf::URL::createFileURL(sys::resolve(baseFolder->utf8() + std::string(name)), false);
}

// "DEF_<key>_<choice>": the choice goes into the ticket (and is marked in the PPD).
void applyTicketSetting(DeviceViewInfoBlock* block, const cf::String* entry) {
  const std::string& text = entry->utf8();
  // The shortest complete entry has 7 characters: 4 for the prefix, one for the key, the
  // underscore and one for the choice.
  if (text.size() > kDeviceViewSettingMaxBytes || entry->length() <= 6) return;
  const std::string rest = text.substr(std::strlen(kDefPrefix));
  // The first underscore separates the two, so a choice may hold more of them but a key may not:
  // "DEF_OutputBin_Tray_1" sets OutputBin to "Tray_1".
  const size_t split = rest.find('_');
  if (split == std::string::npos) return;
  // An empty key or choice names no setting; writing it would put a bogus entry in the ticket.
  if (split == 0 || split + 1 == rest.size()) return;
  (void)PDECustomSetJobTicketPPDDict(block->session, cf::str(rest.substr(0, split)).get(),
                                     cf::str(rest.substr(split + 1)).get());
}

void setText(DeviceViewInfoBlock* block, int32_t id, const cf::String* text) {
  // Without a text the control keeps what it shows.
  if (!text) return;
  PDEControlDataSetStringValue(PDEControlDataGetByID(block->CTLtableRef, id), text);
}

}  // namespace

// ---- values of picture keys

cf::Ref<cf::String> DeviceViewGetPPDValueArgument(const cf::String* key, ZTSession* session) {
  if (!key || !session) return nullptr;
  cf::String* value = nullptr;
  if (PDECustomGetJobTicketPPDDict(session, key, &value) != 0 || !value) return nullptr;
  return cf::String::create(value->utf8());
}

cf::Ref<cf::String> DeviceViewGetValueArgument(DeviceViewInfoBlock* block, const cf::String* key) {
  if (!block || !key) return nullptr;
  // For an installable option the acquired value or the PPD's choice wins; the job ticket is asked
  // only when that look-up gives nothing.
  if (cf::Ref<cf::String> installed = DeviceViewGetInstallableOptionValueArgument(block, key)) return installed;
  return DeviceViewGetPPDValueArgument(key, block->session);
}

cf::Dictionary* deviceViewGetMainDictionary(DeviceViewInfoBlock* block) {
  if (!block || !block->printerInfoDict) return nullptr;
  // The result is borrowed from printerInfoDict; a caller that holds it across other calls should
  // take its own reference, as MakeImageArray does.
  return block->printerInfoDict->getAs<cf::Dictionary>("Main");
}

cf::Ref<cf::String> DeviceViewCreatePPDAliasArgument(const cf::String* key, ZTSession* session) {
  if (!key) return nullptr;
  cf::Ref<cf::String> value = DeviceViewGetPPDValueArgument(key, session);
  if (!value) return nullptr;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return nullptr;
  cf::Ref<cf::String> alias = PDECustomGetPPDAliasItem(key, value.get(), ppd, session);
  FreePPDReference(ppd);
  return alias;
}

// ---- texts

int32_t DeviceViewDrawNameText(DeviceViewInfoBlock* block) {
  if (!block) return 0;
  setText(block, kDeviceViewPrinterNameTextID, CreateNickNameCFStringFromPPDArgument(block->session).get());
  return 0;
}

int32_t DeviceViewDrawSourceText(DeviceViewInfoBlock* block) {
  if (!block) return 0;
  setText(block, kDeviceViewPaperSourceTextID,
          DeviceViewCreatePPDAliasArgument(cf::str("ZTInputSlot").get(), block->session).get());
  return 0;
}

int32_t DeviceViewDrawOutputTrayText(DeviceViewInfoBlock* block) {
  if (!block) return 0;
  setText(block, kDeviceViewOutputTrayTextID,
          DeviceViewCreatePPDAliasArgument(cf::str("OutputBin").get(), block->session).get());
  return 0;
}

// ---- choosing the layers

int32_t CSTDevicePICT(const cf::Array* stopList, DeviceViewInfoBlock* block) {
  // Returns 0 for "stop here" and 1 for "go on". One matching condition is enough: with A wanted
  // as 1 and B as 2, current values A=3 and B=2 give 0. Incomplete conditions and keys without a
  // value never match.
  if (!stopList) return 1;
  for (const cf::Ref<cf::Object>& item : stopList->items()) {
    auto* condition = cf::dyn<cf::Dictionary>(item.get());
    if (!condition) continue;
    auto* key = condition->getAs<cf::String>("CST_Key");
    auto* wanted = condition->getAs<cf::String>("CST_Value");
    if (!key || !wanted) continue;
    cf::Ref<cf::String> current = DeviceViewGetValueArgument(block, key);
    if (current && current->utf8() == wanted->utf8()) return 0;
  }
  return 1;
}

bool AppenToArrayArgument(DeviceViewInfoBlock* block, const cf::Dictionary* dictionary, const cf::String* value,
                          const cf::String* baseFolder, cf::MutableArray* layers) {
  if (!block || !dictionary || !value || !baseFolder || !layers) return false;
  auto* list = dictionary->getAs<cf::Array>(value->utf8());
  if (!list) return false;
  bool added = false;
  // Holds the list while "DEF_" writes change the ticket under it.
  cf::Ref<cf::Array> hold(list);
  // Elements work strictly in order. In a list of "base", a stop list and "tray", a matching stop
  // list leaves only "base". A "DEF_" entry is applied before any later stop list is evaluated.
  for (const cf::Ref<cf::Object>& element : hold->items()) {
    if (auto* text = cf::dyn<cf::String>(element.get())) {
      if (text->hasPrefix(kDefPrefix)) {
        applyTicketSetting(block, text);
      } else if (cf::Ref<cf::URL> url = layerURL(baseFolder, text->utf8())) {
        layers->append(url);
        added = true;
      }
    } else if (auto* stop = cf::dyn<cf::Array>(element.get())) {
      if (CSTDevicePICT(stop, block) == 0) break;
    }
  }
  // True only if a layer was added. A list that merely wrote ticket settings reports false, and
  // MakeImageArray then tries the key's other values.
  return added;
}

bool AppendImageArray(DeviceViewInfoBlock* block, const cf::String* key, const cf::String* value,
                      const cf::String* baseFolder) {
  if (!block || !key || !value || !block->dictMain || !block->drawImageFileArray) return false;
  auto* keyDict = block->dictMain->getAs<cf::Dictionary>(key->utf8());
  if (!keyDict) return false;
  // A complex key has one more level: the current value of the "_Ref" key picks a sub-dictionary,
  // and the list is taken from there. If that value or its sub-dictionary is missing, the list is
  // looked up directly under the key, as for a plain one.
  if (CFDictionaryGetBoolean(keyDict, "_IsComplex")) {
    if (auto* ref = keyDict->getAs<cf::String>("_Ref")) {
      cf::Ref<cf::String> refValue = DeviceViewGetValueArgument(block, ref);
      if (auto* sub = refValue ? keyDict->getAs<cf::Dictionary>(refValue->utf8()) : nullptr)
        return AppenToArrayArgument(block, sub, value, baseFolder, block->drawImageFileArray.get());
    }
  }
  return AppenToArrayArgument(block, keyDict, value, baseFolder, block->drawImageFileArray.get());
}

void MakeImageArray(DeviceViewInfoBlock* block) {
  if (!block) return;
  // The array is emptied first, so repeated drawing does not pile up layers from earlier calls.
  if (block->drawImageFileArray) block->drawImageFileArray->removeAll();
  else block->drawImageFileArray = cf::MutableArray::create();
  cf::Ref<cf::Dictionary> main(deviceViewGetMainDictionary(block));
  auto* entry = main ? main->getAs<cf::Array>("Entry") : nullptr;
  if (!entry || !block->cfBaseFolder) return;
  // Keeps the key list alive while the loop's ticket writes run.
  cf::Ref<cf::Array> keys(entry);
  const cf::String* base = block->cfBaseFolder.get();
  for (const cf::Ref<cf::Object>& item : keys->items()) {
    auto* key = cf::dyn<cf::String>(item.get());
    if (!key) continue;
    cf::Ref<cf::String> installed = DeviceViewGetInstallableOptionValueArgument(block, key);
    // The installable value settles the key only if it added a layer; otherwise the ticket is
    // tried next.
    if (installed && AppendImageArray(block, key, installed.get(), base)) continue;
    auto* keyDict = block->dictMain ? block->dictMain->getAs<cf::Dictionary>(key->utf8()) : nullptr;
    // "_Key" names another key whose ticket value selects the list. Once such a value exists the
    // key is finished, even if no layer came of it.
    if (auto* ppdKey = keyDict ? keyDict->getAs<cf::String>("_Key") : nullptr) {
      if (cf::Ref<cf::String> ticket = DeviceViewGetPPDValueArgument(ppdKey, block->session)) {
        (void)AppendImageArray(block, key, ticket.get(), base);
        continue;
      }
    }
    // The last resort uses the key's own ticket value or, without one, the key itself as the
    // list's name, so a part that does not vary can be listed under its own name.
    cf::Ref<cf::String> own = DeviceViewGetPPDValueArgument(key, block->session);
    (void)AppendImageArray(block, key, own ? own.get() : key, base);
  }
}

// ---- composing the picture

cf::Ref<gfx::Image> GetDevicePictureImage(DeviceViewInfoBlock* block, bool disabled, const gfx::Rect& rect) {
  if (!block) return nullptr;
  // Checked before the conversion: a NaN or huge width has no whole-pixel size.
  if (!(rect.width >= 1 && rect.height >= 1 && rect.width < 65536 && rect.height < 65536)) return nullptr;
  // Fractions are dropped: a view of 200.7 by 99.5 gives a bitmap of 200 by 99.
  auto context = gfx::BitmapContext::create(int32_t(std::floor(rect.width)), int32_t(std::floor(rect.height)),
                                            gfx::BitmapContext::Format::RGB);
  if (!context) return nullptr;
  const gfx::Rect bounds = context->bounds();
  context->fill(bounds, gfx::Color::gray(kBackgroundGray));
  if (block->drawImageFileArray) {
    // Array order is painting order, so later layers cover earlier ones. Each is drawn into the
    // full bounds, so the layer files have to share the same framing to line up. A layer that
    // cannot be loaded is left out.
    for (const cf::Ref<cf::Object>& layer : block->drawImageFileArray->items()) {
      auto* url = cf::dyn<cf::URL>(layer.get());
      if (!url) continue;
      if (cf::Ref<gfx::Image> image = MyCreateImageFromURL(url)) context->drawImage(*image, bounds);
    }
  }
  // Laid on last so that it dims the background and all layers alike.
  if (disabled) context->veil(bounds, kVeilOpacity);
  return context->makeImage();
}

int32_t DeviceViewDrawImage(DeviceViewInfoBlock* block) {
  if (!block) return 0;
  // Done before the view is looked up, so the ticket settings in the lists are applied even when
  // there is no picture control.
  MakeImageArray(block);
  ui::View* view = PDEControlDataControl(PDEControlDataGetByID(block->CTLtableRef, kDeviceViewPictureID));
  if (!view) return 0;
  cf::Ref<gfx::Image> composed = GetDevicePictureImage(block, !view->isEnabled(), view->bounds());
  cf::Ref<gfx::Image> picture = CreateNSImageFromCGImage(composed.get());
  // If composing fails, for example for a view less than one pixel wide, the previous picture
  // stays.
  if (!picture) return 0;
  if (auto* imageView = dynamic_cast<ui::ImageView*>(view)) imageView->setImage(picture.get());
  return 0;
}

// ---- the version dialog

int32_t DeviceViewGetVersionPictPath(DeviceViewInfoBlock* block, cf::Ref<cf::URL>* outURL) {
  if (!block || !outURL) return -50;
  auto* version = block->dictEntry ? block->dictEntry->getAs<cf::Dictionary>("Version") : nullptr;
  auto* pict = version ? version->getAs<cf::String>("Pict") : nullptr;
  // Having no version picture is not an error: the result is 0 and outURL is left untouched, so
  // the caller has to test the URL itself.
  if (!pict || !block->cfBaseFolder) return 0;
  *outURL = layerURL(block->cfBaseFolder.get(), "ver/" + pict->utf8());
  return 0;
}

int32_t GetppdLineArgument(const char* prefix, char* buffer, size_t bufferSize, ZTSession* session) {
  if (!prefix || !*prefix) return 0;
  pc::PMPrintSession printSession = ZTGetPMPrintSession(session);
  pc::PMPrinter printer = nullptr;
  if (!printSession || pc::PMSessionGetCurrentPrinter(printSession, &printer) != 0 || !printer) return 0;
  cf::Ref<cf::URL> url;
  if (pc::PMPrinterCopyDescriptionURL(printer, cf::str(pc::kPMPPDDescriptionType).get(), &url) != 0 || !url)
    return 0;
  const std::string path = url->path();
  if (path.empty() || path.size() > kPpdLinePieceBytes) return 0;
  for (unsigned char c : path)
    if (c > 0x7F) return 0;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return 0;
  char piece[kPpdLinePieceBytes + 1];
  int32_t found = 0;
  // Reads at most kPpdLinePieceBytes bytes at a time. The first piece that contains the prefix at
  // any position ends the search.
  while (std::fgets(piece, sizeof piece, file)) {
    const char* at = std::strstr(piece, prefix);
    if (!at) continue;
    const char* rest = at + std::strlen(prefix);
    const size_t length = std::strlen(rest);
    // The copied text starts right after the prefix and includes the line end if the piece has
    // one. If it does not fit, nothing is copied but the result is still 1, so callers should
    // clear the buffer beforehand.
    if (buffer && length + 1 <= bufferSize) std::memcpy(buffer, rest, length + 1);
    found = 1;
    break;
  }
  std::fclose(file);
  return found;
}

cf::Ref<cf::String> GetPpdVersionArgument(ZTSession* session) {
  char line[256] = {};
  if (GetppdLineArgument("*FileVersion:", line, sizeof line, session) != 1) return nullptr;
  // The version is what stands between the first two quotes: *FileVersion: "1.2" gives 1.2. A line
  // too long for the buffer leaves it zeroed, so no quote is found and the result is null.
  const char* open = std::strchr(line, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (!close) return nullptr;
  return cf::String::create(std::string_view(open + 1, size_t(close - open - 1)));
}
