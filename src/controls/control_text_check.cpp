#include "controls/control_text_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/control_table.h"
#include "diag/cf_helpers.h"
#include "frame/alerts.h"
#include "store/print_settings.h"
#include "text/text_info.h"
#include "ui/notification_center.h"  // text_field.h uses its Notification
#include "ui/text_field.h"

namespace {

bool isEditKind(uint32_t kind) { return kind == kCtlKindEditText || kind == kCtlKindUnicodeEditText; }

// Characters counted by code point: a surrogate pair is one.
int64_t characterCount(const std::u16string& units) {
  int64_t n = 0;
  for (size_t i = 0; i < units.size(); ++i, ++n)
    if (units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000)
      ++i;
  return n;
}

int64_t measure(const cf::String* text, const TextInfo* info) {
  if (!text || text->empty()) return 0;
  if (info->textType == kTextTypeDefault2) return characterCount(text->utf16());
  return MyGetCFStringTextByteSize(text);
}

cf::Ref<cf::String> coreFormat(ZTSession* session, const char* key) {
  cf::Ref<cf::String> k = cf::str(key);
  cf::Ref<cf::String> format = ZTCopyLocalizedStringFromTableInBundle(session, k.get(), cf::str("Core").get());
  // A table that answers the key itself has no entry for it.
  if (!format || format->equals(key)) return nullptr;
  return format;
}

}  // namespace

cf::Ref<cf::String> ZTCreateMessageWithFormat(const cf::String* format, const ZTMessageArgument* args, int32_t count) {
  if (!format) return nullptr;
  const std::string& f = format->utf8();
  std::string out;
  int32_t next = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    if (++i >= f.size()) return nullptr;
    if (f[i] == '%') {
      out += '%';
      continue;
    }
    int32_t index = next;
    size_t digitsEnd = i;
    while (digitsEnd < f.size() && f[digitsEnd] >= '0' && f[digitsEnd] <= '9') ++digitsEnd;
    if (digitsEnd > i && digitsEnd < f.size() && f[digitsEnd] == '$') {
      if (digitsEnd - i > 3) return nullptr;
      index = std::stoi(f.substr(i, digitsEnd - i)) - 1;
      i = digitsEnd + 1;
    } else {
      ++next;
    }
    if (i < f.size() && f[i] == 'l') ++i;
    if (i >= f.size() || index < 0 || index >= count) return nullptr;
    const ZTMessageArgument& a = args[index];
    if (f[i] == '@' && a.text) {
      out += a.text->utf8();
    } else if ((f[i] == 'd' || f[i] == 'i') && !a.text) {
      out += std::to_string(a.number);
    } else {
      return nullptr;
    }
  }
  return cf::String::create(out);
}

int32_t PDEControlDataCheckTextEx(PDEControlData* r, const cf::String* label, const void*, ZTSession* session,
                                  cf::Ref<cf::String>* outMessage) {
  if (outMessage) *outMessage = nullptr;
  if (!r || !isEditKind(r->kind) || !r->textInfo) return kZTTextValid;
  const TextInfo* info = r->textInfo.get();
  cf::Ref<cf::String> text = r->editString ? cf::Ref<cf::String>(r->editString.get()) : cf::str("");
  const bool empty = text->empty();
  const int64_t length = measure(text.get(), info);
  const int32_t number = empty ? 0 : str2num(text->c_str());

  int32_t code = kZTTextValid;
  if (info->minLength > 0) {
    if (empty) code = kZTTextRequired;
    else if (length < info->minLength) code = kZTTextTooShort;
  }
  if (info->maxLength > 0 && length > info->maxLength) code = kZTTextTooLong;
  UTF32Char bad = 0;
  if (code == kZTTextValid && !empty && !MyCheckCFString(text.get(), info, &bad)) code = kZTTextForbiddenChar;
  if (code == kZTTextValid && info->textType == kTextTypeDigit && (r->minValue || r->maxValue)) {
    int32_t upper = std::max(r->minValue, r->maxValue);
    if (number < r->minValue || number > upper) code = kZTTextOutOfRange;
  }
  if (code == kZTTextValid || !outMessage) return code;

  cf::Ref<cf::String> name = label ? cf::Ref<cf::String>(const_cast<cf::String*>(label)) : cf::str("");
  std::vector<ZTMessageArgument> args{{name.get(), 0}};
  const char* key = nullptr;
  cf::Ref<cf::String> badText;
  switch (code) {
    case kZTTextRequired:
    case kZTTextTooShort:
      if (info->minLength == 1) {
        key = "TextLengthAlert";
      } else {
        key = "TextMinLengthAlert";
        args.push_back({nullptr, info->minLength});
      }
      break;
    case kZTTextTooLong:
      key = "TextMaxLengthAlert";
      args.push_back({nullptr, info->maxLength});
      break;
    case kZTTextOutOfRange:
      key = "InputRangeAlert";
      args.push_back({nullptr, r->minValue});
      args.push_back({nullptr, r->maxValue});
      break;
    default:
      key = "IllegalTextAlert";
      badText = UCCreateCFStringFrom32BitCode(bad);
      if (!badText) badText = cf::str("");
      args.push_back({text.get(), 0});
      args.push_back({badText.get(), 0});
      break;
  }
  if (cf::Ref<cf::String> format = coreFormat(session, key))
    *outMessage = ZTCreateMessageWithFormat(format.get(), args.data(), static_cast<int32_t>(args.size()));
  return code;
}

bool PDEControlDataCheckTextAndShowAlertArgument(PDEControlData* r, const cf::String* label, const void*, const void*,
                                                 ZTSession* session) {
  if (!r || !isEditKind(r->kind)) return true;
  cf::Ref<cf::String> message;
  int32_t code = PDEControlDataCheckTextEx(r, label, nullptr, session, &message);
  if (message) (void)MyShowSimpleAlertArgument(kZTAlertTypeCritical, message.get(), nullptr, session);
  return code == kZTTextValid;
}

int32_t PDEControlDataRoundText(PDEControlData* r) {
  if (!r) return -50;
  if (!r->editString || !r->textInfo) return 1;
  const TextInfo* info = r->textInfo.get();
  if (info->maxLength <= 0 || measure(r->editString.get(), info) <= info->maxLength) return 2;
  const std::u16string units = r->editString->utf16();
  const auto* data = reinterpret_cast<const UniChar*>(units.data());
  const auto count = static_cast<int64_t>(units.size());
  int64_t kept = 0, width = 0;
  for (int64_t i = 0; i < count;) {
    int64_t next = i;
    UTF32Char c = UCFindComposedCharAtIndex(data, count, i, &next);
    if (next <= i) break;
    width += info->textType == kTextTypeDefault2 ? 1 : MyGetUniCharByteSize(c);
    if (width > info->maxLength) break;
    kept = i = next;
  }
  cf::Ref<cf::String> shortened = cf::String::createUTF16(std::u16string_view(units).substr(0, static_cast<size_t>(kept)));
  if (auto* c = dynamic_cast<ui::Control*>(r->control)) c->setStringValue(shortened.get());
  PDEControlDataSetEditTextString(r, shortened.get());
  return 0;
}
