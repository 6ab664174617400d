// ztpde pages TEXT [--type TYPE] [--max N] [--bundle DIR]: how a page-number field reads a text:
// the merged list in both forms, or the error code with its message key (and the message from
// the bundle's "Core" table when a bundle is given).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cf/cf.h"
#include "command.h"
#include "core/core_context.h"
#include "runtime/bundle.h"
#include "text/page_list.h"

namespace ztpde {

namespace {

// Codes without a case of their own are reported with the range key.
const char* messageKey(int32_t code) {
  switch (code) {
    case kPageNumEmptyErr: return "PageNumEmptyAlert";
    case kPageNumMaxPageErr: return "PageNumMaxItemAlert";
    case kPageNumDuplicateErr: return "PageNumDuplicateAlert";
    default: return "PageNumRangeAlert";
  }
}

}  // namespace

// Returns 2 for wrong arguments and 1 when the text is refused, so a script can tell a bad call
// from a bad page list.
int pagesCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string type = takeOption(args, "--type");
  std::string max = takeOption(args, "--max");
  std::string bundlePath = takeOption(args, "--bundle");
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ztpde pages TEXT [--type chapter|pagenum|pagenum2] [--max N] [--bundle DIR]\n");
    return 2;
  }
  auto settings = cf::MutableDictionary::create();
  settings->set("TextType", cf::str(type.empty() ? "pagenum" : type));
  // Without "--max" the key is left out of the dictionary altogether, and no limit is made up
  // here.
  if (!max.empty()) {
    char* end = nullptr;
    long v = std::strtol(max.c_str(), &end, 10);
    // A nonzero *end means trailing characters, as in "12x". A number too big for long is clamped
    // by strtol and still fails the upper bound, which is also the largest value the int16_t page
    // count below can hold.
    if (*end || v < 0 || v > INT16_MAX) {
      std::fprintf(stderr, "ztpde: --max wants a number from 0 to %d\n", INT16_MAX);
      return 2;
    }
    settings->set("MaxPageCount", cf::Number::create(static_cast<int32_t>(v)));
  }
  zt::TextInfoPtr info(CreateTextInfoWithDictionary(settings.get()));
  if (!info) {
    std::fprintf(stderr, "ztpde: out of memory\n");
    return 1;
  }
  // An unknown type can be recognised only after the info is created, by its having come out as
  // kTextTypeDefault. Asking for "default" by name is allowed, and without "--type" there is
  // nothing to check.
  if (!type.empty() && info->textType == kTextTypeDefault && type != "default") {
    std::fprintf(stderr, "ztpde: unknown text type \"%s\"\n", type.c_str());
    return 2;
  }
  // No queue is opened for this command: the session is zeroed and carries at most the bundle.
  ZTSession session{};
  cf::Ref<rt::Bundle> bundle;
  if (!bundlePath.empty()) {
    rt::Error e;
    bundle = rt::Bundle::open(bundlePath, &e);
    if (!bundle) {
      std::fprintf(stderr, "ztpde: %s\n", e.message.c_str());
      return 1;
    }
    session.Bundle = bundle.get();
  }

  int32_t code = 0;
  cf::Ref<cf::String> message;
  cf::Ref<cf::MutableArray> list = PageNumListCreate(cf::str(args[0]).get(), info.get(), &session, &code, &message);
  // A null list is the sign of an error. The code is printed with its key in any case, the message
  // only if one was returned.
  if (!list) {
    std::printf("error: %d %s\n", code, messageKey(code));
    if (message) std::printf("message: %s\n", message->c_str());
    return 1;
  }
  // Filled in by the call that creates the extended string, so that call has to come before count
  // is printed.
  int16_t count = 0;
  cf::Ref<cf::String> extended = PageNumListCreateExtendedString(list.get(), nullptr, &count);
  std::printf("list: %s\n", PageNumListCreatePackagedString(list.get())->c_str());
  std::printf("pages: %s\n", extended->c_str());
  std::printf("count: %d\n", count);
  return 0;
}

}  // namespace ztpde
