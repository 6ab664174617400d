// make_pictures OUTDIR: draws the layer pictures of the sheet preview into OUTDIR (the driver's
// picture folder; the pictures land in OUTDIR/pv_tif/...). Every layer shares one square canvas,
// since the preview stretches each layer over the whole view: the background, an upright ("V")
// or turned ("H") sheet, the printed pages on it, and the finishing marks around its edges.
#include <tiffio.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image.h"

namespace {

constexpr int kSize = 160;
int written = 0;

using gfx::Color;
using gfx::Rect;

Rect sheetRect(char s) { return s == 'H' ? Rect{21, 38, 118, 84} : Rect{38, 21, 84, 118}; }

struct Grid {
  int cols, rows;
};

// How n pages are laid out on a sheet of direction s.
Grid gridFor(int n, char s) {
  switch (n) {
    case 2: return s == 'H' ? Grid{2, 1} : Grid{1, 2};
    case 4: return {2, 2};
    case 6: return s == 'H' ? Grid{3, 2} : Grid{2, 3};
    case 9: return {3, 3};
    case 16: return {4, 4};
    default: return {1, 1};
  }
}

std::vector<Rect> cells(char s, Grid g, double margin = 6, double gap = 3) {
  Rect r = sheetRect(s);
  double w = (r.width - 2 * margin - gap * (g.cols - 1)) / g.cols;
  double h = (r.height - 2 * margin - gap * (g.rows - 1)) / g.rows;
  std::vector<Rect> out;
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.cols; ++x) out.push_back({r.x + margin + x * (w + gap), r.y + margin + y * (h + gap), w, h});
  return out;
}

// Writes the canvas as an RGBA TIFF with associated (premultiplied) alpha, as cairo holds it.
bool writeTIFF(const gfx::Image& image, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
  uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  std::vector<uint8_t> row(w * 4);
  bool ok = true;
  for (uint32_t y = 0; y < h && ok; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t p = image.pixel(int32_t(x), int32_t(y));
      row[x * 4 + 0] = uint8_t(p >> 16);
      row[x * 4 + 1] = uint8_t(p >> 8);
      row[x * 4 + 2] = uint8_t(p);
      row[x * 4 + 3] = uint8_t(p >> 24);
    }
    ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

class Canvas {
 public:
  Canvas() : ctx_(gfx::BitmapContext::create(kSize, kSize)) {}
  cairo_t* cr() const { return ctx_->cairo(); }
  gfx::BitmapContext& ctx() { return *ctx_; }
  void save(const std::string& out, const std::string& name) {
    if (!writeTIFF(*ctx_->makeImage(), out + "/pv_tif/" + name + ".tif")) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", name.c_str());
      std::exit(1);
    }
    ++written;
  }
  void line(double x0, double y0, double x1, double y1, Color c, double width) {
    cairo_set_source_rgba(cr(), c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr(), width);
    cairo_set_line_cap(cr(), CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr(), x0, y0);
    cairo_line_to(cr(), x1, y1);
    cairo_stroke(cr());
  }
  void circle(double x, double y, double radius, Color fill, Color edge) {
    cairo_arc(cr(), x, y, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr(), fill.r, fill.g, fill.b, fill.a);
    cairo_fill_preserve(cr());
    cairo_set_source_rgba(cr(), edge.r, edge.g, edge.b, edge.a);
    cairo_set_line_width(cr(), 1);
    cairo_stroke(cr());
  }

 private:
  std::unique_ptr<gfx::BitmapContext> ctx_;
};

const Color kEdge = Color::gray(0.55);

void drawSheet(Canvas& c, char s) {
  Rect r = sheetRect(s);
  c.ctx().fill({r.x + 3, r.y + 3, r.width, r.height}, Color::black(0.25));
  c.ctx().fill(r, Color::white());
  c.ctx().strokeRect(r, kEdge);
}

// One printed page: a heading, a picture and lines of text; reversed pages are upside down.
void drawPage(Canvas& c, Rect cell, bool color, bool reversed) {
  cairo_save(c.cr());
  if (reversed) {
    cairo_translate(c.cr(), cell.x + cell.width / 2, cell.y + cell.height / 2);
    cairo_rotate(c.cr(), M_PI);
    cairo_translate(c.cr(), -(cell.x + cell.width / 2), -(cell.y + cell.height / 2));
  }
  const Color heading = color ? Color{0.15, 0.35, 0.75, 1} : Color::gray(0.3);
  const Color picture = color ? Color{0.95, 0.55, 0.15, 1} : Color::gray(0.6);
  const Color text = Color::gray(0.7);
  double pad = std::max(1.0, cell.width * 0.08);
  double lh = std::max(1.0, cell.height * 0.06);
  c.ctx().fill({cell.x + pad, cell.y + pad, cell.width - 2 * pad, lh * 1.6}, heading);
  double y = cell.y + pad + lh * 2.6;
  c.ctx().fill({cell.x + pad, y, (cell.width - 2 * pad) * 0.45, cell.height * 0.3}, picture);
  for (double ty = y; ty + lh < cell.y + cell.height - pad; ty += lh * 1.8) {
    double x0 = ty < y + cell.height * 0.3 ? cell.x + pad + (cell.width - 2 * pad) * 0.55 : cell.x + pad;
    c.ctx().fill({x0, ty, cell.x + cell.width - pad - x0, lh}, text);
  }
  cairo_restore(c.cr());
}

