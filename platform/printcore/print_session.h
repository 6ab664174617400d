// The print session of one dialog: data published by key (the host puts the open PPD record's
// address under "kPMPPDReference") and the current printer. Device workers ask for the current
// printer from their threads, so the session guards its state.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cf/object.h"
#include "printcore/printer.h"
#include "printcore/status.h"

namespace pc {

inline constexpr const char* kPMPPDReferenceKey = "kPMPPDReference";

class PrintSession : public cf::Object {
 public:
  static bool classof(const cf::Object* o);
  static cf::Ref<PrintSession> create();

  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  // Borrowed data, or null. The object stays valid while the session holds it.
  cf::Object* data(std::string_view key) const;
  // Null removes the key.
  void setData(std::string_view key, cf::Ref<cf::Object> value);

  // Owning: a worker keeps the printer alive even if the host switches queues meanwhile.
  cf::Ref<Printer> currentPrinter() const;
  // A printer that was current once stays alive with the session, so the borrowed handle of
  // PMSessionGetCurrentPrinter stays valid on any thread after a switch.
  void setCurrentPrinter(cf::Ref<Printer> printer);

 private:
  PrintSession() = default;
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);

  mutable std::mutex mu_;
  std::map<std::string, cf::Ref<cf::Object>, std::less<>> data_;
  cf::Ref<Printer> printer_;
  std::vector<cf::Ref<Printer>> former_;
};

}  // namespace pc
