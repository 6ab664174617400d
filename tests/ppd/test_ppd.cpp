// Option records, look-ups, ticket writers and menus on PPD records opened by libcups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "controls/control_table.h"
#include "controls/control_values.h"
#include "controls/ppd_menus.h"
#include "ppd/ppd_encoding.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "ppd_fixture.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/button.h"
#include "ui/popup_button.h"

namespace {

using zttest::HostTest;
using zttest::kOptionsPPD;
using zttest::markedChoice;
using zttest::openPPD;

// Lists the keywords in record order. A null keyword shows up as "<null>", so a broken record
// fails a comparison and does not crash the test.
std::vector<std::string> keys(const PPDUIOption& o) {
  std::vector<std::string> out;
  for (const auto& c : o.choices) out.push_back(c.key ? c.key->utf8() : "<null>");
  return out;
}

// ---- encodings

TEST(Encoding, NamesFromTheLanguageEncodingEntry) {
  // Names are matched exactly, with their case: "UTF-8" and "UTF8" are known, while "utf-8" falls
  // back to MacRoman like an unknown, empty or null name.
  struct Case {
    const char* name;
    zt::TextEncoding expected;
  } cases[] = {
      {"ISOLatin1", zt::TextEncoding::ISOLatin1},   {"WindowsANSI", zt::TextEncoding::WindowsLatin1},
      {"JIS83-RKSJ", zt::TextEncoding::MacJapanese}, {"UTF-8", zt::TextEncoding::UTF8},
      {"UTF8", zt::TextEncoding::UTF8},             {"utf-8", zt::TextEncoding::MacRoman},
      {"ISOLatin2", zt::TextEncoding::MacRoman},    {"", zt::TextEncoding::MacRoman},
      {nullptr, zt::TextEncoding::MacRoman},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zt::textEncodingFromPPDName(c.name), c.expected) << (c.name ? c.name : "(null)");
  // Starts from another value, so the MacRoman checked below must have been written by the call,
  // even though there is no PPD.
  zt::TextEncoding e = zt::TextEncoding::UTF8;
  GetCFStringEncodingFromPPD(nullptr, &e);
  EXPECT_EQ(e, zt::TextEncoding::MacRoman);
}

// Text that does not convert must give no string at all, which differs from the empty string that
// empty input gives. The truncated Shift-JIS case ends in the first half of a two-byte character,
// and the bad UTF-8 case breaks off the same way.
TEST(Encoding, DecodesDisplayTextOrGivesNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    zt::TextEncoding enc;
    const char* expected;  // null: does not convert
  } cases[] = {
      {"latin-1", "Pr\xe9imprim\xe9", zt::TextEncoding::ISOLatin1, "Préimprimé"},
      {"cp1252 euro", "5 \x80", zt::TextEncoding::WindowsLatin1, "5 €"},
      {"shift-jis", "\x95\x81\x92\xca\x8e\x86", zt::TextEncoding::MacJapanese, "普通紙"},
      {"shift-jis truncated", "\x95\x81\x92", zt::TextEncoding::MacJapanese, nullptr},
      {"mac roman", "caf\x8e", zt::TextEncoding::MacRoman, "café"},
      {"utf-8", "caf\xc3\xa9", zt::TextEncoding::UTF8, "café"},
      {"bad utf-8", "caf\xc3", zt::TextEncoding::UTF8, nullptr},
      {"empty", "", zt::TextEncoding::ISOLatin1, ""},
  };
  for (const auto& c : cases) {
    cf::Ref<cf::String> s = zt::decodeText(c.bytes, c.enc);
    if (!c.expected) {
      EXPECT_FALSE(s) << c.what;
    } else {
      ASSERT_TRUE(s) << c.what;
      EXPECT_EQ(s->utf8(), c.expected) << c.what;
    }
  }
}

TEST(Encoding, JapaneseAndFrenchPPDsShowTheirTexts) {
  struct Case {
    const char* file;
    const char* optionAlias;
    const char* choiceAlias;  // choice 1 of MediaType
  } cases[] = {
      {"orbita-sjis.ppd", "用紙種類", "厚紙１"},
      {"orbita-latin1.ppd", "Type de papier", "Papier épais 1"},
  };
  for (const auto& c : cases) {
    auto ppd = openPPD(zttest::kDriver + "/test-ppds/" + c.file);
    ASSERT_TRUE(ppd) << c.file;
    // The caller owns the record returned here; the smart pointer deletes it at the end of each
    // round.
    zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "MediaType", nullptr));
    ASSERT_TRUE(o) << c.file;
    ASSERT_TRUE(o->alias);
    EXPECT_EQ(o->alias->utf8(), c.optionAlias);
    ASSERT_TRUE(PPDUIOptionIndexToAlias(o.get(), 1));
    EXPECT_EQ(PPDUIOptionIndexToAlias(o.get(), 1)->utf8(), c.choiceAlias);
  }
}

// libcups hands out the file's own bytes for "*LanguageEncoding: None"; the language names how
// to read them, and nothing is ever blank.
TEST(Encoding, TextsOfPPDsWithoutAnEncodingFollowTheirLanguage) {
  struct Case {
    const char* file;
    const char* optionAlias;
    const char* plain;
    const char* thick;
  } cases[] = {
      {"lang-Korean.ppd", "용지 종류", "보통 용지", "두꺼운 용지"},
      {"lang-SimplifiedChinese.ppd", "纸张类型", "普通纸", "厚纸"},
      {"lang-TraditionalChinese.ppd", "紙張類型", "普通紙", "厚紙"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto ppd = openPPD(std::string(ZT_SOURCE_DIR) + "/tests/ppd/fixtures/" + c.file);
    ASSERT_TRUE(ppd);
    zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "MediaType", nullptr));
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->alias);
    EXPECT_EQ(o->alias->utf8(), c.optionAlias);
    ASSERT_TRUE(PPDUIOptionIndexToAlias(o.get(), 0) && PPDUIOptionIndexToAlias(o.get(), 1));
    EXPECT_EQ(PPDUIOptionIndexToAlias(o.get(), 0)->utf8(), c.plain);
    EXPECT_EQ(PPDUIOptionIndexToAlias(o.get(), 1)->utf8(), c.thick);
  }
  // Bytes that are valid UTF-8 are kept, whatever the language. Otherwise the language picks the
  // table, with the western one used when none is given. If that fails too, each byte becomes the
  // character with the same number: 0x81 turns into U+0081, which is C2 81 in UTF-8. A broken text
  // thus still shows something.
  struct Text {
    const char* what;
    std::string bytes;
    const char* language;
    const char* expected;
  } texts[] = {
      {"valid UTF-8 stays", "caf\xc3\xa9", "Korean", "café"},
      {"Shift-JIS", "\x95\x81\x92\xca\x8e\x86", "Japanese", "普通紙"},
      {"western", "caf\xe9 \x80", "English", "café €"},
      {"no language", "caf\xe9", nullptr, "café"},
      {"undefined in every table", "\x81\x8d", "English", "\xc2\x81\xc2\x8d"},
      {"cut Korean", "\xbf", "Korean", "\xc2\xbf"},
  };
  for (const auto& t : texts) {
    cf::Ref<cf::String> s = zt::decodePPDText(t.bytes, zt::TextEncoding::UTF8, t.language);
    ASSERT_TRUE(s) << t.what;
    EXPECT_EQ(s->utf8(), t.expected) << t.what;
  }
}

