// The PPD's constraints indexed by option keyword, built once from the constraint rows.
//
// Options and the choices the rows name are interned to small numbers, and every option keeps
// the constraints that name it on either side, so a pass looks only at the constraints of the
// options it cares about and compares numbers instead of keywords. A side with an empty choice
// holds for any choice but "None", "Off" and "False" (what libcups means by it). A side on
// "PageRegion" with a choice is decided by the current "PageSize", and "*CustomX True" stands for
// choice "Custom" of option X, as libcups decides them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cf/string.h"
#include "constraints/ppd_constraints.h"

class PPDConstraintIndex {
  // Looks keywords up without making a string of them.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using Map = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

 public:
  // choice -1: the side names no choice.
  struct Side {
    int32_t option;       // the option the side names (the one a control shows)
    int32_t choice;       // interned choice of `option`, -1 for an empty choice
    int32_t valueOption;  // the option whose current value decides the side
    int32_t valueChoice;  // interned choice of `valueOption`, -1 for an empty choice
  };
  struct Constraint {
    Side side[2];
    int32_t row;  // position in the rows the index was built from
  };

  static std::unique_ptr<PPDConstraintIndex> build(const PPDCstRow* rows, int32_t count);

  int32_t optionCount() const { return static_cast<int32_t>(options_.size()); }
  const std::string& keyword(int32_t option) const { return options_[static_cast<size_t>(option)].keyword; }
  // The keyword as a string object, made once.
  const cf::String* key(int32_t option) const;
  // -1 when no row names the option.
  int32_t findOption(std::string_view keyword) const;
  // The interned choice texts of an option; -1 when no row names the choice.
  const std::vector<std::string>& choices(int32_t option) const { return options_[static_cast<size_t>(option)].choices; }
  int32_t findChoice(int32_t option, std::string_view choice) const;

  const std::vector<Constraint>& constraints() const { return constraints_; }
  // The constraints that name the option on either side, in row order.
  const std::vector<int32_t>& constraintsOf(int32_t option) const { return options_[static_cast<size_t>(option)].constraints; }
  const PPDCstRow& row(int32_t constraint) const { return rows_[constraints_[static_cast<size_t>(constraint)].row]; }

  // "None", "Off" and "False" in any case: the choices an empty choice does not cover.
  static bool isNeutralChoice(std::string_view choice);

  // What a pass learnt about the pane these constraints were handed out for (which control shows
  // which option, the items of each choice), kept by the pass for the next one.
  struct PassMemory {
    virtual ~PassMemory() = default;
  };
  std::unique_ptr<PassMemory>& passMemory() const { return passMemory_; }

 private:
  struct Option {
    std::string keyword;
    std::vector<std::string> choices;
    Map<int32_t> choiceIds;
    std::vector<int32_t> constraints;
    mutable cf::Ref<cf::String> key;
  };
  int32_t intern(std::string_view keyword);
  int32_t internChoice(int32_t option, std::string_view choice);

  std::vector<Option> options_;
  Map<int32_t> optionIds_;
  std::vector<Constraint> constraints_;
  std::unique_ptr<PPDCstRow[]> rows_;
  mutable std::unique_ptr<PassMemory> passMemory_;
};
