/*
 * Checks how a core string is looked up through a session's bundle. The fixture writes a small
 * strings table into a temporary bundle on disk, opens it and hangs it on a session, and one table
 * of cases then compares the texts found with the lookups that must come back empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/core_strings.h"
#include "base/session.h"
#include "runtime/bundle.h"

namespace {

namespace fs = std::filesystem;

// A bundle whose "Core" table has a message, an entry that answers its own key, and no other.
class CoreStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = fs::temp_directory_path() / ("core_strings_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Contents/Resources/en.lproj");
    std::ofstream(dir_ / "Contents/Resources/en.lproj/Core.strings")
        << "\"WaitMessage\" = \"Communicating with the printer...\";\n"
           "\"SelfAnswer\" = \"SelfAnswer\";\n";
    rt::setPreferredLanguages({"en"});
    bundle_ = rt::Bundle::open(dir_.string());
    ASSERT_TRUE(bundle_);
    // The session gets the bare pointer, while bundle_ holds the reference for as long as the test
    // runs.
    session_.Bundle = bundle_.get();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  cf::Ref<rt::Bundle> bundle_;
  ZTSession session_{};
};

TEST_F(CoreStringsTest, AnEntryThatAnswersItsOwnKeyCountsAsMissing) {
  struct Case {
    ZTSession* session;
    const char* key;
    const char* expected;  // null: missing
  } cases[] = {
      {&session_, "WaitMessage", "Communicating with the printer..."},
      {&session_, "SelfAnswer", nullptr},
      {&session_, "NoSuchKey", nullptr},
      {&session_, nullptr, nullptr},
      {nullptr, "WaitMessage", nullptr},
  };
  for (const Case& c : cases) {
    cf::Ref<cf::String> text = ZTCopyCoreString(c.session, c.key);
    if (c.expected) {
      ASSERT_TRUE(text) << c.key;
      EXPECT_EQ(text->utf8(), c.expected);
    } else {
      EXPECT_FALSE(text) << (c.key ? c.key : "(null key)");
    }
  }
  // Value initialisation leaves this session without a bundle, which must also give no text.
  ZTSession noBundle{};
  EXPECT_FALSE(ZTCopyCoreString(&noBundle, "WaitMessage"));
}

}  // namespace
