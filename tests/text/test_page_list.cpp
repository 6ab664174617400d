/*
 * Checks how typed page text becomes a sorted list of ranges, which code and message a refused
 * text gives, and how a list is written back as text. The fixture's parse() hands the text and a
 * session to PageNumListCreate and gathers list, code and message in one value. Messages are
 * looked up through the session's bundle, which is core_ with the copied tables or bare_ without
 * them. The last test leaves the parser aside and judges single keystrokes by their position in
 * the text.
 */
#include "text/page_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cf/cf.h"
#include "core/core_context.h"
#include "runtime/bundle.h"

namespace {

namespace fs = std::filesystem;

cf::Ref<cf::Dictionary> rule(const char* type, int maxPageCount) {
  auto d = cf::MutableDictionary::create();
  d->set("TextType", cf::str(type));
  d->set("MaxPageCount", cf::Number::create(maxPageCount));
  return d;
}

// A session whose bundle carries the framework's "Core" table (or no tables at all).
class PageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zt-pages-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    fs::create_directories(dir_ + "/Core.plugin/Contents/Resources");
    // The tables come from the source tree, so the sentences expected below change together with
    // the wording there.
    fs::copy(fs::path(ZT_SOURCE_DIR) / "src/core/Resources", dir_ + "/Core.plugin/Contents/Resources",
             fs::copy_options::recursive);
    fs::create_directories(dir_ + "/Bare.plugin/Contents/Resources");
    // Messages are compared literally, so the language must not depend on the machine's settings.
    rt::setPreferredLanguages({"en"});
    core_ = rt::Bundle::open(dir_ + "/Core.plugin");
    bare_ = rt::Bundle::open(dir_ + "/Bare.plugin");
    ASSERT_TRUE(core_ && bare_);
    // core_ and bare_ are members so that the bundle given to the session lives through every
    // parse of the test.
    session_.Bundle = core_.get();
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Parsed {
    cf::Ref<cf::MutableArray> list;
    // No case expects 99, so a code left unwritten by the call shows up, even where 0 is expected.
    int32_t code = 99;
    cf::Ref<cf::String> message;
  };
  Parsed parse(const char* text, const TextInfo* info = nullptr) {
    Parsed p;
    p.list = PageNumListCreate(cf::str(text).get(), info, &session_, &p.code, &p.message);
    return p;
  }

  std::string dir_;
  cf::Ref<rt::Bundle> core_, bare_;
  ZTSession session_{};
};

TEST_F(PageListTest, ParsesSortsAndMergesOrFailsWithItsCode) {
  // The four-digit limit counts digits, not value: "0001" is page 1, but "5-00001" gives -4. Text
  // without a leading digit, such as "a", reads as page 0 and gives -5 like "0".
  struct Case {
    const char* text;
    int32_t code;
    // At most five repeated pages are named: "1-10,2-9" repeats the eight pages 2 to 9 and lists 2
    // to 6, then "...".
    const char* packaged;  // the list on success, the duplicated pages on -7
  } cases[] = {
      {"3-1", 0, "1-3"},
      {"1-3,4-6", 0, "1-6"},
      {"5,1-3", 0, "1-3,5"},
      {"8-10,1-3,5", 0, "1-3,5,8-10"},
      {"0001", 0, "1"},
      {" 7", 0, "7"},             // leading blanks skipped
      {"12a", 0, "12"},           // reading stops at the first non-digit
      {"9999", 0, "9999"},
      {"", -2, nullptr},
      {"1,,2", -1, nullptr},
      {",", -1, nullptr},
      {"1-", -1, nullptr},
      {"-1", -1, nullptr},
      {"1--2", -1, nullptr},
      {"1-2-3", -1, nullptr},
      {"10000", -4, nullptr},
      {"5-00001", -4, nullptr},
      {"0", -5, nullptr},
      {"3-0", -5, nullptr},
      {"a", -5, nullptr},
      {"1,1", -7, "1"},
      {"1-5,3", -7, "3"},
      {"1-10,2-9", -7, "2,3,4,5,6,..."},
      {"1-5,2-3,3-4", -7, "2,3,4"},  // each page once
      {"9,10,8-10", -7, "9,10"},     // in numeric order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = parse(c.text);
    EXPECT_EQ(p.code, c.code);
    if (c.code != 0) {
      EXPECT_FALSE(p.list);
      ASSERT_TRUE(p.message);
      // Other failures have no page list to compare; their wording is checked in the next test.
      if (c.packaged) {
        EXPECT_EQ(p.message->utf8(), std::string("These pages are given more than once: ") + c.packaged + ".");
      }
      continue;
    }
    ASSERT_TRUE(p.list);
    EXPECT_FALSE(p.message);
    // Written back from the list, so sorting and merging show in the text: "1-3,4-6" has no gap
    // between 3 and 4 and returns as "1-6".
    EXPECT_EQ(PageNumListCreatePackagedString(p.list.get())->utf8(), c.packaged);
  }
}

