// Print settings: the job's key/value store of property-list values. The framework keeps its job
// ticket in here, so the store's guarantees are part of the contract:
//  - a null value removes the key;
//  - values are kept by reference: a dictionary stored here and changed in place afterwards is
//    changed in the settings (the model tree relies on it);
//  - the flattened form is an XML property list of the whole store, from which a page format can
//    be rebuilt (the host mirrors its page format into the settings' page-format keys).
// Used on the main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/dictionary.h"
#include "cf/object.h"
#include "cf/string.h"
#include "printcore/status.h"

namespace pc {

class PageFormat;

inline constexpr const char* kPMCopiesKey = "com.apple.print.PrintSettings.PMCopies";
inline constexpr const char* kPMCopyCollateKey = "com.apple.print.PrintSettings.PMCopyCollate";
// The pages to print, 1-based and inclusive; absent: all pages.
inline constexpr const char* kPMFirstPageKey = "com.apple.print.PrintSettings.PMFirstPage";
inline constexpr const char* kPMLastPageKey = "com.apple.print.PrintSettings.PMLastPage";

class PrintSettings : public cf::Object {
 public:
  static bool classof(const cf::Object* o);
  static cf::Ref<PrintSettings> create();
  // A store holding the dictionary's entries (shared, not copied); null when the flattened data
  // does not parse to a dictionary.
  static cf::Ref<PrintSettings> createWithDictionary(const cf::Dictionary& d);
  static cf::Ref<PrintSettings> createWithData(const cf::Data& data);

  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  // Borrowed value, or null.
  cf::Object* value(std::string_view key) const noexcept;
  // Null removes the key. The lock is a mark for the dialog (the user may not change the value);
  // every set replaces it.
  OSStatus setValue(std::string_view key, cf::Ref<cf::Object> value, bool locked = false);
  bool isLocked(std::string_view key) const { return locked_.count(std::string(key)) != 0; }
  int64_t count() const noexcept { return static_cast<int64_t>(values_.size()); }
  // Changes with every set, and differs between stores: a reader that saw the same stamp saw the
  // same contents (values changed in place excepted).
  uint64_t stamp() const noexcept { return stamp_; }

  // Keys in byte order.
  cf::Ref<cf::Array> copyKeys() const;
  // A dictionary of the same entries; the values are shared with the store.
  cf::Ref<cf::Dictionary> copyAsDictionary() const;
  // The XML property list of the store; null when a value cannot be written (a value of another
  // layer).
  cf::Ref<cf::Data> createDataRepresentation() const;

  // Copy count (1 when unset or not a positive number) and collation (true when unset).
  uint32_t copies() const;
  OSStatus setCopies(uint32_t copies);
  bool collate() const;
  OSStatus setCollate(bool collate);
  // False when every page prints; otherwise the range (last >= first >= 1).
  bool pageRange(uint32_t& first, uint32_t& last) const;
  // first 0 clears the range (all pages); last below first is a parameter error.
  OSStatus setPageRange(uint32_t first, uint32_t last);

  // Mirrors the page format into the page-format keys (what the flattened form carries).
  void setPageFormat(const PageFormat& format);

 private:
  PrintSettings() = default;
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);

  std::map<std::string, cf::Ref<cf::Object>, std::less<>> values_;
  std::set<std::string, std::less<>> locked_;
  uint64_t stamp_ = nextStamp();

  static uint64_t nextStamp() noexcept;
};

}  // namespace pc
