/*
 * Checks drawing contexts, images and the PNG, TIFF and ICNS readers by comparing single pixels,
 * which pixel() answers as premultiplied 0xAARRGGBB. Helper functions build the inputs, either in
 * memory or as files in a per-process temporary folder, and the tests pass them to gfx::loadImage
 * or draw them into a BitmapContext. The expected values are constants worked out by hand, or in
 * the later tests the pixels that cairo and libtiff themselves produce from the same input.
 * Pseudo-random pictures start from fixed seeds, so a failure repeats on the next run. Tests share
 * only the temporary folder and write their own files before reading them, so they may run in any
 * order.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

// The span borrows the vector's storage. A temporary vector may be passed only because it lives
// until the end of the full expression, which covers the loadImage call around it.
std::span<const uint8_t> asBytes(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

// Rectangles are x, y, width, height with row 0 on top, so pixel (1, 0) is green and pixel (0, 1)
// is blue. The half-transparent white is held premultiplied, with alpha and all three colours at
// about 0x80.
cf::Ref<gfx::Image> quadrants() {
  // Red, green / blue, half-transparent white.
  auto ctx = gfx::BitmapContext::create(2, 2);
  ctx->fill({0, 0, 1, 1}, {1, 0, 0, 1});
  ctx->fill({1, 0, 1, 1}, {0, 1, 0, 1});
  ctx->fill({0, 1, 1, 1}, {0, 0, 1, 1});
  ctx->fill({1, 1, 1, 1}, gfx::Color::white(0.5));
  return ctx->makeImage();
}

// The process id in the folder name keeps test processes running at the same time apart. Within
// one process a name always gives the same path, so writing it again replaces the earlier file.
std::string tempPath(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("zt_gfx_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

TEST(BitmapContext, FillVeilAndFormats) {
  auto rgb = gfx::BitmapContext::create(10, 10, gfx::BitmapContext::Format::RGB);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->makeImage()->pixel(5, 5), 0xFF000000u);  // a fresh RGB bitmap is black
  rgb->veil(rgb->bounds(), 0.3);
  uint32_t p = rgb->makeImage()->pixel(3, 3);
  EXPECT_EQ(p >> 24, 0xFFu);  // opaque stays opaque
  // 0.3 × 255 is 76.5, so the tolerance of 1 accepts rounding either way.
  EXPECT_NEAR(int(p & 0xFF), 77, 1);  // 30 % white over black

  auto rgba = gfx::BitmapContext::create(4, 4);
  EXPECT_EQ(rgba->makeImage()->pixel(0, 0), 0u);  // transparent
  rgba->fill({0, 0, 2, 4}, {0, 0, 1, 0.5});
  auto img = rgba->makeImage();
  // Alpha 0.5 × 255 is 127.5, expected here rounded up to 128 (0x80). Full blue multiplied by that
  // alpha gives the same number in the low byte.
  EXPECT_EQ(img->pixel(0, 0) >> 24, 0x80u);
  EXPECT_NEAR(int(img->pixel(0, 0) & 0xFF), 0x80, 1);  // premultiplied blue
  EXPECT_EQ(img->pixel(3, 0), 0u);
  EXPECT_EQ(img->pixel(-1, 0), 0u);  // outside answers 0
  EXPECT_EQ(img->pixel(4, 0), 0u);

  // Sizes that cannot be allocated must give null instead of a broken object: zero, negative, and
  // 100000 × 100000, which at 4 bytes a pixel would need 40 billion bytes.
  EXPECT_FALSE(gfx::BitmapContext::create(0, 10));
  EXPECT_FALSE(gfx::BitmapContext::create(100000, 100000));
  EXPECT_FALSE(gfx::Image::create(-1, 3));
}

// An image taken from a context must keep the pixels of that moment, so makeImage may not hand out
// storage that later drawing still changes.
TEST(BitmapContext, SnapshotDoesNotFollowLaterDrawing) {
  auto ctx = gfx::BitmapContext::create(2, 2);
  auto before = ctx->makeImage();
  ctx->clear(gfx::Color::white());
  EXPECT_EQ(before->pixel(0, 0), 0u);
  EXPECT_EQ(ctx->makeImage()->pixel(0, 0), 0xFFFFFFFFu);
}

TEST(BitmapContext, DrawImageScaledIntoRectangle) {
  auto src = quadrants();
  auto ctx = gfx::BitmapContext::create(40, 40, gfx::BitmapContext::Format::RGB);
  ctx->clear(gfx::Color::black());
  // Each source pixel is stretched to 10 × 10, so the colours meet at x = 20 and y = 20. The
  // points sampled below, 11 and 28, lie near the outer corners, away from that seam where a
  // smoothing filter could blend neighbours.
  ctx->drawImage(*src, {10, 10, 20, 20});
  auto out = ctx->makeImage();
  EXPECT_EQ(out->pixel(5, 5), 0xFF000000u);  // outside the rectangle untouched
  EXPECT_EQ(out->pixel(35, 35), 0xFF000000u);
  EXPECT_EQ(out->pixel(11, 11), 0xFFFF0000u);  // corners keep their colour
  EXPECT_EQ(out->pixel(28, 11), 0xFF00FF00u);
  EXPECT_EQ(out->pixel(11, 28), 0xFF0000FFu);
  EXPECT_NEAR(int(out->pixel(28, 28) & 0xFF), 0x80, 2);  // half white over black

  // Not cleared first, because a fresh RGB context is already black. Opaque red drawn at opacity
  // 0.5 then leaves about 128 in the red byte, which is why the value is shifted by 16.
  auto faint = gfx::BitmapContext::create(4, 4, gfx::BitmapContext::Format::RGB);
  faint->drawImage(*src, {0, 0, 4, 4}, 0.5);
  EXPECT_NEAR(int((faint->makeImage()->pixel(0, 0) >> 16) & 0xFF), 0x80, 1);
}

TEST(BitmapContext, TextLeavesInk) {
  auto ctx = gfx::BitmapContext::create(80, 20, gfx::BitmapContext::Format::RGB);
  ctx->clear(gfx::Color::white());
  ctx->drawText("Orbita", {2, 15}, 12, gfx::Color::black());
  EXPECT_GT(ctx->textWidth("Orbita", 12), 20);
  auto img = ctx->makeImage();
  // Counts pixels whose blue byte is below half. On a white ground only text can darken them, and
  // the low threshold avoids tying the test to exact glyph shapes.
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) dark += (img->pixel(x, y) & 0xFF) < 0x80;
  EXPECT_GT(dark, 20);
}

TEST(ImageIO, PngRoundTripThroughBytesAndFile) {
  auto src = quadrants();
  std::vector<uint8_t> png;
  ASSERT_TRUE(gfx::encodePNG(*src, png));
  auto back = gfx::loadImage(asBytes(png));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width(), 2);
  // Exact equality holds even for the half-transparent pixel: PNG stores straight colour, so
  // premultiplied 128 at alpha 128 becomes 255 in the file and returns to 128 on loading.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(back->pixel(x, y), src->pixel(x, y)) << x << "," << y;

  std::string path = tempPath("out.png");
  ASSERT_TRUE(gfx::writePNG(*src, path));
  auto fromFile = gfx::loadImage(path);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->pixel(1, 0), 0xFF00FF00u);
  EXPECT_FALSE(gfx::writePNG(*src, "/nonexistent-dir/x.png"));
}

// Two pages: the first (3x2, RGBA with unassociated alpha) is the one loaded.
std::string writeTiff() {
  std::string path = tempPath("two.tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  for (int page = 0; page < 2; ++page) {
    // The pages differ in width, so a loader that picked the second one would report 5 instead of
    // 3.
    uint32_t w = page == 0 ? 3 : 5, h = 2;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Declares the fourth sample as straight alpha, which obliges the loader to multiply the
    // colours itself.
    uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    for (uint32_t y = 0; y < h; ++y) {
      std::vector<uint8_t> row;
      for (uint32_t x = 0; x < w; ++x) {
        // Row 0 opaque red; row 1 half-transparent green.
        if (y == 0) row.insert(row.end(), {255, 0, 0, 255});
        else row.insert(row.end(), {0, 255, 0, 128});
      }
      TIFFWriteScanline(t, row.data(), y, 0);
    }
    // Ends the current page and starts an empty one, which is why the loop sets all the tags again
    // for the second page.
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  return path;
}

TEST(ImageIO, TiffFirstPageTopDownPremultiplied) {
  auto img = gfx::loadImage(writeTiff());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 3);
  EXPECT_EQ(img->height(), 2);
  EXPECT_EQ(img->pixel(0, 0), 0xFFFF0000u);
  // Stored green 255 with alpha 128 becomes 255 × 128 / 255 = 128, hence 0x80 in both the alpha
  // and green bytes. Finding it in row 1, below the red, also proves the rows are not flipped.
  EXPECT_EQ(img->pixel(2, 1), 0x80008000u);
}

// Builds an ICNS container: an 8-byte header, then for each element a type, a length and the
// payload. Lengths are big-endian and include their own 8-byte header, so one 100-byte payload
// gives an element length of 108 and a file length of 116. Each type must be exactly four
// characters, or the length would land in the wrong place.
std::vector<uint8_t> icnsOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& els) {
  std::vector<uint8_t> out = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  auto put32 = [&](size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24), out[at + 1] = uint8_t(v >> 16), out[at + 2] = uint8_t(v >> 8),
    out[at + 3] = uint8_t(v);
  };
  for (const auto& [type, payload] : els) {
    size_t at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.resize(out.size() + 4);
    put32(at + 4, uint32_t(payload.size() + 8));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  // The total is known only after the last element is appended, so the zeros reserved in the
  // header are filled in here.
  put32(4, uint32_t(out.size()));
  return out;
}

// Encodes a single-colour picture. The size must be one that BitmapContext::create accepts, since
// the context is used without a check.
std::vector<uint8_t> pngOf(int w, int h, gfx::Color c) {
  auto ctx = gfx::BitmapContext::create(w, h);
  ctx->clear(c);
  std::vector<uint8_t> png;
  gfx::encodePNG(*ctx->makeImage(), png);
  return png;
}

TEST(ImageIO, IcnsLargestIcon) {
  // The largest icon stands in the middle, so taking simply the first or the last element would
  // fail the width check below.
  auto file = icnsOf({{"ic07", pngOf(16, 16, {1, 0, 0, 1})},
                      {"ic08", pngOf(32, 32, {0, 0, 1, 1})},
                      {"icp4", pngOf(8, 8, {0, 1, 0, 1})}});
  auto img = gfx::loadImage(asBytes(file));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 32);
  EXPECT_EQ(img->pixel(3, 3), 0xFF0000FFu);

  // A classic 32-bit element (RLE 'is32' with its 's8mk' mask) decoded through libicns.
  std::vector<uint8_t> rle;
  for (int ch = 0; ch < 3; ++ch) {  // 256 pixels per channel in runs of 130 and 126
    uint8_t v = ch == 1 ? 200 : 10;
    // A control byte n of 0x80 or more repeats the next byte n - 125 times. 0x80 + 130 - 3 is 255,
    // the longest possible run of 130, and 0x80 + 126 - 3 is 251, a run of 126; together they fill
    // the 256 pixels of a 16 × 16 channel.
    rle.insert(rle.end(), {uint8_t(0x80 + 130 - 3), v, uint8_t(0x80 + 126 - 3), v});
  }
  std::vector<uint8_t> mask(256, 255);
  auto classic = gfx::loadImage(asBytes(icnsOf({{"is32", rle}, {"s8mk", mask}})));
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->width(), 16);
  // The channels come in the order red, green, blue: 10 is 0x0A, 200 is 0xC8, and the mask value
  // 255 gives the alpha 0xFF.
  EXPECT_EQ(classic->pixel(7, 7), 0xFF0AC80Au);
}

TEST(ImageIO, BadFilesGiveNull) {
  auto png = pngOf(4, 4, gfx::Color::white());
  // The signature (8 bytes) and the IHDR chunk (25) take 33 bytes, so the header survives and the
  // cut falls 7 bytes into what follows.
  std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + 40);
  std::vector<uint8_t> hugePng = png;
  // Offset 16 is the top byte of the big-endian width in IHDR, after the signature, chunk length
  // and chunk type. The width 4 turns into 0x7F000004, over two thousand million.
  hugePng[16] = 0x7F;  // width far beyond any sane picture
  // A little-endian TIFF header whose first directory offset is 0x7FFFFFFF, far past the end of
  // these 10 bytes.
  std::vector<uint8_t> tiffHeader = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
  auto icns = icnsOf({{"ic07", png}});
  std::vector<uint8_t> badElement = icns;
  // Byte 15 is the lowest byte of the first element's length: 8 bytes of file header, 4 of type,
  // then the big-endian length in bytes 12 to 15.
  badElement[15] = 0xF0;  // element longer than the file
  // The container is well formed here; it just holds no picture.
  std::vector<uint8_t> noIcons = icnsOf({{"TOC ", {0, 0, 0, 0}}});
  std::vector<uint8_t> garbage(300, 0xA5);
  std::string tiffPath = writeTiff();
  std::ifstream in(tiffPath, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> tiff((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint8_t> truncatedTiff(tiff.begin(), tiff.begin() + long(tiff.size() / 3));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"empty", {}},
               {"garbage", garbage},
               {"truncated png", truncatedPng},
               {"png with absurd size", hugePng},
               {"tiff header pointing nowhere", tiffHeader},
               {"truncated tiff", truncatedTiff},
               {"icns element past the end", badElement},
               {"icns without icons", noIcons}};
  for (const auto& c : cases) EXPECT_FALSE(gfx::loadImage(asBytes(c.bytes))) << c.what;
  EXPECT_FALSE(gfx::loadImage(std::string("/nonexistent/file.tif")));
}

// --- Pixels stay what the libraries' own readers and writers give ---

// A pseudo-random picture: opaque, or with every kind of alpha (0, 255 and in between).
cf::Ref<gfx::Image> noise(int w, int h, bool opaque, uint32_t seed) {
  // The pixels are written straight into the cairo surface, so it must be flushed before the first
  // write and marked dirty after the last, or cairo could work with stale contents.
  auto img = gfx::Image::create(w, h, opaque);
  cairo_surface_t* s = img->surface();
  cairo_surface_flush(s);
  uint8_t* base = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A linear congruential step; unsigned arithmetic wraps at 32 bits by definition, so the
      // sequence is the same on each platform.
      seed = seed * 1103515245u + 12345u;
      // Columns cycle through five cases: the first fully transparent, the second opaque, the
      // other three with alpha from the top byte of the seed.
      uint32_t a = opaque ? 255 : (x % 5 == 0 ? 0 : x % 5 == 1 ? 255 : (seed >> 24));
      // Premultiplies, because cairo's ARGB format requires that no colour exceeds its alpha. For
      // example, 200 at alpha 128 is stored as 200 × 128 / 255 = 100.
      auto c = [&](int shift) { return ((seed >> shift) & 0xFF) * a / 255; };
      reinterpret_cast<uint32_t*>(base + size_t(y) * cairo_image_surface_get_stride(s))[x] =
          (a << 24) | (c(16) << 16) | (c(8) << 8) | c(0);
    }
  cairo_surface_mark_dirty(s);
  return img;
}

// Write callback for cairo's PNG stream, which may deliver the file in several pieces; each is
// appended in turn. The closure must point to a std::vector<uint8_t>.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The size checks come first because the loops run over the size of a alone. A failed ASSERT
// leaves only this function, so the calling test carries on with its next case.
void expectSamePixels(const gfx::Image& a, const gfx::Image& b, const std::string& what) {
  ASSERT_EQ(a.width(), b.width()) << what;
  ASSERT_EQ(a.height(), b.height()) << what;
  // The increment sits behind &&, so it runs only for pixels that differ: all of them are counted,
  // but only the first three are printed.
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && differing++ < 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << a.pixel(x, y) << " vs "
                      << b.pixel(x, y);
  EXPECT_EQ(differing, 0) << what;
}

TEST(BitmapContext, TextAsTheFontConfigurationDrawsTheFamily) {
  // The face loaded from its file must draw what looking "DejaVu Sans" up through fontconfig
  // draws: same glyphs, hinting, antialiasing and advances.
  const std::string text = "Paper Preview: A4 \u2192 x 2 \u2026 W\u00e4g 0123";
  // The fractional size and the start at x = 2.5 bring in subpixel positions, and the text
  // contains characters outside ASCII, so rounding and UTF-8 decoding are compared as well.
  for (double size : {11.0, 12.5, 13.0})
    for (bool bold : {false, true}) {
      auto ours = gfx::BitmapContext::create(300, 24, gfx::BitmapContext::Format::RGB);
      auto toy = gfx::BitmapContext::create(300, 24, gfx::BitmapContext::Format::RGB);
      ours->clear(gfx::Color::white());
      toy->clear(gfx::Color::white());
      ours->drawText(text, {2.5, 17}, size, gfx::Color::black(), bold);
      // The reference is drawn on a context made the same way as ours, so a difference can come
      // only from how the font is chosen and the text drawn.
      cairo_t* cr = toy->cairo();
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, size);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, 2.5, 17);
      cairo_show_text(cr, text.c_str());
      cairo_text_extents_t e;
      cairo_text_extents(cr, text.c_str(), &e);
      std::string what = "size " + std::to_string(size) + (bold ? " bold" : "");
      // Compared exactly, without tolerance: textWidth must be the advance to the next pen
      // position, not the width of the ink.
      EXPECT_EQ(ours->textWidth(text, size, bold), e.x_advance) << what;
      expectSamePixels(*ours->makeImage(), *toy->makeImage(), what);
    }
}

TEST(ImageIO, PngReadsBackAsCairosOwnWriterWould) {
  auto opaqueARGB = gfx::Image::create(9, 4);  // transparent-capable, yet every pixel opaque
  {
    auto ctx = gfx::BitmapContext::create(9, 4);
    ctx->clear({0.2, 0.4, 0.6, 1});
    opaqueARGB = ctx->makeImage();
  }
  struct Case {
    const char* what;
    cf::Ref<gfx::Image> image;
  } cases[] = {{"RGB", noise(37, 11, true, 1)},
               {"RGBA with every alpha", noise(37, 11, false, 2)},
               {"RGBA all opaque", opaqueARGB},
               {"one pixel", noise(1, 1, false, 3)}};
  for (const auto& c : cases) {
    std::vector<uint8_t> ours, cairos;
    ASSERT_TRUE(gfx::encodePNG(*c.image, ours)) << c.what;
    cairo_surface_flush(c.image->surface());
    ASSERT_EQ(cairo_surface_write_to_png_stream(c.image->surface(), appendTo, &cairos), CAIRO_STATUS_SUCCESS);
    // Both files go through the same loader, so a difference points to the encoder. The encoded
    // bytes are not compared, as two valid writers may compress differently.
    auto a = gfx::loadImage(asBytes(ours)), b = gfx::loadImage(asBytes(cairos));
    ASSERT_TRUE(a && b) << c.what;
    EXPECT_EQ(a->isOpaque(), b->isOpaque()) << c.what;
    expectSamePixels(*a, *b, c.what);
  }
}

// The pixels libtiff's general RGBA reader gives for the file, as premultiplied ARGB; null when
// it gives none.
cf::Ref<gfx::Image> libtiffReference(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return nullptr;
  uint32_t w = 0, h = 0;
  char emsg[1024];
  cf::Ref<gfx::Image> img;
  if (TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) &&
      TIFFRGBAImageOK(t, emsg)) {
    std::vector<uint32_t> raster(size_t(w) * h);
    // The final 0 tells libtiff not to stop at the first read error, so a damaged file can still
    // yield a picture. The requested orientation makes the raster start at the top left.
    if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      img = gfx::Image::create(int32_t(w), int32_t(h));
      cairo_surface_t* s = img->surface();
      cairo_surface_flush(s);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          // libtiff packs red in the lowest byte, while cairo wants blue there, so the channels
          // are reordered: opaque red 0xFF0000FF becomes 0xFFFF0000.
          uint32_t p = raster[size_t(y) * w + x];
          reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                      size_t(y) * cairo_image_surface_get_stride(s))[x] =
              (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
        }
      cairo_surface_mark_dirty(s);
    }
  }
  TIFFClose(t);
  return img;
}

// One way of storing the pixels of a test file. The label what also becomes the file name, so it
// must differ between layouts. A layout with 4 samples names its extra sample, and one with 3 uses
// 0xFFFF.
struct TiffLayout {
  const char* what;
  uint16_t samples;
  uint16_t extra;  // EXTRASAMPLE_..., or 0xFFFF for none
  uint16_t compression;
  uint32_t rowsPerStrip;
  uint16_t orientation;
};

std::string writeTiffLayout(const TiffLayout& l, uint32_t w, uint32_t h) {
  std::string path = tempPath((std::string(l.what) + ".tif").c_str());
  for (char& c : path)
    if (c == ' ') c = '_';
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, l.orientation);
  TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
  // The predictor tag belongs to the LZW and deflate codecs, so libtiff knows it only after the
  // compression has been set.
  if (l.compression != COMPRESSION_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
  if (l.extra != 0xFFFF) {
    uint16_t extra[] = {l.extra};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  uint32_t seed = 7;
  std::vector<uint8_t> row(size_t(w) * l.samples);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Alpha cycles through 0, 255 and two pseudo-random columns. With 3 samples it is computed
      // but not stored.
      uint8_t a = x % 4 == 0 ? 0 : x % 4 == 1 ? 255 : uint8_t(seed >> 24);
      for (int c = 0; c < 3; ++c) {
        // The three colours take the lower seed bytes and leave the top one to alpha. Only
        // associated alpha is multiplied in, for example 90 at alpha 51 to 18; otherwise colours
        // stay as they are, even where alpha is 0.
        uint8_t v = uint8_t(seed >> (8 * c));
        // Associated alpha: colour never above alpha.
        row[x * l.samples + c] = l.samples == 4 && l.extra == EXTRASAMPLE_ASSOCALPHA ? uint8_t(v * a / 255) : v;
      }
      if (l.samples == 4) row[x * l.samples + 3] = a;
    }
    // Rows are stored in this order whatever the orientation tag says. With ORIENTATION_BOTLEFT
    // the first stored row is the bottom of the picture, and the reader has to flip it.
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  TIFFClose(t);
  return path;
}

TEST(ImageIO, TiffPixelsAsLibtiffsGeneralReaderGivesThem) {
  const TiffLayout layouts[] = {
      {"rgba associated deflate", 4, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_ADOBE_DEFLATE, 1000, ORIENTATION_TOPLEFT},
      {"rgba unassociated strips", 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, 3, ORIENTATION_TOPLEFT},
      {"rgb lzw strips", 3, 0xFFFF, COMPRESSION_LZW, 4, ORIENTATION_TOPLEFT},
      {"rgba unspecified extra", 4, EXTRASAMPLE_UNSPECIFIED, COMPRESSION_NONE, 2, ORIENTATION_TOPLEFT},
      {"rgba bottom up", 4, EXTRASAMPLE_ASSOCALPHA, COMPRESSION_NONE, 5, ORIENTATION_BOTLEFT},
  };
  for (const auto& l : layouts) {
    // With 10 rows the strip heights also cover uneven splits: 3 rows a strip gives four strips,
    // the last with a single row, while 1000 puts the whole picture into one.
    std::string path = writeTiffLayout(l, 13, 10);
    auto ours = gfx::loadImage(path), theirs = libtiffReference(path);
    ASSERT_TRUE(ours && theirs) << l.what;
    expectSamePixels(*ours, *theirs, l.what);

    // Cut short in its pixel data: whatever libtiff's reader makes of it, so do we.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() * 2 / 3));
    std::string cutPath = path + ".cut.tif";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the two readers open it.
    std::ofstream(cutPath, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), long(cut.size()));
    auto cutOurs = gfx::loadImage(cutPath), cutTheirs = libtiffReference(cutPath);
    // First both must agree on whether there is a picture at all; pixels are compared only when
    // both give one.
    EXPECT_EQ(bool(cutOurs), bool(cutTheirs)) << l.what << " cut short";
    if (cutOurs && cutTheirs) expectSamePixels(*cutOurs, *cutTheirs, std::string(l.what) + " cut short");
  }

  // Every preview layer the sample driver ships.
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::string(ZT_SOURCE_DIR) + "/driver/Library/Printers/ORBITA/71K-3/Pict/pv_tif")) {
    if (e.path().extension() != ".tif") continue;
    ++files;
    auto ours = gfx::loadImage(e.path().string()), theirs = libtiffReference(e.path().string());
    ASSERT_TRUE(ours && theirs) << e.path();
    expectSamePixels(*ours, *theirs, e.path().string());
  }
  // Keeps the loop from passing without having compared anything, for instance when the folder
  // holds no matching files.
  EXPECT_GT(files, 100);
}

TEST(ImageIO, CachedImageDecodedOnceWhileTheFileIsUnchanged) {
  std::string path = tempPath("cached.png");
  auto write = [&](gfx::Color c, int w) {
    std::vector<uint8_t> png = pngOf(w, 2, c);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  };
  write({1, 0, 0, 1}, 3);
  auto first = gfx::loadCachedImage(path);
  ASSERT_TRUE(first);
  // Compares addresses, not pixels: a second decode would give an equal picture in a different
  // object.
  EXPECT_EQ(gfx::loadCachedImage(path).get(), first.get());  // the same decoded picture

  // Rewritten (another size, then the same size with a later time): the new contents.
  write({0, 0, 1, 1}, 4);
  auto second = gfx::loadCachedImage(path);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width(), 4);
  write({0, 1, 0, 1}, 4);
  // The first entry leaves the access time alone; the second moves the modification time 10
  // seconds ahead. Two quick writes could otherwise carry the same timestamp, and with the width
  // unchanged the cache might have nothing to notice the change by.
  timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  auto third = gfx::loadCachedImage(path);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(first->pixel(0, 0), 0xFFFF0000u);  // a picture handed out earlier stays as it was

  std::filesystem::remove(path);
  // The path was cached a moment ago, so this shows that a remembered picture is not served once
  // its file is gone.
  EXPECT_FALSE(gfx::loadCachedImage(path));
  EXPECT_FALSE(gfx::loadCachedImage(std::filesystem::path(path).parent_path().string()));  // a folder
}

TEST(Image, SharedAsPlatformObject) {
  auto img = gfx::Image::create(3, 3);
  // Compiles only because Image converts to cf::Object. Its type id is just the general Other, so
  // cf::dyn has to recognise the concrete class by other means and return the same pointer.
  cf::Object* o = img.get();
  EXPECT_EQ(o->typeID(), cf::TypeID::Other);
  EXPECT_EQ(cf::dyn<gfx::Image>(o), img.get());
}

}  // namespace
