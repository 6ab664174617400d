// Images and bitmap contexts: the picture layer that previews, icons and the device picture are
// composed with, and that the toolkit renders into.
//
// Pixels are cairo's: 32 bits per pixel in native byte order, premultiplied ARGB (0xAARRGGBB as a
// uint32_t). Opaque images keep alpha at 0xFF. Coordinates are in pixels with the origin at the
// top-left corner and y growing downwards.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cf/object.h"

namespace gfx {

struct Point {
  double x = 0, y = 0;
};

struct Size {
  double width = 0, height = 0;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  static Rect of(Size s) { return {0, 0, s.width, s.height}; }
};

// Straight (not premultiplied) colour components in 0...1.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  static constexpr Color white(double a = 1) { return {1, 1, 1, a}; }
  static constexpr Color black(double a = 1) { return {0, 0, 0, a}; }
  static constexpr Color gray(double v, double a = 1) { return {v, v, v, a}; }
};

// An immutable picture, shared by reference like every platform object.
class Image final : public cf::Object {
 public:
  ~Image() override;
  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  static bool classof(const cf::Object* o);

  // A fully transparent image of the pixel size; null for an empty or absurd size.
  static cf::Ref<Image> create(int32_t width, int32_t height, bool opaque = false);
  // Takes over an image surface of cairo (ARGB32 or RGB24); null when the surface is unusable.
  static cf::Ref<Image> adopt(cairo_surface_t* surface);

  int32_t width() const;
  int32_t height() const;
  Size size() const { return {double(width()), double(height())}; }
  // True when every pixel is opaque by construction (an RGB image).
  bool isOpaque() const;

  // The pixel at (x, y) as premultiplied 0xAARRGGBB; 0 outside the image.
  uint32_t pixel(int32_t x, int32_t y) const;
  // Row-major pixel rows, stride() bytes apart.
  const uint8_t* bytes() const;
  int32_t stride() const;

  // The backing cairo image surface, borrowed: for drawing the image somewhere else. Do not
  // draw into it; images are shared.
  cairo_surface_t* surface() const { return surface_; }

 private:
  explicit Image(cairo_surface_t* s) : surface_(s) {}
  cairo_surface_t* surface_;
};

// The first image of a TIFF, PNG or ICNS file (for ICNS the largest icon); the format is told
// by the file's contents, not its name. Null when the file is missing, unreadable or malformed.
cf::Ref<Image> loadImage(const std::string& path);
cf::Ref<Image> loadImage(std::span<const uint8_t> bytes);

// loadImage of a file, decoded once per process: while the file keeps its modification time,
// size and identity, later calls answer the same image. For pictures that are drawn again and
// again (preview layers, icons); a bounded number of the most recently used is kept.
cf::Ref<Image> loadCachedImage(const std::string& path);

// The operating system's icons: icon-family files "<creator>/<type>.icns" (four-character codes)
// in "/System/Library/Icons" under the file-system root. The whole file, empty when missing.
inline constexpr uint32_t kSystemIconCreator = 0x6D616373;  // 'macs'
std::vector<uint8_t> copySystemIconFamily(uint32_t creator, uint32_t type);

// The sans-serif face every text is drawn with (DejaVu Sans, a dependency), regular or bold,
// loaded once per process; borrowed, valid for the process's life. selectSansFont makes it the
// context's font at the size, with the rendering options it is always drawn with.
cairo_font_face_t* sansFontFace(bool bold);
void selectSansFont(cairo_t* cr, double size, bool bold);

// PNG output. The file is replaced atomically (not flushed to disk: pictures are made again on
// demand); false on any failure.
bool writePNG(const Image& image, const std::string& path);
bool encodePNG(const Image& image, std::vector<uint8_t>& out);

// A drawing surface of a fixed pixel size. RGB contexts are opaque (they start black, like a
// fresh bitmap, and alpha stays 0xFF); RGBA contexts start fully transparent.
class BitmapContext {
 public:
  enum class Format { RGB, RGBA };

  // Null for an empty or absurd size.
  static std::unique_ptr<BitmapContext> create(int32_t width, int32_t height,
                                               Format format = Format::RGBA);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  int32_t width() const;
  int32_t height() const;
  Format format() const { return format_; }
  Rect bounds() const { return {0, 0, double(width()), double(height())}; }

  // Paints the rectangle with the colour, blended over what is there (source-over).
  void fill(const Rect& r, const Color& c);
  // Replaces everything with the colour, alpha included (no blending).
  void clear(const Color& c);
  // Strokes the rectangle's outline inside its bounds.
  void strokeRect(const Rect& r, const Color& c, double lineWidth = 1);
  // Draws the image scaled to fill the rectangle, at the opacity (bilinear filtering).
  void drawImage(const Image& image, const Rect& dst, double opacity = 1);
  // Covers the rectangle with white at the opacity: the greyed look of a disabled picture.
  void veil(const Rect& r, double opacity) { fill(r, Color::white(opacity)); }
  // Draws one line of UTF-8 text with its baseline starting at the point (sans-serif).
  void drawText(const std::string& utf8, Point baseline, double fontSize, const Color& c,
                bool bold = false);
  // The advance width of the text as drawText would lay it out.
  double textWidth(const std::string& utf8, double fontSize, bool bold = false) const;

  // A snapshot of the pixels; later drawing does not change it.
  cf::Ref<Image> makeImage() const;

  // The cairo context for drawing that the helpers above do not cover. Borrowed.
  cairo_t* cairo() const { return cr_; }

 private:
  BitmapContext(cairo_surface_t* s, cairo_t* cr, Format f) : surface_(s), cr_(cr), format_(f) {}
  cairo_surface_t* surface_;
  cairo_t* cr_;
  Format format_;
};

}  // namespace gfx
