/*
 * Checks the print settings, page format, session, printer and paper objects behind the PM
 * functions, mixing the C-style calls with methods of the C++ classes. Settings are a keyed store
 * that holds references to its values; flattening turns the store into an XML property list, from
 * which settings or a page format can be rebuilt. The session hands out borrowed pointers, and its
 * tests pin how long a printer handle stays valid. Several failure cases also check that the out
 * parameter is left alone.
 */
#include <gtest/gtest.h>

#include "cf/cf.h"
#include "cf/plist.h"
#include "printcore/pm.h"

using namespace pc;

namespace {

// The 18-point margins on each side leave 559 x 806 of the 595 x 842 sheet to print on; the
// rectangles in the page-format test follow from these numbers.
cf::Ref<Paper> a4() { return Paper::create("A4", "A4 (210 x 297 mm)", 595, 842, {18, 18, 18, 18}); }

TEST(PrintSettings, NullRemovesAndDictionariesStayShared) {
  auto s = PrintSettings::create();
  auto key = cf::str("Qel2");
  auto tree = cf::MutableDictionary::create();
  ASSERT_EQ(PMPrintSettingsSetValue(s.get(), key.get(), tree.get(), false), kPMNoError);
  tree->set("71K-3", cf::str("x"));  // changed after storing

  cf::Object* v = nullptr;
  ASSERT_EQ(PMPrintSettingsGetValue(s.get(), key.get(), &v), kPMNoError);
  EXPECT_EQ(v, tree.get());
  cf::Ref<cf::Dictionary> copy;
  ASSERT_EQ(PMPrintSettingsCopyAsDictionary(s.get(), &copy), kPMNoError);
  // Copying goes one level deep: the value in the copy is the stored tree itself, so an edit to
  // either shows in both.
  EXPECT_EQ(copy->get("Qel2"), tree.get());

  ASSERT_EQ(PMPrintSettingsSetValue(s.get(), key.get(), nullptr, false), kPMNoError);
  EXPECT_EQ(PMPrintSettingsGetValue(s.get(), key.get(), &v), kPMKeyNotFound);
  EXPECT_EQ(s->count(), 0);
}

TEST(PrintSettings, StampMovesWhenTheContentsChange) {
  auto s = PrintSettings::create(), other = PrintSettings::create();
  // Even two empty stores differ, so a stamp kept from one store is not taken for the state of the
  // other.
  EXPECT_NE(s->stamp(), other->stamp());
  uint64_t last = s->stamp();
  // Each call also takes the current stamp as the new base, so it must run once after each
  // setValue; skipping one would charge its change to the next.
  auto moved = [&] {
    bool m = s->stamp() != last;
    last = s->stamp();
    return m;
  };
  s->setValue("ZTDuplex", cf::str("Double"));
  EXPECT_TRUE(moved());
  s->setValue("ZTDuplex", cf::str("Double"));  // the same text again
  EXPECT_FALSE(moved());
  s->setValue("ZTDuplex", cf::str("Double"), true);  // only the lock differs
  EXPECT_FALSE(moved());
  s->setValue("ZTDuplex", cf::str("Single"));
  EXPECT_TRUE(moved());
  s->setValue("ZTDuplex", cf::Number::create(int64_t{1}));
  EXPECT_TRUE(moved());
  s->setValue("ZTDuplex", cf::Number::create(int64_t{1}));  // numbers are not compared
  EXPECT_TRUE(moved());
  s->setValue("ZTDuplex", nullptr);
  EXPECT_TRUE(moved());
  s->setValue("ZTDuplex", nullptr);  // nothing to remove
  EXPECT_FALSE(moved());
  auto d = cf::MutableDictionary::create();
  EXPECT_NE(PrintSettings::createWithDictionary(*d)->stamp(), PrintSettings::createWithDictionary(*d)->stamp());
}

TEST(PrintSettings, KeysAndFlattenedRoundTrip) {
  auto s = PrintSettings::create();
  s->setValue("b", cf::str("two"));
  s->setValue("a", cf::Number::create(1));
  auto nested = cf::MutableDictionary::create();
  nested->set("k", cf::Boolean::get(true));
  s->setValue("c", nested);

  cf::Ref<cf::Array> keys;
  ASSERT_EQ(PMPrintSettingsCopyKeys(s.get(), &keys), kPMNoError);
  ASSERT_EQ(keys->count(), 3);
  // The keys come back sorted: "a" is first although "b" was stored before it.
  EXPECT_TRUE(cf::dyn<cf::String>(keys->at(0))->equals("a"));

  cf::Ref<cf::Data> data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(s.get(), &data, kPMDataFormatXMLDefault), kPMNoError);
  cf::Ref<PrintSettings> back;
  ASSERT_EQ(PMPrintSettingsCreateWithDataRepresentation(data.get(), &back), kPMNoError);
  EXPECT_TRUE(cf::equal(back->copyAsDictionary().get(), s->copyAsDictionary().get()));
  // Containers come back mutable, so the ticket can keep writing into them.
  EXPECT_NE(cf::dyn<cf::MutableDictionary>(back->value("c")), nullptr);
}

