// A tiny bundle: one principal class with one property, registered when the bundle loads.
#include "runtime/bundle.h"
#include "runtime/class_registry.h"

namespace {

class SamplePrincipal : public cf::Object {
 public:
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  std::string greeting = "hello";
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t rtRegisterBundleClasses(rt::Registry* r) {
  bool ok = rt::ClassBuilder<SamplePrincipal>("SamplePrincipal", "")
                .string("greeting", [](SamplePrincipal& p, const std::string& v) { p.greeting = v; })
                .selectors({"CMPluginName"})
                .add(*r);
  return ok ? 0 : -1;
}
