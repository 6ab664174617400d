/*
 * Checks how preference files are named, read, stamped and replaced, in the per-user and the
 * administrator location. Reads hand back a mutable dictionary, empty when the file is of no use;
 * the tests edit it and pass it to a write, which stamps it with the current time under the
 * plug-in's name and records the stamp in the context too. readBack then parses the resulting file
 * separately. Later tests make writes fail through a lost rename, an absent queue name or an
 * absent folder, and check that the administrator probe leaves no file behind.
 */
#include "store/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "cf/plist.h"
#include "fixture.h"
#include "store/print_settings.h"

namespace {

using zttest::SessionTest;

class PreferencesTest : public SessionTest {
 protected:
  void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }
  // Null when the root is not a dictionary. The new Ref has to hold its own reference, since o
  // drops the tree on return.
  cf::Ref<cf::Dictionary> readBack(const std::string& path) {
    auto o = cf::plist::readFile(path);
    return cf::Ref<cf::Dictionary>(cf::dyn<cf::Dictionary>(o.get()));
  }
};

TEST_F(PreferencesTest, Paths) {
  auto key = cf::str("71K-3");
  auto queue = cf::str("Q");
  EXPECT_EQ(CreateAdminPListPathString(key.get(), queue.get())->utf8(),
            "/Library/Preferences/jp.zt-ORBITA.printers.71K-3.Q.plist");
  EXPECT_EQ(CreateUserPListPathString(key.get(), queue.get())->utf8(),
            userFolder_ + "/jp.zt-ORBITA.printers.71K-3.Q.plist");
  // No file before the model check, nor for a name that would leave the folder.
  const std::pair<const char*, const char*> noFile[] = {
      {nullptr, "Q"}, {"71K-3", nullptr}, {"71K-3", "../../etc/Q"}, {"71K-3/..", "Q"},
  };
  // Each pair goes to both path functions, with a null pointer passed on as a null string; a slash
  // or .. in either part must yield no path.
  for (const auto& [k, q] : noFile) {
    auto ks = k ? cf::str(k) : nullptr;
    auto qs = q ? cf::str(q) : nullptr;
    EXPECT_FALSE(CreateUserPListPathString(ks.get(), qs.get())) << (k ? k : "-") << " " << (q ? q : "-");
    EXPECT_FALSE(CreateAdminPListPathString(ks.get(), qs.get())) << (k ? k : "-") << " " << (q ? q : "-");
  }
  // The length 3 keeps the embedded NUL; as a C path everything after Q, the extension included,
  // would be cut off.
  EXPECT_FALSE(CreateUserPListPathString(key.get(), cf::str(std::string("Q\0x", 3)).get()));
}

TEST_F(PreferencesTest, UnreadableFilesReadAsEmpty) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"not a property list", "garbage \x01\x02"},
      {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key>"},
      {"root is an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
  };
  for (const auto& c : cases) {
    // Both files go before each case, so a case without text really finds none and no case reads
    // the text of the one before.
    std::filesystem::remove(userFile());
    std::filesystem::remove(adminFile());
    if (c.text) {
      writeText(userFile(), c.text);
      writeText(adminFile(), c.text);
    }
    auto user = CreateUserPListDictionaryArgument(&session_);
    ASSERT_TRUE(user) << c.what;
    EXPECT_EQ(user->count(), 0) << c.what;
    user->set("Added", cf::str("yes"));  // mutable
    EXPECT_EQ(CreateAdminPListDictionaryArgument(&session_)->count(), 0) << c.what;
    auto store = CreateAdminPlistZTDictionaryArgument(&session_);
    ASSERT_TRUE(store) << c.what;
    EXPECT_EQ(store->count(), 0) << c.what;
  }
}

