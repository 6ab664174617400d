// The PPD option and choice records, which the core context's paper-view block holds too. The
// functions that fill them from the host's PPD live with the PPD options (ppd/ppd_option.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cf/string.h"

inline constexpr const char* kPPDCustomProfileChoice = "__Custom_Profile__";
inline constexpr const char* kPPDNoneValue = "__NonePPDValue__";
inline constexpr const char* kPPDSeparatorKey = "--Separator--";

struct PPDUIOption;

// A paper's size and imageable area in points, as the PPD's page-size list gives them.
struct PPDPaperInfo {
  double width = 0;
  double length = 0;
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

struct PPDUIChoice {
  cf::Ref<cf::String> key;
  // The name to show; null when the display text did not convert.
  cf::Ref<cf::String> alias;
  // "PageSize" choices only.
  std::unique_ptr<PPDPaperInfo> paperInfo;
  PPDUIOption* owner = nullptr;
  // A custom-media choice not set up on the device: skipped by keyword look-ups, hidden in menus.
  bool hidden = false;
};

// Zero-initialised by construction; not copyable or movable, since every choice points back at
// its record.
struct PPDUIOption {
  PPDUIOption() = default;
  PPDUIOption(const PPDUIOption&) = delete;
  PPDUIOption& operator=(const PPDUIOption&) = delete;

  cf::Ref<cf::String> keyword;
  cf::Ref<cf::String> alias;
  uint8_t conflicted = 0;
  int16_t defIndex = 0;
  int16_t curIndex = 0;
  int16_t numChoices = 0;
  std::vector<PPDUIChoice> choices;
};

struct PPDUIOptionTiny;

struct PPDUIChoiceTiny {
  char key[42] = {};
  char text[124] = {};
  PPDUIOptionTiny* owner = nullptr;
};

// The option with its texts as plain C text, for code that compares keywords bytewise.
struct PPDUIOptionTiny {
  PPDUIOptionTiny() = default;
  PPDUIOptionTiny(const PPDUIOptionTiny&) = delete;
  PPDUIOptionTiny& operator=(const PPDUIOptionTiny&) = delete;

  char keyword[42] = {};
  char text[124] = {};
  int16_t defIndex = 0;
  int16_t curIndex = 0;
  int16_t numChoices = 0;
  std::vector<PPDUIChoiceTiny> choices;
};
