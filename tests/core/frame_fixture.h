// A panel's session over the simulated host on a private copy of the driver tree, with a bundle
// that carries the framework's string tables, and a fresh toolkit per case.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../host/driver_root.h"
#include "core/core_context.h"
#include "host/host_dialog.h"
#include "runtime/bundle.h"
#include "ui/application.h"
#include "ui/scripted_input.h"

namespace zttest {

// A resources-only bundle with the framework's tables, as a bundle's build lays them out.
inline cf::Ref<rt::Bundle> makeBundleWithCoreStrings(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(dir) / "Contents/Resources");
  fs::copy(fs::path(ZT_SOURCE_DIR) / "src/core/Resources", fs::path(dir) / "Contents/Resources",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  rt::setPreferredLanguages({"en"});
  return rt::Bundle::open(dir);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Application::shared().reset();
    ui::Application::shared().setReaperTimeout(5);
    prefs_ = root_.path() + "/prefs";
    std::filesystem::create_directories(prefs_);
    std::filesystem::create_directories(root_.path() + "/Library/Preferences");
    ::setenv("ZT_USER_PREFERENCES_DIR", prefs_.c_str(), 1);
  }
  void TearDown() override {
    EXPECT_TRUE(ui::Application::shared().failures().empty());
    ui::Application::shared().reset();
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
  }

  // Opens the queue and runs the model check, as a panel does.
  void open(const char* queue = "") {
    std::string error;
    dialog_ = host::Dialog::open(queue, error);
    ASSERT_TRUE(dialog_) << error;
    ctx_ = std::make_unique<PluginContext>();
    ctx_->ZTSession.object = dialog_->callback();
    ctx_->ZTSession.Context = &ctx_->coreContext;
    bundle_ = makeBundleWithCoreStrings(root_.path() + "/Orbita.plugin");
    ctx_->ZTSession.Bundle = bundle_.get();
    PDECoreInitializeContext(&ctx_->coreContext, cf::str("OrbitaPDE").get());
    (void)PDECoreOnInitialize(session());
  }
  ZTSession* session() { return &ctx_->ZTSession; }
  ui::ScriptedInput& script() { return ui::Application::shared().script(); }

  DriverRoot root_;
  std::string prefs_;
  std::unique_ptr<host::Dialog> dialog_;
  std::unique_ptr<PluginContext> ctx_;
  cf::Ref<rt::Bundle> bundle_;
};

}  // namespace zttest
