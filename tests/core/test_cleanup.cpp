/*
 * Checks that the cleanup removes the preference files and ticket tree entries of print queues
 * that no longer exist, and leaves everything else in place. The tests open a dialog through the
 * fixture, plant files named from prefix, product and queue, and call the cleanup or its helpers.
 * They then look at the disk and, where it matters, at the tree under "Qel2". Which queues exist
 * is decided by the PPD files in the root's etc/cups/ppd, so a test changes the list by adding or
 * deleting files there.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/queue_cleanup.h"
#include "frame_fixture.h"
#include "store/ticket.h"

namespace fs = std::filesystem;

namespace {

class CleanupTest : public zttest::FrameTest {
 protected:
  std::string pref(const std::string& product, const std::string& queue) const {
    return prefs_ + "/" + kZTPreferenceFilePrefix + product + "." + queue + ".plist";
  }
  static void touch(const std::string& path) { std::ofstream(path) << "<plist/>"; }
  // The model tree's queues of a product.
  std::vector<std::string> treeQueues(const char* product) {
    auto* tree = cf::dyn<cf::Dictionary>(dialog_->printSettings()->value("Qel2"));
    auto* model = tree ? tree->getAs<cf::Dictionary>(product) : nullptr;
    std::vector<std::string> out;
    if (model)
      for (auto& k : model->keys()) out.push_back(k->utf8());
    return out;
  }
  void addTreeQueue(const char* product, const char* queue) {
    // Creates the levels down to the session's own queue on demand, so that the product level
    // looked up below exists.
    ASSERT_TRUE(PDECoreGetModelDictionary(session()));
    auto* tree = cf::dyn<cf::MutableDictionary>(dialog_->printSettings()->value("Qel2"));
    ASSERT_TRUE(tree);
    auto* model = tree->getAs<cf::MutableDictionary>(product);
    ASSERT_TRUE(model);
    model->set(queue, cf::MutableDictionary::create());
  }
};

TEST_F(CleanupTest, RemovesOnlyTheVanishedQueuesFilesAndTreeEntries) {
  open("Orbita_71K_3");
  const std::string outside = root_.path() + "/outside";
  fs::create_directories(outside);
  const std::string outsideFile = outside + "/" + kZTPreferenceFilePrefix + "71K-3.Gone_Queue.plist";
  touch(outsideFile);

  // The second file pairs this product with the other model's queue. It stays because that queue
  // still has a PPD, whatever its model.
  const std::string keep71 = pref("71K-3", "Orbita_71K_3"), keep74 = pref("71K-3", "Orbita_74K_3");
  const std::string gone = pref("71K-3", "Gone_Queue"), otherModel = pref("74K-3", "Gone_Queue");
  const std::string link = pref("71K-3", "Link_Queue"), folder = pref("71K-3", "Dir_Queue");
  // Has the dots of a queue file but not the ".plist" ending.
  const std::string shortName = prefs_ + "/" + kZTPreferenceFilePrefix + "71K-3.a.b";
  // Names of the product without a ".<queue>." part are no queue's files.
  const std::string noQueue = prefs_ + "/" + kZTPreferenceFilePrefix + "71K-3-notes";
  const std::string bare = prefs_ + "/" + kZTPreferenceFilePrefix + "71K-3.plist";
  for (const auto& f : {keep71, keep74, gone, otherModel, shortName, noQueue, bare}) touch(f);
  ASSERT_EQ(::symlink(outsideFile.c_str(), link.c_str()), 0);
  fs::create_directories(folder);
  touch(folder + "/inside.plist");

  addTreeQueue("71K-3", "Gone_Queue");
  // The test adds only Gone_Queue; the session's own queue is there because getting the model
  // dictionary creates its entry.
  ASSERT_EQ(treeQueues("71K-3"), (std::vector<std::string>{"Gone_Queue", "Orbita_71K_3"}));

  EXPECT_EQ(CleanJobticketAndPlistArgument(cf::str("71K-3").get(), session()), 1);

  EXPECT_FALSE(fs::exists(gone));
  for (const auto& f : {keep71, keep74, otherModel, shortName, noQueue, bare, outsideFile, folder + "/inside.plist"})
    EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_symlink(link));  // neither removed nor followed
  EXPECT_EQ(treeQueues("71K-3"), (std::vector<std::string>{"Orbita_71K_3"}));
}

TEST_F(CleanupTest, WithoutAnyQueueNothingIsRemoved) {
  open("Orbita_71K_3");
  addTreeQueue("71K-3", "Gone_Queue");
  const std::string gone = pref("71K-3", "Gone_Queue");
  touch(gone);
  // Emptied only after the dialog is open on one of these queues.
  for (const auto& e : fs::directory_iterator(root_.path() + "/etc/cups/ppd")) fs::remove(e.path());

  // No queues gives null, not an empty list. The cleanup must not read that as "every queue has
  // vanished", or it would delete the settings of all of them.
  EXPECT_EQ(mCreatePrintQueueList(), nullptr);
  // The result is 1 although nothing was removed, so it is no count of removals; 0 answers the
  // null product below.
  EXPECT_EQ(CleanJobticketAndPlistArgument(cf::str("71K-3").get(), session()), 1);
  EXPECT_TRUE(fs::exists(gone));
  EXPECT_EQ(treeQueues("71K-3").size(), 2u);
  EXPECT_EQ(CleanJobticketAndPlistArgument(nullptr, session()), 0);
}

TEST_F(CleanupTest, QueueListNamesEachPPDFileOnce) {
  const std::string ppds = root_.path() + "/etc/cups/ppd";
  touch(ppds + "/Third.Queue.ppd");
  touch(ppds + "/.hidden");
  touch(ppds + "/noext");
  char** list = mCreatePrintQueueList();
  ASSERT_TRUE(list);
  std::vector<std::string> names;
  for (char** p = list; *p; ++p) names.emplace_back(*p);
  // Directory iteration has no defined order, so the names are sorted before comparing.
  // "Third.Queue.ppd" loses only its last extension.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Orbita_71K_3", "Orbita_74K_3", "Third.Queue"}));
  // Takes the address of the list so that it can null the caller's pointer; the second call covers
  // a list that is already null.
  mDeletePrintQueueList(&list);
  EXPECT_EQ(list, nullptr);
  mDeletePrintQueueList(&list);
  // A null list removes nothing.
  const std::string gone = pref("71K-3", "Gone_Queue");
  touch(gone);
  mCleanPreferenceFolder("71K-3", kZTPreferenceFilePrefix, nullptr);
  EXPECT_TRUE(fs::exists(gone));
}

}  // namespace
