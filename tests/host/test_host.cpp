/*
 * Exercises the simulated host: it reads the configured print queues, opens a print dialog on one
 * of them and compares what the dialog hands out. A zttest::DriverRoot comes first in every test,
 * because the queue file and the PPDs are looked up below it. host::Dialog::open then returns null
 * and fills the error text on failure. An open dialog ties a PPD, a session, print settings, a
 * page format and a callback together, so the tests read one fact by two routes and expect both to
 * agree.
 */
#include <gtest/gtest.h>

#include "driver_root.h"
#include "host/host_dialog.h"
#include "printcore/cups_ppd.h"
#include "printcore/notification.h"
#include "ui/notification_center.h"

using namespace pc;

namespace {

TEST(HostQueues, ReadsTheConfiguredQueuesInOrder) {
  zttest::DriverRoot root;
  std::vector<host::Queue> queues;
  std::string error;
  ASSERT_TRUE(host::readQueues(queues, error)) << error;
  ASSERT_EQ(queues.size(), 2u);
  EXPECT_EQ(queues[0].name, "Orbita_71K_3");
  EXPECT_EQ(queues[0].ppd, "/etc/cups/ppd/Orbita_71K_3.ppd");
  EXPECT_EQ(queues[1].name, "Orbita_74K_3");
}

TEST(HostQueues, FailuresSayWhatIsWrong) {
  struct Case {
    const char* what;
    std::string queuesFile;  // empty: no file
    const char* queue;
    const char* message;
  };
  // A readable list whose single queue Q names a PPD that does not exist, so reading the queues
  // passes and opening the dialog has to fail one step later.
  const std::string noPPD =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Queues</key><array><dict><key>Name</key>"
      "<string>Q</string><key>PPD</key><string>/etc/cups/ppd/missing.ppd</string></dict></array></dict></plist>";
  const Case cases[] = {
      {"no queue file", "", "", "cannot read the queue configuration"},
      {"not a property list", "garbage", "", "cannot read the queue configuration"},
      {"no Queues array", "<plist version=\"1.0\"><dict/></plist>", "", "has no \"Queues\" array"},
      {"unknown queue", "keep", "Nope", "no print queue named \"Nope\""},
      {"PPD missing", noPPD, "Q", "cannot open the PPD"},
  };
  for (const auto& c : cases) {
    // A new root for each case, so that a queue file removed or replaced in one case cannot change
    // the next. The word "keep" leaves the root's own file in place, which the unknown-queue case
    // needs to get past reading.
    zttest::DriverRoot root;
    if (c.queuesFile.empty())
      std::filesystem::remove(root.file(host::kQueuesPath));
    else if (c.queuesFile != "keep")
      root.write(host::kQueuesPath, c.queuesFile);
    std::string error;
    EXPECT_EQ(host::Dialog::open(c.queue, error), nullptr) << c.what;
    // The message is matched as a part of the error text, so paths or details around it may vary.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(HostDialog, OpensTheDefaultQueueWithItsPPDAndDocumentPaper) {
  zttest::DriverRoot root;
  std::string error;
  // An empty name selects Orbita_71K_3, the first entry of the root's queue list.
  auto dialog = host::Dialog::open("", error);
  ASSERT_TRUE(dialog) << error;
  EXPECT_EQ(dialog->queue().name, "Orbita_71K_3");
  ppd_file_t* ppd = dialog->ppd();
  ASSERT_NE(ppd, nullptr);
  EXPECT_STREQ(ppd->manufacturer, "ORBITA");
  EXPECT_STREQ(ppd->modelname, "Orbita 71K-3");
  // Defaults are marked.
  ppd_choice_t* size = ppdFindMarkedChoice(ppd, "PageSize");
  ASSERT_NE(size, nullptr);

  // The session publishes the same record, and the callback hands it out.
  ppd_file_t* published = nullptr;
  ASSERT_EQ(GetPPDRefFromSession(dialog->callback()->printSession(), &published), kPMNoError);
  EXPECT_EQ(published, ppd);
  EXPECT_EQ(dialog->callback()->ppdFile(), ppd);

  PMPrinter printer = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(dialog->session(), &printer), kPMNoError);
  EXPECT_TRUE(PMPrinterGetID(printer)->equals("Orbita_71K_3"));
  cf::Ref<cf::URL> url;
  ASSERT_EQ(PMPrinterCopyDescriptionURL(printer, cf::str(kPMPPDDescriptionType).get(), &url), kPMNoError);
  // The queue record says /etc/cups/ppd, but the URL must lead to the copy below the test root, as
  // code that opens it would otherwise read the real system's file.
  EXPECT_EQ(url->path(), root.file(zttest::kQueue71));

  // The document paper is the PPD's default size with its imageable area.
  PMPaper paper = nullptr;
  ASSERT_EQ(PMGetPageFormatPaper(dialog->pageFormat(), &paper), kPMNoError);
  EXPECT_TRUE(paper->name()->equals(size->choice));
  ppd_size_t* ps = ppdPageSize(ppd, size->choice);
  ASSERT_NE(ps, nullptr);
  PMRect r;
  ASSERT_EQ(PMGetUnadjustedPaperRect(dialog->pageFormat(), &r), kPMNoError);
  // The origin is the corner of the imageable area, so the paper's own left and top edges are
  // negative. A PPD measures top from the bottom of the sheet: with length 842 and top 824, r.top
  // is -(842 - 824) = -18 and r.bottom is 824.
  EXPECT_DOUBLE_EQ(r.bottom - r.top, ps->length);
  EXPECT_DOUBLE_EQ(r.right - r.left, ps->width);
  EXPECT_DOUBLE_EQ(r.left, -ps->left);
  EXPECT_DOUBLE_EQ(r.top, -(ps->length - ps->top));
}

TEST(HostDialog, PageFormatRebuiltFromSettingsAgrees) {
  zttest::DriverRoot root;
  std::string error;
  auto dialog = host::Dialog::open("Orbita_74K_3", error);
  ASSERT_TRUE(dialog) << error;
  ASSERT_TRUE(dialog->setDocumentPaper("A3"));
  ASSERT_TRUE(dialog->setOrientation(kPMLandscape));
  // A refused size must leave A3 in place; the data taken from the settings below still has to
  // name it.
  EXPECT_FALSE(dialog->setDocumentPaper("NoSuchSize"));

  cf::Ref<cf::Data> data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(dialog->printSettings(), &data, kPMDataFormatXMLDefault), kPMNoError);
  cf::Ref<PageFormat> flat;
  // The new page format gets nothing but the serialized settings, so the paper and the orientation
  // must both have been written into them.
  ASSERT_EQ(PMPageFormatCreateWithDataRepresentation(data.get(), &flat), kPMNoError);
  EXPECT_EQ(flat->orientation(), kPMLandscape);
  ASSERT_TRUE(flat->paper());
  EXPECT_TRUE(flat->paper()->name()->equals("A3"));
  PMRect a, b;
  PMGetUnadjustedPaperRect(flat.get(), &a);
  PMGetUnadjustedPaperRect(dialog->pageFormat(), &b);
  EXPECT_EQ(a, b);
}

