// Option records: a PPD option as the dialog sees it, built from the host's open libcups PPD
// record. A record holds the option's keyword and display text and its choices in PPD order,
// with the default and currently marked choice as indexes. The choice "__Custom_Profile__" is the
// PPD's stand-in for "no PPD choice" and never becomes a choice record; custom-media choices that
// the device reports as not set up are kept but hidden, so indexes stay those of the PPD.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cf/string.h"

struct ppd_file_s;
typedef struct ppd_file_s ppd_file_t;
struct ZTSession;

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
  ~PPDUIOption();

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

// Fills a cleared record from the PPD's option; false when the PPD lacks it or it has no choices.
// The session (may be null) supplies the device names of the convert dictionary.
bool SetupPPDUIOption(PPDUIOption* record, ppd_file_t* ppd, const char* keyword, ZTSession* session);
// The keyword as UTF-8 of at most 40 bytes; a longer one counts as absent.
bool SetupPPDUIOptionWithCFKey(PPDUIOption* record, ppd_file_t* ppd, const cf::String* keyword,
                               ZTSession* session);
// A new record the caller frees with DeletePPDUIOption, or null (nothing allocated).
PPDUIOption* CreatePPDUIOption(ppd_file_t* ppd, const char* keyword, ZTSession* session);
PPDUIOption* CreatePPDUIOptionWithCFKey(ppd_file_t* ppd, const cf::String* keyword, ZTSession* session);
// Releases the record's texts and choices; the record itself stays, reusable.
void ClearPPDUIOption(PPDUIOption* record);
void DeletePPDUIOption(PPDUIOption* record);

// Appends each key the record does not hold yet (compared with regard to case), with its alias (empty
// without aliases). False only when the choice array cannot grow.
bool PPDUIOptionAppendItemsWithStrings(PPDUIOption* record, int32_t count, const cf::String* const* keys,
                                       const cf::String* const* aliases);

// Pairs a "PageSize" record's choices with the PPD's page sizes; false when the record is not
// "PageSize" or its choice count differs from the PPD's number of sizes.
bool SetupPPDPageSize(PPDUIOption* record, ppd_file_t* ppd);

bool SetupPPDUIOptionTiny(PPDUIOptionTiny* record, ppd_file_t* ppd, const char* keyword);
void ClearPPDUIOptionTiny(PPDUIOptionTiny* record);

namespace zt {
// Owner of a record made by CreatePPDUIOption.
struct PPDUIOptionDeleter {
  void operator()(PPDUIOption* o) const { DeletePPDUIOption(o); }
};
using PPDUIOptionPtr = std::unique_ptr<PPDUIOption, PPDUIOptionDeleter>;
}  // namespace zt