// ---- option records

TEST(OptionRecord, LeavesOutTheCustomProfileAndKeepsPPDOrder) {
  // Opened without marking the defaults, so the current index has to come from the default choice.
  auto ppd = openPPD(kOptionsPPD, false);
  PPDUIOption o;
  ASSERT_TRUE(SetupPPDUIOption(&o, ppd.get(), "Order", nullptr));
  EXPECT_EQ(keys(o), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(o.numChoices, 2);
  // In the PPD, B is the third choice, after A and the custom profile. The record leaves the
  // profile out, so the default moves from index 2 to index 1. An index from libcups must
  // therefore not be used on a record directly.
  EXPECT_EQ(o.defIndex, 1);
  EXPECT_EQ(o.curIndex, 1);  // nothing marked: the default
  EXPECT_EQ(o.keyword->utf8(), "Order");
  EXPECT_EQ(o.choices[1].alias->utf8(), "Choice B");
  for (const auto& c : o.choices) {
    // Each choice points back to the record that holds it, here the local variable o.
    EXPECT_EQ(c.owner, &o);
    EXPECT_FALSE(c.hidden);
    EXPECT_FALSE(c.paperInfo);
  }
  ClearPPDUIOption(&o);
  EXPECT_FALSE(o.keyword);
  EXPECT_TRUE(o.choices.empty());
  EXPECT_EQ(o.numChoices, 0);
}

TEST(OptionRecord, DefaultAndCurrentIndexes) {
  auto ppd = openPPD(kOptionsPPD);
  {
    zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "Stray", nullptr));  // default not a choice
    ASSERT_TRUE(o);
    // A default keyword that matches no choice falls back to the first one, which keeps the index
    // usable.
    EXPECT_EQ(o->defIndex, 0);
    EXPECT_EQ(o->curIndex, 0);
  }
  ppdMarkOption(ppd.get(), "MediaType", "Coated");
  zt::PPDUIOptionPtr media(CreatePPDUIOption(ppd.get(), "MediaType", nullptr));
  EXPECT_EQ(media->defIndex, 2);
  // The current choice follows the mark in the PPD, while the default stays at index 2.
  EXPECT_EQ(media->curIndex, 4);
  // "LetterSmall" begins with "Letter", which comes later; the exact keyword still wins.
  ppdMarkOption(ppd.get(), "Sizes", "LetterSmall");
  zt::PPDUIOptionPtr sizes(CreatePPDUIOption(ppd.get(), "Sizes", nullptr));
  EXPECT_EQ(sizes->curIndex, 0);
  ppdMarkOption(ppd.get(), "Sizes", "Letter");
  // A record is a snapshot of the marks when it was made, so it has to be built again to see the
  // new one.
  sizes.reset(CreatePPDUIOption(ppd.get(), "Sizes", nullptr));
  EXPECT_EQ(sizes->curIndex, 1);
}

// An option with more choices than a record counts: the log says so, and the default and the
// marked choice, though far past the cut, are still the record's default and current choice.
// (The choices are put into the open record: libcups reads so long an option only slowly.)
TEST(OptionRecord, MoreChoicesThanARecordCounts) {
  auto ppd = openPPD(kOptionsPPD);
  ASSERT_TRUE(ppd);
  ppd_option_t* o = ppdFindOption(ppd.get(), "Order");
  ASSERT_TRUE(o);
  // 40000 choices exceed 32767, the largest value that the record's 16-bit count can hold.
  std::vector<ppd_choice_t> many(40000);
  for (size_t i = 0; i < many.size(); ++i) {
    std::snprintf(many[i].choice, sizeof many[i].choice, "C%zu", i);
    std::snprintf(many[i].text, sizeof many[i].text, "Choice %zu", i);
    // Marking needs the way back from a choice to its option, which libcups sets up itself when it
    // reads a file.
    many[i].option = o;
  }
  // The option's own array belongs to libcups, which frees it on closing. It is kept here and put
  // back below, or ppdClose() would try to free the vector's memory.
  ppd_choice_t* ownChoices = o->choices;
  const int ownCount = o->num_choices;
  char ownDefault[sizeof o->defchoice];
  std::memcpy(ownDefault, o->defchoice, sizeof ownDefault);
  o->choices = many.data();
  o->num_choices = static_cast<int>(many.size());
  // Both the default and the marked choice lie beyond 32767, so simply cutting the list would lose
  // them.
  std::snprintf(o->defchoice, sizeof o->defchoice, "C39000");
  ppdMarkOption(ppd.get(), "Order", "C39500");

  std::vector<std::string> lines;
  // The sink writes into the local vector, so it is taken off again as soon as both records are
  // made.
  sys::setLogSink([&](const std::string& l) { lines.push_back(l); });
  zt::PPDUIOptionPtr record(CreatePPDUIOption(ppd.get(), "Order", nullptr));
  PPDUIOptionTiny tiny;
  const bool tinyMade = SetupPPDUIOptionTiny(&tiny, ppd.get(), "Order");
  sys::setLogSink({});

  // Moves the mark off C39500 and clears it while the vector still exists. After the option has
  // its own choices back, ppdMarkDefaults() sets the marks anew, so libcups is not left with a
  // mark inside the vector once that is gone.
  ppdMarkOption(ppd.get(), "Order", "C0");
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd.get(), "Order");
  if (marked) marked->marked = 0;
  o->choices = ownChoices;
  o->num_choices = ownCount;
  std::memcpy(o->defchoice, ownDefault, sizeof ownDefault);
  ppdMarkDefaults(ppd.get());

  // The checks wait until the PPD is whole again, because a failing ASSERT leaves the test at once
  // and would skip the repair above.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->numChoices, 32767);
  EXPECT_EQ(PPDUIOptionGetDefaultKey(record.get())->utf8(), "C39000");
  EXPECT_EQ(PPDUIOptionIndexToKey(record.get(), record->curIndex)->utf8(), "C39500");
  // Index 32764 still holds its own choice. With 32767 slots the last index is 32766, so two slots
  // remain after it for the default and the marked choice.
  EXPECT_EQ(PPDUIOptionIndexToKey(record.get(), 32764)->utf8(), "C32764");
  ASSERT_TRUE(tinyMade);
  EXPECT_EQ(tiny.numChoices, 32767);
  EXPECT_STREQ(tiny.choices[size_t(tiny.defIndex)].key, "C39000");
  EXPECT_STREQ(tiny.choices[size_t(tiny.curIndex)].key, "C39500");
  // One line comes from the full record and one from the compact record, as each cuts the list for
  // itself.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Order"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("40000"), std::string::npos) << lines[0];
}

