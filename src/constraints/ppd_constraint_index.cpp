/*
 * Turns constraint rows into numbered options, choices and constraints that can be looked up by
 * keyword. The build copies the rows, then interns both sides of each one. An id is the position
 * of its entry in a vector, so it stays valid as the vectors grow. The find methods only read the
 * maps and answer -1 for unknown names, while the interning ones add them.
 */
#include "constraints/ppd_constraint_index.h"

#include <strings.h>

#include <cstring>

namespace {

std::string_view field(const char* f) { return std::string_view(f, strnlen(f, 41)); }

}  // namespace

bool PPDConstraintIndex::isNeutralChoice(std::string_view choice) {
  auto is = [&](const char* word) {
    // A string view need not end in NUL, so the sizes are compared first; "Offset" is thus not
    // taken for "Off".
    return choice.size() == std::strlen(word) && strncasecmp(choice.data(), word, choice.size()) == 0;
  };
  return is("None") || is("Off") || is("False");
}

int32_t PPDConstraintIndex::intern(std::string_view keyword) {
  // The size before insertion becomes the new option's id, so the push must follow at once to keep
  // ids and positions equal.
  auto [it, added] = optionIds_.try_emplace(std::string(keyword), static_cast<int32_t>(options_.size()));
  if (added) options_.push_back(Option{std::string(keyword), {}, {}, {}, {}});
  return it->second;
}

int32_t PPDConstraintIndex::internChoice(int32_t option, std::string_view choice) {
  if (choice.empty()) return -1;
  Option& o = options_[static_cast<size_t>(option)];
  auto [it, added] = o.choiceIds.try_emplace(std::string(choice), static_cast<int32_t>(o.choices.size()));
  if (added) o.choices.emplace_back(choice);
  return it->second;
}

const cf::String* PPDConstraintIndex::key(int32_t option) const {
  const Option& o = options_[static_cast<size_t>(option)];
  if (!o.key) o.key = cf::str(o.keyword);
  return o.key.get();
}

int32_t PPDConstraintIndex::findOption(std::string_view keyword) const {
  auto it = optionIds_.find(keyword);
  return it == optionIds_.end() ? -1 : it->second;
}

int32_t PPDConstraintIndex::findChoice(int32_t option, std::string_view choice) const {
  if (option < 0 || option >= optionCount() || choice.empty()) return -1;
  const Option& o = options_[static_cast<size_t>(option)];
  auto it = o.choiceIds.find(choice);
  return it == o.choiceIds.end() ? -1 : it->second;
}

std::unique_ptr<PPDConstraintIndex> PPDConstraintIndex::build(const PPDCstRow* rows, int32_t count) {
  auto index = std::make_unique<PPDConstraintIndex>();
  if (!rows || count <= 0) return index;
  index->rows_.reset(new PPDCstRow[static_cast<size_t>(count)]);
  std::memcpy(index->rows_.get(), rows, sizeof(PPDCstRow) * static_cast<size_t>(count));
  index->constraints_.reserve(static_cast<size_t>(count));
  for (int32_t r = 0; r < count; ++r) {
    const PPDCstRow& row = index->rows_[static_cast<size_t>(r)];
    Constraint c{};
    c.row = r;
    for (int s = 0; s < 2; ++s) {
      std::string_view option = field(row[s == 0 ? kPPDCstOption1 : kPPDCstOption2]);
      std::string_view choice = field(row[s == 0 ? kPPDCstChoice1 : kPPDCstChoice2]);
      Side& side = c.side[s];
      // "*CustomPageSize True" is PageSize's "Custom" choice.
      if (option.size() > 6 && option.substr(0, 6) == "Custom" && choice == "True") {
        // "CustomPageSize" with "True" becomes "PageSize" with "Custom"; only the views are
        // re-pointed, the copied row keeps its text.
        option = option.substr(6);
        choice = "Custom";
      }
      side.option = index->intern(option);
      side.choice = index->internChoice(side.option, choice);
      // Only the deciding option differs here; the side still names PageRegion. PageSize can thus
      // get an id while its own constraint list stays empty.
      if (option == "PageRegion" && !choice.empty()) {
        side.valueOption = index->intern("PageSize");
        side.valueChoice = index->internChoice(side.valueOption, choice);
      } else {
        side.valueOption = side.option;
        side.valueChoice = side.choice;
      }
    }
    int32_t id = static_cast<int32_t>(index->constraints_.size());
    index->constraints_.push_back(c);
    // A row naming one option on both sides is listed once under it, so no list holds a duplicate.
    index->options_[static_cast<size_t>(c.side[0].option)].constraints.push_back(id);
    if (c.side[1].option != c.side[0].option)
      index->options_[static_cast<size_t>(c.side[1].option)].constraints.push_back(id);
  }
  return index;
}
