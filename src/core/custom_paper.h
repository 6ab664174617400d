// The custom paper sizes the driver supports beyond the PPD's own, from the customisation file's
// "CustomPaper" section: "option" lists the names in order; each name's dictionary gives the
// limits "MaxWidth", "MinWidth", "MaxHeight", "MinHeight" (points) and "Priority" as strings.
#pragma once

#include <cstdint>
#include <memory>

#include "cf/string.h"

struct ZTSession;

struct CustomPaperEntry {
  cf::Ref<cf::String> name;  // null when "option" held no string at this index
  double maxHeight = 0;
  double minHeight = 0;
  double maxWidth = 0;
  double minWidth = 0;
  uint16_t priority = 0;
};

struct CustomPaperList {
  int16_t count = 0;
  std::unique_ptr<CustomPaperEntry[]> entries;
};

// 0, or -1 for a null list, a missing section or failed allocation. Missing limits stay 0.
int32_t CreateCustomPaperListArgument(ZTSession* session, CustomPaperList* list);
// Frees the entries and sets the count to 0. 0.
int32_t ClearCustomPaperListArgument(CustomPaperList* list);
