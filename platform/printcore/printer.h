// A print queue as the printing layer knows it: a stable identifier, the device URI and the
// queue's PPD file, plus the papers the queue names (for localised paper names). Immutable after
// creation, so device workers may read it from any thread.
#pragma once

#include <string>
#include <vector>

#include "cf/object.h"
#include "cf/string.h"
#include "cf/url.h"
#include "printcore/paper.h"

namespace pc {

class Printer : public cf::Object {
 public:
  static bool classof(const cf::Object* o);
  // ppdPath is the PPD file as opened (already resolved); papers give the queue's paper texts.
  static cf::Ref<Printer> create(std::string id, std::string deviceURI, std::string ppdPath,
                                 std::vector<cf::Ref<Paper>> papers = {});

  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  // The queue name: stable for the queue.
  const cf::String* id() const noexcept { return id_.get(); }
  // Null when the queue has none or it does not parse as a URL.
  const cf::URL* deviceURI() const noexcept { return deviceURI_.get(); }
  // File URL of the PPD; null when the queue has no PPD.
  const cf::URL* ppdURL() const noexcept { return ppdURL_.get(); }
  const std::vector<cf::Ref<Paper>>& papers() const noexcept { return papers_; }
  // The queue's paper of that PPD keyword, or null.
  const Paper* paperNamed(std::string_view name) const;

 private:
  Printer() = default;
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);

  cf::Ref<cf::String> id_;
  cf::Ref<cf::URL> deviceURI_;
  cf::Ref<cf::URL> ppdURL_;
  std::vector<cf::Ref<Paper>> papers_;
};

}  // namespace pc
