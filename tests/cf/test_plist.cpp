/*
 * Exercises property list reading and writing in three ways: against a Python script that acts as
 * an independent peer, against literal XML, and against binary images assembled byte by byte. Most
 * checks parse some input and compare the resulting object tree with one built by the small
 * constructor helpers, or write a tree and compare the text. Failure is reported by value, as a
 * null object, an empty string or false, so the rejection tests look for those. Tests that touch
 * the disk work inside a temporary directory of their own.
 */
#include "cf/plist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "cf/cf.h"
#include "cf/format.h"
#include "sys/system.h"

namespace fs = std::filesystem;
using namespace cf;

namespace {

const std::string kPeer = std::string(ZT_TEST_DIR) + "/plist_peer.py";

Ref<Object> num(int64_t v) { return Number::create(v); }
Ref<Object> real(double v) { return Number::create(v); }
// The parse result is dereferenced unchecked, so the text passed in must be a valid ISO 8601 date.
Ref<Object> date(const char* iso) { return Date::create(*Date::parseISO8601(iso)); }
Ref<Object> data(std::vector<uint8_t> b) { return Data::create(b); }
Ref<Object> arr(std::vector<Ref<Object>> v) { return Array::create(std::move(v)); }
Ref<Object> dict(std::initializer_list<std::pair<const char*, Ref<Object>>> kv) {
  Dictionary::Map m;
  for (auto& [k, v] : kv) m.emplace(k, v);
  return Dictionary::create(std::move(m));
}

// The value plist_peer.py writes and checks.
Ref<Object> sample() {
  // Three runs of 0 to 255 give 768 bytes, so each byte value occurs and the base64 text is long
  // enough to need several lines.
  std::vector<uint8_t> all;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // Positions inside the arrays matter as well as the values: the peer test reads ints at 0, 10
  // (INT64_MIN) and 11 (UINT64_MAX), and reals at 3 (1.0). Add new numbers at the end, or adjust
  // those indices.
  return dict({
      {"ascii", str("plain text")},
      {"empty", str("")},
      {"unicode", str("Grüße, 日本語, emoji \U0001F600, combining e\u0301")},
      {"escapes", str("a < b && c > d \"quoted\" 'single'")},
      {"whitespace", str("  leading and trailing  \n\tnext line")},
      {"ints", arr({num(0), num(1), num(-1), num(-42), num(255), num(65536), num(INT32_MAX), num(INT32_MIN),
                    num(int64_t{1} << 32), num(INT64_MAX), num(INT64_MIN), Number::createUnsigned(UINT64_MAX)})},
      {"reals", arr({real(0.0), real(0.1), real(-2.5), real(1.0), real(1e300), real(-1e-300),
                     real(3.141592653589793), real(HUGE_VAL), real(-HUGE_VAL)})},
      {"bools", arr({Ref<Object>(Boolean::get(true)), Ref<Object>(Boolean::get(false))})},
      {"dates", arr({date("2001-01-01T00:00:00Z"), date("1850-07-04T12:30:15Z"), date("1901-12-13T20:45:51Z"),
                     date("2040-02-29T23:59:59Z"), date("2200-01-01T00:00:01Z")})},
      {"data", arr({data({}), data({0}), data({0, 1, 2, 0xff}), data(all)})},
      {"nested", dict({{"deeper", dict({{"deepest", arr({arr({}), dict({}), arr({num(1), arr({num(2), arr({num(3)})})})})}})},
                       {"Ключ", str("значение")}})},
      {"emptyArray", arr({})},
      {"emptyDict", dict({})},
  });
}

// Ties a fresh directory to a scope. Because a failed ASSERT returns from the test function,
// cleanup sits in the destructor, where it also runs on that early exit.
class TempDir {
 public:
  TempDir() {
    // This has to be a writable array, not a pointer to a literal, since mkdtemp replaces the six
    // X characters in place.
    char tmpl[] = "/tmp/zt_plist_XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Returns the raw status from std::system, which is why callers compare it only with 0, the value
// for a command that ran and succeeded.
int run(const std::string& cmd) { return std::system(cmd.c_str()); }

// Binary mode keeps the bytes unaltered for exact comparison. A file that can't be opened yields
// an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(PlistPeer, FilesWrittenByPlistlibReadBackEqual) {
  TempDir dir;
  // The script must succeed before anything is read, as it creates both sample files used in the
  // loop below.
  ASSERT_EQ(run("python3 " + kPeer + " write " + dir.path()), 0);
  Ref<Object> want = sample();
  for (const char* name : {"sample.xml", "sample.bin"}) {
    SCOPED_TRACE(name);
    // The same call reads the XML and the binary file, and both must produce the same tree.
    Ref<Object> got = plist::readFile(dir / name);
    ASSERT_TRUE(got);
    EXPECT_TRUE(equal(got.get(), want.get())) << describe(got.get());
    // Integers and reals stay distinct, and the unsigned maximum survives.
    auto* ints = dyn<Dictionary>(got.get())->getAs<Array>("ints");
    EXPECT_FALSE(dyn<Number>(ints->at(0))->isReal());
    EXPECT_EQ(dyn<Number>(ints->at(11))->uint64Value(), UINT64_MAX);
    EXPECT_EQ(dyn<Number>(ints->at(10))->int64Value(), INT64_MIN);
    EXPECT_TRUE(dyn<Number>(dyn<Dictionary>(got.get())->getAs<Array>("reals")->at(3))->isReal());

    // MutableContainers applies to containers at depth, not just to the root, while leaves such as
    // strings stay immutable. Equality ignores mutability, so the mutable tree still equals the
    // sample.
    Ref<Object> mut = plist::readFile(dir / name, Mutability::MutableContainers);
    ASSERT_TRUE(dyn<MutableDictionary>(mut.get()));
    EXPECT_TRUE(dyn<MutableDictionary>(dyn<Dictionary>(mut.get())->get("nested")));
    EXPECT_FALSE(dyn<MutableString>(dyn<Dictionary>(mut.get())->get("ascii")));
    EXPECT_TRUE(equal(mut.get(), want.get()));
  }
}

TEST(PlistPeer, FilesWeWriteReadByPlistlibAsEqual) {
  TempDir dir;
  // Covers the opposite direction: our writer produces the file and the script judges it, so a
  // mistake shared by our own reader and writer can't hide.
  ASSERT_TRUE(plist::writeFile(dir / "ours.plist", sample().get()));
  EXPECT_EQ(run("python3 " + kPeer + " check " + (dir / "ours.plist")), 0);
  // And our own reader reads what we wrote.
  EXPECT_TRUE(equal(plist::readFile(dir / "ours.plist").get(), sample().get()));
}

TEST(PlistPeer, WritesTheLayoutPlistlibWrites) {
  // Data lines shorten with the indentation; keys sorted; every kind but reals, byte for byte.
  TempDir dir;
  ASSERT_EQ(run("python3 " + kPeer + " layout " + (dir / "layout.xml")), 0);
  std::string theirs = slurp(dir / "layout.xml");
  // The expected tree comes from parsing the peer's own text, so the byte comparison below fails
  // if either the reader loses something or the writer lays it out differently.
  Ref<Object> v = plist::parse(theirs);
  ASSERT_TRUE(v);
  EXPECT_EQ(plist::toXML(v.get()), theirs);
}

TEST(PlistWriter, WritesThePlatformLayout) {
  Ref<Object> v = dict({{"b", arr({num(-3), real(0.5), real(2.0), Ref<Object>(Boolean::get(true))})},
                        {"a & <z>", str("x\ry")},
                        {"d", data({1, 2, 3})},
                        {"e", arr({})},
                        {"t", date("2024-03-01T10:20:30Z")}});
  // Keys come out sorted although "b" was given first. The real 2.0 is written as "2" and keeps
  // its type through the <real> tag alone. Bytes 1, 2, 3 become AQID, indented like the <data>
  // tags around it. The carriage return is written as &#13; because an XML parser turns a literal
  // one into a newline.
  EXPECT_EQ(plist::toXML(v.get()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>a &amp; &lt;z&gt;</key>\n"
            "\t<string>x&#13;y</string>\n"
            "\t<key>b</key>\n"
            "\t<array>\n"
            "\t\t<integer>-3</integer>\n"
            "\t\t<real>0.5</real>\n"
            "\t\t<real>2</real>\n"
            "\t\t<true/>\n"
            "\t</array>\n"
            "\t<key>d</key>\n"
            "\t<data>\n"
            "\tAQID\n"
            "\t</data>\n"
            "\t<key>e</key>\n"
            "\t<array/>\n"
            "\t<key>t</key>\n"
            "\t<date>2024-03-01T10:20:30Z</date>\n"
            "</dict>\n"
            "</plist>\n");
  // The carriage return survives the round trip.
  EXPECT_TRUE(equal(plist::parse(plist::toXML(v.get())).get(), v.get()));
}

TEST(PlistWriter, RefusesWhatXMLCannotCarry) {
  // Every value here must be refused as a whole, even when only one nested entry is at fault. XML
  // 1.0 forbids characters such as 0x01 even as character references, so escaping can't rescue
  // them. The string "a\x01" is joined to "b" separately because a hex escape would otherwise
  // swallow the b as another digit.
  struct Case {
    const char* what;
    Ref<Object> value;
  } cases[] = {
      {"URL", dict({{"u", URL::create("http://example.com/")}})},
      {"control character", dict({{"s", str(std::string("a\x01") + "b")}})},
      {"control character in key", dict({{std::string("k\x02").c_str(), str("v")}})},
      {"null root", nullptr},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty string is how toXML reports failure, as successful output has at least the XML
    // header.
    EXPECT_EQ(plist::toXML(c.value.get()), "");
    EXPECT_FALSE(plist::writeFile(dir / "x.plist", c.value.get()));
  }
  // All cases share one path, so this single check shows that no refused write created the file.
  EXPECT_FALSE(fs::exists(dir / "x.plist"));
}

TEST(PlistWriter, FailedReplaceKeepsTheOldFile) {
  TempDir dir;
  // This first write must come before the rename failure is armed, or it would use up the failure
  // itself.
  ASSERT_TRUE(plist::writeFile(dir / "p.plist", dict({{"v", num(1)}}).get()));
  std::string before = slurp(dir / "p.plist");
  // Makes the next rename fail, which is the step that would put the new contents in place of the
  // old file.
  sys::testing::failNextRenames(1);
  EXPECT_FALSE(plist::writeFile(dir / "p.plist", dict({{"v", num(2)}}).get()));
  EXPECT_EQ(slurp(dir / "p.plist"), before);
  EXPECT_EQ(fs::directory_iterator(dir.path()) == fs::directory_iterator(), false);
  // Exactly one entry, p.plist, may remain; a second would be the temporary of the failed write.
  size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST(PlistReader, XMLForms) {
  auto wrap = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
  };
  // Each text must parse to the wanted object. Numbers outside the range of double are accepted,
  // not rejected: 1E+400 becomes infinity, -1E-400 becomes negative zero, and a 1 after 330
  // decimal zeros becomes 0, while 4.9e-324 still fits as the smallest subnormal. An offset is
  // subtracted from the local time, so 09:00 at +09:00 is midnight UTC, date value 0. Base64 may
  // contain whitespace and may lack its padding: AAECAw and AAECAw== both give 0, 1, 2, 3.
  struct Case {
    const char* what;
    std::string text;
    Ref<Object> want;
  } cases[] = {
      {"entities and character references", wrap("<string>&amp;&lt;&gt;&quot;&apos;&#x65E5;&#26412;</string>"),
       str("&<>\"'日本")},
      {"CDATA", wrap("<string><![CDATA[<not a tag> & more]]></string>"), str("<not a tag> & more")},
      {"hex integer", wrap("<integer>0x1F</integer>"), num(31)},
      {"integer with blanks", wrap("<integer> -12 </integer>"), num(-12)},
      {"unsigned maximum", wrap("<integer>18446744073709551615</integer>"), Number::createUnsigned(UINT64_MAX)},
      {"signed minimum", wrap("<integer>-9223372036854775808</integer>"), num(INT64_MIN)},
      {"real exponent", wrap("<real>-1.5e3</real>"), real(-1500)},
      {"real infinity", wrap("<real>+infinity</real>"), real(HUGE_VAL)},
      {"real inf", wrap("<real>-inf</real>"), real(-HUGE_VAL)},
      {"real overflow", wrap("<real>1E+400</real>"), real(HUGE_VAL)},
      {"real underflow", wrap("<real>-1E-400</real>"), real(-0.0)},
      {"real underflow without exponent", wrap("<real>0." + std::string(330, '0') + "1</real>"), real(0.0)},
      {"real subnormal", wrap("<real>4.9e-324</real>"), real(std::numeric_limits<double>::denorm_min())},
      {"integer text as real", wrap("<real>7</real>"), real(7)},
      {"date with offset", wrap("<date>2001-01-01T09:00:00+09:00</date>"), Date::create(0)},
      {"date with fraction", wrap("<date>2001-01-01T00:00:01.5Z</date>"), Date::create(1.5)},
      {"date before 1901", wrap("<date>1600-03-01T00:00:00Z</date>"), date("1600-03-01T00:00:00Z")},
      {"data with whitespace", wrap("<data>\n\tAAEC\n\tAw==\n</data>"), data({0, 1, 2, 3})},
      {"data without padding", wrap("<data>AAECAw</data>"), data({0, 1, 2, 3})},
      {"empty data", wrap("<data></data>"), data({})},
      {"empty string", wrap("<string/>"), str("")},
      {"duplicate key: last wins", wrap("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>"),
       dict({{"k", num(2)}})},
      {"no plist element", "<dict><key>a</key><true/></dict>", dict({{"a", Ref<Object>(Boolean::get(true))}})},
      {"DOCTYPE and comments", "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"file:///nonexistent.dtd\"><!-- c -->"
                               "<plist><array><false/><!-- c --></array></plist>",
       arr({Ref<Object>(Boolean::get(false))})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<Object> got = plist::parse(c.text);
    // ASSERT returns from the whole test, so a null result is never dereferenced below, but the
    // remaining cases are then not run.
    ASSERT_TRUE(got);
    EXPECT_TRUE(equal(got.get(), c.want.get())) << describe(got.get());
  }
  // NaN is checked apart from the table because it doesn't compare equal to itself; std::isnan is
  // the dependable test.
  Ref<Object> nan = plist::parse(wrap("<real>nan</real>"));
  ASSERT_TRUE(dyn<Number>(nan.get()));
  EXPECT_TRUE(std::isnan(dyn<Number>(nan.get())->doubleValue()));
}

namespace {

// A binary property list from object bodies (one-byte offsets and references).
std::string bplist(const std::vector<std::string>& objects, uint8_t top = 0, int offsetSize = 1) {
  // Builds header, object bodies, offset table and trailer in that order. For the bodies A1 01 and
  // 10 05, the objects start at 8 and 10, the table at 12 holds those two offsets, and the 32-byte
  // trailer starts at 14, giving 46 bytes.
  std::string out = "bplist00";
  std::vector<size_t> offsets;
  for (auto& o : objects) {
    offsets.push_back(out.size());
    out += o;
  }
  size_t table = out.size();
  // Offsets are stored big-endian in offsetSize bytes. With the default of one byte, every body
  // must start below 256, or its offset is cut.
  for (size_t off : offsets)
    for (int i = offsetSize - 1; i >= 0; --i) out += static_cast<char>((off >> (8 * i)) & 0xFF);
  // Trailer fields: byte 6 is the offset size, byte 7 the reference size, bytes 8 to 15 the object
  // count, 16 to 23 the top object and 24 to 31 the table position, all big-endian. Count and top
  // fill only their lowest byte, so helper images are limited to 255 objects.
  std::string trailer(32, '\0');
  trailer[6] = static_cast<char>(offsetSize);
  trailer[7] = 1;
  trailer[15] = static_cast<char>(objects.size());
  trailer[23] = static_cast<char>(top);
  for (int i = 0; i < 8; ++i) trailer[24 + i] = static_cast<char>((table >> (8 * (7 - i))) & 0xFF);
  return out + trailer;
}

// Taking ints lets callers write values such as 0xFF without narrowing errors, and appending byte
// by byte keeps embedded zeros, where a C string would end.
std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

}  // namespace

TEST(PlistReader, BinarySharedObjectsAreShared) {
  // [ "ab", "ab" ] with both elements one object; {"k": [..]} sharing the key string.
  std::string b = bplist({S({0xA2, 1, 1}), S({0x52, 'a', 'b'})});
  Ref<Object> got = plist::parse(b);
  ASSERT_TRUE(got);
  auto* a = dyn<Array>(got.get());
  ASSERT_EQ(a->count(), 2);
  // Compares pointers, not contents: both references name object 1, so an immutable read must hand
  // out the very same string.
  EXPECT_EQ(a->at(0), a->at(1));
  // A mutable read does not share containers between two places.
  std::string d = bplist({S({0xA2, 1, 1}), S({0xD1, 2, 3}), S({0x51, 'k'}), S({0x10, 7})});
  // Object 0 is an array that refers twice to object 1, the dictionary {"k": 7}. Mutable
  // containers must be built once per reference, since otherwise setting k to 8 through the first
  // element would also change the second, which must still read 7.
  Ref<Object> m = plist::parse(d, Mutability::MutableContainers);
  ASSERT_TRUE(m);
  auto* ma = dyn<Array>(m.get());
  EXPECT_NE(ma->at(0), ma->at(1));
  dyn<MutableDictionary>(ma->at(0))->set("k", num(8));
  EXPECT_EQ(dyn<Number>(dyn<Dictionary>(ma->at(1))->get("k"))->int64Value(), 7);
}

TEST(PlistReader, HostileInputReadsAsNone) {
  // Opens 100000 arrays, so the reader has to give up with a null result and not run out of stack.
  std::string deepArrays;
  for (int i = 0; i < 100000; ++i) deepArrays += "<array>";
  std::string deepDicts = "<plist>";
  for (int i = 0; i < 600; ++i) deepDicts += "<dict><key>k</key>";
  // Each entity expands to several copies of the one before it, so a short input grows by
  // multiplication at every level.
  std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
      "<plist><string>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</string></plist>";
  // A binary tree of shared references: 2^60 nodes spelled by 61 objects.
  std::vector<std::string> doubling;
  // Object i refers twice to object i + 1, and object 60 is the boolean true that ends the chain.
  // There is no cycle, so cycle detection alone can't stop the walk.
  for (int i = 0; i < 60; ++i) doubling.push_back(S({0xA2, i + 1, i + 1}));
  doubling.push_back(S({0x09}));
  // An intact image serves as the base for the damaged ones. It is parsed at the end of the test
  // to show that the damage causes the refusals, not the helper.
  std::string good = bplist({S({0xA1, 1}), S({0x10, 5})});
  std::string badTrailer = good;
  // The last byte is the low byte of the table position; 0xF0 moves it from 12 to 240 in an image
  // of 46 bytes.
  badTrailer[badTrailer.size() - 1] = static_cast<char>(0xF0);  // offset table past the end
  // Numeric cases sit just outside the range: UINT64_MAX + 1 and INT64_MIN - 1. Five base64
  // characters leave one over, whose 6 bits can't form a byte. In the binary images, A1 00 is an
  // array containing itself, and the replaced table byte points at 127 in a 42-byte image. The
  // huge counts claim 2^63 - 1 bytes and 2^60 - 1 elements, so sizes have to be checked against
  // the input before memory is reserved or products are computed.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a plist", "hello world"},
      {"HTML", "<html><body>x</body></html>"},
      {"unclosed", "<plist><dict><key>a</key><string>b</string>"},
      {"key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"key in an array", "<plist><array><key>a</key></array></plist>"},
      {"value without key", "<plist><dict><string>b</string></dict></plist>"},
      {"unknown element", "<plist><dict><key>a</key><float>1</float></dict></plist>"},
      {"text inside a dictionary", "<plist><dict>stray<key>a</key><true/></dict></plist>"},
      {"element inside a string", "<plist><string>a<string>b</string></string></plist>"},
      {"two top-level values", "<plist><true/><false/></plist>"},
      {"empty plist", "<plist></plist>"},
      {"bad UTF-8", "<plist><string>\xC3\x28 \xFF</string></plist>"},
      {"bad base64", "<plist><data>AA*A</data></plist>"},
      {"base64 data after padding", "<plist><data>AA==AA==</data></plist>"},
      {"base64 lone character", "<plist><data>AAAAA</data></plist>"},
      {"integer overflow", "<plist><integer>18446744073709551616</integer></plist>"},
      {"negative overflow", "<plist><integer>-9223372036854775809</integer></plist>"},
      {"integer garbage", "<plist><integer>12abc</integer></plist>"},
      {"empty integer", "<plist><integer></integer></plist>"},
      {"real garbage", "<plist><real>1.5.5</real></plist>"},
      {"bad date", "<plist><date>2001-13-01T00:00:00Z</date></plist>"},
      {"content in true", "<plist><true>yes</true></plist>"},
      {"undeclared entity", "<plist><string>&nbsp;</string></plist>"},
      {"entity expansion", laughs},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<plist><string>&x;</string></plist>"},
      {"deep arrays", deepArrays},
      {"nesting past the limit", deepDicts},
      {"binary header only", "bplist00"},
      {"binary truncated", good.substr(0, good.size() - 5)},
      {"binary table past the end", badTrailer},
      {"binary cycle", bplist({S({0xA1, 0})})},
      {"binary two-step cycle", bplist({S({0xA1, 1}), S({0xD1, 2, 0}), S({0x51, 'k'})})},
      {"binary reference past the objects", bplist({S({0xA1, 9})})},
      {"binary offset into the trailer", bplist({S({0x09})}).replace(9, 1, S({0x7F}))},
      {"binary huge count", bplist({S({0x4F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})})},
      {"binary huge array", bplist({S({0xAF, 0x13, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0})})},
      {"binary non-string key", bplist({S({0xD1, 1, 1}), S({0x10, 1})})},
      {"binary non-ASCII ASCII string", bplist({S({0x51, 0xE9})})},
      {"binary null object", bplist({S({0x00})})},
      {"binary shared-reference blow-up", bplist(doubling)},
      {"binary string past the table", bplist({S({0x5F, 0x10, 0x40, 'a'})})},
  };
  // Both modes are tried because a mutable read builds containers per reference, so cycles and
  // shared references need stopping there too.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(plist::parse(c.bytes));
    EXPECT_FALSE(plist::parse(c.bytes, Mutability::MutableContainers));
  }
  EXPECT_TRUE(plist::parse(good));
}

TEST(PlistReader, LimitsAndFiles) {
  std::string nested = "<plist>";
  for (int i = 0; i < 20; ++i) nested += "<array>";
  for (int i = 0; i < 20; ++i) nested += "</array>";
  nested += "</plist>";
  // Limits is reset to its defaults before each new limit, so each refusal can be traced to one
  // setting. The 20 nested arrays pass by default but exceed a depth of 10, 5 objects and 16
  // bytes.
  plist::Limits tight;
  tight.maxDepth = 10;
  EXPECT_TRUE(plist::parse(nested));
  EXPECT_FALSE(plist::parse(nested, Mutability::Immutable, tight));
  tight = {};
  tight.maxObjects = 5;
  EXPECT_FALSE(plist::parse(nested, Mutability::Immutable, tight));
  tight = {};
  tight.maxBytes = 16;
  EXPECT_FALSE(plist::parse(nested, Mutability::Immutable, tight));

  // Shared binary objects count at every depth they are referred from: here the true sits under
  // 4 containers through [1], whose subtree was first built at a shallower place.
  std::string shared = bplist({S({0xA2, 1, 2}), S({0xA1, 3}), S({0xA1, 1}), S({0xA1, 4}), S({0x09})});
  tight = {};
  // The short path to the boolean is 0, 1, 3, three containers; the long one is 0, 2, 1, 3, four
  // containers. Depth 4 therefore passes and 3 must fail. A reader that reused object 1 without
  // checking its depth again would wrongly accept 3.
  tight.maxDepth = 4;
  EXPECT_TRUE(plist::parse(shared, Mutability::Immutable, tight));
  tight.maxDepth = 3;
  EXPECT_FALSE(plist::parse(shared, Mutability::Immutable, tight));
  EXPECT_FALSE(plist::parse(shared, Mutability::MutableContainers, tight));

  TempDir dir;
  // A missing file, a directory and an empty path all give null, like malformed content.
  EXPECT_FALSE(plist::readFile(dir / "missing.plist"));
  EXPECT_FALSE(plist::readFile(dir.path()));
  EXPECT_FALSE(plist::readFile(""));
  // A FIFO with no writer is no file: the read answers none instead of waiting.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(plist::readFile(dir / "fifo"));
}
