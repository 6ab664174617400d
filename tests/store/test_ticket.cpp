/*
 * Checks how job settings are written into the host's print settings and read back, singly, in
 * bulk and through a conversion table kept in the user's property list. The bulk copy takes the
 * strings of a dictionary, stores each whole, adds numbered pieces for long ones and empties the
 * model tree; taking a snapshot then strips the pieces again. Single reads differ in how they
 * treat an absent key or a value of another type. The conversion table is read from the file once
 * and then cached, so a changed file shows only after the cache is cleared.
 */
#include "store/ticket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cf/plist.h"
#include "fixture.h"
#include "store/preferences.h"
#include "store/print_settings.h"

namespace {

using zttest::SessionTest;

class TicketTest : public SessionTest {
 protected:
  cf::String* string(std::string_view key) { return cf::dyn<cf::String>(settings().value(key)); }
  // The pieces of a key, in order.
  std::vector<std::string> piecesOf(const std::string& key) {
    std::vector<std::string> out;
    // Names run #01, #02 and so on, with a third digit from #100; the first gap ends the list.
    for (int i = 1; i < 1000; ++i) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, "#%02d", i);
      auto* s = string(key + suffix);
      if (!s) break;
      out.push_back(s->utf8());
    }
    return out;
  }
  void setTray(std::string_view tray, cf::Ref<cf::Object> loaded) {
    cf::MutableDictionary* model = PDECoreGetModelDictionary(&session_);
    ASSERT_NE(model, nullptr);
    auto trays = cf::MutableDictionary::create();
    trays->set(tray, std::move(loaded));
    model->set("TrayListSetting", trays);
  }
};

TEST_F(TicketTest, GeneralAccessors) {
  ZTDictionaryRef store = &settings();
  auto key = cf::str("ZTMediaColor");
  ZTDictionarySetValue(store, key.get(), cf::str("Blue").get());
  EXPECT_TRUE(ZTDictionaryContainsKey(store, key.get()));
  cf::Object* v = nullptr;
  EXPECT_TRUE(ZTDictionaryGetValueIfPresent(store, key.get(), &v));
  EXPECT_TRUE(cf::equal(v, cf::str("Blue").get()));
  ZTDictionarySetValue(store, key.get(), nullptr);  // null removes
  EXPECT_FALSE(ZTDictionaryContainsKey(store, key.get()));
  ZTDictionarySetValue(store, "Collate", cf::str("True").get());
  ZTDictionaryRemoveValue(store, "Collate");
  EXPECT_EQ(ZTDictionaryGetValue(store, "Collate"), nullptr);

  // A null store does nothing.
  ZTDictionarySetValue(nullptr, key.get(), cf::str("x").get());
  EXPECT_EQ(ZTDictionaryGetValue(nullptr, key.get()), nullptr);
  EXPECT_FALSE(ZTDictionaryGetValueIfPresent(nullptr, key.get(), &v));
}

TEST_F(TicketTest, PPDDictWithTrayLookUp) {
  // Tray2 has its paper type only in the model tree. A look-up of MediaType-Tray2 finds no such
  // entry in the settings, splits off the prefix, goes through TrayListSetting and Tray2 to
  // MediaType, and ends at Thick1.
  auto loaded = cf::MutableDictionary::create();
  loaded->set("MediaType", cf::str("Thick1"));
  setTray("Tray2", loaded);
  auto noType = cf::MutableDictionary::create();
  settings().setValue("MediaType", cf::str("Plain"));
  settings().setValue("MediaType-Tray3", cf::Ref<cf::Object>(cf::Boolean::trueValue()));
  settings().setValue("Fold", cf::Number::create(3));

  struct Case {
    const char* key;
    int32_t status;
    const char* value;
  };
  const Case cases[] = {
      {"MediaType", 0, "Plain"},
      {"MediaType-Tray2", 0, "Thick1"},
      {"mediatype-Tray2", 0, "Thick1"},  // the prefix in any case
      {"MEDIATYPE-Tray2", 0, "Thick1"},
      {"MediaType-tray2", -1, nullptr},  // the tray key itself is exact
      {"MediaType-Tray3", -1, nullptr},  // present but a boolean: no tray look-up
      {"MediaType-Tray9", -1, nullptr},
      {"MediaType-", -1, nullptr},
      {"Fold", -1, nullptr},
      {"Absent", -1, nullptr},
  };
  for (const auto& c : cases) {
    // A known pointer in out, so that a failing call that wrote even null would be noticed.
    cf::Ref<cf::String> keep = cf::str("untouched");
    cf::String* out = keep.get();
    int32_t st = PDECustomGetJobTicketPPDDict(&session_, cf::str(c.key).get(), &out);
    EXPECT_EQ(st, c.status) << c.key;
    if (c.value)
      EXPECT_EQ(out->utf8(), c.value) << c.key;
    else
      EXPECT_EQ(out, keep.get()) << c.key << ": written on failure";
  }

  // A tray without a paper type is not found either.
  setTray("Tray4", noType);
  cf::String* out = nullptr;
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(&session_, cf::str("MediaType-Tray4").get(), &out), -1);
}

