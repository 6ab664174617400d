// Image views: show one image, scaled into the view.
#pragma once

#include "ui/control.h"

namespace ui {

enum class ImageScaling { ProportionallyDown, AxesIndependently, None, ProportionallyUpOrDown };
enum class ImageFrameStyle { None, Photo, GrayBezel, Groove, Button };

class ImageView : public Control {
 public:
  static constexpr const char* kClassName = "ImageView";
  ImageView();
  explicit ImageView(Rect frame);
  ~ImageView() override;
  const char* className() const override { return kClassName; }

  gfx::Image* image() const;
  void setImage(gfx::Image* image);
  ImageScaling imageScaling() const { return scaling_; }
  void setImageScaling(ImageScaling s) { scaling_ = s; }
  ImageFrameStyle imageFrameStyle() const { return frameStyle_; }
  void setImageFrameStyle(ImageFrameStyle s) { frameStyle_ = s; }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  // Where the image lands inside the view with the current scaling (centred).
  Rect imageRect() const;

  void draw(Painter& p) const override;

 private:
  cf::Ref<gfx::Image> image_;
  ImageScaling scaling_ = ImageScaling::ProportionallyDown;
  ImageFrameStyle frameStyle_ = ImageFrameStyle::None;
  bool editable_ = false;
};

}  // namespace ui