TEST(OptionRecord, MissingOptionsAndOverlongKeywords) {
  auto ppd = openPPD(kOptionsPPD);
  EXPECT_FALSE(CreatePPDUIOption(ppd.get(), "NoSuchOption", nullptr));
  EXPECT_FALSE(CreatePPDUIOption(nullptr, "MediaType", nullptr));
  EXPECT_FALSE(CreatePPDUIOption(ppd.get(), nullptr, nullptr));
  // libcups stores option keywords in 41 bytes including the closing null, so 40 characters is the
  // most a keyword can have. One of 41 is refused and not cut, since a cut name could match
  // another option.
  EXPECT_FALSE(CreatePPDUIOptionWithCFKey(ppd.get(), cf::str(std::string(41, 'M')).get(), nullptr));
  zt::PPDUIOptionPtr o(CreatePPDUIOptionWithCFKey(ppd.get(), cf::str("MediaType").get(), nullptr));
  EXPECT_TRUE(o);
  PPDUIOption r;
  EXPECT_FALSE(SetupPPDUIOption(&r, ppd.get(), "NoSuchOption", nullptr));
  // Deleting a null record is allowed and does nothing.
  DeletePPDUIOption(nullptr);
}

TEST(OptionRecord, LookupsSearchFromTheEnd) {
  auto ppd = openPPD(kOptionsPPD);
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "Twins", nullptr));
  ASSERT_TRUE(o);
  // Choices 1 and 2 have the same keyword apart from case. Look-ups ignore case and start at the
  // end, so the later one wins and the answer is 2.
  EXPECT_EQ(PPDUIOptionKeyToIndex(o.get(), cf::str("same").get()), 2);
  EXPECT_EQ(PPDUIOptionKeyToIndex(o.get(), cf::str("FIRST").get()), 0);
  EXPECT_EQ(PPDUIOptionKeyToIndex(o.get(), cf::str("none").get()), -1);
  // Choices 0 and 1 are both shown as "Twin"; searching from the end finds choice 1, whose keyword
  // is "same".
  EXPECT_EQ(PPDUIOptionAliasToKey(o.get(), cf::str("TWIN").get())->utf8(), "same");
  EXPECT_EQ(PPDUIOptionKeyToAlias(o.get(), cf::str("Same").get())->utf8(), "Other");
  EXPECT_EQ(PPDUIOptionIndexToKey(o.get(), 1)->utf8(), "same");
  // The record has three choices, so 3 is the first index out of range. Indexes that are too high
  // or negative give null.
  EXPECT_FALSE(PPDUIOptionIndexToKey(o.get(), 3));
  EXPECT_FALSE(PPDUIOptionIndexToAlias(o.get(), -1));
  EXPECT_EQ(PPDUIOptionGetDefaultKey(o.get())->utf8(), "First");
  EXPECT_EQ(PPDUIOptionGetDefaultAlias(o.get())->utf8(), "Twin");
  // A default index past the end must give no keyword; it must not read beyond the choices.
  o->defIndex = 3;
  EXPECT_FALSE(PPDUIOptionGetDefaultKey(o.get()));

  // Hidden choices answer alias look-ups but not keyword look-ups.
  o->choices[2].hidden = true;
  // With choice 2 hidden, the search goes on to its twin at index 1. Once that is hidden as well,
  // nothing is left and the answer is -1.
  EXPECT_EQ(PPDUIOptionKeyToIndex(o.get(), cf::str("SAME").get()), 1);
  o->choices[1].hidden = true;
  EXPECT_EQ(PPDUIOptionKeyToIndex(o.get(), cf::str("SAME").get()), -1);
  EXPECT_EQ(PPDUIOptionKeyToAlias(o.get(), cf::str("SAME").get())->utf8(), "Other");
}

// The accessors take a null record and give an empty answer: null for strings, 0 for counts and
// the default index, and -1 for a keyword search, as 0 would name a real choice.
TEST(OptionRecord, NullRecordsAnswerEmpty) {
  EXPECT_FALSE(PPDUIOptionGetSelfKey(nullptr));
  EXPECT_FALSE(PPDUIOptionGetSelfAlias(nullptr));
  EXPECT_EQ(PPDUIOptionGetItemCount(nullptr), 0);
  EXPECT_EQ(PPDUIOptionGetDefaultIndex(nullptr), 0);
  EXPECT_FALSE(PPDUIOptionGetDefaultKey(nullptr));
  EXPECT_FALSE(PPDUIOptionIndexToKey(nullptr, 0));
  EXPECT_EQ(PPDUIOptionKeyToIndex(nullptr, cf::str("A").get()), -1);
  EXPECT_FALSE(PPDUIOptionKeyToAlias(nullptr, cf::str("A").get()));
  EXPECT_FALSE(PPDUIOptionAliasToKey(nullptr, cf::str("A").get()));
  pc::PMRect r{0, 0, 842, 595};
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(nullptr, &r, 1, nullptr));
}

TEST(OptionRecord, AppendsOnlyNewKeys) {
  auto ppd = openPPD(kOptionsPPD);
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "Order", nullptr));
  // Appending compares keywords with their case, unlike the look-ups. Of these four, "B" is
  // already there and the second separator repeats the first, so just the separator and "b" are
  // added and the count goes from 2 to 4.
  cf::Ref<cf::String> k[] = {cf::str("B"), cf::str("--Separator--"), cf::str("b"), cf::str("--Separator--")};
  const cf::String* ks[] = {k[0].get(), k[1].get(), k[2].get(), k[3].get()};
  EXPECT_TRUE(PPDUIOptionAppendItemsWithStrings(o.get(), 4, ks, nullptr));
  EXPECT_EQ(keys(*o), (std::vector<std::string>{"A", "B", "--Separator--", "b"}));
  EXPECT_EQ(o->numChoices, 4);
  // Without a list of aliases the new choices get an empty text, not a null one.
  EXPECT_EQ(o->choices[3].alias->utf8(), "");
  EXPECT_EQ(o->choices[3].owner, o.get());
  cf::Ref<cf::String> alias = cf::str("Dee");
  cf::Ref<cf::String> d = cf::str("D");
  const cf::String* dk[] = {d.get()};
  const cf::String* da[] = {alias.get()};
  EXPECT_TRUE(PPDUIOptionAppendItemsWithStrings(o.get(), 1, dk, da));
  EXPECT_EQ(PPDUIOptionKeyToAlias(o.get(), d.get())->utf8(), "Dee");
  // A call with nothing to do, be it a null record, a count of 0 or no keywords, counts as
  // success. The count checked below shows that nothing was added.
  EXPECT_TRUE(PPDUIOptionAppendItemsWithStrings(nullptr, 1, dk, da));
  EXPECT_TRUE(PPDUIOptionAppendItemsWithStrings(o.get(), 0, dk, da));
  EXPECT_TRUE(PPDUIOptionAppendItemsWithStrings(o.get(), 1, nullptr, da));
  EXPECT_EQ(o->numChoices, 5);
}

