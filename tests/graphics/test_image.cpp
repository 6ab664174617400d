#include "graphics/image.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::span<const uint8_t> asBytes(const std::vector<uint8_t>& v) { return {v.data(), v.size()}; }

cf::Ref<gfx::Image> quadrants() {
  // Red, green / blue, half-transparent white.
  auto ctx = gfx::BitmapContext::create(2, 2);
  ctx->fill({0, 0, 1, 1}, {1, 0, 0, 1});
  ctx->fill({1, 0, 1, 1}, {0, 1, 0, 1});
  ctx->fill({0, 1, 1, 1}, {0, 0, 1, 1});
  ctx->fill({1, 1, 1, 1}, gfx::Color::white(0.5));
  return ctx->makeImage();
}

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
  EXPECT_NEAR(int(p & 0xFF), 77, 1);  // 30 % white over black

  auto rgba = gfx::BitmapContext::create(4, 4);
  EXPECT_EQ(rgba->makeImage()->pixel(0, 0), 0u);  // transparent
  rgba->fill({0, 0, 2, 4}, {0, 0, 1, 0.5});
  auto img = rgba->makeImage();
  EXPECT_EQ(img->pixel(0, 0) >> 24, 0x80u);
  EXPECT_NEAR(int(img->pixel(0, 0) & 0xFF), 0x80, 1);  // premultiplied blue
  EXPECT_EQ(img->pixel(3, 0), 0u);
  EXPECT_EQ(img->pixel(-1, 0), 0u);  // outside answers 0
  EXPECT_EQ(img->pixel(4, 0), 0u);

  EXPECT_FALSE(gfx::BitmapContext::create(0, 10));
  EXPECT_FALSE(gfx::BitmapContext::create(100000, 100000));
  EXPECT_FALSE(gfx::Image::create(-1, 3));
}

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
  ctx->drawImage(*src, {10, 10, 20, 20});
  auto out = ctx->makeImage();
  EXPECT_EQ(out->pixel(5, 5), 0xFF000000u);  // outside the rectangle untouched
  EXPECT_EQ(out->pixel(35, 35), 0xFF000000u);
  EXPECT_EQ(out->pixel(11, 11), 0xFFFF0000u);  // corners keep their colour
  EXPECT_EQ(out->pixel(28, 11), 0xFF00FF00u);
  EXPECT_EQ(out->pixel(11, 28), 0xFF0000FFu);
  EXPECT_NEAR(int(out->pixel(28, 28) & 0xFF), 0x80, 2);  // half white over black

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
    uint32_t w = page == 0 ? 3 : 5, h = 2;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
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
  EXPECT_EQ(img->pixel(2, 1), 0x80008000u);
}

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
  put32(4, uint32_t(out.size()));
  return out;
}

std::vector<uint8_t> pngOf(int w, int h, gfx::Color c) {
  auto ctx = gfx::BitmapContext::create(w, h);
  ctx->clear(c);
  std::vector<uint8_t> png;
  gfx::encodePNG(*ctx->makeImage(), png);
  return png;
}

TEST(ImageIO, IcnsLargestIcon) {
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
    rle.insert(rle.end(), {uint8_t(0x80 + 130 - 3), v, uint8_t(0x80 + 126 - 3), v});
  }
  std::vector<uint8_t> mask(256, 255);
  auto classic = gfx::loadImage(asBytes(icnsOf({{"is32", rle}, {"s8mk", mask}})));
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->width(), 16);
  EXPECT_EQ(classic->pixel(7, 7), 0xFF0AC80Au);
}

TEST(ImageIO, BadFilesGiveNull) {
  auto png = pngOf(4, 4, gfx::Color::white());
  std::vector<uint8_t> truncatedPng(png.begin(), png.begin() + 40);
  std::vector<uint8_t> hugePng = png;
  hugePng[16] = 0x7F;  // width far beyond any sane picture
  std::vector<uint8_t> tiffHeader = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
  auto icns = icnsOf({{"ic07", png}});
  std::vector<uint8_t> badElement = icns;
  badElement[15] = 0xF0;  // element longer than the file
  std::vector<uint8_t> noIcons = icnsOf({{"TOC ", {0, 0, 0, 0}}});
  std::vector<uint8_t> garbage(300, 0xA5);
  std::string tiffPath = writeTiff();
  std::ifstream in(tiffPath, std::ios::binary);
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

TEST(Image, SharedAsPlatformObject) {
  auto img = gfx::Image::create(3, 3);
  cf::Object* o = img.get();
  EXPECT_EQ(o->typeID(), cf::TypeID::Other);
  EXPECT_EQ(cf::dyn<gfx::Image>(o), img.get());
}

}  // namespace
