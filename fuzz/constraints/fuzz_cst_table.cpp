// Rule files from the driver tree and conditional item arrays: any property list loads into a
// table (or the fall-back one) whose walk stays inside the table and whose rule references point
// into it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cf/cf.h"
#include "cf/plist.h"
#include "constraints/cst_table.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool inside(const void* p, const void* begin, size_t bytes) {
  auto* b = static_cast<const uint8_t*>(begin);
  auto* q = static_cast<const uint8_t*>(p);
  return q >= b && q < b + bytes;
}

void checkTable(const _cstTable* t) {
  check(t != nullptr);
  check(t->NumConditionGroup >= 0 && t->NumConditionGroup <= kCstGroupMax);
  check(t->NumRecord >= 0 && t->NumRecord <= kCstRuleMax);
  check(t->NumOption >= 0 && t->NumOption <= kCstOptionMax);
  for (int32_t i = 0; const _cstRecord* r = CstTableWalkRule(t, i); ++i) {
    check(i < kCstRuleMax);
    if (r->lpCondition2nd) check(inside(r->lpCondition2nd, t->Condition2nd, sizeof t->Condition2nd));
    if (r->lpOpt) {
      check(r->NumOpt >= 0);
      check(inside(r->lpOpt, t->Option, sizeof t->Option));
      check(r->lpOpt + r->NumOpt <= t->Option + kCstOptionMax);
    }
    check(r->Object.FeatureName[kCstFieldBytes - 1] == '\0' && r->Change.FeatureItem[kCstFieldBytes - 1] == '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cf::Ref<cf::Object> root = cf::plist::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!root) return 0;
  for (bool isUI : {false, true}) {
    std::unique_ptr<_cstTable> table;
    int32_t status = CstTableCreateFromRuleSet(root.get(), cf::str("OrbitaPDE").get(), isUI, &table);
    check(status == 0 || status == -50);
    checkTable(table.get());
  }
  std::vector<CstItem> items;
  check(CstItemsRead(root.get(), &items) == (cf::dyn<cf::Array>(root.get()) != nullptr));
  return 0;
}