TEST_F(PageListTest, MessagesComeFromTheCoreTableOrAreMissing) {
  EXPECT_EQ(parse("").message->utf8(), "Enter the page numbers.");
  // These three give the codes -1, -4 and -5 but share one sentence.
  for (const char* text : {"1-", "10000", "0"})
    EXPECT_EQ(parse(text).message->utf8(),
              "Enter page numbers from 1 to 9999, separated by commas, or ranges such as 2-5.")
        << text;

  // Without a translation the code stands and there is no message; no session, no message.
  session_.Bundle = bare_.get();
  Parsed p = parse("1,1");
  EXPECT_EQ(p.code, -7);
  EXPECT_FALSE(p.message);
  int32_t code = 0;
  // Starts with an old message to show that the call clears the result when it has none to give.
  cf::Ref<cf::String> message = cf::str("stale");
  EXPECT_FALSE(PageNumListCreate(cf::str("0").get(), nullptr, nullptr, &code, &message));
  EXPECT_EQ(code, -5);
  EXPECT_FALSE(message);
  EXPECT_FALSE(PageNumListCreate(nullptr, nullptr, nullptr, nullptr, nullptr));  // results optional
}

TEST_F(PageListTest, OnlyAChapterRuleLimitsThePageCount) {
  zt::TextInfoPtr chapter(CreateTextInfoWithDictionary(rule("chapter", 5).get()));
  zt::TextInfoPtr pagenum(CreateTextInfoWithDictionary(rule("pagenum", 5).get()));
  // A MaxPageCount of 0 sets no limit, as the 9999 pages below show.
  zt::TextInfoPtr unlimited(CreateTextInfoWithDictionary(rule("chapter", 0).get()));
  EXPECT_EQ(parse("1-5", chapter.get()).code, 0);
  // Pages are counted, not ranges: 2 + 1 + 2 makes 5, just at the limit.
  EXPECT_EQ(parse("1-2,7,9-10", chapter.get()).code, 0);
  Parsed p = parse("1-6", chapter.get());
  EXPECT_EQ(p.code, -6);
  EXPECT_EQ(p.message->utf8(), "You can enter at most 5 pages.");
  EXPECT_EQ(parse("1-3,4-6", chapter.get()).code, -6);  // counted before merging
  EXPECT_EQ(parse("1-6", pagenum.get()).code, 0);
  EXPECT_EQ(parse("1-9999", unlimited.get()).code, 0);
}

