// PPD text from outside: opened by libcups, then every option becomes an option record and a
// compact record, with look-ups, paper sizes, constraints and installed options. Every index a
// record holds must stay inside its choices.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "cf/cf.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "printcore/cups_ppd.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void exercise(ppd_file_t* ppd, const char* keyword) {
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd, keyword, nullptr));
  if (o) {
    check(o->numChoices == static_cast<int16_t>(o->choices.size()));
    check(o->numChoices == 0 || (o->defIndex >= 0 && o->defIndex < o->numChoices));
    check(o->numChoices == 0 || (o->curIndex >= 0 && o->curIndex < o->numChoices));
    for (const auto& c : o->choices) {
      check(c.owner == o.get());
      if (c.key) check(PPDUIOptionKeyToIndex(o.get(), c.key.get()) < o->numChoices);
      if (c.alias) (void)PPDUIOptionAliasToKey(o.get(), c.alias.get());
    }
    SetupPPDPageSize(o.get(), ppd);
    pc::PMRect r{0, 0, 842, 595};
    (void)PPDPaperSizeFindAdjustedPMRect(o.get(), &r, 1, nullptr);
  }
  PPDUIOptionTiny t;
  if (SetupPPDUIOptionTiny(&t, ppd, keyword)) {
    check(t.defIndex >= 0 && t.defIndex < t.numChoices);
    check(t.curIndex >= 0 && t.curIndex < t.numChoices);
    ClearPPDUIOptionTiny(&t);
  }
  (void)PDECustomGetPPDDefaultItemByCStringKey(ppd, keyword);
}

void visit(ppd_file_t* ppd, ppd_group_t* group, int depth) {
  if (depth > 8) return;
  for (int i = 0; i < group->num_options; ++i) exercise(ppd, group->options[i].keyword);
  for (int s = 0; s < group->num_subgroups; ++s) visit(ppd, &group->subgroups[s], depth + 1);
}

}  // namespace

// libcups' own reader loses a small string on some malformed files; that is not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:_ppdOpen\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("ppd", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return 0;
  }
  ppd_file_t* ppd = ppdOpenFd(fd);
  close(fd);
  if (!ppd) return 0;
  ppdMarkDefaults(ppd);
  for (int g = 0; g < ppd->num_groups; ++g) visit(ppd, &ppd->groups[g], 0);
  (void)CreatePPDConstraintsArray(ppd);
  (void)CreatePPDInstallableOptionDict(ppd);
  ppdClose(ppd);
  return 0;
}
