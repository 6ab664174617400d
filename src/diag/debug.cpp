#include "diag/debug.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cf/format.h"
#include "runtime/class_registry.h"
#include "sys/system.h"

namespace zt {

cf::Ref<ZTDebug> ZTDebug::Start(const cf::Object*, const cf::String*) { return nullptr; }

void ZTDebug::setTitle(const cf::Object* identifier, const cf::String* t) {
  mID = cf::Ref<cf::Object>(const_cast<cf::Object*>(identifier));
  title = cf::Ref<cf::String>(const_cast<cf::String*>(t));
}

namespace diag {

void registerClasses(rt::Registry& registry) {
  rt::ClassBuilder<ZTDebug>(rt::frameworkClassName("ZTDebug"), "")
      .factory([] { return cf::Ref<cf::Object>(ZTDebug::create()); })
      .add(registry);
}

}  // namespace diag

}  // namespace zt

namespace {

// Text that goes into a format as it stands: its "%" must not become conversions.
std::string literal(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

void DebugIngLog(const zt::ZTDebug* debug, const char* format, ...) {
  if (!debug || !format) return;
  auto now = cf::Date::now();
  double t = now->unixTime();
  std::string stamp = cf::format("%s.%03d", now->description().substr(0, 19).c_str(),
                                 static_cast<int>(std::floor((t - std::floor(t)) * 1000)));
  std::string title = cf::describe(debug->getTitle());
  std::string line;
  if (debug->getID())
    line = "LOG  [" + literal(stamp) + "] self(" + literal(cf::describe(debug->getID())) + ") " + literal(title) +
           " " + format;
  else
    line = "LOG  [" + literal(stamp) + "] " + literal(title) + " " + format;
  va_list ap;
  va_start(ap, format);
  std::string text = cf::formatV(line.c_str(), ap);
  va_end(ap);
  sys::log("%s", text.c_str());
}

void DebugLog(const char*, ...) {}
void ErrorLog(const char*, ...) {}
void LogEnd() {}

namespace {

// The character set of the user's locale ($LC_ALL, $LC_CTYPE, $LANG): the part after "." of
// "ja_JP.eucJP"; ASCII for the C locale; UTF-8 for a locale that names none.
std::string defaultCodeset() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string id(v);
    size_t dot = id.find('.');
    if (dot != std::string::npos) return id.substr(dot + 1, id.find('@', dot) - dot - 1);
    return id == "C" || id == "POSIX" ? "US-ASCII" : "UTF-8";
  }
  return "US-ASCII";
}

}  // namespace

void MyCFPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = cf::formatV(format, ap);
  va_end(ap);
  std::u16string u = cf::toUTF16(text);
  std::string bytes;
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(defaultCodeset().c_str(), &err), ucnv_close);
  if (U_FAILURE(err) || !conv) {
    err = U_ZERO_ERROR;
    conv.reset(ucnv_open("UTF-8", &err));
  }
  if (U_SUCCESS(err) && conv) {
    ucnv_setSubstChars(conv.get(), "?", 1, &err);
    err = U_ZERO_ERROR;
    // Stateful encodings (ISO-2022-JP) spend escape sequences on top of the characters, so the
    // first guess at the size may be short: the converter then says how much it needs.
    const auto* src = reinterpret_cast<const UChar*>(u.data());
    const auto srcLen = static_cast<int32_t>(u.size());
    bytes.resize(u.size() * 4 + 8);
    int32_t n = ucnv_fromUChars(conv.get(), bytes.data(), static_cast<int32_t>(bytes.size()), src, srcLen, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR && n > 0) {
      err = U_ZERO_ERROR;
      bytes.resize(static_cast<size_t>(n));
      n = ucnv_fromUChars(conv.get(), bytes.data(), n, src, srcLen, &err);
    }
    if (U_FAILURE(err)) n = 0;
    bytes.resize(static_cast<size_t>(n));
  } else {
    for (char16_t c : u) bytes += c < 0x80 ? static_cast<char>(c) : '?';
  }
  std::fprintf(stderr, "%.*s\n\n", static_cast<int>(bytes.size()), bytes.data());
  std::fflush(stderr);
}
