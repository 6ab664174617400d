/*
 * Turns the raw bytes of PPD texts into strings, mostly through ICU. decodePPDText tries the
 * declared encoding first, then the converters of the PPD's language, then ISO Latin-1. Each
 * attempt is strict and answers null at the first malformed input, which is what moves the chain
 * on to the next one. Nothing is shared between calls: a converter is opened and closed for each
 * attempt.
 */
#include "ppd/ppd_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace zt {

TextEncoding textEncodingFromPPDName(const char* name) {
  if (!name) return TextEncoding::MacRoman;
  if (!std::strcmp(name, "ISOLatin1")) return TextEncoding::ISOLatin1;
  if (!std::strcmp(name, "WindowsANSI")) return TextEncoding::WindowsLatin1;
  if (!std::strcmp(name, "JIS83-RKSJ")) return TextEncoding::MacJapanese;
  if (!std::strcmp(name, "UTF-8") || !std::strcmp(name, "UTF8")) return TextEncoding::UTF8;
  return TextEncoding::MacRoman;
}

namespace {

const char* converterName(TextEncoding e) {
  switch (e) {
    case TextEncoding::ISOLatin1: return "ISO-8859-1";
    case TextEncoding::WindowsLatin1: return "windows-1252";
    case TextEncoding::MacJapanese: return "windows-31j";
    case TextEncoding::UTF8: return "UTF-8";
    case TextEncoding::MacRoman: break;
  }
  return "macintosh";
}

// ICU converters to try, in order, for a PPD's language.
std::vector<const char*> languageConverters(const char* language) {
  // Case, spaces, underscores and hyphens are dropped before comparing, so "Simplified-Chinese"
  // becomes "simplifiedchinese".
  std::string l;
  for (const char* p = language ? language : ""; *p; ++p)
    if (*p != ' ' && *p != '_' && *p != '-') l += char(std::tolower(static_cast<unsigned char>(*p)));
  // Order matters in these lists: decodePPDText keeps the first converter that accepts the whole
  // text.
  if (l == "korean") return {"windows-949", "EUC-KR"};
  if (l == "chinese" || l == "simplifiedchinese") return {"GB18030"};
  if (l == "traditionalchinese") return {"windows-950", "Big5", "Big5-HKSCS"};
  if (l == "japanese") return {"windows-31j", "EUC-JP"};
  if (l == "russian") return {"windows-1251"};
  if (l == "greek") return {"windows-1253"};
  if (l == "turkish") return {"windows-1254"};
  return {"windows-1252"};
}

cf::Ref<cf::String> decodeWith(std::string_view bytes, const char* converter) {
  // The limit of 1 MiB keeps the doubled buffer size below within int32_t.
  if (bytes.size() > (1u << 20)) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(converter, &err);
  if (U_FAILURE(err) || !cnv) return nullptr;
  // Stop at the first byte the encoding does not define: such text is not shown at all.
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  // Two UTF-16 units per byte plus the terminator: 3 bytes get 7 units.
  std::u16string out(bytes.size() * 2 + 1, u'\0');
  int32_t n = 0;
  if (U_SUCCESS(err))
    n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &err);
  ucnv_close(cnv);
  // A result that fills the buffer without its terminator is only a warning to ICU, which
  // U_FAILURE lets pass, so it is tested separately.
  if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING) return nullptr;
  out.resize(static_cast<size_t>(n));
  return cf::String::createUTF16(out);
}

}  // namespace

cf::Ref<cf::String> decodePPDText(std::string_view bytes, TextEncoding encoding, const char* languageVersion) {
  if (cf::Ref<cf::String> s = decodeText(bytes, encoding)) return s;
  for (const char* converter : languageConverters(languageVersion))
    if (cf::Ref<cf::String> s = decodeWith(bytes, converter)) return s;
  // Every byte is a Latin-1 character.
  if (cf::Ref<cf::String> s = decodeWith(bytes.substr(0, 1u << 20), "ISO-8859-1")) return s;
  return cf::str("");
}

cf::Ref<cf::String> decodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::UTF8) {
    // UTF-8 bypasses ICU, and with it the size limit of decodeWith.
    if (!cf::isValidUTF8(bytes)) return nullptr;
    return cf::String::create(bytes);
  }
  return decodeWith(bytes, converterName(encoding));
}

}  // namespace zt