TEST_F(TicketTest, PPDDictWithoutPrintSettingsLogs) {
  std::vector<std::string> lines;
  sys::setLogSink([&](const std::string& l) { lines.push_back(l); });
  host_->settings.reset();
  cf::String* out = nullptr;
  EXPECT_EQ(PDECustomGetJobTicketPPDDict(&session_, cf::str("MediaType").get(), &out), -1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "PDECoreGetPrintSettingZTDictionary ERR");
}

TEST_F(TicketTest, TypedReads) {
  settings().setValue("Copies", cf::Number::create(7));
  settings().setValue("Flag", cf::Ref<cf::Object>(cf::Boolean::trueValue()));
  settings().setValue("Off", cf::Ref<cf::Object>(cf::Boolean::falseValue()));
  settings().setValue("Text", cf::str("12"));
  struct Case {
    const char* key;
    int32_t status;
    int32_t value;
  };
  const Case cases[] = {
      {"Copies", 0, 7}, {"Flag", 0, 1}, {"Off", 0, 0}, {"Text", -1, -1},
  };
  for (const auto& c : cases) {
    // 99 is neither an expected result nor the -1 written on failure, so it tells an untouched
    // value from a failed one.
    int32_t v = 99;
    EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(&session_, c.key, &v), c.status) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }
  int32_t v = 99;
  EXPECT_NE(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(&session_, "Absent", &v), 0);
  EXPECT_EQ(v, -1);
  v = 99;
  // The byte 0xFF cannot occur in UTF-8, so no key string can be made; the call gives up with -10
  // before it writes.
  EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(&session_, "\xff", &v), -10);
  EXPECT_EQ(v, 99);

  // The page format answers its orientation only.
  host_->format = pc::PageFormat::create(pc::kPMLandscape);
  EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPageFormatRef(&session_, "com.apple.print.PageFormat.PMOrientation", &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPageFormatRef(&session_, "Copies", &v), -1);
  EXPECT_EQ(v, -1);

  // Without print settings nothing is written.
  host_->settings.reset();
  // Status 0 does not promise a value: v stays as it was, so a caller has to preset it to notice
  // that none arrived.
  v = 99;
  EXPECT_EQ(PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(&session_, "Copies", &v), 0);
  EXPECT_EQ(v, 99);
}

TEST_F(TicketTest, RootReadAndCompare) {
  settings().setValue("Binding", cf::str("Left"));
  settings().setValue("Fold", cf::Number::create(1));
  cf::Ref<cf::String> keep = cf::str("x");
  cf::String* out = keep.get();
  EXPECT_EQ(PDECustomGetJobTicketPPDDictRoot(&session_, cf::str("Binding").get(), &out), 0);
  EXPECT_EQ(out->utf8(), "Left");
  // This read reports 0 whether the key is absent or of another type, and only the out value tells
  // the two apart, unlike PDECustomGetJobTicketPPDDict, which gives -1 for both.
  EXPECT_EQ(PDECustomGetJobTicketPPDDictRoot(&session_, cf::str("Fold").get(), &out), 0);
  EXPECT_EQ(out, nullptr);  // another type: null
  out = keep.get();
  EXPECT_EQ(PDECustomGetJobTicketPPDDictRoot(&session_, cf::str("Absent").get(), &out), 0);
  EXPECT_EQ(out, keep.get());  // absent: untouched

  // Equality is exact in case and needs a string: the number 1 does not match the text 1.
  EXPECT_TRUE(CoreJobTicketValueCompareArgument(cf::str("Binding").get(), cf::str("Left").get(), &session_));
  EXPECT_FALSE(CoreJobTicketValueCompareArgument(cf::str("Binding").get(), cf::str("left").get(), &session_));
  EXPECT_FALSE(CoreJobTicketValueCompareArgument(cf::str("Fold").get(), cf::str("1").get(), &session_));
}

