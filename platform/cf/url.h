// URLs: absolute URL strings, with file URLs built from and turned back into POSIX paths.
#pragma once

#include <string>
#include <string_view>

#include "cf/object.h"
#include "cf/string.h"

namespace cf {

class URL : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::URL;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  // Null when the text has no scheme.
  static Ref<URL> create(std::string_view text);
  // "file://" URL of an absolute POSIX path (percent-encoded).
  static Ref<URL> createFileURL(std::string_view posixPath, bool isDirectory = false);

  TypeID typeID() const override { return kTypeID; }
  const std::string& string() const noexcept { return s_; }
  std::string scheme() const;
  bool isFileURL() const { return scheme() == "file"; }
  // The decoded path of a file URL (or the path part of any URL); empty when there is none.
  std::string path() const;
  // Host part ("" when absent).
  std::string host() const;
  // Port, or -1.
  int port() const;
  // A new URL with one path component appended.
  Ref<URL> appending(std::string_view component, bool isDirectory = false) const;

 private:
  explicit URL(std::string s) : s_(std::move(s)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
  std::string s_;
};

}  // namespace cf