TEST(PaperInfo, SizesAndFindingAPaperBySize) {
  auto ppd = openPPD(kOptionsPPD);
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "PageSize", nullptr));
  ASSERT_TRUE(o);
  ASSERT_TRUE(o->choices[0].paperInfo);
  const PPDPaperInfo& a4 = *o->choices[0].paperInfo;
  // Width and length are the whole sheet in points, while the other four values are the edges of
  // the printable area measured from the lower left corner. The top margin is thus 842 - 828 = 14
  // points.
  EXPECT_EQ(a4.width, 595);
  EXPECT_EQ(a4.length, 842);
  EXPECT_EQ(a4.top, 828);
  EXPECT_EQ(a4.left, 12);
  EXPECT_EQ(a4.bottom, 14);
  EXPECT_EQ(a4.right, 583);
  EXPECT_EQ(o->choices[1].paperInfo->length, 1191);

  // A rectangle lists top, left, bottom and right, so {0, 0, 842, 595} is 842 high and 595 wide.
  // The size is taken from the differences: for the Letter case, 802 - 10 = 792 and 622 - 10 =
  // 612. There is no tolerance, so 842.0001 finds nothing.
  struct Case {
    pc::PMRect rect;
    const char* key;  // null: none
  } cases[] = {
      {{0, 0, 842, 595}, "A4"},
      {{0, 0, 595, 842}, nullptr},  // no landscape-sized entry
      {{842, 595, 0, 0}, "A4"},     // reversed corners measure the same
      {{10, 10, 802, 622}, "Letter"},
      {{0, 0, 842.0001, 595}, nullptr},
  };
  for (const auto& c : cases) {
    cf::String* key = nullptr;
    bool found = PPDPaperSizeFindAdjustedPMRect(o.get(), &c.rect, 1, &key);
    EXPECT_EQ(found, c.key != nullptr) << c.rect.bottom << "x" << c.rect.right;
    if (c.key && key) {
      EXPECT_EQ(key->utf8(), c.key);
    }
  }
  // Only the exact keyword "PageSize" gets paper info at setup; other records never find papers.
  zt::PPDUIOptionPtr lower(CreatePPDUIOption(ppd.get(), "pagesize", nullptr));
  // libcups finds the option in spite of the lower case, so a record exists but has no paper data
  // yet. SetupPPDPageSize() accepts this record and refuses the one for MediaType.
  EXPECT_FALSE(lower->choices[0].paperInfo);
  EXPECT_TRUE(SetupPPDPageSize(lower.get(), ppd.get()));
  zt::PPDUIOptionPtr media(CreatePPDUIOption(ppd.get(), "MediaType", nullptr));
  EXPECT_FALSE(SetupPPDPageSize(media.get(), ppd.get()));
  pc::PMRect r{0, 0, 842, 595};
  EXPECT_FALSE(PPDPaperSizeFindAdjustedPMRect(media.get(), &r, 1, nullptr));
}

// libcups lists sizes in the order they first appear; a PPD that gives its dimensions before its
// PageSize choices, in another order, must still pair each choice with its own paper.
TEST(PaperInfo, SizesListedInAnotherOrder) {
  std::string path = ::testing::TempDir() + "/order.ppd";
  std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
                         "*LanguageEncoding: ISOLatin1\n*Manufacturer: \"X\"\n*ModelName: \"X\"\n*NickName: \"X\"\n"
                         "*DefaultPaperDimension: A4\n*PaperDimension A3/A3: \"842 1191\"\n"
                         "*PaperDimension A4/A4: \"595 842\"\n*OpenUI *PageSize/Paper Size: PickOne\n"
                         "*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*PageSize A3/A3: \"\"\n*CloseUI: *PageSize\n";
  auto ppd = openPPD(path);
  ASSERT_TRUE(ppd);
  // Makes sure that libcups really lists A3 first. If both orders agreed, pairing by position
  // would pass as well and the checks below would prove nothing.
  ASSERT_STREQ(ppd->sizes[0].name, "A3");
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), "PageSize", nullptr));
  ASSERT_TRUE(o && o->choices[0].paperInfo);
  // Choice 0 is A4 and must get 842, although entry 0 of the size list is A3 with 1191.
  EXPECT_EQ(o->choices[0].paperInfo->length, 842);
  EXPECT_EQ(o->choices[1].paperInfo->length, 1191);
}

// The compact record keeps the custom profile, so its indexes match those of the PPD: B is at 2
// here and at 1 in the full record. An index must not be carried from one kind of record to the
// other.
TEST(CompactRecord, KeepsEveryChoiceInFixedFields) {
  auto ppd = openPPD(kOptionsPPD);
  PPDUIOptionTiny t;
  ASSERT_TRUE(SetupPPDUIOptionTiny(&t, ppd.get(), "Order"));
  EXPECT_STREQ(t.keyword, "Order");
  EXPECT_STREQ(t.text, "Order");
  EXPECT_EQ(t.numChoices, 3);
  EXPECT_STREQ(t.choices[1].key, "__Custom_Profile__");
  EXPECT_STREQ(t.choices[2].text, "Choice B");
  // As in the full record, each choice points to the record it lies in, here the local t.
  EXPECT_EQ(t.choices[2].owner, &t);
  EXPECT_EQ(t.defIndex, 2);
  EXPECT_EQ(t.curIndex, 2);
  ClearPPDUIOptionTiny(&t);
  EXPECT_TRUE(t.choices.empty());
  EXPECT_EQ(t.numChoices, 0);
  EXPECT_FALSE(SetupPPDUIOptionTiny(&t, ppd.get(), "Missing"));
}

// ---- PPD-wide data

