/*
 * Tests the class registry, the description loader, strings tables and bundles against a sample
 * bundle on disk and small classes defined here. The fixture gives each test a registry filled by
 * registerTestClasses and a newly opened bundle. A load then runs from property-list bytes,
 * through the registry's names and setters, into an Owner whose outlets the test reads back.
 * Faults are fed in as tables of cases, each checked for its status and a piece of its message.
 * The last part, built only with ZT_RUNTIME_WITH_UI, loads real toolkit controls the same way and
 * drives them with a script.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cf/string.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "runtime/strings_table.h"
#include "runtime/ui_description.h"
#include "sys/system.h"

namespace {

// Has one member for each kind of property the registry can set. The children and the icon are
// held by Ref, while peer and target are plain pointers. A child may name its own parent as peer,
// as the Panel description does, and a Ref there would form a cycle that never frees.
struct Box : cf::Object {
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  std::string title, action;
  int64_t count = 0, style = 0;
  gfx::Rect frame;
  cf::Ref<gfx::Image> icon;
  cf::Object* peer = nullptr;
  cf::Object* target = nullptr;
  std::vector<cf::Ref<Box>> children;
};
// Adds no members, but is its own C++ type. That lets the tests check inherited properties, and
// that a plain Box is refused where a Leaf is wanted.
struct Leaf : Box {};
// Unrelated to Box, so it is the object of the wrong class in the registry and loader tests.
struct Note : cf::Object {
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
};
// Receives the outlets. Its Refs hold the connected objects, and an empty oMain after a load shows
// that nothing was connected.
struct Owner : cf::Object {
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  cf::Ref<Box> oMain;
  cf::Ref<Leaf> oOther;
};

// Maps the names used in descriptions to setters on the C++ members. The names here must match the
// descriptions and the expected messages below: "plain, framed", for instance, is the list of
// style names in the order given here.
void registerTestClasses(rt::Registry& r) {
  rt::ClassBuilder<Box>("Box", "")
      .string("title", [](Box& b, const std::string& v) { b.title = v; })
      .integer("count", [](Box& b, int64_t v) { b.count = v; })
      .rect("frame", [](Box& b, gfx::Rect v) { b.frame = v; })
      .enumeration("style", {{"plain", 0}, {"framed", 2}}, [](Box& b, int64_t v) { b.style = v; })
      .image("icon", [](Box& b, gfx::Image* v) { b.icon = cf::Ref<gfx::Image>(v); })
      .outlet<cf::Object>("peer", "Box", [](Box& b, cf::Object* o) { b.peer = o; })
      .outlet<cf::Object>("target", "", [](Box& b, cf::Object* o) { b.target = o; })
      .string("action", [](Box& b, const std::string& v) { b.action = v; })
      .children<Box>([](Box& p, Box& c) {
        // The child arrives as a Box reference, so the loader has already refused other classes: a
        // Note under a Box fails with kWrongClass. The returned Error lets a parent turn a child
        // down, and a default one accepts it.
        p.children.push_back(cf::Ref<Box>(&c));
        return rt::Error{};
      })
      .add(r);
  rt::ClassBuilder<Leaf>("Leaf", "Box").add(r);
  rt::ClassBuilder<Note>("Note", "").add(r);
  // The trailing true makes oMain a required outlet. A description that fills only oOther
  // therefore fails with kMissingOutlet and names oMain.
  rt::ClassBuilder<Owner>("Owner", "")
      .outlet<Box>("oMain", "Box", [](Owner& o, Box* b) { o.oMain = cf::Ref<Box>(b); }, true)
      .outlet<Leaf>("oOther", "Leaf", [](Owner& o, Leaf* b) { o.oOther = cf::Ref<Leaf>(b); })
      .add(r);
}

// The path comes from the build as a macro. The directory must be writable, because SetUp puts an
// image into its resources.
const std::string kBundle = ZT_SAMPLE_BUNDLE;

// GoogleTest constructs a new fixture for every test, so classes registered by one test, including
// those a bundle library adds, are not in the registry of the next.
class Runtime : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies can use bundle without
  // checking it.
  void SetUp() override {
    registerTestClasses(reg);
    // Fixes the language so that the expected strings do not depend on the settings of the machine
    // that runs the tests.
    rt::setPreferredLanguages({"en"});
    auto ctx = gfx::BitmapContext::create(2, 2);
    ctx->clear(gfx::Color::white());
    // The image is written before the bundle is opened, so it is already in place for any lookup.
    // Its width of 2 is what the Panel test expects of the icon.
    ASSERT_TRUE(gfx::writePNG(*ctx->makeImage(), kBundle + "/Contents/Resources/dot.png"));
    bundle = rt::Bundle::open(kBundle);
    ASSERT_TRUE(bundle);
  }
  // Wraps a fragment of object entries in a complete property list, so a case states only what
  // goes into the Objects array. The first entry of the fragment is then Objects[0] in messages.
  // The fragment is pasted in as it is, so it must already be valid XML.
  rt::Error load(const std::string& xmlObjects, Owner* owner, rt::LoadedDescription& out) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                      "<key>Objects</key><array>" + xmlObjects + "</array></dict></plist>";
    rt::LoadOptions o;
    o.registry = &reg;
    o.bundle = bundle.get();
    // No file is read here; this name only stands in for one in error messages, and the malformed
    // cases look for it there.
    o.pathForMessages = "test.uidesc.plist";
    // The span only points into xml, which stays alive until the call returns.
    return rt::loadDescriptionData(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()),
                                   owner, out, o);
  }
  rt::Registry reg;
  // Declared after reg, so it is destroyed first and the registry outlives the bundle that loaded
  // classes into it.
  cf::Ref<rt::Bundle> bundle;
};

TEST_F(Runtime, RegistryByNameWithBaseCheckAndSuffix) {
  EXPECT_EQ(rt::frameworkClassName("ZTPlugin"), "ZTPlugin5A1C7E03_4B2F_4E61_8D90_C3B7A64E2F18");
  rt::Error e;
  // Asks for a Leaf through its base: the name picks the class to build, and the second name is
  // the class it has to descend from.
  auto leaf = reg.instantiateAs<Box>("Leaf", "Box", &e);
  ASSERT_TRUE(leaf) << e.message;
  // The object is held as a Box, yet the registry reports the class it was built as.
  EXPECT_EQ(reg.classOf(leaf.get())->name, "Leaf");
  EXPECT_TRUE(reg.findProperty("Leaf", "title"));  // inherited
  EXPECT_FALSE(reg.instantiate("Note", "Box", &e));
  // The same e serves several calls, so each failure has to overwrite the status left by the one
  // before. A known class with the wrong base and an unknown name give different statuses.
  EXPECT_EQ(e.status, rt::kWrongClass);
  EXPECT_FALSE(reg.instantiate("Nope", {}, &e));
  EXPECT_EQ(e.status, rt::kUnknownClass);
  // A name taken by another C++ class is not replaced behind the user's back.
  EXPECT_FALSE(rt::ClassBuilder<Note>("Box", "").add(reg));
}

TEST_F(Runtime, DescriptionConnectsOutletsPropertiesAndActions) {
  cf::Ref<Owner> ownerRef(new Owner());
  Owner& owner = *ownerRef;
  rt::LoadedDescription d;
  // Takes the description from the bundle by name, so this covers the resource lookup as well as
  // the loading that load() tests from memory.
  rt::Error e = rt::loadDescriptionNamed(*bundle, "Panel", &owner, d, &reg);
  ASSERT_TRUE(e.ok()) << e.message;
  // These two are ASSERTs because the lines below dereference both outlets.
  ASSERT_TRUE(owner.oMain);
  ASSERT_TRUE(owner.oOther);
  EXPECT_EQ(owner.oMain->title, "Main");
  EXPECT_EQ(owner.oMain->frame.x, 1);
  EXPECT_EQ(owner.oMain->frame.height, 40);
  // The setter receives the number paired with the name in registerTestClasses, where 2 stands for
  // "framed".
  EXPECT_EQ(owner.oMain->style, 2);
  ASSERT_TRUE(owner.oMain->icon);
  EXPECT_EQ(owner.oMain->icon->width(), 2);
  ASSERT_EQ(owner.oMain->children.size(), 1u);
  // The child and the outlet are one object: an entry nested under Subviews can fill an outlet of
  // the owner too.
  EXPECT_EQ(owner.oMain->children[0].get(), owner.oOther.get());
  EXPECT_EQ(owner.oOther->count, 3);
  EXPECT_EQ(owner.oOther->peer, owner.oMain.get());
  // The owner is not an entry in the description, yet its objects can refer to it; the toolkit
  // test below does so with "@owner".
  EXPECT_EQ(owner.oOther->target, &owner);
  EXPECT_EQ(owner.oOther->action, "actEvent:");
  // Objects are found by their ID without the "@" that references carry. The count that follows
  // shows that the nested child is not listed as a top-level object.
  EXPECT_EQ(d.find("root"), owner.oMain.get());
  EXPECT_EQ(d.topLevel.size(), 1u);
}

TEST_F(Runtime, MalformedDescriptionsFailWithClassPropertyAndPath) {
  // Fills the required outlet, so that a case using it once has only the fault it is named for and
  // does not also fail for a missing oMain. The "outlet named twice" case uses it twice on
  // purpose.
  const std::string ok = "<key>Outlet</key><string>oMain</string>";
  // Each case pairs a fragment with the expected status and a piece of the message. The pieces pin
  // down how a place is written: "Objects[0].Subviews[0] (Note)" is the first child of the first
  // entry, with its class in brackets. Statuses are shared between faults, so the text is what
  // tells a bad enum from a short rectangle.
  struct Case {
    const char* what;
    std::string objects;
    int32_t status;
    const char* mention;
  } cases[] = {
      {"unknown class", "<dict><key>Class</key><string>Gizmo</string></dict>", rt::kUnknownClass, "Gizmo"},
      {"unknown property", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>colour</key><string>red</string></dict></dict>",
       rt::kUnknownProperty, "Objects[0] (Box) property 'colour'"},
      {"wrong value type", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>count</key><string>three</string></dict></dict>",
       rt::kBadValue, "property 'count'"},
      {"bad enum", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>style</key><string>fancy</string></dict></dict>",
       rt::kBadValue, "plain, framed"},
      {"short rectangle", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>frame</key><array><integer>1</integer></array></dict></dict>",
       rt::kBadValue, "property 'frame'"},
      {"missing image", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>icon</key><string>nothing</string></dict></dict>",
       rt::kBadValue, "nothing"},
      {"unknown reference", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>peer</key><string>@ghost</string></dict></dict>",
       rt::kBadValue, "@ghost"},
      {"reference of the wrong class", "<dict><key>Class</key><string>Note</string><key>ID</key><string>n</string></dict>"
           "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>peer</key><string>@n</string></dict></dict>",
       rt::kWrongClass, "not a Box"},
      {"child of the wrong kind", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Subviews</key><array><dict><key>Class</key><string>Note</string></dict></array></dict>",
       rt::kWrongClass, "Objects[0].Subviews[0] (Note)"},
      {"children where none fit", "<dict><key>Class</key><string>Note</string>"
           "<key>Subviews</key><array><dict><key>Class</key><string>Note</string></dict></array></dict>",
       rt::kWrongClass, "takes no children"},
      {"outlet the owner lacks", "<dict><key>Class</key><string>Box</string>" + ok + "</dict>"
           "<dict><key>Class</key><string>Box</string><key>Outlet</key><string>oThird</string></dict>",
       rt::kMissingOutlet, "oThird"},
      {"required outlet unconnected", "<dict><key>Class</key><string>Leaf</string><key>Outlet</key><string>oOther</string></dict>",
       rt::kMissingOutlet, "oMain"},
      {"outlet of the wrong class", "<dict><key>Class</key><string>Box</string>" + ok + "</dict>"
           "<dict><key>Class</key><string>Box</string><key>Outlet</key><string>oOther</string></dict>",
       rt::kWrongClass, "oOther"},
      {"duplicate id", "<dict><key>Class</key><string>Box</string>" + ok + "<key>ID</key><string>a</string></dict>"
           "<dict><key>Class</key><string>Box</string><key>ID</key><string>a</string></dict>",
       rt::kMalformed, "duplicate ID"},
      {"outlet named twice", "<dict><key>Class</key><string>Box</string>" + ok + "</dict>"
           "<dict><key>Class</key><string>Box</string>" + ok + "</dict>",
       rt::kMalformed, "duplicate outlet 'oMain' (also Objects[0])"},
      {"@nil reference", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>peer</key><string>@nil</string></dict></dict>",
       rt::kBadValue, "property 'peer': '@nil'"},
      {"absurd frame", "<dict><key>Class</key><string>Box</string>" + ok +
           "<key>Properties</key><dict><key>frame</key><string>{{0, 0}, {1e9, 20}}</string></dict></dict>",
       rt::kBadValue, "property 'frame': a rectangle beyond"},
      {"entry not a dictionary", "<string>Box</string>", rt::kMalformed, "Objects[0]"},
      {"no class", "<dict><key>ID</key><string>x</string></dict>", rt::kMalformed, "Class"},
  };
  // Every case gets its own owner and result, so nothing connected or reported in one can hide a
  // failure in the next.
  for (const auto& c : cases) {
    cf::Ref<Owner> ownerRef(new Owner());
    Owner& owner = *ownerRef;
    rt::LoadedDescription d;
    rt::Error e = load(c.objects, &owner, d);
    EXPECT_EQ(e.status, c.status) << c.what << ": " << e.message;
    EXPECT_NE(e.message.find(c.mention), std::string::npos) << c.what << ": " << e.message;
    EXPECT_NE(e.message.find("test.uidesc.plist"), std::string::npos) << c.what;
    // The case "outlet the owner lacks" shows why this matters: its first entry connects oMain
    // correctly and only the second fails. Outlets must therefore not be left set on the owner
    // before the whole description has been accepted.
    EXPECT_FALSE(owner.oMain) << c.what << ": the owner must not change on failure";
  }
  cf::Ref<Owner> ownerRef(new Owner());
  Owner& owner = *ownerRef;
  rt::LoadedDescription d;
  // Stops after a key, with no value and no closing tags, so the property list itself cannot be
  // read. It gives the same status as a readable list with a wrong structure.
  std::string junk = "<plist><dict><key>Objects</key>";
  rt::LoadOptions o;
  o.registry = &reg;
  EXPECT_EQ(rt::loadDescriptionData(std::span(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()),
                                    &owner, d, o).status, rt::kMalformed);
  EXPECT_EQ(rt::loadDescriptionNamed(*bundle, "Absent", &owner, d, &reg).status, rt::kNotFound);
}

// Makes a view, not a copy, so the string must outlive the span. Passing a temporary is sound only
// when the span is used up within the same expression.
std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST_F(Runtime, StringsTables) {
  // Through the bundle: entries, escapes, a key that is its own value, a missing key.
  EXPECT_EQ(bundle->localizedString("PageSize_InvalidAlert", {}, "Core")->utf8(),
            "The paper size is not supported.");
  EXPECT_EQ(bundle->localizedString("HINT_001", {}, "Core")->utf8(), "Line one\nLine \"two\"\t\u00e9");
  // The value equals the key, so this result looks just like that of a missing key. Callers cannot
  // tell the two apart from the returned text.
  EXPECT_EQ(bundle->localizedString("SelfKey", {}, "Core")->utf8(), "SelfKey");
  EXPECT_EQ(bundle->localizedString("HINT_999", {}, "Core")->utf8(), "HINT_999");
  // Even a missing table falls back to the key. Only stringsTable, called below, reports the
  // absence as a status.
  EXPECT_EQ(bundle->localizedString("HINT_999", {}, "NoSuchTable")->utf8(), "HINT_999");
  const rt::StringsTable* t;
  EXPECT_EQ(bundle->stringsTable("NoSuchTable", &t).status, rt::kNotFound);
  // A broken table logs one line with file and line, once, and keeps what parsed before.
  std::vector<std::string> logged;
  // The sink keeps a reference to logged, so it has to be replaced before that vector goes out of
  // scope.
  sys::setLogSink([&](const std::string& l) { logged.push_back(l); });
  rt::Error broken = bundle->stringsTable("Broken", &t);
  EXPECT_EQ(broken.status, rt::kMalformed);
  EXPECT_NE(broken.message.find("Broken.strings:3"), std::string::npos) << broken.message;
  // Entries read before the fault stay usable, although stringsTable returned an error for this
  // table. Next, in contrast, comes back as its own key, as a missing entry does.
  EXPECT_EQ(bundle->localizedString("Good", {}, "Broken")->utf8(), "fine");
  EXPECT_EQ(bundle->localizedString("Next", {}, "Broken")->utf8(), "Next");
  sys::setLogSink({});
  // The table was used three times while the sink was set, once through stringsTable and twice
  // through localizedString, so the fault must not be logged again on later uses.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Broken.strings:3"), std::string::npos) << logged[0];

  // UTF-16 with either byte order, including a pair written as two \U escapes.
  std::u16string text = u"/* c */ \"Cl\u00e9\" = \"\u65e5\u672c \\UD83D\\UDE00\";";
  for (bool le : {true, false}) {
    // The byte order mark is the only sign of the byte order, as parse takes no argument for it.
    std::string b = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
      // Splits each unit into bytes: U+00E9 becomes E9 00 in little-endian order and 00 E9 in
      // big-endian order.
      char lo = char(u & 0xFF), hi = char(u >> 8);
      // Building the string from a list of two characters keeps a zero byte, which is half of
      // every ASCII unit. Appending it as a C string would stop there.
      b += le ? std::string{lo, hi} : std::string{hi, lo};
    }
    rt::StringsTable tab;
    rt::Error e = rt::StringsTable::parse(bytesOf(b), tab);
    ASSERT_TRUE(e.ok()) << e.message;
    // Lookups use UTF-8 whatever the encoding of the file. The two escapes join into one
    // character: D83D gives 3D and DE00 gives 200, so 10000 + 3D * 400 + 200 = 1F600, all in
    // hexadecimal.
    EXPECT_EQ(tab.lookup("Cl\u00e9"), "\u65e5\u672c \U0001F600");
  }

  // A table in property-list form.
  const std::string plistTable =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
      "<key>HINT_001</key><string>Staple needs the finisher.</string><key>Other</key><string>x</string>"
      "</dict></plist>";
  {
    rt::StringsTable tab;
    // The text tables below are parsed under the same name, so the form has to be recognised from
    // the bytes and not from the name.
    rt::Error e = rt::StringsTable::parse(bytesOf(plistTable), tab, "x.strings");
    ASSERT_TRUE(e.ok()) << e.message;
    EXPECT_EQ(tab.size(), 2u);
    EXPECT_EQ(tab.lookup("HINT_001"), "Staple needs the finisher.");
  }

  // Each fault is reported at its line, and the entry before it stays.
  auto utf16le = [](std::u16string_view t) {
    // Starts with the little-endian mark. The odd-length case then adds a single byte after the
    // whole units, which leaves half a unit at the end.
    std::string b = "\xFF\xFE";
    for (char16_t u : t) b += std::string{char(u & 0xFF), char(u >> 8)};
    return b;
  };
  const std::string good = "\"ok\" = \"yes\";\n";
  struct Bad {
    const char* what;
    std::string bytes;
  } bad[] = {{"unterminated string", good + "\"a\" = \"b"},
             {"missing semicolon", good + "\"a\" = \"b\" \"c\" = \"d\";"},
             {"unterminated comment", good + "/* \"a\" = \"b\";"},
             {"invalid UTF-8", good + "\"a\" = \"\xC3\x28\";"},
             {"truncated UTF-8", good + "\"a\" = \"\xE6\x97"},
             {"odd UTF-16", utf16le(u"\"ok\" = \"yes\";\n\"a\"") + "x"},
             {"lone UTF-16 surrogate", utf16le(u"\"ok\" = \"yes\";\n\"a\" = \"\xD83D\";")},
             {"lone surrogate escape", good + "\"a\" = \"\\UD83D\";"},
             {"bad escape digits", good + "\"a\" = \"\\U12G4\";"},
             {"stray character", good + "= \"a\" = \"b\";"}};
  for (const auto& c : bad) {
    rt::StringsTable tab;
    rt::Error e = rt::StringsTable::parse(bytesOf(c.bytes), tab, "x.strings");
    EXPECT_EQ(e.status, rt::kMalformed) << c.what;
    EXPECT_NE(e.message.find("x.strings:2: "), std::string::npos) << c.what << ": " << e.message;
    EXPECT_EQ(tab.lookup("ok"), "yes") << c.what;
    // Uses find because it gives null for an absent key. The pair "a" = "b" without its semicolon
    // must not be stored, and the complete pair after the stray "=" must not be either, so parsing
    // stops at the first fault.
    EXPECT_EQ(tab.find("a"), nullptr) << c.what;
  }
}