TEST_F(PageListTest, TextFormsAndItems) {
  Parsed p = parse("8-10,5,1-3");
  ASSERT_TRUE(p.list);
  // Items are ranges in ascending order, so index 0 is 1-3, index 1 is 5 and index 2 is 8-10. An
  // index equal to the count gives null.
  EXPECT_EQ(PageNumListGetCount(p.list.get()), 3);
  cf::Array* item = PageNumListGetItemAtIndex(p.list.get(), 2);
  EXPECT_EQ(PageNumItemGetFirstPage(item), 8);
  EXPECT_EQ(PageNumItemGetLastPage(item), 10);
  EXPECT_EQ(PageNumListGetItemAtIndex(p.list.get(), 3), nullptr);

  cf::Ref<cf::Array> pages;
  int16_t count = 0;
  // Expands each range into single pages: 3 + 1 + 3 makes 7. The array holds them as strings, in
  // the order of the text.
  auto extended = PageNumListCreateExtendedString(p.list.get(), &pages, &count);
  EXPECT_EQ(extended->utf8(), "1,2,3,5,8,9,10");
  EXPECT_EQ(count, 7);
  ASSERT_EQ(pages->count(), 7);
  EXPECT_EQ(cf::dyn<cf::String>(pages->at(3))->utf8(), "5");

  auto whole = parse("1-9999");
  // The array result may be left out. 9999 pages still fit the 16-bit count.
  PageNumListCreateExtendedString(whole.list.get(), nullptr, &count);
  EXPECT_EQ(count, 9999);

  // Missing and empty lists give no text and clear the results.
  auto empty = cf::MutableArray::create();
  // Both results start filled, so that clearing them can be seen.
  pages = cf::Array::create();
  count = 3;
  EXPECT_FALSE(PageNumListCreateExtendedString(empty.get(), &pages, &count));
  EXPECT_FALSE(pages);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(PageNumListCreatePackagedString(nullptr));
  EXPECT_EQ(PageNumListGetCount(nullptr), 0);

  // The two ends may come in either order: 7 and 2 make the item 2-7.
  auto made = PageNumCreateItemWithIntValue(nullptr, 7, 2);
  EXPECT_EQ(PageNumItemGetFirstPage(made.get()), 2);
  EXPECT_EQ(PageNumItemGetLastPage(made.get()), 7);
  EXPECT_EQ(PageNumItemGetFirstPage(nullptr), -1);
  // An item needs two numbers; with a single one its last page is -1, as for a null item.
  EXPECT_EQ(PageNumItemGetLastPage(cf::Array::create({cf::Number::create(1)}).get()), -1);
  // The first page decides, so 1-3 comes before 2-7. With equal first pages the last one does, so
  // 2-9 comes after 2-7.
  EXPECT_LT(PageNumCompareListItem(PageNumCreateItemWithIntValue(nullptr, 1, 3).get(), made.get()), 0);
  EXPECT_GT(PageNumCompareListItem(PageNumCreateItemWithIntValue(nullptr, 2, 9).get(), made.get()), 0);
  EXPECT_EQ(PageNumCompareListItem(made.get(), made.get()), 0);

  // Also empties the caller's reference, not only the list's count of owners.
  PageNumListRelease(p.list);
  EXPECT_FALSE(p.list);
}

TEST(PageNumKeyFilter, TypedCharactersByPosition) {
  auto d = cf::MutableDictionary::create();
  d->set("TextType", cf::str("pagenum"));
  zt::TextInfoPtr info(CreateTextInfoWithDictionary(d.get()));
  struct Case {
    const char* text;
    // The caret position before the character goes in. Digits on both sides of it count as one
    // number: in "12,3456" at 3 there are already four digits to the right, so a fifth is refused.
    int64_t index;
    char16_t c;
    bool accepted;
  } cases[] = {
      {"", 0, u'0', false},   {"", 0, u'5', true},     {"", 0, u',', false},   {"", 0, u'-', false},
      {"5", 0, u'0', false},  {"3", 1, u'0', true},    {"3,", 2, u'0', false}, {"3-", 2, u'0', false},
      {"3,", 2, u',', false}, {"3-", 2, u'-', false},  {"3", 1, u',', true},   {"a", 0, u'x', false},
      {"1234", 4, u'5', false}, {"1234", 0, u'5', false}, {"1234", 4, u',', true}, {"1234", 4, u'-', true},
      {"12,3456", 3, u'7', false}, {"1234,5", 6, u'6', true},
      {"1-2", 3, u'-', false},  // a second hyphen to the right of the first
      {"12-3", 1, u'-', true},  // to the left of it: the parser refuses the text later
      {"12345", 2, u'-', true}, {"12345", 5, u'-', false},  // too many digits on the left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.index) + " " + static_cast<char>(c.c));
    EXPECT_EQ(PageNumKeyFilterEx(c.c, info.get(), cf::str(c.text).get(), c.index), c.accepted);
  }
}

}  // namespace