TEST(PrintSettings, FlatteningFailsOnValuesOfOtherLayers) {
  auto s = PrintSettings::create();
  // A PageFormat can sit in the store as an object but has no property-list form, so flattening
  // fails as a whole and hands back no data.
  s->setValue("format", PageFormat::create());
  cf::Ref<cf::Data> data;
  EXPECT_NE(PMPrintSettingsCreateDataRepresentation(s.get(), &data, kPMDataFormatXMLDefault), kPMNoError);
  EXPECT_FALSE(data);
}

TEST(PrintSettings, CopiesAndCollation) {
  auto s = PrintSettings::create();
  uint32_t copies = 0;
  bool collate = false;
  // With neither key stored, the getters still succeed and answer one copy, collated.
  ASSERT_EQ(PMGetCopies(s.get(), &copies), kPMNoError);
  ASSERT_EQ(PMGetCollate(s.get(), &collate), kPMNoError);
  EXPECT_EQ(copies, 1u);
  EXPECT_TRUE(collate);
  EXPECT_EQ(PMSetCopies(s.get(), 0, false), kPMInvalidParameter);
  ASSERT_EQ(PMSetCopies(s.get(), 3, false), kPMNoError);
  ASSERT_EQ(PMSetCollate(s.get(), false), kPMNoError);
  PMGetCopies(s.get(), &copies);
  PMGetCollate(s.get(), &collate);
  EXPECT_EQ(copies, 3u);
  EXPECT_FALSE(collate);
  // Collation is a plain boolean of the store, as readers of the settings expect.
  EXPECT_NE(cf::dyn<cf::Boolean>(s->value(kPMCopyCollateKey)), nullptr);
}

TEST(PageFormat, RebuiltFromFlattenedSettings) {
  auto format = PageFormat::create(kPMLandscape, a4());
  auto s = PrintSettings::create();
  s->setPageFormat(*format);
  cf::Ref<cf::Data> data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(s.get(), &data, kPMDataFormatXMLDefault), kPMNoError);
  cf::Ref<PageFormat> back;
  ASSERT_EQ(PMPageFormatCreateWithDataRepresentation(data.get(), &back), kPMNoError);

  PMOrientation o = 0;
  PMGetOrientation(back.get(), &o);
  EXPECT_EQ(o, kPMLandscape);
  PMRect paper, page;
  ASSERT_EQ(PMGetUnadjustedPaperRect(back.get(), &paper), kPMNoError);
  ASSERT_EQ(PMGetUnadjustedPageRect(back.get(), &page), kPMNoError);
  // The origin is the corner of the printable area, so the paper starts at -18, -18 and ends at
  // 842 - 18 = 824 and 595 - 18 = 577. The height stays 842 although the format is landscape:
  // unadjusted rectangles do not turn with the orientation.
  EXPECT_EQ(paper, (PMRect{-18, -18, 824, 577}));
  EXPECT_EQ(page, (PMRect{0, 0, 806, 559}));
  PMPaper p = nullptr;
  ASSERT_EQ(PMGetPageFormatPaper(back.get(), &p), kPMNoError);
  const cf::String* name = nullptr;
  PMPaperGetName(p, &name);
  EXPECT_TRUE(name->equals("A4"));
}

