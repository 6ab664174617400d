// Papers: a size with its imageable area, named by the PPD keyword and by the text shown to the
// user.
#pragma once

#include <string>

#include "cf/object.h"
#include "cf/string.h"

namespace pc {

class Printer;

// Rectangle in points in the host's layout: top, left, bottom, right.
struct PMRect {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const PMRect&, const PMRect&) = default;
};

class Paper : public cf::Object {
 public:
  static bool classof(const cf::Object* o);
  // width and height are the sheet's size in points; the margins are the unprintable edges.
  static cf::Ref<Paper> create(std::string name, std::string localizedName, double width, double height,
                               PMRect margins = {});

  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  // The PPD keyword ("A4").
  const cf::String* name() const noexcept { return name_.get(); }
  // The text the queue shows for it ("A4 (210 x 297 mm)"); the keyword when it has none.
  const cf::String* localizedName() const noexcept { return localized_.get(); }
  double width() const noexcept { return width_; }
  double height() const noexcept { return height_; }
  // Unprintable edges (top, left, bottom, right), each as a positive distance.
  const PMRect& margins() const noexcept { return margins_; }

  // The imageable area with its origin at the area's top left corner: (0, 0, h, w).
  PMRect pageRect() const;
  // The sheet in the same coordinates: it starts above and left of the imageable area, so top
  // and left are the negated margins.
  PMRect paperRect() const;

 private:
  Paper(std::string name, std::string localizedName, double width, double height, PMRect margins);
  template <class T, class... A>
  friend cf::Ref<T> cf::make(A&&...);

  cf::Ref<cf::String> name_;
  cf::Ref<cf::String> localized_;
  double width_;
  double height_;
  PMRect margins_;
};

}  // namespace pc
