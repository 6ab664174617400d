// A panel's session over the simulated host on a private file-system root: the host opens the
// queue's PPD with libcups and publishes it, so option records work on a real PPD record.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"
#include "core/core_context.h"
#include "host/host_dialog.h"
#include "printcore/cups_ppd.h"
#include "runtime/bundle.h"
#include "store/preferences.h"
#include "sys/system.h"

namespace zttest {

// The build supplies ZT_SOURCE_DIR, so these paths do not depend on the working directory.
inline const std::string kDriver = std::string(ZT_SOURCE_DIR) + "/driver";
inline const std::string kModelPPDs = kDriver + "/Library/Printers/PPDs/Contents/Resources/";
inline const std::string kOptionsPPD = std::string(ZT_SOURCE_DIR) + "/tests/ppd/fixtures/options.ppd";

// A unique_ptr does not call its deleter for a null pointer, so a PPD that failed to open needs no
// special care.
struct PPDCloser {
  void operator()(ppd_file_t* p) const { ppdClose(p); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

// Gives null when libcups cannot open the file. With markDefaults false no choice is marked, which
// lets a test see what a record takes as current in that case.
inline PPD openPPD(const std::string& path, bool markDefaults = true) {
  PPD p(ppdOpenFile(path.c_str()));
  if (p && markDefaults) ppdMarkDefaults(p.get());
  return p;
}

// An option that is missing or has no marked choice gives an empty string.
inline std::string markedChoice(ppd_file_t* ppd, const char* option) {
  ppd_choice_t* c = ppdFindMarkedChoice(ppd, option);
  return c ? c->choice : "";
}

// SetUp() creates the private root and openQueue() fills the session. The other helpers build on
// that: the accessors need dialog_, and the convert dictionary needs the names in context_.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name into its argument, so this must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/zt-ppd-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    sys::setRoot(root_);
    ::setenv("ZT_USER_PREFERENCES_DIR", (root_ + "/user").c_str(), 1);
    std::filesystem::create_directories(root_ + "/user");
    std::filesystem::create_directories(root_ + "/etc/cups/ppd");
  }
  void TearDown() override {
    // The dialog is closed while its files and the private root still exist; the directory is
    // removed last.
    dialog_.reset();
    sys::setRoot("/");
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
    std::filesystem::remove_all(root_);
  }

  // Configures one queue on a copy of the PPD and opens the host dialog on it.
  void openQueue(const std::string& ppdSource, const std::string& queue = "Test_Queue") {
    std::filesystem::copy_file(ppdSource, root_ + "/etc/cups/ppd/" + queue + ".ppd",
                               std::filesystem::copy_options::overwrite_existing);
    auto q = cf::MutableDictionary::create();
    q->set("Name", cf::str(queue));
    q->set("DeviceURI", cf::str("socket://127.0.0.1:9100"));
    // This path leaves out root_, although the copy above was written below it: the system layer
    // adds the root set in SetUp().
    q->set("PPD", cf::str("/etc/cups/ppd/" + queue + ".ppd"));
    auto root = cf::MutableDictionary::create();
    root->set("Queues", cf::Array::create({q}));
    ASSERT_TRUE(cf::plist::writeFile(root_ + "/etc/cups/queues.plist", root.get()));
    std::string error;
    dialog_ = host::Dialog::open(queue, error);
    // A failed assertion returns from this helper but not from the test that called it.
    ASSERT_TRUE(dialog_) << error;
    context_.pluginName = cf::str("OrbitaPDE");
    context_.ppdProductName = cf::str("71K-3");
    context_.printQueueName = cf::str(queue);
    session_.object = dialog_->callback();
    // The session borrows the context, which is a member here and so lives as long as the session.
    session_.Context = &context_;
  }

  // The convert dictionary of this model and queue: ticket key -> value -> {CSTValue, DeviceName}.
  void writeConvertDictionary(cf::Dictionary* mibCustom) {
    auto prefs = cf::MutableDictionary::create();
    prefs->set("MIBCustom", mibCustom);
    // The path is derived from the product and queue names, so openQueue() must have run before.
    auto path = CreateUserPListPathString(context_.ppdProductName.get(), context_.printQueueName.get());
    ASSERT_TRUE(path);
    std::filesystem::create_directories(std::filesystem::path(path->utf8()).parent_path());
    ASSERT_TRUE(cf::plist::writeFile(path->utf8(), prefs.get()));
  }

  // A resources-only bundle whose "Core" table holds the given .strings text.
  void useCoreStrings(const std::string& strings) {
    std::string dir = root_ + "/Test.plugin/Contents/Resources/en.lproj";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Core.strings") << strings;
    bundle_ = rt::Bundle::open(root_ + "/Test.plugin");
    ASSERT_TRUE(bundle_);
    // The session gets a plain pointer; bundle_ keeps the bundle alive.
    session_.Bundle = bundle_.get();
  }

  // Needs an open dialog, as do the accessors below; before openQueue() the pointer is null.
  ppd_file_t* ppd() const { return dialog_->ppd(); }
  pc::PrintSettings* settings() const { return dialog_->printSettings(); }
  std::string ticket(const char* key) const {
    auto* s = cf::dyn<cf::String>(settings()->value(key));
    return s ? s->utf8() : "<none>";
  }

  std::string root_;
  std::unique_ptr<host::Dialog> dialog_;
  cf::Ref<rt::Bundle> bundle_;
  PDECoreContext context_{};
  ZTSession session_{};
};

}  // namespace zttest