TEST_F(PreferencesTest, WriteStampsAndReadsBack) {
  auto d = CreateUserPListDictionaryArgument(&session_);
  d->set("ZTSection", cf::str("Sales"));
  // The stamp counts seconds from 1904 and is kept in 32 bits, a range that ends in 2040, so the
  // expected bounds are cut the same way as the stamp. The upper one allows five seconds for the
  // write.
  const int64_t before = static_cast<int64_t>(std::time(nullptr)) + kZTSecondsFrom1904To1970;
  ASSERT_TRUE(WriteUserPlistDictionaryArgument(&session_, d.get()));
  auto file = readBack(userFile());
  ASSERT_TRUE(file);
  EXPECT_TRUE(cf::equal(file->get("ZTSection"), cf::str("Sales").get()));
  auto* stamp = file->getAs<cf::Number>("LastUpdated.OrbitaPDE");
  ASSERT_NE(stamp, nullptr);
  EXPECT_GE(stamp->int64Value(), static_cast<uint32_t>(before));
  EXPECT_LE(stamp->int64Value(), static_cast<uint32_t>(before + 5));
  EXPECT_EQ(context_.userPlistTimeStamp, static_cast<uint32_t>(stamp->int64Value()));
  EXPECT_EQ(GetTimeStampFromUserPList(&session_), context_.userPlistTimeStamp);
  // Zeroed so that only a read of the file can bring the stamp back.
  context_.userPlistTimeStamp = 0;
  PDECoreSyncUserPListTimeStamp(&session_);
  EXPECT_EQ(context_.userPlistTimeStamp, static_cast<uint32_t>(stamp->int64Value()));

  // The store form: every entry of the file, written back with the new value.
  auto store = CreateUserPlistZTDictionaryArgument(&session_);
  EXPECT_TRUE(cf::equal(store->value("ZTSection"), cf::str("Sales").get()));
  store->setValue("ZTSection", cf::str("Design"));
  ASSERT_TRUE(WriteUserPlistZTDictionaryArgument(&session_, store.get()));
  EXPECT_TRUE(cf::equal(readBack(userFile())->get("ZTSection"), cf::str("Design").get()));

  auto admin = CreateAdminPListDictionaryArgument(&session_);
  admin->set("WoLEnable", cf::str("True"));
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(&session_, admin.get()));
  EXPECT_NE(context_.adminPlistTimeStamp, 0u);
  EXPECT_TRUE(cf::equal(CreateAdminPlistZTDictionary(cf::str("71K-3").get(), cf::str("Orbita_71K_3").get())
                            ->value("WoLEnable"),
                        cf::str("True").get()));
}

TEST_F(PreferencesTest, TwoPlugInsKeepBothStamps) {
  auto d = CreateUserPListDictionaryArgument(&session_);
  ASSERT_TRUE(WriteUserPlistDictionaryArgument(&session_, d.get()));
  context_.pluginName = cf::str("OrbitaFinishingPDE");
  // The reread matters: the dictionary now carries the first plug-in's stamp, and the second write
  // adds its own under LastUpdated.OrbitaFinishingPDE rather than over it.
  d = CreateUserPListDictionaryArgument(&session_);
  ASSERT_TRUE(WriteUserPlistDictionaryArgument(&session_, d.get()));
  auto file = readBack(userFile());
  ASSERT_TRUE(file);
  EXPECT_NE(file->getAs<cf::Number>("LastUpdated.OrbitaPDE"), nullptr);
  EXPECT_NE(file->getAs<cf::Number>("LastUpdated.OrbitaFinishingPDE"), nullptr);
}