TEST(PPDData, ConstraintsInstalledOptionsAndDefaults) {
  auto ppd = openPPD(kOptionsPPD);
  // Each constraint in the PPD becomes one dictionary that names two options and the choices that
  // exclude each other.
  cf::Ref<cf::Array> cs = CreatePPDConstraintsArray(ppd.get());
  ASSERT_TRUE(cs);
  ASSERT_EQ(cs->count(), ppd->num_consts);
  auto* first = cf::dyn<cf::Dictionary>(cs->at(0));
  EXPECT_EQ(first->getAs<cf::String>("option1")->utf8(), "TrayUnit");
  EXPECT_EQ(first->getAs<cf::String>("choice1")->utf8(), "None");
  EXPECT_EQ(first->getAs<cf::String>("option2")->utf8(), "ZTInputSlot");
  EXPECT_EQ(first->getAs<cf::String>("choice2")->utf8(), "Tray3");

  cf::Ref<cf::Dictionary> inst = CreatePPDInstallableOptionDict(ppd.get());
  ASSERT_TRUE(inst);
  EXPECT_EQ(inst->count(), 2);
  EXPECT_EQ(inst->getAs<cf::String>("TrayUnit")->utf8(), "None");
  ppdMarkOption(ppd.get(), "TrayUnit", "Installed");
  // The dictionary is a copy of the marks when it was made, so it has to be made again after the
  // change.
  inst = CreatePPDInstallableOptionDict(ppd.get());
  EXPECT_EQ(inst->getAs<cf::String>("TrayUnit")->utf8(), "Installed");

  EXPECT_EQ(PDECustomGetPPDDefaultItemByCStringKey(ppd.get(), "MediaType")->utf8(), "Thick1");
  EXPECT_EQ(PDECustomGetPPDDefaultItem(ppd.get(), cf::str("Order").get())->utf8(), "B");
  EXPECT_FALSE(PDECustomGetPPDDefaultItem(ppd.get(), cf::str("Nope").get()));
  // A keyword too long for a PPD gives null, as an unknown one does.
  EXPECT_FALSE(PDECustomGetPPDDefaultItem(ppd.get(), cf::str(std::string(42, 'x')).get()));
  // The choice is found without regard to case, and the answer has the spelling of the PPD's
  // display text.
  EXPECT_EQ(PDECustomGetPPDAliasItem(cf::str("MediaType").get(), cf::str("thin").get(), ppd.get(), nullptr)->utf8(),
            "Thin");
  EXPECT_FALSE(PDECustomGetPPDAliasItem(cf::str("MediaType").get(), cf::str("Gold").get(), ppd.get(), nullptr));
}

// Also a file without a language-encoding entry: libcups reads it as ISO Latin-1 and hands out
// UTF-8, which is what the display texts must show.
TEST(PPDData, NoGroupOrNoConstraintsGiveNothing) {
  std::string path = ::testing::TempDir() + "/plain.ppd";
  std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: French\n"
                         "*Manufacturer: \"X\"\n*ModelName: \"X\"\n"
                         "*NickName: \"X\"\n*OpenUI *Duplex/Recto verso: PickOne\n*DefaultDuplex: None\n"
                         "*Duplex None/D\xe9sactiv\xe9: \"\"\n*CloseUI: *Duplex\n";
  auto ppd = openPPD(path);
  ASSERT_TRUE(ppd);
  zt::TextEncoding enc;
  GetCFStringEncodingFromPPD(ppd.get(), &enc);
  // The answer is UTF-8 although the file's bytes are Latin-1, because libcups has already
  // converted the texts. Decoding them as Latin-1 again would garble the accents.
  EXPECT_EQ(enc, zt::TextEncoding::UTF8);
  zt::PPDUIOptionPtr duplex(CreatePPDUIOption(ppd.get(), "Duplex", nullptr));
  ASSERT_TRUE(duplex && duplex->choices[0].alias);
  EXPECT_EQ(duplex->choices[0].alias->utf8(), "Désactivé");
  // This PPD has neither a group of installable options nor constraints. Both calls give null and
  // not an empty container, so callers must test for null.
  EXPECT_FALSE(CreatePPDInstallableOptionDict(ppd.get()));
  EXPECT_FALSE(CreatePPDConstraintsArray(ppd.get()));
  EXPECT_FALSE(CreatePPDInstallableOptionDict(nullptr));
}

// ---- through the host: convert dictionary, writers, menus

class HostPPD : public HostTest {
 protected:
  // Each test starts with the host's dialog open on the options PPD, so ppd(), settings() and
  // session_ are ready to use.
  void SetUp() override {
    HostTest::SetUp();
    openQueue(kOptionsPPD);
  }
  // After every writer the ticket, the record and libcups agree on the marked choice.
  void expectMarked(const char* option, const char* choice) {
    // Asks libcups in two ways: whether this choice is marked, and which choice a search for the
    // marked one finds. The second also catches another choice left marked.
    EXPECT_TRUE(ppdIsMarked(ppd(), option, choice)) << option << " " << choice;
    EXPECT_EQ(markedChoice(ppd(), option), choice);
  }
};

// A null argument leaves its key out altogether, so a test can tell a missing entry from an empty
// one.
cf::Ref<cf::Dictionary> entry(const char* cst, const char* device) {
  auto d = cf::MutableDictionary::create();
  if (cst) d->set("CSTValue", cf::str(cst));
  if (device) d->set("DeviceName", cf::str(device));
  return d;
}