TEST_F(Runtime, BundleLoadsItsLibraryAndPrincipalClass) {
  EXPECT_EQ(bundle->identifier(), "test.sample.plugin");
  EXPECT_EQ(bundle->localizations(), std::vector<std::string>{"en"});
  rt::Error e;
  // Nothing has loaded the library yet, so this call has to do it. The library's
  // rtRegisterBundleClasses adds SamplePrincipal to reg, and the object is then created from
  // there.
  cf::Ref<cf::Object> p = bundle->instantiatePrincipal(reg, &e);
  ASSERT_TRUE(p) << e.message;
  ASSERT_TRUE(reg.classOf(p.get()));
  EXPECT_EQ(reg.classOf(p.get())->name, "SamplePrincipal");
  // The answer follows the selector list given at registration: SamplePrincipal lists CMPluginName
  // and not CMNibName, and has no C++ method of either name.
  EXPECT_TRUE(rt::respondsTo(p.get(), "CMPluginName", reg));
  EXPECT_FALSE(rt::respondsTo(p.get(), "CMNibName", reg));
  EXPECT_TRUE(bundle->load(reg).ok());  // once is enough

  EXPECT_EQ(rt::Bundle::open("/nonexistent.plugin", &e), nullptr);
  EXPECT_EQ(e.status, rt::kNotFound);
  EXPECT_EQ(bundle->pathForResource("../Info", "plist"), "");  // stays inside Resources
}

}  // namespace

