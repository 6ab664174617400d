// Text encodings of PPD display texts, named by the PPD's *LanguageEncoding entry. The values are
// the platform's string-encoding numbers, so they can be compared with what the host reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "cf/string.h"

namespace zt {

enum class TextEncoding : uint32_t {
  MacRoman = 0,
  MacJapanese = 1,  // Shift-JIS
  ISOLatin1 = 0x0201,
  WindowsLatin1 = 0x0500,  // code page 1252
  UTF8 = 0x08000100,
};

// "ISOLatin1", "WindowsANSI", "JIS83-RKSJ", "UTF-8"/"UTF8" (exact); anything else or none gives
// Mac Roman.
TextEncoding textEncodingFromPPDName(const char* languageEncoding);

// The bytes as a string, or null when they are not valid text of the encoding.
cf::Ref<cf::String> decodeText(std::string_view bytes, TextEncoding encoding);

// A PPD display text, never null. Text that is not valid in the encoding (libcups hands out the
// file's own bytes for "*LanguageEncoding: None", calling them UTF-8) is read in the encodings of
// the PPD's *LanguageVersion (Korean, Chinese, Japanese...), and failing those as ISO Latin-1.
cf::Ref<cf::String> decodePPDText(std::string_view bytes, TextEncoding encoding, const char* languageVersion);

}  // namespace zt