TEST_F(HostPPD, ConvertDictionaryNamesAndHidesChoices) {
  auto media = cf::MutableDictionary::create();
  // The setting is matched without regard to case, so "noSETTING" still hides the choice. For Thin
  // the same setting has no effect, since it is not a custom medium, and its device name is used.
  media->set("CustomMedia1", entry("noSETTING", nullptr));
  media->set("CustomMedia2", entry("Thick", "Heavy Card"));
  media->set("Thin", entry("NoSetting", "Onion Skin"));
  media->set("Coated_2nd", entry(nullptr, "Gloss"));
  auto mib = cf::MutableDictionary::create();
  mib->set("MediaType", media);
  writeConvertDictionary(mib.get());
  // The suffix for second variants comes from the "Core" string table. "Gloss" and " (2)" together
  // give the alias "Gloss (2)" checked below.
  useCoreStrings("\"2ndValueName\" = \" (2)\";\n");

  // The record takes names and hidden flags from the convert dictionary when it is made, so the
  // dictionary and the strings must be in place before this line.
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd(), "MediaType", &session_));
  ASSERT_TRUE(o);
  ASSERT_EQ(o->numChoices, 8);
  EXPECT_TRUE(o->choices[5].hidden);   // CustomMedia1: not set up on the device
  EXPECT_FALSE(o->choices[6].hidden);  // CustomMedia2
  EXPECT_FALSE(o->choices[3].hidden);  // Thin: "NoSetting" hides only custom media
  EXPECT_EQ(o->choices[6].alias->utf8(), "Heavy Card");
  EXPECT_EQ(o->choices[3].alias->utf8(), "Onion Skin");
  EXPECT_EQ(o->choices[7].alias->utf8(), "Gloss (2)");
  EXPECT_EQ(o->choices[0].alias->utf8(), "Plain");
  EXPECT_EQ(PPDUIOptionKeyToIndex(o.get(), cf::str("CustomMedia1").get()), -1);

  // The menu keeps the hidden item, and a separator appended later, so item i stays choice i.
  cf::Ref<cf::String> extra[] = {cf::str("--Separator--"), cf::str("Gold")};
  const cf::String* ks[] = {extra[0].get(), extra[1].get()};
  ASSERT_TRUE(PPDUIOptionAppendItemsWithStrings(o.get(), 2, ks, nullptr));
  // The keywords were appended without aliases, so "Gold" has an empty text until one is set here.
  o->choices[9].alias = cf::str("Gold Leaf");
  auto popup = cf::make<ui::PopUpButton>();
  RebuildPopupMenuWithPPDOption(popup.get(), o.get());
  // One item for each choice, hidden ones and separators included, is what lets the menu's index
  // be used as the record's index.
  ASSERT_EQ(popup->numberOfItems(), o->numChoices);
  EXPECT_TRUE(popup->itemAtIndex(5)->isHidden());
  EXPECT_EQ(popup->itemAtIndex(6)->title(), "Heavy Card");
  EXPECT_TRUE(popup->itemAtIndex(8)->isSeparatorItem());
  int32_t gold = PPDUIOptionKeyToIndex(o.get(), cf::str("gold").get());
  // The record had 8 choices, so the separator became 8 and "Gold" 9.
  EXPECT_EQ(gold, 9);
  EXPECT_EQ(popup->itemAtIndex(gold)->title(), "Gold Leaf");
}

TEST_F(HostPPD, SecondVariantWithoutItsSuffixHasNoName) {
  auto media = cf::MutableDictionary::create();
  media->set("Coated_2nd", entry(nullptr, "Gloss"));
  auto mib = cf::MutableDictionary::create();
  mib->set("MediaType", media);
  writeConvertDictionary(mib.get());
  useCoreStrings("\"Other\" = \"x\";\n");  // "2ndValueName" missing: the look-up answers its key
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd(), "MediaType", &session_));
  // The look-up returns the key when a string is missing. Adding that to the name would show
  // "2ndValueName" to the user, so the choice is left without a name.
  EXPECT_FALSE(o->choices[7].alias);
}

TEST_F(HostPPD, WritingAChoiceKeywordMarksThePPD) {
  EXPECT_EQ(PDECustomSetJobTicketPPDDict(&session_, cf::str("MediaType").get(), cf::str("Thin").get()), 0);
  EXPECT_EQ(ticket("MediaType"), "Thin");
  expectMarked("MediaType", "Thin");
  // Again: already marked, the PPD stays as it is.
  EXPECT_EQ(PDECustomSetJobTicketPPDDict(&session_, cf::str("MediaType").get(), cf::str("Thin").get()), 0);
  expectMarked("MediaType", "Thin");
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd(), "MediaType", &session_));
  // A new record reads the mark that the writer set, and Thin is choice 3.
  EXPECT_EQ(o->curIndex, 3);
  // Not a PPD option: written all the same.
  PDECustomSetJobTicketPPDDict(&session_, cf::str("UserName").get(), cf::str("kim").get());
  EXPECT_EQ(ticket("UserName"), "kim");
  // Non-ASCII values reach the ticket but not the PPD.
  PDECustomSetJobTicketPPDDict(&session_, cf::str("MediaType").get(), cf::str("Thinné").get());
  EXPECT_EQ(ticket("MediaType"), "Thinné");
  // The PPD keeps its last good mark, so from here on the ticket and the PPD differ.
  expectMarked("MediaType", "Thin");
}

TEST_F(HostPPD, UpdateTicketByIndex) {
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd(), "MediaType", &session_));
  UpdateTicketWithPPDOption(&session_, o.get(), 4);
  EXPECT_EQ(ticket("MediaType"), "Coated");
  expectMarked("MediaType", "Coated");
  // The number of choices is one past the last index. Such an index, like -1 below, writes the
  // ticket's placeholder for no choice and marks the custom profile in the PPD.
  UpdateTicketWithPPDOption(&session_, o.get(), o->numChoices);
  EXPECT_EQ(ticket("MediaType"), "__NonePPDValue__");
  expectMarked("MediaType", "__Custom_Profile__");
  UpdateTicketWithPPDOption(&session_, o.get(), -1);
  EXPECT_EQ(ticket("MediaType"), "__NonePPDValue__");
  // Without a session there is nowhere to write, so the ticket keeps the placeholder, although
  // index 0 is a valid choice.
  UpdateTicketWithPPDOption(nullptr, o.get(), 0);
  EXPECT_EQ(ticket("MediaType"), "__NonePPDValue__");
}

TEST_F(HostPPD, DefaultsAndAliasesThroughTheSession) {
  EXPECT_EQ(CopyPPDDefaultItem(&session_, cf::str("MediaType").get())->utf8(), "Thick1");
  EXPECT_FALSE(CopyPPDDefaultItem(nullptr, cf::str("MediaType").get()));
  auto media = cf::MutableDictionary::create();
  media->set("Thin", entry(nullptr, "Onion Skin"));
  auto mib = cf::MutableDictionary::create();
  mib->set("MediaType", media);
  writeConvertDictionary(mib.get());
  // With a session, the device's name from the convert dictionary comes before the PPD's own text,
  // and "THIN" still finds "Thin".
  EXPECT_EQ(PDECustomGetPPDAliasItem(cf::str("MediaType").get(), cf::str("THIN").get(), ppd(), &session_)->utf8(),
            "Onion Skin");
}

TEST_F(HostPPD, InstalledOptionsReachTheTicket) {
  ppdMarkOption(ppd(), "TrayUnit", "Installed");
  SavePPDInstallableOptionToTicket(&session_, ppd());
  EXPECT_EQ(ticket("TrayUnit"), "Installed");
  // The test does not touch the Finisher, so its value comes from the choice already marked in the
  // PPD. The whole group is written, not just the option that changed.
  EXPECT_EQ(ticket("Finisher"), "Inner");
}