TEST_F(PreferencesTest, TimeStampReads) {
  auto d = cf::MutableDictionary::create();
  EXPECT_EQ(GetTimeStampFromDictionary(&session_, d.get()), 0u);
  d->set("LastUpdated.OrbitaPDE", cf::str("3600"));
  EXPECT_EQ(GetTimeStampFromDictionary(&session_, d.get()), 0u);  // a string is no stamp
  // The leading 1 is bit 32, which does not fit the 32-bit result and is dropped.
  d->set("LastUpdated.OrbitaPDE", cf::Number::create(int64_t{0x1'2345'6789}));
  EXPECT_EQ(GetTimeStampFromDictionary(&session_, d.get()), 0x2345'6789u);  // low 32 bits
  EXPECT_EQ(GetTimeStampFromDictionary(&session_, nullptr), 0u);
}

TEST_F(PreferencesTest, InterruptedWriteKeepsOldFile) {
  auto d = CreateUserPListDictionaryArgument(&session_);
  d->set("Value", cf::str("old"));
  ASSERT_TRUE(WriteUserPlistDictionaryArgument(&session_, d.get()));
  d->set("Value", cf::str("new"));
  // The new text goes to a temporary file that is then renamed over the old one, so a failed
  // rename leaves the old value readable.
  sys::testing::failNextRenames(1);
  EXPECT_FALSE(WriteUserPlistDictionaryArgument(&session_, d.get()));
  auto file = readBack(userFile());
  ASSERT_TRUE(file);
  EXPECT_TRUE(cf::equal(file->get("Value"), cf::str("old").get()));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(userFolder_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left behind
}

TEST_F(PreferencesTest, WritesWithoutAFileFail) {
  context_.printQueueName.reset();
  auto d = cf::MutableDictionary::create();
  EXPECT_FALSE(WriteUserPlistDictionaryArgument(&session_, d.get()));
  EXPECT_TRUE(d->contains("LastUpdated.OrbitaPDE"));  // stamped all the same
  EXPECT_FALSE(WriteAdminPlistDictionaryArgument(&session_, d.get()));
  EXPECT_FALSE(WriteZTDictionaryToPlistFile(nullptr, cf::str(userFile()).get()));
}

TEST_F(PreferencesTest, AdminWriteLeavesTheSystemFolderAlone) {
  // A user write creates its folder when absent, as SetUp does not make it; an administrator write
  // must fail instead of creating a system folder.
  std::filesystem::remove_all(root_ + "/Library/Preferences");
  auto d = cf::MutableDictionary::create();
  EXPECT_FALSE(WriteAdminPlistDictionaryArgument(&session_, d.get()));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/Library/Preferences"));
  EXPECT_NE(context_.adminPlistTimeStamp, 0u);  // stamped all the same
}

TEST_F(PreferencesTest, AdminWritability) {
  auto key = cf::str("71K-3");
  auto queue = cf::str("Orbita_71K_3");
  EXPECT_TRUE(IsAdminPListWritable(key.get(), queue.get()));
  EXPECT_FALSE(std::filesystem::exists(adminFile()));  // the probe leaves nothing behind

  // With a file already there the probe must not remove it, though it cleans up after itself when
  // there was none.
  writeText(adminFile(), "<plist/>");
  EXPECT_TRUE(IsAdminPListWritable(key.get(), queue.get()));
  EXPECT_TRUE(std::filesystem::exists(adminFile()));

  std::filesystem::remove_all(root_ + "/Library/Preferences");
  EXPECT_FALSE(IsAdminPListWritable(key.get(), queue.get()));
  EXPECT_FALSE(IsAdminPListWritable(key.get(), cf::str(std::string(300, 'q')).get()));

  // The limit is on the path as the system names it, not on where the root puts it.
  std::filesystem::create_directories(root_ + "/Library/Preferences");
  // Everything around the queue name takes 55 characters, so the two names have 200 and 201
  // letters and the paths 255 and 256. The temporary root adds 20 more to the real path, which
  // must not count.
  const size_t fixed = CreateAdminPListPathString(key.get(), cf::str("").get())->utf8().size();
  EXPECT_TRUE(IsAdminPListWritable(key.get(), cf::str(std::string(255 - fixed, 'q')).get()));
  EXPECT_FALSE(IsAdminPListWritable(key.get(), cf::str(std::string(256 - fixed, 'q')).get()));
}

// The probe creates nothing through a link at the administrator path (the write would replace
// the link, not follow it) and leaves the process's file-creation mask as it found it; a new
// administrator file is still shared with the group.
TEST_F(PreferencesTest, AdminProbeFollowsNoLinkAndKeepsTheUmask) {
  auto key = cf::str("71K-3");
  auto queue = cf::str("Orbita_71K_3");
  const std::string outside = root_ + "/outside/target.plist";
  std::filesystem::create_directories(root_ + "/outside");
  // The link dangles, but its target folder exists, so a probe that opened the path for creation
  // and followed links would make target.plist.
  std::filesystem::create_symlink(outside, adminFile());
  const mode_t before = ::umask(027);
  EXPECT_TRUE(IsAdminPListWritable(key.get(), queue.get()));
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::is_symlink(adminFile()));
  // umask reports the old mask only by setting a new one; setting the same value again keeps it at
  // 027 and returns what the probe left.
  const mode_t during = ::umask(027);
  EXPECT_EQ(during, 027);
  EXPECT_TRUE(IsAdminPListWritable(key.get(), cf::str("Other").get()));
  EXPECT_EQ(::umask(027), 027) << "a probe of a missing file";

  std::filesystem::remove(adminFile());
  auto admin = CreateAdminPListDictionaryArgument(&session_);
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(&session_, admin.get()));
  // Under mask 027 an ordinary create with 0666 would end as 0640, so the 0664 has to be set on
  // the file explicitly.
  EXPECT_EQ(std::filesystem::status(adminFile()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0664));
  ::umask(before);
}

}  // namespace
