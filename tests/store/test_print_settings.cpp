/*
 * Exercises the accessors that read and change a print job through a session: the host's session,
 * settings and page format, typed values, paper rectangle and name, and localized strings. Each
 * fixture test gets a new Host, whose session, settings and page format the test fills or nulls
 * before calling. Values come back through out arguments beside a status, and the two don't always
 * move together, so many tests preset the out value to see whether a failing call wrote it. A
 * separate test checks who owns a string handed to an array.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cf/cf.h"
#include "runtime/bundle.h"
#include "store/print_settings.h"

using namespace pc;

namespace {

// Counts how often the session is asked for, since that answer is to be cached while settings and
// page format are fetched on each call.
class Host : public PDEPluginCallback {
 public:
  PMPrintSession printSession() override {
    ++sessionCalls;
    return session.get();
  }
  PMPrintSettings printSettings() override { return settings.get(); }
  PMPageFormat pageFormat() override { return format.get(); }
  ppd_file_t* ppdFile() override { return nullptr; }

  int sessionCalls = 0;
  cf::Ref<PrintSession> session = PrintSession::create();
  cf::Ref<PrintSettings> settings = PrintSettings::create();
  cf::Ref<PageFormat> format;
};

// A4 in points, 595 by 842, with margins of 18. The text parameter varies the display name while
// the identifier stays A4.
cf::Ref<Paper> a4(const char* text = "A4") { return Paper::create("A4", text, 595, 842, {18, 18, 18, 18}); }

class PrintSettingsAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = cf::make<Host>();
    session_.object = host_.get();
    session_.Context = &context_;
  }
  PMPrintSettings settings() { return host_->settings.get(); }

  cf::Ref<Host> host_;
  PDECoreContext context_{};
  ZTSession session_{};
};

TEST_F(PrintSettingsAccess, SessionIsAskedOnceAndCached) {
  EXPECT_EQ(ZTGetPMPrintSession(nullptr), nullptr);
  EXPECT_EQ(ZTGetPMPrintSession(&session_), host_->session.get());
  EXPECT_EQ(ZTGetPMPrintSession(&session_), host_->session.get());
  EXPECT_EQ(host_->sessionCalls, 1);
  EXPECT_EQ(ZTPDECoreGetContextArgument(&session_), &context_);
}

TEST_F(PrintSettingsAccess, SettingsAndPageFormatAreAskedAnewAndMayBeNull) {
  PMPrintSettings s = nullptr;
  EXPECT_EQ(ZTGetPrintSettings(&session_, nullptr), -1);
  EXPECT_EQ(ZTGetPrintSettings(nullptr, &s), -1);
  ASSERT_EQ(ZTGetPrintSettings(&session_, &s), 0);
  EXPECT_EQ(s, settings());
  host_->settings = nullptr;
  ASSERT_EQ(ZTGetPrintSettings(&session_, &s), 0);
  EXPECT_EQ(s, nullptr);

  // An invalid pointer that is never dereferenced; it shows that the call writes null itself.
  PMPageFormat f = reinterpret_cast<PMPageFormat>(1);
  ASSERT_EQ(ZTGetPageFormat(&session_, &f), 0);
  EXPECT_EQ(f, nullptr);

  cf::Ref<PageFormat> flat = PageFormat::create();
  ASSERT_EQ(ZTCopyFlatPageFormat(&session_, &flat), 0);
  EXPECT_FALSE(flat);
}

TEST_F(PrintSettingsAccess, TypedGettersStatusAndOutValue) {
  settings()->setValue("num", cf::Number::create(42));
  settings()->setValue("str", cf::str("text"));
  settings()->setValue("yes", cf::Ref<cf::Object>(cf::Boolean::get(true)));
  auto key = [](const char* k) { return cf::str(k); };

  // leak() gives up the owning Ref, so the string lives until the release below; the second
  // pointer is needed because the getters overwrite s.
  cf::String* s = cf::str("sentinel").leak();
  cf::String* const sentinel = s;
  EXPECT_EQ(ZTPrintSettingsGetString(settings(), key("absent").get(), &s), kPMKeyNotFound);
  EXPECT_EQ(s, sentinel);  // untouched on a host error
  EXPECT_EQ(ZTPrintSettingsGetString(settings(), key("num").get(), &s), -1);
  EXPECT_EQ(s, nullptr);
  ASSERT_EQ(ZTPrintSettingsGetString(settings(), key("str").get(), &s), 0);
  EXPECT_TRUE(s->equals("text"));
  sentinel->release();

  bool flag = true;
  // A value of the wrong type clears the flag, while an absent key leaves it alone. The integer
  // getter below differs: it keeps the old value on a wrong type.
  EXPECT_EQ(ZTPrintSettingsGetBoolean(settings(), key("num").get(), &flag), -1);
  EXPECT_FALSE(flag);
  ASSERT_EQ(ZTPrintSettingsGetBoolean(settings(), key("yes").get(), &flag), 0);
  EXPECT_TRUE(flag);
  flag = true;
  EXPECT_EQ(ZTPrintSettingsGetBoolean(settings(), key("absent").get(), &flag), kPMKeyNotFound);
  EXPECT_TRUE(flag);

  int32_t n = 7;
  EXPECT_EQ(ZTPrintSettingsGetSInt32(settings(), key("str").get(), &n), -1);
  EXPECT_EQ(n, 7);  // not cleared
  ASSERT_EQ(ZTPrintSettingsGetSInt32(settings(), key("num").get(), &n), 0);
  EXPECT_EQ(n, 42);
  // A string is never parsed as a number.
  settings()->setValue("numtext", cf::str("5"));
  EXPECT_EQ(ZTPrintSettingsGetSInt32(settings(), key("numtext").get(), &n), -1);

  // A missing out argument ends the call with the host's status.
  EXPECT_EQ(ZTPrintSettingsGetString(settings(), key("num").get(), nullptr), 0);

  cf::Object* raw = nullptr;
  ASSERT_EQ(ZTPrintSettingsGetCFNumber(settings(), key("str").get(), &raw), 0);  // no type check
  EXPECT_NE(cf::dyn<cf::String>(raw), nullptr);
}

TEST_F(PrintSettingsAccess, SetItemRemovesWithNull) {
  auto k = cf::str("IsPresetCustom");
  auto domain = cf::str(kZTTicketDomain);
  ASSERT_EQ(ZTPrintSettingsSetItem(settings(), domain.get(), k.get(), cf::str("True").get(), false), 0);
  EXPECT_TRUE(ZTIsPrintSettingsItem(settings(), k.get()));
  ASSERT_EQ(ZTPrintSettingsSetItem(settings(), domain.get(), k.get(), nullptr, false), 0);
  EXPECT_FALSE(ZTIsPrintSettingsItem(settings(), k.get()));
}

TEST_F(PrintSettingsAccess, PageFormatServesOnlyTheOrientationKey) {
  auto f = PageFormat::create(kPMReverseLandscape);
  int32_t v = 0;
  ASSERT_EQ(ZTPageFormatGetSInt32(f.get(), cf::str(kZTOrientationKey).get(), &v), 0);
  EXPECT_EQ(v, 4);
  // The first key differs from the served one by a trailing space, so only an exact match counts.
  // A refused key sets the out value to -1, unlike the settings getter, which leaves it on a wrong
  // type.
  for (const char* k : {"com.apple.print.PageFormat.PMOrientation ", "com.apple.print.PrintSettings.PMCopies", ""}) {
    v = 0;
    EXPECT_EQ(ZTPageFormatGetSInt32(f.get(), cf::str(k).get(), &v), -1) << k;
    EXPECT_EQ(v, -1) << k;
  }
  EXPECT_EQ(ZTPageFormatGetSInt32(f.get(), nullptr, nullptr), -1);
}

TEST_F(PrintSettingsAccess, DocumentPaperRectIsMovedToTheOrigin) {
  host_->format = PageFormat::create(kPMPortrait, a4());
  PMRect r{1, 1, 1, 1};
  EXPECT_EQ(ZTGetDocumentPaperRect(&session_, nullptr, 0), -50);
  EXPECT_EQ(ZTGetDocumentPaperRect(nullptr, &r, 0), -50);
  // The margins don't show in the result: it spans the whole paper from 0,0, with the height 842
  // before the width 595.
  ASSERT_EQ(ZTGetDocumentPaperRect(&session_, &r, 0), 0);
  EXPECT_EQ(r, (PMRect{0, 0, 842, 595}));

  // From the flattened settings: they carry the page format the host mirrored into them.
  settings()->setPageFormat(*PageFormat::create(kPMPortrait, Paper::create("A5", "", 420, 595, {10, 10, 10, 10})));
  // The host's own format is still A4, so the A5 size proves that this one was read from the
  // settings.
  ASSERT_EQ(ZTGetDocumentPaperRect(&session_, &r, kZTPaperRectFromPrintSettings), 0);
  EXPECT_EQ(r, (PMRect{0, 0, 595, 420}));
}

TEST_F(PrintSettingsAccess, DocumentPaperRectFallsBackToTheHostsPageRect) {
  // The flattened settings have no paper: the host's page rectangle is given as it is.
  host_->format = PageFormat::create(kPMPortrait, a4());
  PMRect r{};
  // 806 is 842 less two margins of 18, and 559 is 595 less the same: the printable area, not the
  // paper.
  ASSERT_EQ(ZTGetDocumentPaperRect(&session_, &r, kZTPaperRectFromPrintSettings), 0);
  EXPECT_EQ(r, (PMRect{0, 0, 806, 559}));

  // No paper anywhere: the page-rect call's status, rectangle untouched.
  host_->format = PageFormat::create();
  // Four different values, so any write to the rectangle shows.
  r = {1, 2, 3, 4};
  EXPECT_EQ(ZTGetDocumentPaperRect(&session_, &r, 0), kPMObjectNotFound);
  EXPECT_EQ(r, (PMRect{1, 2, 3, 4}));

  // No page format at all is success with the rectangle untouched.
  host_->format = nullptr;
  EXPECT_EQ(ZTGetDocumentPaperRect(&session_, &r, 0), 0);
  EXPECT_EQ(r, (PMRect{1, 2, 3, 4}));
}

TEST_F(PrintSettingsAccess, PaperNameBySystemVersion) {
  host_->session->setCurrentPrinter(Printer::create("Orbita_71K_3", "", "", {a4("A4 (210 x 297 mm)")}));
  auto f = PageFormat::create(kPMPortrait, a4());
  struct Case {
    uint32_t version;
    const char* name;
  };
  // 0x1050 is the turning point, and 0x104F the last value below it. Under it the paper's
  // identifier is given; from it on the long text, which only the printer's list holds, since the
  // format's own paper says just A4.
  for (const Case& c : {Case{0x1040, "A4"}, Case{0x104F, "A4"}, Case{0x1050, "A4 (210 x 297 mm)"},
                        Case{0x1095, "A4 (210 x 297 mm)"}}) {
    cf::Ref<cf::String> name;
    ASSERT_EQ(ZTPageFormatGetPaperName(f.get(), &name, c.version, &session_), 0) << std::hex << c.version;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->utf8(), c.name) << std::hex << c.version;
  }
  cf::Ref<cf::String> name;
  // A null page format counts as success without a name, whereas a format without paper reports
  // kPMObjectNotFound; neither writes name.
  EXPECT_EQ(ZTPageFormatGetPaperName(nullptr, &name, 0x1050, &session_), 0);
  EXPECT_EQ(ZTPageFormatGetPaperName(PageFormat::create().get(), &name, 0x1050, &session_), kPMObjectNotFound);
  EXPECT_FALSE(name);
}

TEST_F(PrintSettingsAccess, PaperNameFromSettings) {
  // Starts with a value, so the null after the successful call shows that it was cleared.
  cf::Ref<cf::String> name = cf::str("old");
  EXPECT_EQ(ZTPrintSettingsCopyPaperName(&session_, nullptr, &name), -50);
  ASSERT_EQ(ZTPrintSettingsCopyPaperName(&session_, settings(), &name), 0);
  EXPECT_FALSE(name);  // no paper in the settings
  host_->session->setCurrentPrinter(Printer::create("q", "", "", {a4("A4 (210 x 297 mm)")}));
  settings()->setPageFormat(*PageFormat::create(kPMPortrait, a4()));
  ASSERT_EQ(ZTPrintSettingsCopyPaperName(&session_, settings(), &name), 0);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->utf8(), "A4 (210 x 297 mm)");
}

TEST_F(PrintSettingsAccess, LocalizedStringsFromTheBundle) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/zt-bundle-XXXXXX";
  fs::path dir = ::mkdtemp(tmpl);
  fs::create_directories(dir / "Contents/Resources/en.lproj");
  std::ofstream(dir / "Contents/Resources/en.lproj/Core.strings") << "\"PageSize_InvalidAlert\" = \"Paper %@ cannot be used.\";\n";
  rt::setPreferredLanguages({"en"});
  cf::Ref<rt::Bundle> bundle = rt::Bundle::open(dir.string());
  ASSERT_TRUE(bundle);
  // The session is a member and outlives the local bundle, so the pointer is set back to null
  // before the test ends.
  session_.Bundle = bundle.get();
  auto core = cf::str("Core");
  auto s = ZTCopyLocalizedStringFromTableInBundle(&session_, cf::str("PageSize_InvalidAlert").get(), core.get());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->utf8(), "Paper %@ cannot be used.");
  // A key missing from the table comes back as its own text; a null session gives no string at
  // all.
  s = ZTCopyLocalizedStringFromTableInBundle(&session_, cf::str("Missing").get(), core.get());
  EXPECT_EQ(s->utf8(), "Missing");
  EXPECT_FALSE(ZTCopyLocalizedStringFromTableInBundle(nullptr, cf::str("x").get(), core.get()));
  session_.Bundle = nullptr;
  fs::remove_all(dir);
}

TEST(AntiLeak, ArrayTakesTheOnlyReference) {
  auto array = cf::MutableArray::create();
  addObjectAntiLeak(array.get(), nullptr);
  EXPECT_EQ(array->count(), 0);
  addObjectAntiLeak(array.get(), cf::str("x"));
  ASSERT_EQ(array->count(), 1);
  // One reference means the array is the sole owner; if the helper kept the one it was given, the
  // count would be 2 and the string would leak.
  EXPECT_EQ(array->at(0)->retainCount(), 1);
}

}  // namespace
