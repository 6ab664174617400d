// A panel's session over a stand-in host, and a private file-system root per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cf/cf.h"
#include "core/core_context.h"
#include "printcore/pde_plugin.h"
#include "printcore/pm.h"
#include "sys/system.h"

namespace zttest {

// Returns borrowed pointers out of its own members, so a test changes what the session sees by
// assigning or resetting settings or format. The page format starts out null.
class StubHost : public pc::PDEPluginCallback {
 public:
  pc::PMPrintSession printSession() override { return nullptr; }
  pc::PMPrintSettings printSettings() override { return settings.get(); }
  pc::PMPageFormat pageFormat() override { return format.get(); }
  ppd_file_t* ppdFile() override { return nullptr; }

  cf::Ref<pc::PrintSettings> settings = pc::PrintSettings::create();
  cf::Ref<pc::PageFormat> format;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zt-store-XXXXXX";
    // mkdtemp fills in the X's in place, so the template must be a writable array.
    root_ = ::mkdtemp(tmpl);
    sys::setRoot(root_);
    // Only the administrator folder is made here; the user folder is left for a write to create.
    std::filesystem::create_directories(root_ + "/Library/Preferences");
    userFolder_ = root_ + "/user/ztpde/Preferences";
    ::setenv("ZT_USER_PREFERENCES_DIR", userFolder_.c_str(), 1);
    host_ = cf::make<StubHost>();
    context_.pluginName = cf::str("OrbitaPDE");
    context_.ppdProductName = cf::str("71K-3");
    context_.printQueueName = cf::str("Orbita_71K_3");
    session_.object = host_.get();
    session_.Context = &context_;
  }
  void TearDown() override {
    // Root, environment and log sink are process-wide. The sink may still capture locals of the
    // finished test body, so it must not outlive this call.
    sys::setRoot("/");
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
    sys::setLogSink({});
    std::filesystem::remove_all(root_);
  }

  pc::PrintSettings& settings() { return *host_->settings; }
  std::string userFile() const { return userFolder_ + "/jp.zt-ORBITA.printers.71K-3.Orbita_71K_3.plist"; }
  // Includes the root because tests open this path directly; CreateAdminPListPathString returns it
  // without the root.
  std::string adminFile() const { return root_ + "/Library/Preferences/jp.zt-ORBITA.printers.71K-3.Orbita_71K_3.plist"; }

  std::string root_;
  std::string userFolder_;
  cf::Ref<StubHost> host_;
  PDECoreContext context_{};
  ZTSession session_{};
};

}  // namespace zttest
