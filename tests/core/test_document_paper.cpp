/*
 * Tests how the document's paper becomes the ticket's "SupportPageSize" value and which paper name
 * is shown to the user. A size the PPD knows gives "Off". Another size is first held against the
 * PPD's custom limits and then against the customisation file's papers, where the first fit wins
 * and no fit gives "OtherPSize". The tests edit the customisation file, open the dialog, set a
 * paper and read the ticket back.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "cf/number.h"
#include "cf/plist.h"
#include "core/custom_paper.h"
#include "core/document_paper.h"
#include "frame_fixture.h"
#include "printcore/cups_ppd.h"
#include "printcore/page_format.h"
#include "store/ticket.h"
#include "sys/system.h"

namespace {

// One custom paper's limits in points, kept as text because that is how the customisation file
// stores them; a test can thus also give text that is no number.
struct Limits {
  const char* name;
  const char* minWidth;
  const char* minHeight;
  const char* maxWidth;
  const char* maxHeight;
};

class DocumentPaperTest : public zttest::FrameTest {
 protected:
  // The customisation file's custom papers, in order; none drops the section.
  void customPapers(std::vector<Limits> papers, bool section = true) {
    // Call this before open(): the context reads the customisation file once and then keeps its
    // copy.
    root_.editPlist(zttest::kCustomize, [&](cf::MutableDictionary& d) {
      if (!section) {
        d.remove("CustomPaper");
        return;
      }
      auto s = cf::MutableDictionary::create();
      auto names = cf::MutableArray::create();
      for (const Limits& l : papers) {
        names->append(cf::str(l.name));
        auto e = cf::MutableDictionary::create();
        e->set("MinWidth", cf::str(l.minWidth));
        e->set("MinHeight", cf::str(l.minHeight));
        e->set("MaxWidth", cf::str(l.maxWidth));
        e->set("MaxHeight", cf::str(l.maxHeight));
        e->set("Priority", cf::str("7"));
        s->set(l.name, e);
      }
      // The "option" array fixes the order in which papers are tried; the dictionary's entries are
      // only looked up by name.
      s->set("option", names);
      d.set("CustomPaper", s);
    });
  }
  // A document paper the PPD may not know, in the host's page format and the print settings.
  void document(double width, double height, const char* name = "Custom 1") {
    auto paper = pc::Paper::create(name, name, width, height);
    // Sets the same paper in both places, since the document's own paper is read from the page
    // format and the destination paper from the print settings.
    dialog_->pageFormat()->setPaper(paper);
    dialog_->printSettings()->setPageFormat(*pc::PageFormat::create(pc::kPMPortrait, paper));
  }
  std::string supportPageSize() {
    cf::String* value = nullptr;
    if (PDECustomGetJobTicketPPDDict(session(), cf::str("SupportPageSize").get(), &value) != 0) return "(none)";
    return value->utf8();
  }
  // Plants a value that the update should not arrive at, so a test can tell a rewritten ticket
  // from an untouched one.
  void presetSupportPageSize(const char* v) {
    ZTDictionarySetValue(PDECoreGetPrintSettingZTDictionary(session()), "SupportPageSize", cf::str(v).get());
  }
};

// A 210 x 297 document fits both papers: 200-220 x 280-300 here and 0-1000 each way in the next.
// Only their order decides between them.
const Limits kA{"CustomPaper", "200", "280", "220", "300"};
const Limits kB{"LongPaper", "0", "0", "1000", "1000"};

TEST_F(DocumentPaperTest, PPDSizeIsOff) {
  open();
  ASSERT_TRUE(dialog_->setDocumentPaper("Letter"));
  presetSupportPageSize("OtherPSize");
  EXPECT_EQ(UpdateSupportPageSize(session()), 0);
  EXPECT_EQ(supportPageSize(), "Off");
  // The PPD marks what the ticket says.
  ppd_file_t* ppd = nullptr;
  ASSERT_EQ(GetPPDReference(session(), &ppd), 0);
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd, "SupportPageSize");
  ASSERT_TRUE(marked);
  EXPECT_STREQ(marked->choice, "Off");
  cf::Ref<cf::String> name = CopyDocumentPaperNameArgument(session());
  ASSERT_TRUE(name);
  EXPECT_EQ(name->utf8(), "Letter");
}

TEST_F(DocumentPaperTest, CustomSizeTakesTheFirstFittingPaperInListOrder) {
  struct Case {
    std::vector<Limits> papers;
    const char* expect;
  } cases[] = {
      {{kA, kB}, "CustomPaper"},
      {{kB, kA}, "LongPaper"},
      {{{"CustomPaper", "300", "300", "400", "400"}}, "OtherPSize"},  // within the PPD's limits, no paper fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    customPapers(c.papers);
    open();
    // In the third case the width of 210 is below the paper's minimum of 300, so no paper fits.
    document(210, 297);
    EXPECT_EQ(UpdateSupportPageSize(session()), 0);
    EXPECT_EQ(supportPageSize(), c.expect);
    cf::Ref<cf::String> name = CopyDocumentPaperNameArgument(session());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->utf8(), "Custom 1");
  }
}

TEST_F(DocumentPaperTest, OutsideTheLimitsIsOtherWithoutTheList) {
  customPapers({}, false);  // reading the list would fail and leave the ticket alone
  open();
  presetSupportPageSize("Off");
  // 50 x 50 is below the sample PPD's minimum of 100 x 148, so the answer is settled before the
  // paper list is needed.
  document(50, 50);
  EXPECT_EQ(UpdateSupportPageSize(session()), 0);
  EXPECT_EQ(supportPageSize(), "OtherPSize");
}

TEST_F(DocumentPaperTest, CustomSizeWithoutCustomPapersLeavesTheTicket) {
  customPapers({}, false);
  open();
  presetSupportPageSize("Off");
  document(210, 297);
  // The result is 0 although the paper list could not be read; only the unchanged ticket shows it.
  EXPECT_EQ(UpdateSupportPageSize(session()), 0);
  EXPECT_EQ(supportPageSize(), "Off");
}

TEST_F(DocumentPaperTest, CustomLimitsRoundDownToWholePoints) {
  open();
  // The sample PPD allows 100-864 x 148-3600 points.
  struct Case {
    double width, height;
    bool within;
  } cases[] = {
      {100.9, 200, true}, {99.9, 200, false}, {864.9, 200, true}, {865, 200, false},
      {200, 148, true},   {200, 147.99, false}, {200, 3600.5, true}, {200, 3601, false},
  };
  for (const auto& c : cases) {
    // The rectangle is given as top, left, bottom, right, so the height comes before the width. A
    // width of 99.9 becomes 99 and falls below 100, while 864.9 becomes 864 and still fits.
    pc::PMRect r{0, 0, c.height, c.width};
    EXPECT_EQ(IsCustomPaperSizeWithinRange(session(), &r, pc::kPMPortrait), c.within) << c.width << " x " << c.height;
  }
  // The orientation does not turn the rectangle.
  pc::PMRect wide{0, 0, 100, 1000};
  // This is 1000 wide and 100 high. Turned for landscape it would be 100 x 1000 and fit, but it is
  // measured as it stands, and 1000 exceeds 864.
  EXPECT_FALSE(IsCustomPaperSizeWithinRange(session(), &wide, pc::kPMLandscape));
  EXPECT_FALSE(IsCustomPaperSizeWithinRange(nullptr, &wide, pc::kPMPortrait));
}

TEST_F(DocumentPaperTest, CustomPaperListReadsTheSection) {
  open();
  CustomPaperList list;
  // The expected values below are those of the sample customisation file, which this test leaves
  // unedited.
  ASSERT_EQ(CreateCustomPaperListArgument(session(), &list), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].name->utf8(), "CustomPaper");
  EXPECT_EQ(list.entries[0].maxHeight, 1296);
  EXPECT_EQ(list.entries[1].minWidth, 210);
  EXPECT_EQ(list.entries[1].priority, 2);
  EXPECT_EQ(ClearCustomPaperListArgument(&list), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(CreateCustomPaperListArgument(session(), nullptr), -1);
}

TEST_F(DocumentPaperTest, CustomPaperLimitsIgnoreTheLocale) {
  customPapers({{"CustomPaper", "100.5", "x", "", "300.25"}});
  // Where the machine has a locale with a decimal comma, the limits are still read with ".".
  (void)std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  open();
  CustomPaperList list;
  ASSERT_EQ(CreateCustomPaperListArgument(session(), &list), 0);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.entries[0].minWidth, 100.5);
  // Text that is no number, such as "x", and empty text both read as 0.
  EXPECT_EQ(list.entries[0].minHeight, 0);
  EXPECT_EQ(list.entries[0].maxWidth, 0);
  EXPECT_EQ(list.entries[0].maxHeight, 300.25);
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, "C");
}

TEST_F(DocumentPaperTest, FitToPageAndPaperNamesFollowTheSystemVersion) {
  open();
  ASSERT_TRUE(dialog_->setDocumentPaper("A4"));
  ZTDictionaryRef settings = PDECoreGetPrintSettingZTDictionary(session());
  EXPECT_FALSE(IsDocumentUseFitToPage(session()));
  ZTDictionarySetValue(settings, "com.apple.print.PageToPaperMappingType", cf::Number::create(2).get());
  // Mapping type 2 means scaled to fit; the missing value above counts as not scaled.
  EXPECT_TRUE(IsDocumentUseFitToPage(session()));
  cf::Ref<cf::String> destination;
  EXPECT_EQ(CopyDestinationPaperName(session(), &destination), 0);
  ASSERT_TRUE(destination);
  // Scaled to fit, the alert names the destination paper (the print settings' page format)
  // instead of the document's own.
  dialog_->pageFormat()->setPaper(pc::Paper::create("Custom 1", "Custom 1", 210, 297));
  dialog_->printSettings()->setPageFormat(
      *pc::PageFormat::create(pc::kPMPortrait, pc::Paper::create("Custom 2", "Custom 2", 210, 297)));
  // The two papers have the same size and differ only in name, so the name shows which source was
  // used: "Custom 1" from the page format for mapping 1, "Custom 2" from the print settings for
  // mapping 2.
  for (int mapping : {1, 2}) {
    ZTDictionarySetValue(settings, "com.apple.print.PageToPaperMappingType", cf::Number::create(mapping).get());
    cf::Ref<cf::String> name = CopyDocumentPaperNameArgument(session());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->utf8(), mapping == 2 ? "Custom 2" : "Custom 1");
  }
  ASSERT_TRUE(dialog_->setDocumentPaper("A4"));
  // Without a PPD (nor page format) the name is the placeholder text.
  ZTSession bare{};
  cf::Ref<cf::String> unnamed = CopyDocumentPaperNameArgument(&bare);
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->utf8(), "(null)");

  uint32_t version = sys::systemVersion();
  // Reads as 10.3.9, just below the 10.4 boundary, where fit to page and the destination paper are
  // not available.
  sys::setSystemVersion(0x1039);
  EXPECT_FALSE(IsDocumentUseFitToPage(session()));
  EXPECT_EQ(CopyDestinationPaperName(session(), &destination), -1);
  // Before 10.4 the name is an identifier the user's custom-paper file may name.
  ASSERT_TRUE(cf::plist::writeFile(prefs_ + "/com.apple.print.custompapers.plist",
                                   cf::Dictionary::create({{"A4", cf::Dictionary::create({{"name", cf::str("My A4")}})}}).get()));
  cf::Ref<cf::String> name;
  // Neither 0 nor 1, so the checks prove that the flag is written. It is 1 when the name came from
  // the custom-paper file and 0 when the identifier itself is handed back, as for "B5".
  uint8_t owned = 9;
  EXPECT_EQ(GetDocumentPaperName(session(), &name, &owned), 0);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->utf8(), "My A4");
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(GetCustomPaperNameFromPlist(cf::str("B5").get(), &name, &owned), 0);
  EXPECT_EQ(name->utf8(), "B5");
  EXPECT_EQ(owned, 0);
  // The version is shared by the whole process, so the saved one is restored before other tests
  // run.
  sys::setSystemVersion(version);

  pc::PMOrientation orientation = 0;
  EXPECT_EQ(GetDocumentOrientation(session(), &orientation), 0);
  EXPECT_EQ(orientation, pc::kPMPortrait);
}

}  // namespace
