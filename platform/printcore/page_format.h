// The page format of a job: orientation and paper. It can be rebuilt from the flattened print
// settings, which carry the page-format keys below.
#pragma once

#include <cstdint>

#include "cf/data.h"
#include "cf/dictionary.h"
#include "cf/object.h"
#include "printcore/paper.h"

namespace pc {

using PMOrientation = uint16_t;
inline constexpr PMOrientation kPMPortrait = 1;
inline constexpr PMOrientation kPMLandscape = 2;
inline constexpr PMOrientation kPMReversePortrait = 3;
inline constexpr PMOrientation kPMReverseLandscape = 4;

// The keys under which print settings carry the page format (see PrintSettings::setPageFormat).
inline constexpr const char* kPMOrientationKey = "com.apple.print.PageFormat.PMOrientation";
inline constexpr const char* kPMPaperNameKey = "com.apple.print.PaperInfo.PMPaperName";
inline constexpr const char* kPMLocalizedPaperNameKey = "com.apple.print.PaperInfo.PMLocalizedPaperName";
// Arrays of four reals: top, left, bottom, right.
inline constexpr const char* kPMUnadjustedPaperRectKey = "com.apple.print.PaperInfo.PMUnadjustedPaperRect";
inline constexpr const char* kPMUnadjustedPageRectKey = "com.apple.print.PaperInfo.PMUnadjustedPageRect";

class PageFormat : public cf::Object {
 public:
  static bool classof(const cf::Object* o);
  static cf::Ref<PageFormat> create(PMOrientation orientation = kPMPortrait, cf::Ref<Paper> paper = nullptr);
  // From the page-format keys of a dictionary (flattened print settings): null when a key is
  // present with a wrong type or value (orientation outside 1-4, a rectangle that is not four
  // numbers, a rectangle without a paper name). Missing keys give portrait and no paper.
  static cf::Ref<PageFormat> createFromDictionary(const cf::Dictionary& d);
  // From the flattened data (an XML property list whose root is a dictionary); null otherwise.
  static cf::Ref<PageFormat> createWithData(const cf::Data& data);

  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  PMOrientation orientation() const noexcept { return orientation_; }
  // False for values outside 1-4.
  bool setOrientation(PMOrientation o);
  // Null when the format has no paper (no rectangles then).
  Paper* paper() const noexcept { return paper_.get(); }
  void setPaper(cf::Ref<Paper> paper) { paper_ = std::move(paper); }

  // Writes the page-format keys into the dictionary (paper keys removed when there is no paper).
  void writeTo(cf::MutableDictionary& d) const;

 private:
  PageFormat(PMOrientation o, cf::Ref<Paper> paper) : orientation_(o), paper_(std::move(paper)) {}
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);

  PMOrientation orientation_;
  cf::Ref<Paper> paper_;
};

}  // namespace pc
