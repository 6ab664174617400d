// A panel's session whose queues point at a given device URI, with short network time-outs.
#pragma once

#include <string>

#include "../core/frame_fixture.h"
#include "cf/number.h"
#include "store/preferences.h"

namespace zttest {

class DeviceTest : public FrameTest {
 protected:
  static cf::Ref<cf::Dictionary> dict(cf::Dictionary::Map m) { return cf::Dictionary::create(std::move(m)); }
  static cf::Ref<cf::Object> num(int64_t v) { return cf::Number::create(v); }

  // Points every queue at the URI and sets the "Timeout" sub-entries given, then opens the queue.
  // Unless "SNMP" is given, a query waits 150 ms per attempt with the shipped retry count (a late
  // answer still counts while the retries run).
  void openAt(const std::string& uri, const char* queue = "Orbita_71K_3", cf::Dictionary::Map timeouts = {}) {
    root_.editPlist(host::kQueuesPath, [&](cf::MutableDictionary& root) {
      for (const auto& q : root.getAs<cf::MutableArray>("Queues")->items())
        cf::dyn<cf::MutableDictionary>(q.get())->set("DeviceURI", cf::str(uri));
    });
    root_.editPlist(kCustomize, [&](cf::MutableDictionary& root) {
      auto* timeout = root.getAs<cf::MutableDictionary>("Timeout");
      if (!timeouts.count("SNMP")) timeout->getAs<cf::MutableDictionary>("SNMP")->set("MilliSecond", num(150));
      for (auto& [key, value] : timeouts) timeout->set(key, value);
    });
    open(queue);
  }
  // Replaces "PrinterInfo"/"MIB"/key.
  void setMibEntry(const char* key, cf::Ref<cf::Object> entry) {
    root_.editPlist(kCustomize, [&](cf::MutableDictionary& r) {
      r.getAs<cf::MutableDictionary>("PrinterInfo")->getAs<cf::MutableDictionary>("MIB")->set(key, entry);
    });
  }
  void writeAdmin(cf::Dictionary::Map entries) {
    ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), cf::MutableDictionary::create(std::move(entries)).get()));
  }
};

}  // namespace zttest
