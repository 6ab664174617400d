// ztpde preview: the composed sheet pictures stay as they were drawn before the picture code was
// made faster (reference pictures in fixtures/preview, one per settings file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/image.h"
#include "run_tool.h"

namespace {

// Largest difference of one colour channel between the two pictures; -1 when sizes differ.
int largestDifference(const gfx::Image& a, const gfx::Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF)));
  return most;
}

TEST(PreviewCommand, PicturesMatchTheReferences) {
  const std::string fixtures = std::string(ZT_TEST_DIR) + "/fixtures/preview/";
  const std::string root = std::string(ZT_SOURCE_DIR) + "/driver";
  char tmpl[] = "/tmp/zt-preview-XXXXXX";
  const std::string out = mkdtemp(tmpl);
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"finishing", ""},                       // duplex, binding, two holes, one staple, two copies
      {"booklet", "--size 300x200"},           // booklet base, grey print, not square
      {"poster", "--orientation 2"},           // landscape poster with its cut lines, three holes
      {"nup", ""},                             // four pages per sheet, borders, top binding, two staples
  };
  for (const auto& c : cases) {
    const std::string png = out + "/" + c.name + ".png";
    zttest::ToolResult r = zttest::runTool("preview --root '" + root + "' --settings '" + fixtures + c.name +
                                           ".plist' " + c.options + " '" + png + "'");
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out;
    auto now = gfx::loadImage(png), before = gfx::loadImage(fixtures + c.name + ".png");
    ASSERT_TRUE(now && before) << c.name;
    // A step of rounding either way, no more.
    EXPECT_LE(largestDifference(*now, *before), 2) << c.name;
    EXPECT_GE(largestDifference(*now, *before), 0) << c.name << ": size changed";
  }
  std::filesystem::remove_all(out);
}

}  // namespace
