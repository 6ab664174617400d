// ztpde dialog --list: every panel's main pane and sub-windows, and each control of their control
// tables with its kind, frame in window coordinates, state and value.
#include "dialog_list.h"

#include <cstdio>
#include <string>

#include "controls/control_table.h"
#include "host/panel_host.h"
#include "panel/pane_view.h"
#include "panel/panel.h"
#include "panel/sub_window.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"
#include "ui/view.h"

namespace ztpde {

namespace {

std::string fourCC(uint32_t k) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((k >> (24 - 8 * i)) & 0xFF);
  return s;
}

std::string quoted(std::string s) {
  return s.find_first_of(" \t\"") == std::string::npos && !s.empty() ? s : "\"" + s + "\"";
}

// What the user sees in the control; a secure field's text is never shown.
std::string valueOf(ui::View* v) {
  if (auto* p = dynamic_cast<ui::PopUpButton*>(v)) return p->titleOfSelectedItem();
  if (auto* f = dynamic_cast<ui::SecureTextField*>(v)) {
    cf::Ref<cf::String> s = f->stringValue();
    return s && !s->utf8().empty() ? "(hidden)" : "";
  }
  if (auto* f = dynamic_cast<ui::TextField*>(v)) {
    cf::Ref<cf::String> s = f->stringValue();
    return s ? s->utf8() : "";
  }
  if (auto* b = dynamic_cast<ui::Button*>(v)) {
    if (b->buttonType() == ui::ButtonType::Switch) return b->state() ? "on" : "off";
    return b->title();
  }
  return "";
}

void listTable(const std::string& pane, const CTbl* table) {
  for (int16_t i = 0; table && table->records && i < table->count; ++i) {
    const PDEControlData& r = table->records[i];
    if (!r.control) continue;
    std::string name = r.control->identifier();
    if (name.empty() && r.key) name = r.key->utf8();
    ui::Rect f = r.control->convertRectToWindow(r.control->bounds());
    std::printf("control %s %s %s %g %g %g %g %s %s\n", quoted(pane).c_str(), quoted(name).c_str(),
                fourCC(r.kind).c_str(), f.x, f.y, f.width, f.height, r.control->isEnabled() ? "enabled" : "disabled",
                valueOf(r.control).c_str());
  }
}

}  // namespace

void printPanelList(host::PanelSet& set) {
  const size_t shown = set.currentIndex();
  for (size_t i = 0; i < set.count(); ++i) {
    // Each panel is shown in turn so that its controls sit in the dialog's window.
    set.showPanel(i);
    auto* panel = dynamic_cast<zt::ZTPlugin*>(set.panel(i).panelObject());
    const std::string name = set.panelName(i);
    std::printf("pane %s\n", quoted(name).c_str());
    if (!panel) continue;
    if (zt::ZTPaneView* main = panel->SpGetMainPane()) listTable(name, main->mmCTLtableRef);
    for (int32_t j = 0; j < panel->paneTableCount(); ++j) {
      const PaneTableEntry& e = panel->paneTable()[j];
      auto* w = e.kind == kPaneKindSubWindow ? dynamic_cast<zt::ZTSubWindow*>(e.pane) : nullptr;
      if (!w || !e.groupKey) continue;
      std::printf("subwindow %s\n", quoted(e.groupKey->utf8()).c_str());
      listTable(e.groupKey->utf8(), w->mmCTLtableRef);
    }
  }
  set.showPanel(shown);
}

}  // namespace ztpde