TEST_F(HostPPD, AliasOfTheTicketValue) {
  PDECustomSetJobTicketPPDDict(&session_, cf::str("MediaType").get(), cf::str("Thick1").get());
  EXPECT_EQ(CoreJobTicketGetPpdAliasArgument(cf::str("MediaType").get(), &session_)->utf8(), "Thick 1");
  // A tray's paper, from the model tree.
  auto tray = cf::MutableDictionary::create();
  tray->set("MediaType", cf::str("Recycled"));
  auto trays = cf::MutableDictionary::create();
  trays->set("Tray1", tray);
  // This is the session's own dictionary, not a copy, so the trays set below are what the next
  // look-up finds.
  cf::MutableDictionary* model = PDECoreGetModelDictionary(&session_);
  ASSERT_TRUE(model);
  model->set("TrayListSetting", trays);
  // The part before the hyphen names the option, without regard to case, and the part after it
  // names the tray. Tray1 therefore gives its paper, while Tray2 has no entry and gives null.
  EXPECT_EQ(CoreJobTicketGetPpdAliasArgument(cf::str("mediatype-Tray1").get(), &session_)->utf8(), "Recycled");
  EXPECT_FALSE(CoreJobTicketGetPpdAliasArgument(cf::str("MediaType-Tray2").get(), &session_));
  // No value for Order has been written to the ticket, so there is nothing to name; the PPD's
  // default is not used in its place.
  EXPECT_FALSE(CoreJobTicketGetPpdAliasArgument(cf::str("Order").get(), &session_));
}

TEST_F(HostPPD, ControlSelectionReachesTicketAndPPD) {
  auto popup = cf::make<ui::PopUpButton>();
  CTLDefinition defs[] = {{10, popup.get(), kCtlKindPopupButton, cf::str("MediaType")}, {}};
  CTbl* table = nullptr;
  CTblCreate(&table, defs, 2, ppd(), nullptr, &session_);
  // The table is created through an out parameter and belongs to the caller; the smart pointer
  // frees it even when a check ends the test early.
  zt::CTblPtr owner(table);
  PDEControlData* r = PDEControlDataGetByID(table, 10);
  // The menu is filled from the control's own record, so the selected index can be used on that
  // record. Index 1 is "Recycled".
  RebuildPopupMenuWithPPDOption(popup.get(), r->ppdInfo.get());
  popup->selectItemAtIndex(1);
  PDECustomSetJobTicketWithArgument(r, &session_);
  EXPECT_EQ(ticket("MediaType"), "Recycled");
  expectMarked("MediaType", "Recycled");
  // The writer also moves the record's current index, so the record, the ticket and the PPD stay
  // in step.
  EXPECT_EQ(r->ppdInfo->curIndex, 1);
  popup->selectItemAtIndex(-1);  // nothing selected: nothing written
  PDECustomSetJobTicketWithArgument(r, &session_);
  EXPECT_EQ(ticket("MediaType"), "Recycled");

  // A control made without the PPD writes through an option record built for its key.
  auto box = cf::make<ui::Button>();
  box->setButtonType(ui::ButtonType::Switch);
  // Both rows use the same box but different keys, so any difference in the outcome comes from the
  // key.
  CTLDefinition boxDefs[] = {{11, box.get(), kCtlKindCheckBox, cf::str("Staple")},
                             {12, box.get(), kCtlKindCheckBox, cf::str("NoSuchOption")}};
  CTbl* unbound = nullptr;
  // No PPD is passed, so the control records have no option record of their own, as the assertion
  // below makes sure.
  CTblCreate(&unbound, boxDefs, 2, nullptr, nullptr, &session_);
  zt::CTblPtr unboundOwner(unbound);
  ASSERT_FALSE(PDEControlDataPPDInfo(PDEControlDataGetByID(unbound, 11)));
  // The box's state is used as the choice index: 0 picks "False" and 1 picks "True", which relies
  // on the order of the choices in the PPD.
  for (int state : {0, 1}) {
    box->setState(state);
    PDECustomSetJobTicketWithArgument(PDEControlDataGetByID(unbound, 11), &session_);
    EXPECT_EQ(ticket("Staple"), state ? "True" : "False");
    expectMarked("Staple", state ? "True" : "False");
  }
  PDECustomSetJobTicketWithArgument(PDEControlDataGetByID(unbound, 12), &session_);
  // A control whose key is no PPD option writes nothing. PDECustomSetJobTicketPPDDict() differs
  // here, as it writes such a key all the same.
  EXPECT_EQ(ticket("NoSuchOption"), "<none>");
}

TEST_F(HostPPD, WithoutThePPDOnlyTheMarkingIsSkipped) {
  zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd(), "MediaType", &session_));
  // The option record is made first, while the PPD can still be reached. After these two lines the
  // session no longer leads to it.
  dialog_->session()->setData("kPMPPDReference", nullptr);
  session_.session = nullptr;
  PDECustomSetJobTicketPPDDict(&session_, cf::str("MediaType").get(), cf::str("Thin").get());
  // The two writers differ without the PPD: the one that takes keywords leaves the ticket alone,
  // while the one that takes a record and an index still writes its value. Neither changes the
  // mark, which stays on the default.
  EXPECT_EQ(ticket("MediaType"), "<none>");
  UpdateTicketWithPPDOption(&session_, o.get(), 3);
  EXPECT_EQ(ticket("MediaType"), "Thin");
  EXPECT_EQ(markedChoice(ppd(), "MediaType"), "Thick1");
}

// Menu item i is choice i, separators and hidden choices included.
TEST(Menus, ItemsFollowChoices) {
  // The record is filled by hand and needs no PPD, as the menu functions work from the record
  // alone.
  PPDUIOption o;
  o.keyword = cf::str("MediaType");
  cf::Ref<cf::String> k[] = {cf::str("A"), cf::str("--separator--"), cf::str("CustomMedia1"), cf::str("B")};
  cf::Ref<cf::String> a[] = {cf::str("Alpha"), cf::str(""), cf::str("User 1"), cf::str("Beta")};
  const cf::String* ks[] = {k[0].get(), k[1].get(), k[2].get(), k[3].get()};
  const cf::String* as[] = {a[0].get(), a[1].get(), a[2].get(), a[3].get()};
  ASSERT_TRUE(PPDUIOptionAppendItemsWithStrings(&o, 4, ks, as));
  o.choices[2].hidden = true;
  o.defIndex = 3;
  auto popup = cf::make<ui::PopUpButton>();
  // Rebuilding must remove this item, or each index after it would be off by one.
  popup->addItemWithTitle("stale");
  RebuildPopupMenuWithPPDOption(popup.get(), &o);
  ASSERT_EQ(popup->numberOfItems(), 4);
  EXPECT_EQ(popup->itemAtIndex(0)->title(), "Alpha");
  // The separator keyword is recognised without regard to case, here all in lower case.
  EXPECT_TRUE(popup->itemAtIndex(1)->isSeparatorItem());
  EXPECT_TRUE(popup->itemAtIndex(2)->isHidden());
  EXPECT_EQ(popup->itemAtIndex(2)->title(), "User 1");
  EXPECT_EQ(popup->itemAtIndex(3)->title(), "Beta");
  // With automatic enabling on, the toolkit could enable items that were switched off because of
  // an installed option.
  EXPECT_FALSE(popup->autoenablesItems());
  SetPopupMenuDefaultWithPPDOption(popup.get(), &o);
  EXPECT_EQ(popup->indexOfSelectedItem(), 3);
  // A null record leaves the menu as it is and does not empty it.
  RebuildPopupMenuWithPPDOption(popup.get(), nullptr);
  EXPECT_EQ(popup->numberOfItems(), 4);
}