TEST(PageFormat, MalformedPageFormatKeysDoNotRebuild) {
  auto rect = [](int n) {
    std::vector<cf::Ref<cf::Object>> v;
    for (int i = 0; i < n; ++i) v.push_back(cf::Number::create(i * 10.0));
    return cf::Array::create(std::move(v));
  };
  struct Case {
    const char* what;
    std::function<void(cf::MutableDictionary&)> edit;
    bool rebuilds;
  };
  const Case cases[] = {
      {"no page-format keys: portrait without paper", [](cf::MutableDictionary&) {}, true},
      {"orientation 5", [](cf::MutableDictionary& d) { d.set(kPMOrientationKey, cf::Number::create(5)); }, false},
      {"orientation as text", [](cf::MutableDictionary& d) { d.set(kPMOrientationKey, cf::str("1")); }, false},
      {"rectangle of three numbers",
       [&](cf::MutableDictionary& d) {
         // The name and the page rectangle are well formed, so the short paper rectangle alone has
         // to cause the refusal.
         d.set(kPMPaperNameKey, cf::str("A4"));
         d.set(kPMUnadjustedPaperRectKey, rect(3));
         d.set(kPMUnadjustedPageRectKey, rect(4));
       },
       false},
      {"rectangles without a paper name",
       [&](cf::MutableDictionary& d) { d.set(kPMUnadjustedPaperRectKey, rect(4)); }, false},
  };
  for (const auto& c : cases) {
    auto d = cf::MutableDictionary::create();
    c.edit(*d);
    std::string xml = cf::plist::toXML(d.get());
    // The function takes flattened bytes, so each edited dictionary goes through XML first, which
    // also keeps the text "1" apart from the number 1.
    auto data = cf::Data::create(xml.data(), xml.size());
    cf::Ref<PageFormat> f;
    EXPECT_EQ(PMPageFormatCreateWithDataRepresentation(data.get(), &f) == kPMNoError, c.rebuilds) << c.what;
    EXPECT_EQ(static_cast<bool>(f), c.rebuilds) << c.what;
  }
  cf::Ref<PageFormat> f;
  auto junk = cf::Data::create("not a plist", 11);
  EXPECT_EQ(PMPageFormatCreateWithDataRepresentation(junk.get(), &f), kPMGeneralError);
}

TEST(PageFormat, NoPaperNoRectangles) {
  auto f = PageFormat::create();
  PMRect r{1, 2, 3, 4};
  EXPECT_EQ(PMGetUnadjustedPaperRect(f.get(), &r), kPMObjectNotFound);
  EXPECT_EQ(PMGetUnadjustedPageRect(f.get(), &r), kPMObjectNotFound);
  // The failed calls leave the caller's rectangle as it was.
  EXPECT_EQ(r, (PMRect{1, 2, 3, 4}));
  PMPaper p = nullptr;
  EXPECT_EQ(PMGetPageFormatPaper(f.get(), &p), kPMObjectNotFound);
  EXPECT_EQ(PMSetOrientation(f.get(), 0, false), kPMInvalidParameter);
}

TEST(Session, PublishesThePPDRecordAddress) {
  auto session = PrintSession::create();
  ppd_file_t* ppd = nullptr;
  EXPECT_EQ(GetPPDRefFromSession(session.get(), &ppd), kPMKeyNotFound);

  // A made-up address is enough: it is stored and compared but not dereferenced.
  auto* fake = reinterpret_cast<ppd_file_t*>(static_cast<uintptr_t>(0x1234560));
  ASSERT_EQ(SetPPDRefInSession(session.get(), fake), kPMNoError);
  cf::Object* data = nullptr;
  ASSERT_EQ(PMSessionGetDataFromSession(session.get(), cf::str(kPMPPDReferenceKey).get(), &data), kPMNoError);
  ASSERT_NE(cf::dyn<cf::Data>(data), nullptr);
  // The session holds the bytes of the pointer and not the record, so the PPD record has to stay
  // open for as long as the address is in use.
  EXPECT_EQ(cf::dyn<cf::Data>(data)->length(), sizeof(void*));
  ASSERT_EQ(GetPPDRefFromSession(session.get(), &ppd), kPMNoError);
  EXPECT_EQ(ppd, fake);

  // Data of another size is no address.
  session->setData(kPMPPDReferenceKey, cf::Data::create("abc", 3));
  ppd = nullptr;
  EXPECT_EQ(GetPPDRefFromSession(session.get(), &ppd), kPMGeneralError);
  EXPECT_EQ(ppd, nullptr);
}

