// MIB rule tables of "PrinterInfo": any property list builds a table whose records stay within
// their fixed fields, and every option of it derives from loop-back answers without a printer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cf/cf.h"
#include "cf/plist.h"
#include "device/device_options.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cf::Ref<cf::Object> root = cf::plist::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  auto* info = cf::dyn<cf::Dictionary>(root.get());
  if (!info) return 0;
  DeviceViewInfoBlock block{};
  block.printerInfoDict = cf::Ref<cf::Dictionary>(info);
  // The installable options are the keys of "MIB", as a PPD listing them all would give.
  std::vector<cf::Ref<cf::String>> keys;
  if (auto* mib = info->getAs<cf::Dictionary>("MIB")) keys = mib->keys();
  keys.push_back(cf::str("NotInTheRules"));
  block.iNumOfInstallableOptionKeys = static_cast<int32_t>(keys.size());
  block.pstInstallableOptionKeys.assign(keys.size() + 1, _stPpdOptionKey{});
  for (size_t i = 0; i < keys.size(); ++i)
    std::strncpy(block.pstInstallableOptionKeys[i].key, keys[i]->c_str(), kMibKeywordSize - 1);
  const int32_t status = DeviceViewCreateMibOidTable(&block);
  check(status == 0 || status == -1);
  for (const auto& record : block.pstMibOidTbl) {
    if (!record) continue;
    check(record->keyword[kMibKeywordSize - 1] == 0);
    for (const auto& item : record->items) {
      check(item.name[kMibKeywordSize - 1] == 0);
      for (const auto& c : item.conditions) check(c.strValue[kMibStringValueSize - 1] == 0);
    }
    for (const auto& leaf : record->oids.pstOid) check(leaf.oid[kMibOidTextSize - 1] == 0);
    _stMibPpdDebug debug = record->debug;
    debug.bLoopBackEnable = 1;
    cf::Ref<cf::String> value = deviceViewCreateOptionValueByMibArgument(cf::str(record->keyword).get(), nullptr,
                                                                         &debug, &block, nullptr, nullptr);
    if (value) check(value->utf8().size() < kMibKeywordSize);
  }
  DeviceViewReleaseMibOidTable(&block);
  DeviceViewTerm(&block);
  return 0;
}
