// The key table a pane hands to the constraint engine: which control shows which PPD keyword
// (or ticket key), and which controls follow a control when it is disabled.
#pragma once

#include <cstdint>

inline constexpr int32_t kRelatedIDMax = 32;

// Spelled _ST_RELATED_ID on the platform (reserved in C++).
struct ST_RELATED_ID {
  int32_t count;
  int32_t ids[kRelatedIDMax];  // 0: no control
};

// Spelled _KEYTABLE_UICST_PPD on the platform (reserved in C++). A row with an empty key (or
// control ID 0) ends a table.
struct KEYTABLE_UICST_PPD {
  char key[41];
  int32_t controlID;
  const ST_RELATED_ID* relatedIDs;  // borrowed; null without related controls
};
