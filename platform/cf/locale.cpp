/*
 * Turns dates into localized text and tells metric locales from US ones, using ICU functions
 * looked up at run time. Environment variables supply the locale identifier, which goes to ICU as
 * a plain string. Both ICU users go through localeLibrary(), whose single lookup result is shared
 * for the whole run, and each has its own answer when that is null.
 */
#include "cf/locale.h"

#include "cf/date.h"

#include <unicode/udat.h>
#include <unicode/ulocdata.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <memory>

#include "sys/system.h"

namespace cf {

namespace {

// ICU's locale data library is loaded when a date is first formatted or the measurement system
// first asked, not at start-up: most runs need neither. Its entry points carry ICU's version
// suffix, which the headers' names expand to.
#define ZT_ICU_NAME2(name) #name
// The # operator does not expand its argument, so this extra level turns udat_open into its
// suffixed name before quoting.
#define ZT_ICU_NAME(name) ZT_ICU_NAME2(name)
#define ZT_ICU_FUNCTIONS(X) X(udat_open) X(udat_format) X(udat_close) X(ulocdata_getMeasurementSystem)

struct LocaleLibrary {
// decltype only reads the declaration, so no link-time reference to ICU arises.
#define ZT_ICU_POINTER(fn) decltype(&::fn) fn = nullptr;
  ZT_ICU_FUNCTIONS(ZT_ICU_POINTER)
#undef ZT_ICU_POINTER
};

// The functions, or null (logged once) when the library cannot be loaded or lacks one.
const LocaleLibrary* localeLibrary() {
  // Initialized once, so a failed load is remembered and not retried.
  static const LocaleLibrary* loaded = []() -> const LocaleLibrary* {
    static LocaleLibrary lib;
#define ZT_ICU_ENTRY(fn) sys::libraryFunction(ZT_ICU_NAME(fn), lib.fn),
    bool ok = sys::loadLibrary("ICU", ZT_ICU_I18N_SONAME, {ZT_ICU_FUNCTIONS(ZT_ICU_ENTRY)}, "dates are not formatted");
#undef ZT_ICU_ENTRY
    return ok ? &lib : nullptr;
  }();
  return loaded;
}

}  // namespace

std::string currentLocaleIdentifier() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string id(v);
    // "ja_JP.UTF-8@euro" -> "ja_JP"
    id = id.substr(0, id.find_first_of(".@"));
    // "C.UTF-8" is cut to "C" and ends here as en_US; later variables are not consulted.
    if (id.empty() || id == "C" || id == "POSIX") return "en_US";
    return id;
  }
  return "en_US";
}

bool usesMetricSystem() {
  std::string id = "en_US";
  for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    id = std::string(v).substr(0, std::string(v).find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") id = "en_US";
    break;
  }
  const LocaleLibrary* icu = localeLibrary();
  if (!icu) return true;
  UErrorCode status = U_ZERO_ERROR;
  UMeasurementSystem system = icu->ulocdata_getMeasurementSystem(id.c_str(), &status);
  // An ICU error counts as metric, as does a missing library.
  return U_FAILURE(status) || system != UMS_US;
}

namespace {

UDateFormatStyle icuStyle(DateStyle s) {
  switch (s) {
    case DateStyle::None: return UDAT_NONE;
    case DateStyle::Short: return UDAT_SHORT;
    case DateStyle::Medium: return UDAT_MEDIUM;
    case DateStyle::Long: return UDAT_LONG;
    case DateStyle::Full: return UDAT_FULL;
  }
  return UDAT_NONE;
}

struct CloseFormat {
  // Runs only for a non-null format, which udat_open must have made, so the library is loaded.
  void operator()(UDateFormat* f) const { localeLibrary()->udat_close(f); }
};

}  // namespace

Ref<String> formatDate(double absoluteTime, DateStyle dateStyle, DateStyle timeStyle, const std::string& localeID) {
  auto valid = [](DateStyle s) { return static_cast<int32_t>(s) >= 0 && static_cast<int32_t>(s) <= 4; };
  if (!valid(dateStyle) || !valid(timeStyle)) return nullptr;
  // Both styles none: the platform's formatter answers an empty text.
  if (dateStyle == DateStyle::None && timeStyle == DateStyle::None) return String::create("");
  const LocaleLibrary* icu = localeLibrary();
  if (!icu) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  // ICU takes the time style before the date style.
  std::unique_ptr<UDateFormat, CloseFormat> f(
      icu->udat_open(icuStyle(timeStyle), icuStyle(dateStyle), localeID.c_str(), nullptr, -1, nullptr, -1, &err));
  if (U_FAILURE(err) || !f) return nullptr;
  // Seconds from the platform's epoch become ICU's milliseconds since 1970.
  UDate when = (absoluteTime + kAbsoluteTimeIntervalSince1970) * 1000.0;
  UChar buf[256];
  err = U_ZERO_ERROR;
  int32_t n = icu->udat_format(f.get(), when, buf, 256, nullptr, &err);
  std::u16string text;
  // On overflow n is the full length needed: a 300-unit text fails in buf, then is formatted again
  // into exactly 300 units.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    text.resize(static_cast<size_t>(n));
    // ICU calls return at once when entered with a failing status, so it must be cleared.
    err = U_ZERO_ERROR;
    icu->udat_format(f.get(), when, reinterpret_cast<UChar*>(text.data()), n, nullptr, &err);
  } else {
    text.assign(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n));
  }
  if (U_FAILURE(err)) return nullptr;
  return String::createUTF16(text);
}

}  // namespace cf
