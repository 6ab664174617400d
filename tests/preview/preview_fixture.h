// A panel over the simulated host on a private driver tree, with helpers that write the ticket
// and the host's layout settings the way the panes and the host would.
#pragma once

#include "../core/frame_fixture.h"
#include "cf/number.h"
#include "printcore/page_format.h"
#include "store/ticket.h"

namespace zttest {

class PreviewTest : public FrameTest {
 protected:
  void ticket(const char* key, const char* value) {
    ZTDictionarySetValue(dialog_->printSettings(), key, value ? cf::str(value).get() : nullptr);
  }
  void number(const char* key, int32_t value) {
    ZTDictionarySetValue(dialog_->printSettings(), key, cf::Number::create(value).get());
  }
  void flag(const char* key, bool value) {
    ZTDictionarySetValue(dialog_->printSettings(), key, cf::Boolean::get(value));
  }
  // The host's n-up layout: rows x columns, or off.
  void layout(int32_t rows, int32_t columns) {
    flag("com.apple.print.PrintSettings.PMLayoutNUp", rows * columns != 1);
    number("com.apple.print.PrintSettings.PMLayoutRows", rows);
    number("com.apple.print.PrintSettings.PMLayoutColumns", columns);
  }
};

}  // namespace zttest
