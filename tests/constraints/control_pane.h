// The 71K-3 sample queue with a pane of real toolkit controls bound to its PPD through a control
// table: what the constraint tests act on.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "base/key_table.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"
#include "ui/button.h"
#include "ui/popup_button.h"

namespace zttest {

inline KEYTABLE_UICST_PPD keyRow(const char* key, int32_t id, const ST_RELATED_ID* related = nullptr) {
  KEYTABLE_UICST_PPD row{};
  std::strncpy(row.key, key, sizeof row.key - 1);
  row.controlID = id;
  row.relatedIDs = related;
  return row;
}

class ControlPaneTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
    ASSERT_TRUE(ppd_);
    pane_ = cf::make<ui::View>(ui::Rect{0, 0, 500, 400});
  }
  template <class T>
  T* add(cf::Ref<T> control) {
    pane_->addSubview(control.get());
    controls_.push_back(control);
    return control.get();
  }
  ui::PopUpButton* popup() { return add(ZTCreatePopUpButton({10, 10, 150, 22})); }
  ui::Button* checkBox() {
    auto* b = add(cf::make<ui::Button>(ui::Rect{10, 40, 100, 18}, "Check"));
    b->setButtonType(ui::ButtonType::Switch);
    return b;
  }
  // A control table of the definitions (an end row is added), set from the PPD.
  void build(std::vector<CTLDefinition> defs) {
    defs.push_back({});
    CTbl* t = nullptr;
    CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), ppd_, nullptr, session());
    ASSERT_TRUE(t);
    table_.reset(t);
    CTblUISetByPPD(table_.get(), nullptr, nullptr, session());
  }
  // Rewrites the queue's PPD so that the Boolean option lists True before False, and opens the
  // queue again.
  void listTrueFirst(const char* option) {
    const std::string path = "/etc/cups/ppd/Orbita_71K_3.ppd";
    const std::string off = std::string("*") + option + " False/Off: \"%% ZT: " + option + " False\"\n";
    std::string text = root_.read(path);
    size_t at = text.find(off);
    ASSERT_NE(at, std::string::npos) << off;
    text.erase(at, off.size());
    text.insert(text.find(std::string("*CloseUI: *") + option), off);
    root_.write(path, text);
    table_.reset();
    open("Orbita_71K_3");
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
  }
  PDEControlData* record(int32_t id) { return PDEControlDataGetByID(table_.get(), id); }
  std::string ticket(const char* key) {
    cf::String* value = nullptr;
    if (PDECustomGetJobTicketPPDDict(session(), cf::str(key).get(), &value) != 0 || !value) return "<none>";
    return value->utf8();
  }

  ppd_file_t* ppd_ = nullptr;
  cf::Ref<ui::View> pane_;
  std::vector<cf::Ref<cf::Object>> controls_;
  zt::CTblPtr table_;
};

}  // namespace zttest