#if ZT_RUNTIME_WITH_UI
#include "runtime/ui_classes.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/group_box.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/scripted_input.h"
#include "ui/stepper.h"
#include "ui/table_view.h"
#include "ui/text_field.h"
namespace {

// Plays three parts in the toolkit test: owner of the outlets, target of the controls' actions and
// data source of the table. The description reaches it as "@owner" for the last two.
struct DialogOwner : ui::Responder, ui::TableViewDataSource {
  DialogOwner() {
    // Notes the identifier of each sender, so events ends up as the order in which the actions
    // arrived. A sender that is not a Responder is left out.
    registerAction("actEvent:", [this](cf::Object* sender) {
      if (auto* r = dynamic_cast<ui::Responder*>(sender)) events.push_back(r->identifier());
    });
  }
  int64_t numberOfRowsInTableView(ui::TableView*) override { return 3; }
  cf::Ref<cf::Object> tableViewObjectValueForTableColumnRow(ui::TableView*, ui::TableColumn*, int64_t row) override {
    // The cast makes the argument match %lld on platforms where int64_t is long.
    return cf::String::createFormat("row %lld", static_cast<long long>(row));
  }
  cf::Ref<ui::Window> oWindow;
  cf::Ref<ui::PopUpButton> oMenu;
  cf::Ref<ui::TextField> oName;
  cf::Ref<ui::TableView> oList;
  std::vector<std::string> events;
};

// The toolkit's own classes load from a description, connect to the owner and then take scripted
// input through their targets and actions.
TEST(RuntimeUI, ToolkitDescriptionLoadsAndTakesInput) {
  auto& app = ui::Application::shared();
  // The application object is shared by the whole process. Resetting it here as well as at the end
  // covers an earlier test that stopped at a failed ASSERT.
  app.reset();
  rt::Registry reg;
  // Supplies the toolkit classes that the description names, such as Window and Stepper;
  // DialogOwner is then added on top of Responder.
  rt::registerUIClasses(reg);
  ASSERT_TRUE(rt::ClassBuilder<DialogOwner>("DialogOwner", ui::Responder::kClassName)
                  .outlet<ui::Window>("oWindow", ui::Window::kClassName,
                                      [](DialogOwner& o, ui::Window* w) { o.oWindow = cf::Ref<ui::Window>(w); }, true)
                  .outlet<ui::PopUpButton>("oMenu", ui::PopUpButton::kClassName,
                                           [](DialogOwner& o, ui::PopUpButton* p) { o.oMenu = cf::Ref<ui::PopUpButton>(p); })
                  .outlet<ui::TextField>("oName", ui::TextField::kClassName,
                                         [](DialogOwner& o, ui::TextField* t) { o.oName = cf::Ref<ui::TextField>(t); })
                  .outlet<ui::TableView>("oList", ui::TableView::kClassName,
                                         [](DialogOwner& o, ui::TableView* t) { o.oList = cf::Ref<ui::TableView>(t); })
                  .selectors({"actEvent:"})
                  .add(reg));
  // Builds the entry for one control that sends actEvent: to the owner. The id is used twice: as
  // the ID for references within the description, and as the identifier property, which the
  // script, viewWithIdentifier and events go by. Text in props lands inside Properties, while
  // extra lands beside it, which is where Outlet belongs.
  auto control = [](const char* cls, const char* id, const char* props, const char* extra = "") {
    return std::string("<dict><key>Class</key><string>") + cls + "</string><key>ID</key><string>" + id +
           "</string><key>Properties</key><dict><key>identifier</key><string>" + id + "</string>" + props +
           "</dict><key>Target</key><string>@owner</string><key>Action</key><string>actEvent:</string>" + extra +
           "</dict>";
  };
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Objects</key><array>"
      "<dict><key>Class</key><string>Window</string><key>Outlet</key><string>oWindow</string>"
      "<key>Properties</key><dict><key>title</key><string>Quality</string>"
      "<key>contentSize</key><string>{300, 260}</string></dict><key>Subviews</key><array>" +
      control("PopUpButton", "menu",
              "<key>frame</key><string>{{10, 10}, {120, 22}}</string><key>items</key><array><string>Draft"
              "</string><string>-</string><string>Fine</string></array><key>selectedIndex</key><integer>0</integer>",
              "<key>Outlet</key><string>oMenu</string>") +
      control("Matrix", "sides",
              "<key>frame</key><string>{{10, 40}, {120, 40}}</string><key>grid</key><string>{2, 1}</string>"
              "<key>cellSize</key><string>{120, 20}</string><key>cellTitles</key><array><string>One</string>"
              "<string>Two</string></array>") +
      control("Button", "staple",
              "<key>frame</key><string>{{10, 90}, {120, 20}}</string><key>buttonType</key><string>switch</string>"
              "<key>title</key><string>Staple</string>") +
      control("TextField", "name", "<key>frame</key><string>{{10, 120}, {120, 22}}</string>",
              "<key>Outlet</key><string>oName</string>") +
      control("Stepper", "copies",
              "<key>frame</key><string>{{140, 120}, {15, 22}}</string><key>minValue</key><real>1</real>"
              "<key>maxValue</key><real>9</real><key>doubleValue</key><real>1</real>") +
      "<dict><key>Class</key><string>GroupBox</string><key>Properties</key><dict><key>title</key><string>Finish"
      "</string><key>frame</key><string>{{10, 150}, {280, 100}}</string></dict><key>Subviews</key><array>"
      "<dict><key>Class</key><string>TableView</string><key>Outlet</key><string>oList</string><key>Properties"
      "</key><dict><key>frame</key><string>{{5, 20}, {260, 60}}</string><key>dataSource</key><string>@owner"
      "</string></dict><key>Subviews</key><array><dict><key>Class</key><string>TableColumn</string>"
      "<key>Properties</key><dict><key>identifier</key><string>Label</string></dict></dict></array></dict>"
      "</array></dict></array></dict></array></dict></plist>";
  cf::Ref<DialogOwner> owner(new DialogOwner());
  rt::LoadedDescription loaded;
  rt::LoadOptions options;
  options.registry = &reg;
  rt::Error e = rt::loadDescriptionData(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()),
                                        owner.get(), loaded, options);
  // An Error converts to true when it holds a failure, the reverse of ok().
  ASSERT_FALSE(e) << e.message;
  ASSERT_TRUE(owner->oWindow && owner->oMenu && owner->oName && owner->oList);
  EXPECT_EQ(owner->oMenu->numberOfItems(), 3);
  // The "-" title turned into a separator. It still counts as an item, so Fine has index 2, the
  // selection expected after the script.
  EXPECT_TRUE(owner->oMenu->itemAtIndex(1)->isSeparatorItem());
  owner->oList->reloadData();
  EXPECT_EQ(owner->oList->numberOfRows(), 3);
  // Column 0, row 2: the text comes from the owner's data source method, which shows that the
  // dataSource reference was connected.
  EXPECT_EQ(owner->oList->preparedCellAtColumnRow(0, 2)->stringValue()->utf8(), "row 2");

