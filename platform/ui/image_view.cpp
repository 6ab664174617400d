/*
 * Fits one image into a view and draws it there, over an optional thin grey frame. The rectangle
 * is worked out afresh from the bounds, frame style and scaling at each draw, so nothing has to be
 * kept in step when those change.
 */
#include "ui/image_view.h"

#include <algorithm>

#include "ui/render.h"

namespace ui {

ImageView::ImageView() = default;
ImageView::ImageView(Rect frame) : Control(frame) {}
ImageView::~ImageView() = default;

gfx::Image* ImageView::image() const { return image_.get(); }
void ImageView::setImage(gfx::Image* image) {
  image_ = cf::Ref<gfx::Image>(image);
  setNeedsDisplay();
}

Rect ImageView::imageRect() const {
  if (!image_) return {};
  Rect b = bounds();
  // With a frame style set, a 100 x 50 view leaves 94 x 44 for the image.
  double inset = frameStyle_ == ImageFrameStyle::None ? 0 : 3;
  b = {b.x + inset, b.y + inset, b.width - 2 * inset, b.height - 2 * inset};
  double iw = image_->width(), ih = image_->height();
  double s = 1;
  switch (scaling_) {
    case ImageScaling::AxesIndependently:
      return b;
    case ImageScaling::None:
      s = 1;
      break;
    case ImageScaling::ProportionallyDown:
      // The 1.0 stops enlargement: a 200 x 100 image in a 100 x 100 area gets 0.5 and lands as 100
      // x 50, 25 down.
      s = std::min({1.0, b.width / iw, b.height / ih});
      break;
    case ImageScaling::ProportionallyUpOrDown:
      s = std::min(b.width / iw, b.height / ih);
      break;
  }
  double w = iw * s, h = ih * s;
  return {b.x + (b.width - w) / 2, b.y + (b.height - h) / 2, w, h};
}

void ImageView::draw(Painter& p) const {
  if (frameStyle_ != ImageFrameStyle::None) p.strokeRect({0.5, 0.5, frame().width - 1, frame().height - 1}, p.ink({0.5, 0.5, 0.5, 1}));
  if (!image_) return;
  bool dim = p.greyed() || !isEnabled();
  p.drawImage(*image_, imageRect(), dim ? 0.5 : 1);
}

}  // namespace ui
