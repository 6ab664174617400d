/*
 * Checks how a plug-in's entry object decides whether to make a panel, and how a panel stores its
 * pane table and matches entries against a customisation section. The entry asks its CMPluginName
 * hook for a class name and finds that class in the shared registry, so the class must be
 * registered there first. The table tests use a bare panel without dialog or session, since
 * copying and matching entries needs neither.
 */
#include <gtest/gtest.h>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "panel/panel.h"
#include "panel/plugin_entry.h"
#include "printcore/pde_plugin.h"
#include "runtime/class_registry.h"

namespace {

class TestPanel : public zt::ZTPlugin {
 public:
  static constexpr const char* kName = "TestPanelForEntry";
  cf::Ref<cf::String> CMNibName() override { return cf::String::create("None"); }
  void CMDefinePaneKind() override {}
  cf::Ref<cf::String> CMPluginName() override { return cf::String::create("OrbitaPDE"); }
  void* CMInitialize() override { return nullptr; }
};

// The class name sits in a field, so one entry object can ask first for a registered class and
// then for an unknown one.
class TestEntry : public zt::ZTMainPlugIn {
 public:
  cf::Ref<cf::String> CMPluginName() override { return cf::String::create(panelClass); }
  cf::Ref<cf::String> CMCommViewName() override { return nullptr; }
  std::string panelClass = TestPanel::kName;
};

TEST(PluginEntry, OnlyThePrintDialogTypeMakesAPanel) {
  rt::ClassBuilder<TestPanel>(TestPanel::kName, "Responder").add(rt::Registry::shared());
  cf::Ref<TestEntry> entry = cf::make<TestEntry>();
  EXPECT_TRUE(entry->initWithBundle(nullptr));

  // The panel class is registered at this point, so the null result below comes from the type
  // alone. The list of panels exists all the same and is empty.
  cf::Ref<cf::String> other = cf::String::create("00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(entry->PDEPanelsForType(other.get(), nullptr), nullptr);
  ASSERT_NE(entry->panels(), nullptr);
  EXPECT_EQ(entry->panels()->count(), 0);

  // An unknown panel class makes no panel either.
  entry->panelClass = "NoSuchPanelClass";
  // The type is the accepted one this time, which leaves the unknown class name as the reason for
  // the null result.
  cf::Ref<cf::String> type = cf::String::create(pc::kPrintDialogPanelType);
  EXPECT_EQ(entry->PDEPanelsForType(type.get(), nullptr), nullptr);
}

TEST(PanelTable, KeepsWholeEntriesOnlyAndStartsUnused) {
  cf::Ref<TestPanel> panel = cf::make<TestPanel>();
  cf::Ref<cf::String> group = cf::String::create("Finishing");
  // Each entry arrives with used set to 1, so the zeros expected after storing show that the panel
  // clears the mark itself.
  PaneTableEntry given[3] = {{group.get(), nullptr, nullptr, kPaneKindMain, 1},
                             {group.get(), nullptr, nullptr, kPaneKindSubWindow, 1},
                             {group.get(), nullptr, nullptr, kPaneKindDetailView, 1}};
  // The size is in bytes. One byte short of three entries holds two whole ones, (3n - 1) / n = 2,
  // so the detail view entry is dropped.
  panel->SpSetPaneTable(given, sizeof(given) - 1);
  ASSERT_EQ(panel->paneTableCount(), 2);
  EXPECT_EQ(panel->paneTable()[1].kind, kPaneKindSubWindow);
  EXPECT_EQ(panel->paneTable()[0].used, 0);
  EXPECT_EQ(panel->paneTable()[1].used, 0);
  // Nothing used: no main pane; a null table changes nothing.
  EXPECT_EQ(panel->mGetMainPaneIndex(), -1);
  panel->SpSetPaneTable(nullptr, sizeof(given));
  EXPECT_EQ(panel->paneTableCount(), 2);
}

TEST(PanelTable, DialogTypeMatchesTheCustomisationSection) {
  cf::Ref<TestPanel> panel = cf::make<TestPanel>();
  cf::Ref<cf::String> group = cf::String::create("Output");
  cf::Ref<cf::String> t1 = cf::String::create("1M");
  cf::Ref<cf::String> t2 = cf::String::create("2M");
  cf::Ref<cf::String> none = cf::String::create("None");
  // The four entries share the group "Output" and differ only in their type, so the type alone
  // decides each match.
  PaneTableEntry e1{group.get(), t1.get(), nullptr, kPaneKindMain, 0};
  PaneTableEntry e2{group.get(), t2.get(), nullptr, kPaneKindMain, 0};
  PaneTableEntry eNone{group.get(), none.get(), nullptr, kPaneKindMain, 0};
  PaneTableEntry noType{group.get(), nullptr, nullptr, kPaneKindMain, 0};

  // Builds {"Output": {"DialogType": x}}, the group's name being the key that leads to its
  // settings. A null argument leaves the group in place without the DialogType key.
  auto section = [&](cf::Ref<cf::Object> dialogType) {
    cf::Ref<cf::MutableDictionary> g = cf::MutableDictionary::create();
    if (dialogType) g->set("DialogType", dialogType);
    cf::Ref<cf::MutableDictionary> s = cf::MutableDictionary::create();
    s->set("Output", cf::Ref<cf::Object>(g.get()));
    return s;
  };
  // With "2M" in the section, the "1M" entry fails and the "2M" entry matches. An entry without a
  // type does not match either.
  auto s2 = section(cf::Ref<cf::Object>(t2.get()));
  EXPECT_FALSE(panel->mCheckCustom(&e1, s2.get()));
  EXPECT_TRUE(panel->mCheckCustom(&e2, s2.get()));
  EXPECT_FALSE(panel->mCheckCustom(&noType, s2.get()));
  auto missing = section(nullptr);
  EXPECT_FALSE(panel->mCheckCustom(&e2, missing.get()));
  // A DialogType of another kind names nothing.
  auto other = section(cf::Ref<cf::Object>(cf::MutableDictionary::create().get()));
  EXPECT_FALSE(panel->mCheckCustom(&e2, other.get()));
  // A condition array that selects no item compares against "None".
  auto empty = section(cf::Ref<cf::Object>(cf::MutableArray::create().get()));
  EXPECT_TRUE(panel->mCheckCustom(&eNone, empty.get()));
  EXPECT_FALSE(panel->mCheckCustom(&e1, empty.get()));
}

}  // namespace