TEST(Session, CurrentPrinterAndItsURLs) {
  auto session = PrintSession::create();
  PMPrinter printer = nullptr;
  EXPECT_EQ(PMSessionGetCurrentPrinter(session.get(), &printer), kPMObjectNotFound);
  session->setCurrentPrinter(Printer::create("Orbita_71K_3", "lpd://127.0.0.1/q", "/x/My Queue.ppd", {a4()}));
  ASSERT_EQ(PMSessionGetCurrentPrinter(session.get(), &printer), kPMNoError);
  EXPECT_TRUE(PMPrinterGetID(printer)->equals("Orbita_71K_3"));
  cf::Ref<cf::URL> uri, ppd;
  ASSERT_EQ(PMPrinterCopyDeviceURI(printer, &uri), kPMNoError);
  EXPECT_EQ(uri->host(), "127.0.0.1");
  ASSERT_EQ(PMPrinterCopyDescriptionURL(printer, cf::str(kPMPPDDescriptionType).get(), &ppd), kPMNoError);
  EXPECT_TRUE(ppd->isFileURL());
  EXPECT_EQ(ppd->path(), "/x/My Queue.ppd");
  EXPECT_EQ(PMPrinterCopyDescriptionURL(printer, cf::str("Other").get(), &ppd), kPMInvalidParameter);

  // A worker's borrowed handle outlives switches of queues, also back and forth.
  auto other = Printer::create("Orbita_74K_3", "", "");
  // Holds a reference of its own, because the loop makes this printer current a second time; it is
  // dropped before the count is checked.
  cf::Ref<Printer> first(printer);
  for (const auto& p : {other, first, other}) {
    session->setCurrentPrinter(p);
    EXPECT_TRUE(PMPrinterGetID(printer)->equals("Orbita_71K_3"));
  }
  first = nullptr;
  PMPrinter now = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(session.get(), &now), kPMNoError);
  EXPECT_TRUE(PMPrinterGetID(now)->equals("Orbita_74K_3"));
  // The one reference left belongs to the session, though this printer was current twice and no
  // longer is: a replaced printer is retained once, not once per switch. Without that reference
  // the borrowed handle would dangle.
  EXPECT_EQ(printer->retainCount(), 1);
}

TEST(Paper, LocalizedNameComesFromThePrinter) {
  auto own = Paper::create("A4", "", 595, 842);
  EXPECT_TRUE(own->localizedName()->equals("A4"));
  auto printer = Printer::create("q", "", "", {a4()});
  cf::Ref<cf::String> name;
  // The paper is looked up by name among the printer's papers, and the A4 found there supplies the
  // text. Letter is not in that list, so its own localized name is used.
  ASSERT_EQ(PMPaperCreateLocalizedName(own.get(), printer.get(), &name), kPMNoError);
  EXPECT_TRUE(name->equals("A4 (210 x 297 mm)"));
  auto letter = Paper::create("Letter", "US Letter", 612, 792);
  ASSERT_EQ(PMPaperCreateLocalizedName(letter.get(), printer.get(), &name), kPMNoError);
  EXPECT_TRUE(name->equals("US Letter"));
}

TEST(RetainRelease, CountsBorrowedHandles) {
  auto s = PrintSettings::create();
  int32_t before = s->retainCount();
  // PMRetain and PMRelease work on the object's own count, so calls made through a borrowed
  // pointer have to be paired.
  ASSERT_EQ(PMRetain(s.get()), kPMNoError);
  EXPECT_EQ(s->retainCount(), before + 1);
  ASSERT_EQ(PMRelease(s.get()), kPMNoError);
  EXPECT_EQ(s->retainCount(), before);
  EXPECT_EQ(PMRelease(nullptr), kPMInvalidParameter);
}

}  // namespace
