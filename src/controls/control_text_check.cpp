/*
 * Tests an edit record's stored text against its text rule and cuts an over-long one to fit. The
 * check settles on one code, with the later tests running only while the earlier ones found
 * nothing, apart from the maximum length, and then turns that code into a message. Both functions
 * read the record's edit string and not the control, so a field's text must have been taken into
 * the record first.
 */
#include "controls/control_text_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/core_strings.h"
#include "controls/control_table.h"
#include "diag/cf_helpers.h"
#include "store/print_settings.h"
#include "text/text_info.h"
#include "ui/notification_center.h"  // text_field.h uses its Notification
#include "ui/text_field.h"

namespace {

// A character's share of the length: 1 for "default2" rules, else its display width.
int32_t widthOf(UTF32Char c, const TextInfo* info) {
  return info->textType == kTextTypeDefault2 ? 1 : MyGetUniCharByteSize(c);
}

}  // namespace

int32_t PDEControlDataCheckTextEx(PDEControlData* r, const cf::String* label, const void*, ZTSession* session,
                                  cf::Ref<cf::String>* outMessage) {
  // Cleared before the early returns, so a caller never reads a message left from an earlier
  // check.
  if (outMessage) *outMessage = nullptr;
  if (!r || !isEditKind(r->kind) || !r->textInfo) return kZTTextValid;
  const TextInfo* info = r->textInfo.get();
  cf::Ref<cf::String> text = r->editString ? cf::Ref<cf::String>(r->editString.get()) : cf::str("");
  const bool empty = text->empty();
  const int64_t length = MyGetCFStringTextLength(text.get(), info);
  const int32_t number = empty ? 0 : str2num(text->c_str());

  int32_t code = kZTTextValid;
  if (info->minLength > 0) {
    if (empty) code = kZTTextRequired;
    else if (length < info->minLength) code = kZTTextTooShort;
  }
  if (info->maxLength > 0 && length > info->maxLength) code = kZTTextTooLong;
  UTF32Char bad = 0;
  if (code == kZTTextValid && !empty && !MyCheckCFString(text.get(), info, &bad)) code = kZTTextForbiddenChar;
  // Empty text counts as 0 here, so with no minimum length and a range of 1 to 10 it is reported
  // as out of range. Two zero bounds mean that no range is set.
  if (code == kZTTextValid && info->textType == kTextTypeDigit && (r->minValue || r->maxValue)) {
    int32_t upper = std::max(r->minValue, r->maxValue);
    if (number < r->minValue || number > upper) code = kZTTextOutOfRange;
  }
  if (code == kZTTextValid || !outMessage) return code;

  cf::Ref<cf::String> name = label ? cf::Ref<cf::String>(const_cast<cf::String*>(label)) : cf::str("");
  // The arguments hold bare pointers, so name, text and badText must all live until the message
  // has been made; badText is declared outside the switch for that reason.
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
  if (cf::Ref<cf::String> format = ZTCopyCoreString(session, key))
    *outMessage = ZTCreateMessageWithFormat(format.get(), args.data(), static_cast<int32_t>(args.size()));
  return code;
}

int32_t PDEControlDataRoundText(PDEControlData* r) {
  if (!r) return -50;
  if (!r->editString || !r->textInfo) return 1;
  const TextInfo* info = r->textInfo.get();
  if (info->maxLength <= 0 || MyGetCFStringTextLength(r->editString.get(), info) <= info->maxLength) return 2;
  const std::u16string units = r->editString->utf16();
  const auto* data = reinterpret_cast<const UniChar*>(units.data());
  const auto count = static_cast<int64_t>(units.size());
  int64_t kept = 0, width = 0;
  for (int64_t i = 0; i < count;) {
    int64_t next = i;
    UTF32Char c = UCFindComposedCharAtIndex(data, count, i, &next);
    // A step that does not advance would loop forever.
    if (next <= i) break;
    width += widthOf(c, info);
    // Whole characters only: kept moves on after the width test, so with a maximum of 5 and three
    // characters of width 2 the sums are 2, 4 and 6, and the cut falls after the second.
    if (width > info->maxLength) break;
    kept = i = next;
  }
  cf::Ref<cf::String> shortened = cf::String::createUTF16(std::u16string_view(units).substr(0, static_cast<size_t>(kept)));
  if (auto* c = dynamic_cast<ui::Control*>(r->control)) c->setStringValue(shortened.get());
  PDEControlDataSetEditTextString(r, shortened.get());
  return 0;
}