TEST(HostDialog, DestinationPaperChangeReachesTheToolkitsObservers) {
  zttest::DriverRoot root;
  std::string error;
  auto dialog = host::Dialog::open("", error);
  ASSERT_TRUE(dialog) << error;
  // Observed as a panel does: by name, any sender, with a selector.
  auto panel = cf::make<ui::Responder>();
  std::vector<std::string> seen;
  panel->registerAction("updateDestinationSheet:", [&](cf::Object* arg) {
    auto* n = dynamic_cast<ui::Notification*>(arg);
    seen.push_back(n ? n->name() : "(not a notification)");
    // An argument of another type gives a null sender here, which differs from the session and so
    // fails the test as well.
    EXPECT_EQ(n ? n->object() : nullptr, dialog->session());
  });
  auto& center = ui::NotificationCenter::defaultCenter();
  center.addObserver(panel.get(), "updateDestinationSheet:", kPMPrintDestinationPaperDidChangeNotification, nullptr);
  EXPECT_TRUE(dialog->changeDestinationPaper("A5"));
  EXPECT_FALSE(dialog->changeDestinationPaper("Nope"));  // no such size: nothing posted
  // Removed before the change to A4, so of the three attempts just A5 is recorded: "Nope" is
  // refused and A4 finds no observer.
  center.removeObserver(panel.get());
  EXPECT_TRUE(dialog->changeDestinationPaper("A4"));
  EXPECT_EQ(seen, (std::vector<std::string>{kPMPrintDestinationPaperDidChangeNotification}));
  PMPaper paper = nullptr;
  ASSERT_EQ(PMGetPageFormatPaper(dialog->pageFormat(), &paper), kPMNoError);
  EXPECT_TRUE(paper->name()->equals("A4"));
}

TEST(HostDialog, CallbackOutlivingTheDialogAnswersNull) {
  zttest::DriverRoot root;
  std::string error;
  auto dialog = host::Dialog::open("", error);
  ASSERT_TRUE(dialog) << error;
  // These references keep the callback and the session alive past dialog.reset(), as a panel that
  // holds them longer than the host would.
  cf::Ref<host::Callback> callback(dialog->callback());
  cf::Ref<PrintSession> session(dialog->session());
  dialog.reset();
  EXPECT_EQ(callback->ppdFile(), nullptr);
  EXPECT_EQ(callback->printSettings(), nullptr);
  EXPECT_EQ(callback->printSession(), nullptr);
  // The closed PPD's address is no longer published.
  ppd_file_t* ppd = nullptr;
  EXPECT_EQ(GetPPDRefFromSession(session.get(), &ppd), kPMKeyNotFound);
}

}  // namespace

namespace {

TEST(HostDialog, PaperTextsAreConvertedFromThePPDEncoding) {
  zttest::DriverRoot root;
  std::filesystem::remove(root.file(zttest::kQueue71));
  // copy_file without options fails when the target exists, hence the removal before it. The copy
  // must be in place before the dialog opens and reads the PPD.
  std::filesystem::copy_file(std::string(ZT_SOURCE_DIR) + "/driver/test-ppds/orbita-sjis.ppd", root.file(zttest::kQueue71));
  std::string error;
  auto dialog = host::Dialog::open("Orbita_71K_3", error);
  ASSERT_TRUE(dialog) << error;
  auto printer = dialog->printer();
  const Paper* a4 = printer->paperNamed("A4");
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(a4->localizedName()->utf8(), "\xEF\xBC\xA1\xEF\xBC\x94");  // full-width "A4"
  const Paper* letter = printer->paperNamed("Letter");
  ASSERT_NE(letter, nullptr);
  // Three characters of three UTF-8 bytes each; text passed on in the PPD's own encoding would not
  // compare equal.
  EXPECT_EQ(letter->localizedName()->utf8(), "\xE3\x83\xAC\xE3\x82\xBF\xE3\x83\xBC");
}

}  // namespace