TEST_F(TicketTest, MapWithPiecesAndSnapshot) {
  // Put into the model tree, which the settings hold under Qel2, to show that the copy empties
  // that tree.
  PDECoreGetModelDictionary(&session_)->set("Keep", cf::str("no"));
  auto source = cf::MutableDictionary::create();
  // 300 bytes exceed the 255 a piece may hold and give pieces of 255 and 45; 200 bytes fit, so no
  // pieces are made.
  source->set("Long", cf::str(std::string(300, 'x')));
  source->set("Short", cf::str(std::string(200, 'y')));
  source->set("Number", cf::Number::create(5));
  ASSERT_EQ(CFDictionaryMapToDictionary105(source.get(), &session_), 0);

  EXPECT_EQ(string("Long")->utf8(), std::string(300, 'x'));
  EXPECT_EQ(piecesOf("Long"), (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x')}));
  EXPECT_TRUE(piecesOf("Short").empty());
  EXPECT_EQ(settings().value("Number"), nullptr);
  auto* tree = cf::dyn<cf::Dictionary>(settings().value("Qel2"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->count(), 0);  // every model tree dropped

  cf::Ref<cf::Dictionary> snapshot = PDECoreGetPrintSettingDictionary(&session_);
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->contains("Long"));
  EXPECT_TRUE(snapshot->contains("Short"));
  EXPECT_FALSE(snapshot->contains("Long#01"));
  // The snapshot is more than a filtered copy: taking it also removes the pieces from the settings
  // themselves.
  EXPECT_EQ(settings().value("Long#01"), nullptr);
  EXPECT_EQ(settings().value("Long#02"), nullptr);
}

TEST_F(TicketTest, PiecesEndOnCharacterBoundaries) {
  struct Case {
    const char* what;
    std::u16string text;
  };
  std::u16string cjk = u"a";
  // Where the first cut falls: after the a, 84 characters of 3 bytes reach byte 253 and an 85th
  // would reach 256, so the piece ends at 253 and the second holds the other 138.
  for (int i = 0; i < 130; ++i) cjk += u"\u5370";  // 1 + 390 bytes: byte 255 falls inside a character
  std::u16string mixed;
  // Each pair takes 6 bytes. 42 pairs make 252, the next 2-byte character fits at 254, and the
  // 4-byte one moves to the second piece.
  for (int i = 0; i < 200; ++i) mixed += u"\u00E9\U00020000";  // 2- and 4-byte characters
  const Case cases[] = {
      {"cjk", cjk},
      {"mixed", mixed},
      {"over the 2048-byte buffer", std::u16string(3000, u'z')},
  };
  for (const auto& c : cases) {
    auto source = cf::MutableDictionary::create();
    auto value = cf::String::createUTF16(c.text);
    source->set("Comment", value);
    ASSERT_EQ(CFDictionaryMapToDictionary105(source.get(), &session_), 0);
    ASSERT_NE(string("Comment"), nullptr) << c.what;
    EXPECT_EQ(string("Comment")->utf8(), value->utf8()) << c.what;
    std::string joined;
    auto pieces = piecesOf("Comment");
    ASSERT_GE(pieces.size(), 2u) << c.what;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_LE(pieces[i].size(), 255u) << c.what;
      // A character has at most 4 bytes, so a full piece leaves at most 3 unused: 255 less 3 is
      // 252. The last piece holds the rest and may be shorter.
      if (i + 1 < pieces.size()) { EXPECT_GE(pieces[i].size(), 252u) << c.what << ": cut short"; }
      EXPECT_TRUE(cf::isValidUTF8(pieces[i])) << c.what << " piece " << i + 1;
      joined += pieces[i];
    }
    EXPECT_EQ(joined, value->utf8()) << c.what;
  }
  // Left by the last case: eleven full pieces make 2805 bytes, and the twelfth holds 195.
  EXPECT_EQ(piecesOf("Comment").size(), 12u);  // 3000 bytes in pieces of 255
}

TEST_F(TicketTest, ShorterValueDropsStalePieces) {
  auto source = cf::MutableDictionary::create();
  source->set("Note", cf::str(std::string(600, 'n')));
  ASSERT_EQ(CFDictionaryMapToDictionary105(source.get(), &session_), 0);
  ASSERT_EQ(piecesOf("Note").size(), 3u);
  // 600 bytes made pieces of 255, 255 and 90. With 300 the third must go, or a reader joining the
  // pieces would append old text.
  source->set("Note", cf::str(std::string(300, 'm')));
  ASSERT_EQ(CFDictionaryMapToDictionary105(source.get(), &session_), 0);
  EXPECT_EQ(piecesOf("Note").size(), 2u);
  source->set("Note", cf::str("short"));
  ASSERT_EQ(CFDictionaryMapToDictionary105(source.get(), &session_), 0);
  EXPECT_TRUE(piecesOf("Note").empty());
  // Notes#01 begins with Note but belongs to the key Notes, so the clean-up must match the key
  // together with its #.
  settings().setValue("Notes#01", cf::str("another key's piece"));
  ASSERT_EQ(CFDictionaryMapToDictionary105(source.get(), &session_), 0);
  EXPECT_NE(settings().value("Notes#01"), nullptr);
}

TEST_F(TicketTest, MapToDictionaryCopiesStrings) {
  auto source = cf::MutableDictionary::create();
  source->set("A", cf::str("1"));
  source->set("B", cf::Number::create(2));
  source->set("C", cf::MutableDictionary::create());
  auto dest = cf::MutableDictionary::create();
  EXPECT_EQ(CFDictionaryMapToDictionary(source.get(), dest.get()), 0);
  EXPECT_EQ(dest->count(), 1);
  EXPECT_TRUE(dest->contains("A"));
}

class ConvertTest : public TicketTest {
 protected:
  // Builds the path that a conversion follows: MIBCustom, then the option key, then the choice,
  // then CSTValue or DeviceName by mode. It writes the file directly, so a cached table does not
  // learn of the change.
  void writeUserFile(const char* cstValue) {
    auto choice = cf::MutableDictionary::create();
    choice->set("CSTValue", cf::str(cstValue));
    choice->set("DeviceName", cf::str("Cassette 2"));
    auto option = cf::MutableDictionary::create();
    option->set("Tray2", choice);
    auto convert = cf::MutableDictionary::create();
    convert->set("ZTInputSlot", option);
    auto file = cf::MutableDictionary::create();
    file->set("MIBCustom", convert);
    file->set("Other", cf::str("kept"));
    std::filesystem::create_directories(userFolder_);
    ASSERT_TRUE(cf::plist::writeFile(userFile(), file.get()));
  }
  // The characters belong to the string that the look-up returned, so compare them at once, before
  // the cache is cleared.
  const char* setting(const char* key, const char* value, int32_t mode) {
    cf::String* s = MyTicketGetConvertedSetting(&session_, cf::str(key).get(), cf::str(value).get(), mode);
    return s ? s->c_str() : nullptr;
  }
};

TEST_F(ConvertTest, ModesAndMissingLevels) {
  writeUserFile("Cassette");
  EXPECT_STREQ(setting("ZTInputSlot", "Tray2", kConvertModeCSTValue), "Cassette");
  EXPECT_STREQ(setting("ZTInputSlot", "Tray2", kConvertModeDeviceName), "Cassette 2");
  EXPECT_EQ(setting("ZTInputSlot", "Tray2", 3), nullptr);
  EXPECT_EQ(setting("ZTInputSlot", "Tray9", 1), nullptr);
  EXPECT_EQ(setting("MediaType", "Plain", 1), nullptr);
  EXPECT_EQ(MyTicketGetConvertedSetting(&session_, nullptr, cf::str("Tray2").get(), 1), nullptr);
  EXPECT_TRUE(MyTicketIsConvertedKey(&session_, cf::str("ZTInputSlot").get()));
  EXPECT_FALSE(MyTicketIsConvertedKey(&session_, cf::str("MediaType").get()));
}

TEST_F(ConvertTest, CachedUntilCleared) {
  writeUserFile("Cassette");
  EXPECT_STREQ(setting("ZTInputSlot", "Tray2", 1), "Cassette");
  writeUserFile("Manual");
  EXPECT_STREQ(setting("ZTInputSlot", "Tray2", 1), "Cassette");  // the cached copy
  ClearFromMemoryJobTicketConvertDictionary(&session_);
  EXPECT_STREQ(setting("ZTInputSlot", "Tray2", 1), "Manual");
  writeUserFile("Bypass");
  MyPListReleaseConvertTmpDictionary(&session_);
  EXPECT_STREQ(setting("ZTInputSlot", "Tray2", 1), "Bypass");
}

TEST_F(ConvertTest, MissingFileAndDeletion) {
  EXPECT_FALSE(CreateJobTicketConvertDictionary(&session_));  // no file: none, cached as empty
  // An absent file is remembered too, so without this call the file written next would not be
  // looked at.
  ClearFromMemoryJobTicketConvertDictionary(&session_);
  writeUserFile("Cassette");
  EXPECT_TRUE(CreateJobTicketConvertDictionary(&session_));
  DeleteJobTicketConvertDictionary(&session_);
  // Null without an explicit clear: deletion drops the cached table along with the entry in the
  // file.
  EXPECT_EQ(setting("ZTInputSlot", "Tray2", 1), nullptr);
  auto file = cf::plist::readFile(userFile());
  auto* d = cf::dyn<cf::Dictionary>(file.get());
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->contains("MIBCustom"));
  EXPECT_TRUE(d->contains("Other"));
  // The stamp can only come from the deletion, since writeUserFile adds none; the unrelated entry
  // is carried over.
  EXPECT_TRUE(d->contains("LastUpdated.OrbitaPDE"));
}

}  // namespace