  owner->oWindow->makeKeyAndOrderFront();
  // One command per line, with each control named by its identifier. The grid of {2, 1} with cells
  // 20 high fills a frame 40 high, so "1 0" is the second row of the only column.
  ASSERT_TRUE(app.script().enqueue("choose menu Fine\nselect sides 1 0\ntoggle staple\ntype name 0 0 Ann\nstep copies up"));
  EXPECT_TRUE(app.runScript());
  EXPECT_TRUE(app.failures().empty());
  EXPECT_EQ(owner->oMenu->indexOfSelectedItem(), 2);
  EXPECT_EQ(owner->oName->stringValue()->utf8(), "Ann");
  // The button has no outlet, so it is looked up in the window's view tree by its identifier.
  auto* staple = ui::as<ui::Button>(owner->oWindow->contentView()->viewWithIdentifier("staple"));
  ASSERT_TRUE(staple);
  EXPECT_EQ(staple->state(), ui::kOnState);
  auto* copies = ui::as<ui::Stepper>(owner->oWindow->contentView()->viewWithIdentifier("copies"));
  ASSERT_TRUE(copies);
  // The stepper starts at its minimum of 1, and one step up gives 2.
  EXPECT_EQ(copies->intValue(), 2);
  // The text field has the same target and action as the others, but typing into it sent nothing,
  // so "name" is absent.
  EXPECT_EQ(owner->events, (std::vector<std::string>{"menu", "sides", "staple", "copies"}));
  // Runs while the owner, which is the target of the controls, is still alive.
  app.reset();
}

}  // namespace
#endif