// The sheet's edge for a side letter, as a line from (x0, y0) to (x1, y1), and the inward normal.
struct Edge {
  double x0, y0, x1, y1, nx, ny;
};
Edge edgeOf(char s, char side) {
  Rect r = sheetRect(s);
  switch (side) {
    case 'L': return {r.x, r.y, r.x, r.y + r.height, 1, 0};
    case 'R': return {r.x + r.width, r.y, r.x + r.width, r.y + r.height, -1, 0};
    case 'T': return {r.x, r.y, r.x + r.width, r.y, 0, 1};
    default: return {r.x, r.y + r.height, r.x + r.width, r.y + r.height, 0, -1};
  }
}

const char* const kSheets[] = {"H", "V"};
const char kSides[] = {'L', 'R', 'T', 'B'};

struct PagesName {
  const char* name;
  int n;
  int reversed;  // 0 none, 1 the second page, 2 the first page
};
const PagesName kPages[] = {{"1up", 1, 0},  {"2up", 2, 0},  {"4up", 4, 0},   {"6up", 6, 0},
                            {"9up", 9, 0},  {"16up", 16, 0}, {"2upRR", 2, 1}, {"2up2R", 2, 2}};

void make(const std::string& out) {
  {
    Canvas c;
    c.ctx().clear({0.86, 0.89, 0.93, 1});
    c.save(out, "Background/Background");
  }
  for (const char* sh : kSheets) {
    char s = *sh;
    Canvas c;
    drawSheet(c, s);
    c.save(out, std::string("Base/Base_") + s);
    // Booklets: a page fanned out behind the sheet and the fold along the binding edge.
    for (char side : std::string(s == 'H' ? "TB" : "RL")) {
      Canvas b;
      Edge e = edgeOf(s, side);
      Rect r = sheetRect(s);
      b.ctx().fill({r.x - 4 * e.nx, r.y - 4 * e.ny, r.width, r.height}, Color::gray(0.92));
      b.ctx().strokeRect({r.x - 4 * e.nx, r.y - 4 * e.ny, r.width, r.height}, kEdge);
      drawSheet(b, s);
      b.line(e.x0, e.y0, e.x1, e.y1, Color::gray(0.35), 2.5);
      b.save(out, std::string("Base/Base_Booklet_") + s + "_" + side);
    }
    for (bool color : {true, false}) {
      for (const PagesName& p : kPages) {
        Canvas c2;
        auto cs = cells(s, gridFor(p.n, s));
        for (size_t i = 0; i < cs.size(); ++i)
          drawPage(c2, cs[i], color, (p.reversed == 1 && i == 1) || (p.reversed == 2 && i == 0));
        c2.save(out, std::string("print/") + (color ? "Color/" : "Mono/") + s + "_" + p.name);
      }
    }
    for (int k : {2, 3, 4}) {
      std::string tiles = std::to_string(k) + "x" + std::to_string(k);
      Rect r = sheetRect(s);
      Canvas poster, cut;
      for (int i = 1; i < k; ++i) {
        double x = r.x + r.width * i / k, y = r.y + r.height * i / k;
        double dash[] = {3, 2};
        cairo_set_dash(poster.cr(), dash, 2, 0);
        poster.line(x, r.y, x, r.y + r.height, {0.2, 0.45, 0.85, 1}, 1);
        poster.line(r.x, y, r.x + r.width, y, {0.2, 0.45, 0.85, 1}, 1);
        cut.line(x, r.y - 4, x, r.y + r.height + 4, Color::black(), 1);
        cut.line(r.x - 4, y, r.x + r.width + 4, y, Color::black(), 1);
      }
      poster.save(out, std::string("Poster/Poster_") + s + "_" + tiles);
      cut.save(out, std::string("Borderline/Borderline1/Borderline1_") + s + "_" + tiles);
    }
    for (const PagesName& p : kPages) {
      if (p.reversed) continue;
      Canvas single, twice;
      for (const Rect& cell : cells(s, gridFor(p.n, s))) {
        single.ctx().strokeRect({cell.x - 1, cell.y - 1, cell.width + 2, cell.height + 2}, Color::black());
        twice.ctx().strokeRect({cell.x - 2, cell.y - 2, cell.width + 4, cell.height + 4}, Color::black());
        twice.ctx().strokeRect({cell.x, cell.y, cell.width, cell.height}, Color::black());
      }
      single.save(out, std::string("Borderline/Borderline1/Borderline1_") + s + "_" + p.name);
      twice.save(out, std::string("Borderline/Borderline2/Borderline2_") + s + "_" + p.name);
    }
    for (char side : kSides) {
      Edge e = edgeOf(s, side);
      const double mx = (e.x0 + e.x1) / 2, my = (e.y0 + e.y1) / 2;
      const std::string sideName(1, side);
      {
        // Two-sided: a turning arrow just outside the binding edge.
        Canvas d;
        double cx = mx - 10 * e.nx, cy = my - 10 * e.ny;
        double a0 = std::atan2(-e.ny, -e.nx);
        cairo_set_source_rgba(d.cr(), 0.1, 0.6, 0.3, 1);
        cairo_set_line_width(d.cr(), 2.5);
        cairo_arc(d.cr(), cx, cy, 8, a0 - 2.2, a0 + 2.2);
        cairo_stroke(d.cr());
        double ax = cx + 8 * std::cos(a0 + 2.2), ay = cy + 8 * std::sin(a0 + 2.2);
        cairo_move_to(d.cr(), ax + 4 * std::cos(a0 + 0.6), ay + 4 * std::sin(a0 + 0.6));
        cairo_line_to(d.cr(), ax + 4 * std::cos(a0 + 3.7), ay + 4 * std::sin(a0 + 3.7));
        cairo_line_to(d.cr(), ax + 4.5 * std::cos(a0 + 2.2 + M_PI / 2), ay + 4.5 * std::sin(a0 + 2.2 + M_PI / 2));
        cairo_close_path(d.cr());
        cairo_fill(d.cr());
        d.save(out, std::string("Duplex/Duplex_") + s + "_" + sideName);
      }
      {
        Canvas b;
        Rect band = e.nx != 0 ? Rect{e.nx > 0 ? e.x0 : e.x0 - 5, e.y0, 5, e.y1 - e.y0}
                              : Rect{e.x0, e.ny > 0 ? e.y0 : e.y0 - 5, e.x1 - e.x0, 5};
        b.ctx().fill(band, {0.2, 0.4, 0.9, 0.45});
        b.save(out, std::string("Binding Position/Binding Position_") + s + "_" + sideName);
      }
      for (int holes : {0, 2, 3, 4}) {
        Canvas p;
        int count = holes ? holes : 2;
        for (int i = 0; i < count; ++i) {
          double t = (i - (count - 1) / 2.0) * 16;
          double x = mx + 7 * e.nx + t * std::abs(e.ny), y = my + 7 * e.ny + t * std::abs(e.nx);
          p.circle(x, y, 3, Color::gray(0.45), Color::gray(0.25));
        }
        std::string part = holes ? std::to_string(holes) + "P_" : "";
        p.save(out, std::string("Punch/Punch_") + s + "_" + part + sideName);
      }
      {
        Canvas st;
        for (double t : {-0.22, 0.22}) {
          double len = std::hypot(e.x1 - e.x0, e.y1 - e.y0);
          double cx = mx + 6 * e.nx + t * len * std::abs(e.ny), cy = my + 6 * e.ny + t * len * std::abs(e.nx);
          double dx = 5 * std::abs(e.ny), dy = 5 * std::abs(e.nx);
          st.line(cx - dx, cy - dy, cx + dx, cy + dy, Color::gray(0.2), 2.5);
        }
        st.save(out, std::string("Staple/Staple_") + s + "_2_" + sideName);
      }
    }
    Rect r = sheetRect(s);
    Canvas left, right;
    left.line(r.x + 5, r.y + 13, r.x + 13, r.y + 5, Color::gray(0.2), 2.5);
    right.line(r.x + r.width - 13, r.y + 5, r.x + r.width - 5, r.y + 13, Color::gray(0.2), 2.5);
    left.save(out, std::string("Staple/Staple_") + s + "_1_L");
    right.save(out, std::string("Staple/Staple_") + s + "_1_R");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures OUTDIR\n");
    return 2;
  }
  make(argv[1]);
  std::printf("make_pictures: %d pictures in %s/pv_tif\n", written, argv[1]);
  return 0;
}