TEST_F(HostPPD, InstalledOptionsDisableExcludedItems) {
  struct Case {
    const char* what;
    const char* option;
    const char* trayUnit;
    std::vector<bool> enabled;
  } cases[] = {
      {"tray unit absent", "ZTInputSlot", "None", {true, true, false, true}},
      {"tray unit present", "ZTInputSlot", "Installed", {true, true, true, true}},
      {"rule names another option", "Order", "None", {true, true}},
  };
  for (const auto& c : cases) {
    ppdMarkOption(ppd(), "TrayUnit", c.trayUnit);
    zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd(), c.option, &session_));
    auto popup = cf::make<ui::PopUpButton>();
    RebuildPopupMenuWithPPDOption(popup.get(), o.get());
    // Must come after the rebuild, which makes new items, and relies on item i being choice i.
    DisableMenuItemsWithInstallableOption(popup.get(), o.get(), &session_);
    std::vector<bool> got;
    for (int64_t i = 0; i < popup->numberOfItems(); ++i) got.push_back(popup->itemAtIndex(i)->isEnabled());
    EXPECT_EQ(got, c.enabled) << c.what;
  }
}

TEST_F(HostPPD, ControlsFilledFromTheirOption) {
  auto box = cf::make<ui::Button>();
  box->setButtonType(ui::ButtonType::Switch);
  PDECustomSetPPDItemsForControlArgument(cf::str("Staple").get(), kCtlKindCheckBox, box.get(), nullptr, &session_);
  // For a check box the current choice's index becomes its state, so the second choice, index 1,
  // means ticked.
  EXPECT_EQ(box->state(), 1);  // default "True" is the second choice
  auto popup = cf::make<ui::PopUpButton>();
  PDECustomSetPPDItemsForControlArgument(cf::str("MediaType").get(), kCtlKindPopupButton, popup.get(), nullptr,
                                         &session_);
  EXPECT_EQ(popup->numberOfItems(), 8);
  EXPECT_EQ(popup->indexOfSelectedItem(), 2);
  auto other = cf::make<ui::PopUpButton>();
  // A kind of control that this function does not fill, and below an option that does not exist,
  // both leave the menu empty.
  PDECustomSetPPDItemsForControlArgument(cf::str("MediaType").get(), kCtlKindRadioGroup, other.get(), nullptr,
                                         &session_);
  PDECustomSetPPDItemsForControlArgument(cf::str("Missing").get(), kCtlKindPopupButton, other.get(), nullptr,
                                         &session_);
  EXPECT_EQ(other->numberOfItems(), 0);
}

// ---- the sample model PPDs and other makers' PPDs

void checkEveryOption(const std::string& path) {
  // Builds both kinds of record for each option of one PPD and checks what callers rely on: a
  // count that matches the list, and default and current indexes within range.
  SCOPED_TRACE(path);
  auto ppd = openPPD(path);
  ASSERT_TRUE(ppd);
  int built = 0;
  // A lambda has no name inside its own body, so it is passed to itself to walk the subgroups. It
  // returns void because a failing ASSERT uses a plain return, which ends the visit of this group
  // but not the whole check.
  auto visit = [&](ppd_group_t* group, auto& self) -> void {
    for (int i = 0; i < group->num_options; ++i) {
      const char* kw = group->options[i].keyword;
      zt::PPDUIOptionPtr o(CreatePPDUIOption(ppd.get(), kw, nullptr));
      // An option for which no record can be made is passed over; the count at the end makes sure
      // that the PPD gave at least one.
      if (!o) continue;
      ++built;
      ASSERT_EQ(o->numChoices, static_cast<int16_t>(o->choices.size())) << kw;
      EXPECT_GE(o->numChoices, 0) << kw;
      if (o->numChoices > 0) {
        EXPECT_TRUE(o->defIndex >= 0 && o->defIndex < o->numChoices) << kw;
        EXPECT_TRUE(o->curIndex >= 0 && o->curIndex < o->numChoices) << kw;
      }
      for (const auto& c : o->choices) EXPECT_EQ(c.owner, o.get()) << kw;
      PPDUIOptionTiny t;
      if (SetupPPDUIOptionTiny(&t, ppd.get(), kw)) {
        EXPECT_TRUE(t.defIndex >= 0 && t.defIndex < t.numChoices) << kw;
        EXPECT_TRUE(t.curIndex >= 0 && t.curIndex < t.numChoices) << kw;
        ClearPPDUIOptionTiny(&t);
      }
    }
    for (int s = 0; s < group->num_subgroups; ++s) self(&group->subgroups[s], self);
  };
  for (int g = 0; g < ppd->num_groups; ++g) visit(&ppd->groups[g], visit);
  EXPECT_GT(built, 0);
  // The results are dropped at once. The two calls are here to show that they get through real
  // data without failing.
  CreatePPDConstraintsArray(ppd.get());
  CreatePPDInstallableOptionDict(ppd.get());
}

TEST(RealPPDs, SampleModels) {
  for (const char* m : {"Orbita 71K-3.ppd", "Orbita 74K-3.ppd"}) checkEveryOption(zttest::kModelPPDs + m);
  auto ppd = openPPD(zttest::kModelPPDs + "Orbita 71K-3.ppd");
  zt::PPDUIOptionPtr sizes(CreatePPDUIOption(ppd.get(), "PageSize", nullptr));
  ASSERT_TRUE(sizes);
  // Each size offered must have found its dimensions, or looking up a paper by its size would miss
  // it.
  for (const auto& c : sizes->choices) EXPECT_TRUE(c.paperInfo) << c.key->utf8();
}

TEST(RealPPDs, OtherMakers) {
  std::ifstream list(std::string(ZT_REAL_PPD_DIR) + "/list.txt");
  // Fails when the list cannot be opened, so a missing set-up does not pass as an empty run.
  ASSERT_TRUE(list) << "the test set-up extracts them into " << ZT_REAL_PPD_DIR;
  std::string name;
  int n = 0;
  while (std::getline(list, name))
    if (!name.empty()) {
      checkEveryOption(std::string(ZT_REAL_PPD_DIR) + "/" + name);
      ++n;
    }
  // Guards against a list that was cut short, which would otherwise pass with few files checked.
  EXPECT_GE(n, 24);
}

}  // namespace
