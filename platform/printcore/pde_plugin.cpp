/*
 * Runs the type test for host callback objects through dynamic_cast.
 */
#include "printcore/pde_plugin.h"

namespace pc {

bool PDEPluginCallback::classof(const cf::Object* o) { return dynamic_cast<const PDEPluginCallback*>(o) != nullptr; }

}  // namespace pc
