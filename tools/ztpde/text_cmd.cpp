// ztpde text check TYPE TEXT [--budget N]: how a text field of the given type treats a text:
// the filter (with the byte budget, none by default), the check and the byte size.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cf/cf.h"
#include "command.h"
#include "text/text_info.h"

namespace ztpde {

int textCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string budgetText = takeOption(args, "--budget");
  if (args.size() != 3 || args[0] != "check") {
    std::fprintf(stderr, "usage: ztpde text check TYPE TEXT [--budget N]\n");
    return 2;
  }
  auto settings = cf::MutableDictionary::create();
  settings->set("TextType", cf::str(args[1]));
  zt::TextInfoPtr info(CreateTextInfoWithDictionary(settings.get()));
  if (!info) {
    std::fprintf(stderr, "ztpde: out of memory\n");
    return 1;
  }
  if (info->textType == kTextTypeDefault && args[1] != "default") {
    std::fprintf(stderr, "ztpde: unknown text type \"%s\" (a field would treat it as \"default\")\n", args[1].c_str());
    return 2;
  }
  int32_t budget = -1;
  if (!budgetText.empty()) {
    char* end = nullptr;
    long v = std::strtol(budgetText.c_str(), &end, 10);
    if (*end || v < INT32_MIN || v > INT32_MAX) {
      std::fprintf(stderr, "ztpde: --budget wants an integer\n");
      return 2;
    }
    budget = static_cast<int32_t>(v);
  }

  cf::Ref<cf::String> text = cf::str(args[2]);
  cf::Ref<cf::String> kept = text;
  bool changed = MyValidateCFString(kept, info.get(), budget);
  std::printf("filter: %s%s\n", kept->c_str(), changed ? " (changed)" : "");
  UTF32Char bad = 0;
  if (MyCheckCFString(text.get(), info.get(), &bad))
    std::printf("check: pass\n");
  else if (bad)
    std::printf("check: fail at U+%04X\n", bad);
  else
    std::printf("check: fail (empty)\n");
  std::printf("bytes: %lld\n", static_cast<long long>(MyGetCFStringTextByteSize(text.get())));
  // A "default2" field limits its length in characters instead.
  if (info->textType == kTextTypeDefault2)
    std::printf("characters: %lld\n", static_cast<long long>(MyGetCFStringTextLength(text.get(), info.get())));
  return 0;
}

}  // namespace ztpde
