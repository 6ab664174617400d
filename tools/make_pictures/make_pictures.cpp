// make_pictures PICTDIR [ICONDIR]: draws the layer pictures of the sheet preview into PICTDIR
// (the driver's picture folder; the pictures land in PICTDIR/pv_tif/...) and the setting icons
// into ICONDIR/pv/..., the message icons "Hint" and "Warning" into ICONDIR (default: the Icons
// folder beside PICTDIR). Every layer shares one square canvas,
// since the preview stretches each layer over the whole view: the background, an upright ("V")
// or turned ("H") sheet, the printed pages on it, and the finishing marks around its edges.
// The device dialog's printer picture layers and the version logo go to PICTDIR/dv.
#include <tiffio.h>
// libicns's header has no C++ guards.
extern "C" {
#include <icns.h>
}

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image.h"

namespace {

// Side of the square layer canvas in pixels. The numbers in sheetRect are chosen for it, so the
// two must change together.
constexpr int kSize = 160;
// Counts the saved layer pictures for main's report; Canvas::save raises it.
int written = 0;

using gfx::Color;
using gfx::Rect;

// Both sheets are centred: 21 + 118 + 21 and 38 + 84 + 38 each make 160. The space around them
// holds marks drawn outside the edge. Any letter other than H gives the upright sheet.
Rect sheetRect(char s) { return s == 'H' ? Rect{21, 38, 118, 84} : Rect{38, 21, 84, 118}; }

// Columns run across the sheet and rows down it.
struct Grid {
  int cols, rows;
};

// How n pages are laid out on a sheet of direction s.
Grid gridFor(int n, char s) {
  // Two and six pages follow the sheet's long side, while the square grids ignore the direction. A
  // count without a case here falls back to a single cell, so a new entry in kPages may need one
  // too.
  switch (n) {
    case 2: return s == 'H' ? Grid{2, 1} : Grid{1, 2};
    case 4: return {2, 2};
    case 6: return s == 'H' ? Grid{3, 2} : Grid{2, 3};
    case 9: return {3, 3};
    case 16: return {4, 4};
    default: return {1, 1};
  }
}

// Splits the sheet, less a margin all round and the gaps between cells, into equal parts. For H
// with a 2 by 1 grid the width is (118 - 12 - 3) / 2 = 51.5 and the height 72, so the second cell
// starts at x = 21 + 6 + 51.5 + 3 = 81.5.
std::vector<Rect> cells(char s, Grid g, double margin = 6, double gap = 3) {
  Rect r = sheetRect(s);
  double w = (r.width - 2 * margin - gap * (g.cols - 1)) / g.cols;
  double h = (r.height - 2 * margin - gap * (g.rows - 1)) / g.rows;
  std::vector<Rect> out;
  // Row by row from the top left: index 0 is the first page and index 1 the second, which the
  // reversed layouts rely on.
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.cols; ++x) out.push_back({r.x + margin + x * (w + gap), r.y + margin + y * (h + gap), w, h});
  return out;
}

// Writes the canvas as an RGBA TIFF with associated (premultiplied) alpha, as cairo holds it.
bool writeTIFF(const gfx::Image& image, const std::string& path) {
  // TIFFOpen does not create folders, and the picture names contain them.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
  // Tells readers that the fourth sample is alpha already multiplied into the colours, so that
  // they do not multiply it in again.
  uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  // This tag takes a count ahead of the array.
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // Stores differences between neighbouring pixels, which deflate packs well on flat areas. The
  // tag belongs to the codec, so the compression has to be set first.
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // The whole picture is one strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  std::vector<uint8_t> row(w * 4);
  bool ok = true;
  // Stops at the first row that fails; the file is still closed below.
  for (uint32_t y = 0; y < h && ok; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t p = image.pixel(int32_t(x), int32_t(y));
      // A pixel is one number with alpha in the top byte, then red, green and blue. The file wants
      // R, G, B, A, so 0x80402010 becomes the bytes 40 20 10 80.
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

// One layer picture in the making. Each picture gets its own Canvas, so neither marks nor cairo
// settings such as dashes leak from one layer into another.
class Canvas {
 public:
  Canvas() : ctx_(gfx::BitmapContext::create(kSize, kSize)) {}
  cairo_t* cr() const { return ctx_->cairo(); }
  gfx::BitmapContext& ctx() { return *ctx_; }
  // The name is relative to pv_tif, may contain folders and has no extension. A failed write ends
  // the program with status 1, so callers have nothing to check, and only successful writes are
  // counted.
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
    // Round caps reach half the line width beyond both end points.
    cairo_set_line_cap(cr(), CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr(), x0, y0);
    cairo_line_to(cr(), x1, y1);
    cairo_stroke(cr());
  }
  // Relies on an empty current path, since cairo_arc would otherwise draw a line from the current
  // point to the circle. The closing stroke empties the path again, so circles can follow one
  // another.
  void circle(double x, double y, double radius, Color fill, Color edge) {
    cairo_arc(cr(), x, y, radius, 0, 2 * M_PI);
    cairo_set_source_rgba(cr(), fill.r, fill.g, fill.b, fill.a);
    // Keeps the path so that the edge is stroked along the same circle.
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
  // The shadow goes down first, 3 pixels right and down; the white sheet then covers all of it but
  // a strip along the right and bottom edges.
  c.ctx().fill({r.x + 3, r.y + 3, r.width, r.height}, Color::black(0.25));
  c.ctx().fill(r, Color::white());
  c.ctx().strokeRect(r, kEdge);
}

// One printed page: a heading, a picture and lines of text; reversed pages are upside down.
void drawPage(Canvas& c, Rect cell, bool color, bool reversed) {
  // Confines the half turn to this page; the next cell starts from the normal axes.
  cairo_save(c.cr());
  if (reversed) {
    // Turns about the cell's centre: the last translate acts on the points first, then the
    // rotation, then the first translate. The cell's top left corner lands on its bottom right, so
    // the page still fills the same cell.
    cairo_translate(c.cr(), cell.x + cell.width / 2, cell.y + cell.height / 2);
    cairo_rotate(c.cr(), M_PI);
    cairo_translate(c.cr(), -(cell.x + cell.width / 2), -(cell.y + cell.height / 2));
  }
  const Color heading = color ? Color{0.15, 0.35, 0.75, 1} : Color::gray(0.3);
  const Color picture = color ? Color{0.95, 0.55, 0.15, 1} : Color::gray(0.6);
  const Color text = Color::gray(0.7);
  // The floors of 1 matter for small cells. On an H sheet with 16 pages a cell is 15.75 high, so a
  // text line would be 0.945 and is raised to 1.
  double pad = std::max(1.0, cell.width * 0.08);
  double lh = std::max(1.0, cell.height * 0.06);
  c.ctx().fill({cell.x + pad, cell.y + pad, cell.width - 2 * pad, lh * 1.6}, heading);
  double y = cell.y + pad + lh * 2.6;
  c.ctx().fill({cell.x + pad, y, (cell.width - 2 * pad) * 0.45, cell.height * 0.3}, picture);
  // The step is at least 1.8 because lh is at least 1, so the loop always advances. It stops
  // before a line would touch the bottom padding.
  for (double ty = y; ty + lh < cell.y + cell.height - pad; ty += lh * 1.8) {
    // Lines level with the picture start at 55 percent of the inner width, leaving a tenth between
    // them and the picture, which takes 45. Lines below it use the full width.
    double x0 = ty < y + cell.height * 0.3 ? cell.x + pad + (cell.width - 2 * pad) * 0.55 : cell.x + pad;
    c.ctx().fill({x0, ty, cell.x + cell.width - pad - x0, lh}, text);
  }
  cairo_restore(c.cr());
}

// The sheet's edge for a side letter, as a line from (x0, y0) to (x1, y1), and the inward normal.
struct Edge {
  // The normal has length 1 and lies along one axis. Adding multiples of it moves into the sheet,
  // subtracting moves out, and std::abs of the other component tells which axis runs along the
  // edge.
  double x0, y0, x1, y1, nx, ny;
};
Edge edgeOf(char s, char side) {
  Rect r = sheetRect(s);
  // Canvas y grows downward, so the top edge's inward normal is (0, 1). Any letter other than L, R
  // and T means the bottom edge.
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
// The names become the ends of the file names. The last two entries use the same cells as "2up"
// and differ only in the page that is turned.
const PagesName kPages[] = {{"1up", 1, 0},  {"2up", 2, 0},  {"4up", 4, 0},   {"6up", 6, 0},
                            {"9up", 9, 0},  {"16up", 16, 0}, {"2upRR", 2, 1}, {"2up2R", 2, 2}};

// Draws the background once and then, for each sheet direction, every layer that depends on it.
// The blocks are independent and each ends in a save. File names are put together from the sheet
// letter, the layout or tile name and the side letter, so changing one of these tables renames
// pictures.
void make(const std::string& out) {
  {
    Canvas c;
    // Opaque over the whole canvas, unlike the layers meant to lie on top of it.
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
      // Shifted 4 pixels out over the binding edge: for T on an H sheet the top moves from 38 to
      // 34. The sheet is drawn afterwards, so only that strip of the page behind stays visible.
      b.ctx().fill({r.x - 4 * e.nx, r.y - 4 * e.ny, r.width, r.height}, Color::gray(0.92));
      b.ctx().strokeRect({r.x - 4 * e.nx, r.y - 4 * e.ny, r.width, r.height}, kEdge);
      drawSheet(b, s);
      // Drawn last, or the sheet would cover the inner half of the fold line.
      b.line(e.x0, e.y0, e.x1, e.y1, Color::gray(0.35), 2.5);
      b.save(out, std::string("Base/Base_Booklet_") + s + "_" + side);
    }
    for (bool color : {true, false}) {
      for (const PagesName& p : kPages) {
        // Only the pages are drawn; the sheet under them is the separate Base layer.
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
        // Only the inner divisions, as the sheet's edges bound the outer tiles. Three tiles on an
        // H sheet are parted at x = 21 + 118 / 3, about 60.3, and at about 99.7.
        double x = r.x + r.width * i / k, y = r.y + r.height * i / k;
        double dash[] = {3, 2};
        // The dash stays set on the poster's context alone, so the cut lines come out solid. Round
        // caps stretch each dash of 3 to 4 and shrink each gap of 2 to 1 at line width 1.
        cairo_set_dash(poster.cr(), dash, 2, 0);
        poster.line(x, r.y, x, r.y + r.height, {0.2, 0.45, 0.85, 1}, 1);
        poster.line(r.x, y, r.x + r.width, y, {0.2, 0.45, 0.85, 1}, 1);
        // Cut lines run 4 pixels past the sheet at both ends.
        cut.line(x, r.y - 4, x, r.y + r.height + 4, Color::black(), 1);
        cut.line(r.x - 4, y, r.x + r.width + 4, y, Color::black(), 1);
      }
      poster.save(out, std::string("Poster/Poster_") + s + "_" + tiles);
      // Shares its folder with the page frames below; endings such as "2x2" and "2up" keep the
      // names apart.
      cut.save(out, std::string("Borderline/Borderline1/Borderline1_") + s + "_" + tiles);
    }
    for (const PagesName& p : kPages) {
      // A turned page has the same frame as an upright one, so these layouts get no pictures of
      // their own.
      if (p.reversed) continue;
      Canvas single, twice;
      for (const Rect& cell : cells(s, gridFor(p.n, s))) {
        // The single frame runs 1 pixel outside the cell. The double one has a line on the cell's
        // edge and another 2 pixels outside it.
        single.ctx().strokeRect({cell.x - 1, cell.y - 1, cell.width + 2, cell.height + 2}, Color::black());
        twice.ctx().strokeRect({cell.x - 2, cell.y - 2, cell.width + 4, cell.height + 4}, Color::black());
        twice.ctx().strokeRect({cell.x, cell.y, cell.width, cell.height}, Color::black());
      }
      single.save(out, std::string("Borderline/Borderline1/Borderline1_") + s + "_" + p.name);
      twice.save(out, std::string("Borderline/Borderline2/Borderline2_") + s + "_" + p.name);
    }
    for (char side : kSides) {
      Edge e = edgeOf(s, side);
      // Middle of the edge; the marks below are placed from here along the edge and its normal.
      const double mx = (e.x0 + e.x1) / 2, my = (e.y0 + e.y1) / 2;
      const std::string sideName(1, side);
      {
        // Two-sided: a turning arrow just outside the binding edge.
        Canvas d;
        // Ten pixels outside the edge: for L on an H sheet the centre is (11, 80).
        double cx = mx - 10 * e.nx, cy = my - 10 * e.ny;
        // The angle pointing away from the sheet. The arc runs 2.2 radians to either side of it,
        // about 252 degrees in all, so its opening faces the sheet.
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
        // A strip 5 pixels deep just inside the edge. A rectangle starts at its top left, so for R
        // and B the depth is taken off first: R on an H sheet covers x from 134 to 139.
        Rect band = e.nx != 0 ? Rect{e.nx > 0 ? e.x0 : e.x0 - 5, e.y0, 5, e.y1 - e.y0}
                              : Rect{e.x0, e.ny > 0 ? e.y0 : e.y0 - 5, e.x1 - e.x0, 5};
        // Translucent, so the layers beneath still show.
        b.ctx().fill(band, {0.2, 0.4, 0.9, 0.45});
        b.save(out, std::string("Binding Position/Binding Position_") + s + "_" + sideName);
      }
      for (int holes : {0, 2, 3, 4}) {
        Canvas p;
        // Zero stands for the picture without a hole count in its name; it is drawn with two
        // holes, the same as the "2P_" one.
        int count = holes ? holes : 2;
        for (int i = 0; i < count; ++i) {
          // Spreads the holes evenly about the middle, 16 apart: two sit at -8 and 8, three at
          // -16, 0 and 16, four at -24, -8, 8 and 24.
          double t = (i - (count - 1) / 2.0) * 16;
          // Seven pixels into the sheet. On the L and R edges ny is 0, so t moves only y; on T and
          // B it moves only x.
          double x = mx + 7 * e.nx + t * std::abs(e.ny), y = my + 7 * e.ny + t * std::abs(e.nx);
          p.circle(x, y, 3, Color::gray(0.45), Color::gray(0.25));
        }
        std::string part = holes ? std::to_string(holes) + "P_" : "";
        p.save(out, std::string("Punch/Punch_") + s + "_" + part + sideName);
      }
      {
        Canvas st;
        // Fractions of the edge's length, so the staples spread with it: on an edge of 84 they sit
        // about 18.5 either side of the middle.
        for (double t : {-0.22, 0.22}) {
          double len = std::hypot(e.x1 - e.x0, e.y1 - e.y0);
          double cx = mx + 6 * e.nx + t * len * std::abs(e.ny), cy = my + 6 * e.ny + t * len * std::abs(e.nx);
          // Half a staple, laid along the edge.
          double dx = 5 * std::abs(e.ny), dy = 5 * std::abs(e.nx);
          st.line(cx - dx, cy - dy, cx + dx, cy + dy, Color::gray(0.2), 2.5);
        }
        st.save(out, std::string("Staple/Staple_") + s + "_2_" + sideName);
      }
    }
    // Corner staples depend on the sheet alone, so they are drawn outside the loop over the sides.
    Rect r = sheetRect(s);
    Canvas left, right;
    // A slanted staple across the top left corner, on an H sheet from (26, 51) to (34, 43); the
    // right one mirrors it.
    left.line(r.x + 5, r.y + 13, r.x + 13, r.y + 5, Color::gray(0.2), 2.5);
    right.line(r.x + r.width - 13, r.y + 5, r.x + r.width - 5, r.y + 13, Color::gray(0.2), 2.5);
    left.save(out, std::string("Staple/Staple_") + s + "_1_L");
    right.save(out, std::string("Staple/Staple_") + s + "_1_R");
  }
}


// --- Setting icons: small drawings on a 48-pixel canvas, written as ICNS families (32 and 48
// pixels) into ICONDIR/pv/<folder><name>.icns. An icon that says "off" is crossed out in red.

enum class Glyph { Layout, Printer, Pages, Fold, Overlay, Quality, Person, Account, Shield };
// A small mark in a disc at the lower right of the glyph. Disk and PrinterDisk share one drawing.
enum class Badge { None, Lock, Disk, PrinterDisk, Clock, Check, Key, Stamp, Stars, Hide };

// One row of the icon table, turned into a picture by drawIcon. What text and variant mean depends
// on the glyph, and glyphs that use neither ignore them. Rows may leave out trailing fields and
// get the defaults.
struct IconSpec {
  std::string path;  // below pv/, without ".icns"
  Glyph glyph;
  std::string text;  // a short label or the layout's page order
  bool off = false;
  int variant = 0;   // glyph-specific
  Badge badge = Badge::None;
};

// The drawing functions use fixed coordinates for this size; icnsImage scales the finished picture
// down for the 32-pixel version.
constexpr int kIcon = 48;
const Color kInk{0.2, 0.25, 0.35, 1};
const Color kAccent{0.15, 0.45, 0.85, 1};

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Only builds the path; the caller fills and strokes it. The arcs run clockwise from the top right
// corner and cairo joins them with the straight sides. The radius should not exceed half the
// shorter side.
void roundRect(cairo_t* cr, Rect r, double radius) {
  // Keeps the first arc from being joined to a point left by earlier drawing.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.x + r.width - radius, r.y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.x + r.width - radius, r.y + r.height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.x + radius, r.y + r.height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void paper(gfx::BitmapContext& c, Rect r) {
  c.fill(r, Color::white());
  c.strokeRect(r, kInk, 1.5);
}

// Centres across only; the vertical value is the baseline, so callers add a few pixels to the
// middle of their box.
void centredText(gfx::BitmapContext& c, const std::string& t, double cx, double baseline, double size, Color col,
                 bool bold = true) {
  // Measured with the same size and weight as it is drawn, or the text would sit off centre.
  c.drawText(t, {cx - c.textWidth(t, size, bold) / 2, baseline}, size, col, bold);
}

// Page cells numbered in the order the pages are laid out: text holds one digit per cell,
// row by row; a landscape sheet when variant is 1.
void drawLayout(gfx::BitmapContext& c, const IconSpec& s) {
  const bool wide = s.variant == 1;
  Rect sheet = wide ? Rect{4, 10, 40, 28} : Rect{10, 4, 28, 40};
  paper(c, sheet);
  const int count = int(s.text.size());
  // Four digits make two rows of two, while two digits follow the sheet's long side. rows is a
  // whole division, so text must hold two or four digits.
  int cols = count == 2 ? (wide ? 2 : 1) : 2, rows = count / cols;
  // For two pages the icon's own path decides: "TtoB" stacks them, "toR" and "toL" put them side
  // by side. Renaming such an icon can therefore change its drawing.
  if (count == 2 && s.path.find("TtoB") != std::string::npos) cols = 1, rows = 2;
  if (count == 2 && s.path.find("toR") != std::string::npos) cols = 2, rows = 1;
  if (count == 2 && s.path.find("toL") != std::string::npos) cols = 2, rows = 1;
  // Leaves 3 pixels inside the sheet's edge: stacked pages on the upright sheet get 22 by 17 each,
  // less a pixel on every side.
  const double w = (sheet.width - 6) / cols, h = (sheet.height - 6) / rows;
  for (int i = 0; i < count; ++i) {
    // The remainder gives the column and the whole division the row, so digit 2 of "1324" starts
    // the second row.
    Rect cell{sheet.x + 3 + (i % cols) * w + 1, sheet.y + 3 + (i / cols) * h + 1, w - 2, h - 2};
    c.fill(cell, {0.85, 0.9, 1, 1});
    centredText(c, std::string(1, s.text[size_t(i)]), cell.x + cell.width / 2, cell.y + cell.height / 2 + 4, 11,
                kAccent);
  }
}

void drawPrinter(gfx::BitmapContext& c) {
  cairo_t* cr = c.cairo();
  // Painted from back to front: the case hides the foot of the upper sheet, and the lower sheet
  // lies over the case.
  paper(c, {15, 4, 18, 14});
  roundRect(cr, {5, 16, 38, 18}, 3);
  setColor(cr, {0.75, 0.78, 0.83, 1});
  cairo_fill_preserve(cr);
  setColor(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  paper(c, {13, 30, 22, 14});
}

// Called after the glyph, since the white disc must cover what lies beneath the mark.
void drawBadge(gfx::BitmapContext& c, Badge b) {
  cairo_t* cr = c.cairo();
  const double x = 34, y = 34;  // the badge's centre, bottom right
  // Returns before the disc, so an icon without a badge keeps its corner.
  if (b == Badge::None) return;
  cairo_arc(cr, x, y, 11, 0, 2 * M_PI);
  setColor(cr, Color::white());
  cairo_fill_preserve(cr);
  setColor(cr, kAccent);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Pen width for the stroked marks; the disc's outline above was thinner.
  cairo_set_line_width(cr, 2);
  switch (b) {
    case Badge::Lock:
      c.fill({x - 5, y - 1, 10, 7}, kAccent);
      // With y pointing down, angles from pi to 2 pi are the upper half: the shackle over the
      // lock's body.
      cairo_arc(cr, x, y - 2, 3.5, M_PI, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case Badge::Disk:
    case Badge::PrinterDisk:
      // The flattened circle is the disk's top. The scale is undone before the stroke, so the line
      // keeps an even width while the path stays flat.
      cairo_save(cr);
      cairo_translate(cr, x, y - 4);
      cairo_scale(cr, 1, 0.4);
      cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_stroke(cr);
      cairo_move_to(cr, x - 6, y - 4);
      cairo_line_to(cr, x - 6, y + 5);
      cairo_move_to(cr, x + 6, y - 4);
      cairo_line_to(cr, x + 6, y + 5);
      cairo_stroke(cr);
      cairo_save(cr);
      cairo_translate(cr, x, y + 5);
      cairo_scale(cr, 1, 0.4);
      // Only the lower half of the bottom rim, as the upper half would be hidden behind the
      // cylinder.
      cairo_arc(cr, 0, 0, 6, 0, M_PI);
      cairo_restore(cr);
      cairo_stroke(cr);
      break;
    case Badge::Clock:
      cairo_arc(cr, x, y, 7, 0, 2 * M_PI);
      // Starts a new piece of the path, or the hands would be joined to the rim.
      cairo_move_to(cr, x, y - 5);
      cairo_line_to(cr, x, y);
      cairo_line_to(cr, x + 4, y + 2);
      cairo_stroke(cr);
      break;
    case Badge::Check:
      cairo_move_to(cr, x - 6, y);
      cairo_line_to(cr, x - 2, y + 5);
      cairo_line_to(cr, x + 6, y - 5);
      cairo_stroke(cr);
      break;
    case Badge::Key:
      cairo_arc(cr, x - 3, y, 3.5, 0, 2 * M_PI);
      // The ring ends at its right-most point, x - 3 + 3.5, exactly where the shaft begins.
      cairo_move_to(cr, x + 0.5, y);
      cairo_line_to(cr, x + 7, y);
      cairo_line_to(cr, x + 7, y + 3);
      cairo_stroke(cr);
      break;
    case Badge::Stamp:
      c.fill({x - 2, y - 7, 4, 7}, kAccent);
      c.fill({x - 6, y, 12, 3}, kAccent);
      c.fill({x - 7, y + 4, 14, 2}, kAccent);
      break;
    case Badge::Stars: centredText(c, "***", x, y + 6, 11, kAccent); break;
    case Badge::Hide:
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1, 0.55);
      cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_stroke(cr);
      cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    // Already handled by the early return.
    case Badge::None: break;
  }
}

// Two pages on one sheet: "A" and "B", or "A" twice for repeats; a lower-case letter is turned
// upside down. variant 1 puts them side by side on a wide sheet.
void drawPages(gfx::BitmapContext& c, const IconSpec& s) {
  const bool wide = s.variant == 1;
  Rect sheet = wide ? Rect{4, 10, 40, 28} : Rect{10, 4, 28, 40};
  paper(c, sheet);
  // Reads two letters, so text must hold at least two.
  for (int i = 0; i < 2; ++i) {
    // Cells are 16.5 long and 17.5 apart: within the 40-pixel side they cover 3 to 19.5 and 20.5
    // to 37, with equal margins at both ends.
    Rect cell = wide ? Rect{sheet.x + 3 + i * 17.5, sheet.y + 3, 16.5, sheet.height - 6}
                     : Rect{sheet.x + 3, sheet.y + 3 + i * 17.5, sheet.width - 6, 16.5};
    c.fill(cell, {0.85, 0.9, 1, 1});
    char letter = s.text[size_t(i)];
    // The cast matters because islower and toupper are not defined for negative char values.
    bool reversed = std::islower(static_cast<unsigned char>(letter));
    std::string t(1, char(std::toupper(static_cast<unsigned char>(letter))));
    cairo_save(c.cairo());
    double cx = cell.x + cell.width / 2, cy = cell.y + cell.height / 2;
    // The half turn is about the cell's centre, so the baseline offset below turns with it and the
    // letter stays in the middle.
    if (reversed) {
      cairo_translate(c.cairo(), cx, cy);
      cairo_rotate(c.cairo(), M_PI);
      cairo_translate(c.cairo(), -cx, -cy);
    }
    centredText(c, t, cx, cy + 5, 13, reversed ? Color{0.85, 0.35, 0.1, 1} : kAccent);
    cairo_restore(c.cairo());
  }
}

// Finishing: 1 centre staples, 2 Z fold, 3 centre staples and fold, 4 half fold, 5 letter fold.
void drawFold(gfx::BitmapContext& c, const IconSpec& s) {
  cairo_t* cr = c.cairo();
  // Fills a closed outline in white and then strokes it. Panels drawn later cover earlier ones, so
  // the order of the calls decides which lies in front.
  auto poly = [&](std::initializer_list<gfx::Point> pts) {
    bool first = true;
    for (auto p : pts) {
      if (first) cairo_move_to(cr, p.x, p.y);
      else cairo_line_to(cr, p.x, p.y);
      first = false;
    }
    cairo_close_path(cr);
    setColor(cr, Color::white());
    cairo_fill_preserve(cr);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  };
  auto staples = [&]() {
    // Two staples centred on x = 24, the line where the halves meet.
    for (double y : {15.0, 33.0}) c.fill({22.5, y - 3, 3, 6}, Color::gray(0.2));
  };
  switch (s.variant) {
    case 1:
      paper(c, {6, 8, 36, 32});
      cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
      cairo_move_to(cr, 24, 8);
      cairo_line_to(cr, 24, 40);
      cairo_stroke(cr);
      staples();
      break;
    case 2:
      // Three panels sharing the edges at x = 18 and x = 30; their tops alternate between 14 and 8
      // to suggest the zigzag.
      poly({{6, 14}, {18, 8}, {18, 36}, {6, 42}});
      poly({{18, 8}, {30, 14}, {30, 42}, {18, 36}});
      poly({{30, 14}, {42, 8}, {42, 36}, {30, 42}});
      break;
    case 3:
      // Mirrored halves meeting at x = 24, with the staples drawn last so they lie on the crease.
      poly({{24, 10}, {40, 4}, {40, 38}, {24, 44}});
      poly({{24, 10}, {8, 4}, {8, 38}, {24, 44}});
      staples();
      break;
    case 4:
      poly({{24, 10}, {40, 4}, {40, 38}, {24, 44}});
      // The left half is narrower than the right one, which sets this apart from variant 3 besides
      // the missing staples.
      poly({{24, 10}, {12, 8}, {12, 42}, {24, 44}});
      break;
    // Variant 5, and also whatever other number a table row might hold.
    default:
      poly({{8, 10}, {20, 6}, {20, 40}, {8, 44}});
      poly({{20, 6}, {40, 6}, {40, 40}, {20, 40}});
      // Drawn last and starting at x = 28, so this flap covers much of the middle panel.
      poly({{28, 10}, {40, 6}, {40, 40}, {28, 44}});
      break;
  }
}

void drawOverlay(gfx::BitmapContext& c, const IconSpec& s) {
  paper(c, {10, 4, 28, 40});
  if (s.variant == 1) {
    cairo_save(c.cairo());
    // Moves the origin to the middle of the icon so that the text can be centred on 0. With y
    // pointing down, the negative angle makes it climb to the right.
    cairo_translate(c.cairo(), 24, 24);
    cairo_rotate(c.cairo(), -M_PI / 4);
    centredText(c, "WM", 0, 5, 13, {0.15, 0.45, 0.85, 0.45});
    cairo_restore(c.cairo());
  } else {
    c.strokeRect({13, 7, 22, 8}, kAccent, 1.5);
    c.strokeRect({13, 18, 22, 22}, kAccent, 1.5);
    for (double y : {24.0, 29.0, 34.0}) c.fill({15, y, 18, 1.5}, {0.15, 0.45, 0.85, 0.7});
  }
}

// Three dots in colour (variant 0) or grey (variant 1) over the original's type.
void drawQuality(gfx::BitmapContext& c, const IconSpec& s) {
  cairo_t* cr = c.cairo();
  const Color colour[] = {{0.9, 0.2, 0.2, 1}, {0.2, 0.7, 0.3, 1}, {0.2, 0.4, 0.9, 1}};
  const Color grey[] = {Color::gray(0.2), Color::gray(0.5), Color::gray(0.75)};
  for (int i = 0; i < 3; ++i) {
    // The centres are 12 apart and the radius is 7, so neighbouring dots overlap by 2 pixels and
    // the later one lies on top.
    cairo_arc(cr, 12 + i * 12, 14, 7, 0, 2 * M_PI);
    setColor(cr, s.variant == 1 ? grey[i] : colour[i]);
    cairo_fill(cr);
  }
  // Longer labels get smaller type: "Auto" is drawn at 12, "Custom" at 10.
  centredText(c, s.text, 24, 40, s.text.size() > 4 ? 10 : 12, kInk);
}

void drawPerson(gfx::BitmapContext& c) {
  cairo_t* cr = c.cairo();
  setColor(cr, kInk);
  cairo_arc(cr, 20, 14, 7, 0, 2 * M_PI);
  cairo_fill(cr);
  // The upper half of a circle makes the shoulders; the fill closes it straight along y = 40.
  cairo_arc(cr, 20, 40, 14, M_PI, 2 * M_PI);
  cairo_fill(cr);
}

void drawAccount(gfx::BitmapContext& c) {
  cairo_t* cr = c.cairo();
  roundRect(cr, {4, 10, 40, 28}, 3);
  setColor(cr, {0.93, 0.95, 1, 1});
  cairo_fill_preserve(cr);
  setColor(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Bars grow from a common foot at y = 32: the heights are 4.5, 9, 13.5 and 18, so the tops rise
  // from 27.5 to 14.
  for (int i = 0; i < 4; ++i) c.fill({10.0 + i * 8, 32 - (i + 1) * 4.5, 5, (i + 1) * 4.5}, kAccent);
}

void drawShield(gfx::BitmapContext& c) {
  cairo_t* cr = c.cairo();
  cairo_move_to(cr, 24, 4);
  cairo_line_to(cr, 40, 10);
  // The two curves mirror each other about x = 24 and meet in the tip at the bottom.
  cairo_curve_to(cr, 40, 28, 34, 38, 24, 44);
  cairo_curve_to(cr, 14, 38, 8, 28, 8, 10);
  cairo_close_path(cr);
  setColor(cr, {0.85, 0.9, 1, 1});
  cairo_fill_preserve(cr);
  setColor(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Strokes the same diagonal twice: the wider white line leaves 0.75 pixels showing on each side of
// the red, which sets it off from the drawing. The line passes about 14 pixels from the badge's
// centre, beyond its radius of 11.
void crossOut(gfx::BitmapContext& c) {
  cairo_t* cr = c.cairo();
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, Color::white());
  cairo_move_to(cr, 6, 42);
  cairo_line_to(cr, 42, 6);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2.5);
  setColor(cr, {0.85, 0.1, 0.1, 1});
  cairo_move_to(cr, 6, 42);
  cairo_line_to(cr, 42, 6);
  cairo_stroke(cr);
}

// Layers the glyph, then the badge, then the red line; the order matters because each is painted
// over what is there.
cf::Ref<gfx::Image> drawIcon(const IconSpec& s) {
  auto ctx = gfx::BitmapContext::create(kIcon, kIcon);
  gfx::BitmapContext& c = *ctx;
  switch (s.glyph) {
    case Glyph::Layout: drawLayout(c, s); break;
    case Glyph::Printer: drawPrinter(c); break;
    case Glyph::Pages: drawPages(c, s); break;
    case Glyph::Fold: drawFold(c, s); break;
    case Glyph::Overlay: drawOverlay(c, s); break;
    case Glyph::Quality: drawQuality(c, s); break;
    case Glyph::Person: drawPerson(c); break;
    case Glyph::Account: drawAccount(c); break;
    case Glyph::Shield: drawShield(c); break;
  }
  drawBadge(c, s.badge);
  if (s.off) crossOut(c);
  return c.makeImage();
}

// The image scaled to size x size, as straight RGBA bytes for libicns.
icns_image_t icnsImage(const gfx::Image& image, int size) {
  auto ctx = gfx::BitmapContext::create(size, size);
  // At 32 this shrinks the drawing; at 48 it keeps its size.
  ctx->drawImage(image, ctx->bounds());
  cf::Ref<gfx::Image> scaled = ctx->makeImage();
  icns_image_t out{};
  // Allocates the pixel buffer. The result owns it, and the caller releases it with
  // icns_free_image, as addSize does.
  icns_init_image(uint32_t(size), uint32_t(size), 4, 8, &out);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t p = scaled->pixel(x, y);
      uint8_t a = uint8_t(p >> 24);
      // Undoes the premultiplied alpha with rounding: with a = 128, a stored 64 gives (64 * 255 +
      // 64) / 128 = 128. Fully transparent pixels become 0, which avoids dividing by zero, and the
      // minimum keeps the result within a byte.
      auto un = [a](uint32_t v) { return a ? uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)) : uint8_t(0); };
      uint8_t* px = out.imageData + (size_t(y) * size + x) * 4;
      px[0] = un((p >> 16) & 0xFF), px[1] = un((p >> 8) & 0xFF), px[2] = un(p & 0xFF), px[3] = a;
    }
  return out;
}

// Highest byte first whatever the machine's own order, as ICNS expects: 48 is written as 00 00 00
// 30 in hex.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

void putElement(std::vector<uint8_t>& out, icns_type_t type, const uint8_t* data, size_t size) {
  put32(out, type);
  // The length counts the 8 bytes of type and length too, so a 48-pixel mask of 2304 bytes is
  // entered as 2312.
  put32(out, uint32_t(size + 8));
  out.insert(out.end(), data, data + size);
}

// One size as a run-length coded 24-bit element and its 8-bit mask.
bool addSize(std::vector<uint8_t>& out, const gfx::Image& image, int size, icns_type_t data, icns_type_t mask) {
  icns_image_t im = icnsImage(image, size);
  icns_size_t rleSize = 0;
  icns_byte_t* rle = nullptr;
  // Counts as done only if the call reports success and also hands back a buffer.
  bool ok = icns_encode_rle24_data(icns_size_t(im.imageDataSize), im.imageData, &rleSize, &rle) == 0 && rle;
  if (ok) {
    putElement(out, data, rle, rleSize);
    std::vector<uint8_t> alpha(size_t(size) * size);
    // The alpha is every fourth byte of the RGBA data; the mask is stored uncoded, one byte per
    // pixel.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = im.imageData[i * 4 + 3];
    putElement(out, mask, alpha.data(), alpha.size());
  }
  // Both buffers are released on success and failure alike; freeing a null rle does nothing.
  std::free(rle);
  icns_free_image(&im);
  return ok;
}

bool writeICNS(const gfx::Image& image, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<uint8_t> out;
  put32(out, ICNS_FAMILY_TYPE);
  // Holds the place of the total length, which is known only once both sizes are encoded.
  put32(out, 0);
  // Encoding finishes before the file is opened, so a failure here leaves an existing icon
  // untouched.
  if (!addSize(out, image, 32, ICNS_32x32_32BIT_DATA, ICNS_32x32_8BIT_MASK) ||
      !addSize(out, image, 48, ICNS_48x48_32BIT_DATA, ICNS_48x48_8BIT_MASK))
    return false;
  const uint32_t total = uint32_t(out.size());
  // Fills in the total at bytes 4 to 7, highest byte first. It covers the whole file, including
  // this 8-byte header.
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(total >> (24 - 8 * i));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  // The stream remembers a failed open as well as a failed write.
  return bool(file);
}

// The table behind every icon under pv/. To add an icon, add a row; drawIcon and makeIcons need a
// change only for a new kind of drawing.
std::vector<IconSpec> iconSpecs() {
  std::vector<IconSpec> v;
  // Page layouts: the page order, row by row, on an upright or ("H_") landscape sheet.
  v.push_back({"Layout/PageLayout_LtoR", Glyph::Layout, "12", false, 1});
  // The digits are listed from left to right, so "21" puts page 1 on the right.
  v.push_back({"Layout/PageLayout_RtoL", Glyph::Layout, "21", false, 1});
  v.push_back({"Layout/PageLayout_TtoB", Glyph::Layout, "12", false, 0});
  // Orders are read row by row: "1324" gives 1 3 over 2 4, so the pages run down the left column
  // first. "3142" gives 3 1 over 4 2, running down from the upper right.
  const struct {
    const char* name;
    const char* order;
  } dirs[] = {{"SidewaysfromUpperLeft", "1234"},
              {"SidewaysfromUpperRight", "2143"},
              {"DownwardfromUpperLeft", "1324"},
              {"DownwardfromUpperRight", "3142"}};
  for (const auto& d : dirs) {
    v.push_back({std::string("Layout/PageLayout_") + d.name, Glyph::Layout, d.order, false, 0});
    // The same order again on the wide sheet.
    v.push_back({std::string("Layout/PageLayout_H_") + d.name, Glyph::Layout, d.order, false, 1});
  }
  const struct {
    const char* name;
    Badge badge;
  } jobs[] = {{"print", Badge::None},      {"Secure", Badge::Lock}, {"HDD", Badge::Disk},
              {"p_HDD", Badge::PrinterDisk}, {"Temporary", Badge::Clock}, {"Proof", Badge::Check},
              {"AuthPrint", Badge::Key}};
  for (const auto& j : jobs)
    v.push_back({std::string("JobManage/Jobmanagement_") + j.name, Glyph::Printer, "", false, 0, j.badge});
  // 2-in-1: side by side (H) or one above the other; a lower-case letter is the turned page.
  const struct {
    const char* name;
    const char* pages;
    int wide;
  } combos[] = {{"Combination_H_2in1", "AB", 1},
                {"Combination_H_2Repeat", "AA", 1},
                {"Combination_H_2RepeatReversalL", "aA", 1},
                {"Combination_H_2RepeatReversalR", "Aa", 1},
                {"Combination_2in1", "AB", 0},
                {"Combination_2Repeat", "AA", 0},
                {"Combination_2RepeatReversalU", "aA", 0},
                {"Combination_2RepeatReversalD", "Aa", 0}};
  for (const auto& k : combos) v.push_back({std::string("Combination/") + k.name, Glyph::Pages, k.pages, false, k.wide});
  // The numbers select the cases in drawFold.
  const struct {
    const char* name;
    int variant;
  } folds[] = {{"CenterStaple", 1}, {"Z_Fold", 2}, {"CenterStapleandFold", 3}, {"Half_Fold", 4}, {"LetterFoldIn", 5}};
  for (const auto& f : folds) v.push_back({std::string("Fold/") + f.name, Glyph::Fold, "", false, f.variant});
  v.push_back({"Overlay/Watermark_transparent_on", Glyph::Overlay, "", false, 1});
  v.push_back({"Overlay/Overlay_on", Glyph::Overlay, "", false, 0});
  const char* types[] = {"Auto", "CAD", "Custom", "DTP", "Photo", "Presen", "Text", "Web"};
  // The mono flag picks both the file name's prefix and the variant, 1 being the grey dots. The
  // type name serves as label and as the end of the file name.
  for (int mono = 0; mono < 2; ++mono)
    for (const char* t : types)
      v.push_back({std::string("ImageQuality/") + (mono ? "Mono_" : "Color_") + t, Glyph::Quality, t, false, mono});
  v.push_back({"Authentication/Authentication_on", Glyph::Person, "", false, 0, Badge::Key});
  // Same drawing as its "on" partner, with the red line added.
  v.push_back({"Authentication/Authentication_off", Glyph::Person, "", true, 0, Badge::Key});
  v.push_back({"AccountTrack/Account_on", Glyph::Account, ""});
  v.push_back({"AccountTrack/Account_off", Glyph::Account, "", true});
  // Several of these names share a drawing, such as this one and CP2_Guard; they remain separate
  // files because each name is written on its own.
  v.push_back({"CopyProtect/CP_on_HIDE_off", Glyph::Shield, "", false, 0, Badge::Check});
  v.push_back({"CopyProtect/CP_on_HIDE_on", Glyph::Shield, "", false, 0, Badge::Hide});
  v.push_back({"CopyProtect/CP2_Guard", Glyph::Shield, "", false, 0, Badge::Check});
  v.push_back({"CopyProtect/CP2_Password", Glyph::Shield, "", false, 0, Badge::Stars});
  v.push_back({"CopyProtect/CP2_Protect", Glyph::Shield, "", false, 0, Badge::Lock});
  v.push_back({"CopyProtect/CP2_Stamp", Glyph::Shield, "", false, 0, Badge::Stamp});
  v.push_back({"CopyProtect/CP_off", Glyph::Shield, "", true});
  v.push_back({"CopyProtect/CP2_Off", Glyph::Shield, "", true});
  return v;
}

// The message icons of hints and of the device dialogs, ICONDIR/Hint.icns and ICONDIR/Warning.icns:
// a blue disc with an "i", an amber triangle with a "!".
cf::Ref<gfx::Image> drawHint() {
  auto ctx = gfx::BitmapContext::create(kIcon, kIcon);
  cairo_t* cr = ctx->cairo();
  // Radius 21 leaves 3 pixels at the border, enough for the outline that straddles the circle.
  cairo_arc(cr, kIcon / 2.0, kIcon / 2.0, kIcon / 2.0 - 3, 0, 2 * M_PI);
  setColor(cr, kAccent);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  setColor(cr, {0.08, 0.3, 0.65, 1});
  cairo_stroke(cr);
  cairo_arc(cr, kIcon / 2.0, 14, 3.2, 0, 2 * M_PI);
  setColor(cr, Color::white());
  cairo_fill(cr);
  // The stem, centred below the dot.
  ctx->fill({kIcon / 2.0 - 3, 20, 6, 17}, Color::white());
  return ctx->makeImage();
}

cf::Ref<gfx::Image> drawWarning() {
  auto ctx = gfx::BitmapContext::create(kIcon, kIcon);
  cairo_t* cr = ctx->cairo();
  cairo_move_to(cr, kIcon / 2.0, 4);
  cairo_line_to(cr, kIcon - 3, kIcon - 5);
  cairo_line_to(cr, 3, kIcon - 5);
  cairo_close_path(cr);
  setColor(cr, {0.98, 0.75, 0.1, 1});
  cairo_fill_preserve(cr);
  // Rounds the outline's corners. It affects only the stroke, so it just has to come before that.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2);
  setColor(cr, {0.6, 0.4, 0.0, 1});
  cairo_stroke(cr);
  const Color ink{0.15, 0.12, 0.05, 1};
  ctx->fill({kIcon / 2.0 - 2.5, 16, 5, 15}, ink);
  cairo_arc(cr, kIcon / 2.0, 36.5, 3, 0, 2 * M_PI);
  setColor(cr, ink);
  cairo_fill(cr);
  return ctx->makeImage();
}

// Writes the message icons straight into iconDir and the setting icons under pv/, and returns how
// many were written. The first failure ends the program, so a returned count covers the full set.
int makeIcons(const std::string& iconDir) {
  int count = 0;
  const struct {
    const char* name;
    cf::Ref<gfx::Image> (*draw)();
  } messages[] = {{"Hint", drawHint}, {"Warning", drawWarning}};
  for (const auto& m : messages) {
    cf::Ref<gfx::Image> image = m.draw();
    // The null test comes first because the image is dereferenced in the same condition.
    if (!image || !writeICNS(*image, iconDir + "/" + m.name + ".icns")) {
      std::fprintf(stderr, "make_pictures: cannot write icon %s\n", m.name);
      std::exit(1);
    }
    ++count;
  }
  for (const IconSpec& s : iconSpecs()) {
    cf::Ref<gfx::Image> image = drawIcon(s);
    if (!image || !writeICNS(*image, iconDir + "/pv/" + s.path + ".icns")) {
      std::fprintf(stderr, "make_pictures: cannot write icon %s\n", s.path.c_str());
      std::exit(1);
    }
    ++count;
  }
  return count;
}

// ---- the device picture (PICTDIR/dv) and the version logo (PICTDIR/dv/ver)
//
// The device dialog stretches every layer over its picture, so all layers share one 4:3 canvas
// and each unit is drawn where it sits on the machine: the body in the middle, the paper feed
// unit under it, the large-capacity tray on its right, the finisher on its left with the punch
// unit where the paper enters it, the fold unit in the body's front and the output trays where
// the sheets come out.

constexpr int kDeviceWidth = 240, kDeviceHeight = 180;
// Kept apart from the layer count because main reports the two separately; the logo is included.
int deviceWritten = 0;

const Color kCase{0.93, 0.93, 0.91, 1};
const Color kPanel{0.78, 0.8, 0.84, 1};
const Color kShadow{0.45, 0.47, 0.52, 1};

// The basic housing from which the machine's units are built; unlike the sheet icons it has
// rounded corners.
void unitBox(gfx::BitmapContext& c, Rect r, Color fill = kCase) {
  cairo_t* cr = c.cairo();
  roundRect(cr, r, 3);
  setColor(cr, fill);
  cairo_fill_preserve(cr);
  setColor(cr, kShadow);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// A paper drawer: its front with a handle.
void drawer(gfx::BitmapContext& c, Rect r) {
  c.strokeRect(r, kShadow, 1);
  // The handle is 16 by 3 and centred on the front, whatever the drawer's size.
  c.fill({r.x + r.width / 2 - 8, r.y + r.height / 2 - 1.5, 16, 3}, kShadow);
}

// An output tray sticking out from x0 to x1 at height y, with a sheet on it.
void outTray(gfx::BitmapContext& c, double x0, double x1, double y, Color accent = kAccent) {
  cairo_t* cr = c.cairo();
  // Trays may point either way, so the sheet's rectangle is taken from the smaller x: from 30 to 6
  // gives a left end of 6 and a width of 24.
  const double l = std::min(x0, x1), w = std::fabs(x1 - x0);
  c.fill({l + 2, y - 5, w - 4, 3}, Color::white());
  c.strokeRect({l + 2, y - 5, w - 4, 3}, kShadow, 0.8);
  setColor(cr, accent);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y);
  cairo_line_to(cr, x1, y - 3);
  cairo_stroke(cr);
}

using DeviceDraw = void (*)(gfx::BitmapContext&);

// Sets the frame of reference for the other layers: the engine spans x 82 to 182 and y 46 to 132.
// Moving it means moving the units that dock to it.
void drawBody(gfx::BitmapContext& c) {
  unitBox(c, {86, 18, 92, 12}, kPanel);          // document feeder
  unitBox(c, {82, 30, 100, 16});                 // scanner
  c.fill({150, 33, 26, 8}, {0.25, 0.3, 0.4, 1});  // control panel
  unitBox(c, {82, 46, 100, 86});                 // print engine
  c.fill({88, 50, 88, 18}, {0.84, 0.85, 0.87, 1});  // output space under the scanner
  drawer(c, {88, 96, 88, 14});
  drawer(c, {88, 112, 88, 14});
  c.fill({84, 132, 96, 4}, kShadow);              // plinth
}

void drawPaperFeedUnit(gfx::BitmapContext& c) {
  // As wide as the engine and set at the same x, so the two line up.
  unitBox(c, {82, 134, 100, 38});
  drawer(c, {88, 138, 88, 14});
  drawer(c, {88, 155, 88, 14});
}

void drawLct(gfx::BitmapContext& c) {
  // Starts at x = 182, the engine's right side, and ends at y = 172, level with the paper feed
  // unit.
  unitBox(c, {182, 96, 44, 76});
  c.fill({188, 104, 32, 20}, Color::white());
  c.strokeRect({188, 104, 32, 20}, kShadow, 0.8);
  c.fill({200, 140, 8, 3}, kShadow);
}

void finisherCase(gfx::BitmapContext& c, Rect r) {
  unitBox(c, r);
  // A framed panel inset from the case, shared by both standing finishers.
  c.strokeRect({r.x + 5, r.y + 8, r.width - 10, 24}, kShadow, 0.8);
}

void drawFinisherInner(gfx::BitmapContext& c) {
  // Lies within the output space that drawBody leaves between y = 50 and y = 68.
  unitBox(c, {100, 52, 64, 12}, kPanel);
  c.fill({106, 57, 16, 2}, kShadow);  // stapler head
}

// 30 + 52 = 82, so the case meets the engine's left side.
void drawFinisherStaple(gfx::BitmapContext& c) { finisherCase(c, {30, 40, 52, 132}); }

void drawFinisherBooklet(gfx::BitmapContext& c) {
  // Wider than the staple version, but 24 + 58 is again 82: the extra width goes to the left.
  finisherCase(c, {24, 40, 58, 132});
  c.strokeRect({30, 120, 46, 40}, kShadow, 0.8);  // saddle stitcher
  // A thin line across the middle of the box above, at y = 140.
  c.fill({30, 139.6, 46, 0.8}, kShadow);
}

void drawPunchUnit(gfx::BitmapContext& c) {
  // Straddles x = 82, the seam between finisher and engine, with both holes on that line.
  unitBox(c, {76, 52, 12, 16}, kPanel);
  for (double y : {56.0, 62.0}) {
    cairo_arc(c.cairo(), 82, y, 1.5, 0, 2 * M_PI);
    setColor(c.cairo(), kShadow);
    cairo_fill(c.cairo());
  }
}

void drawFoldUnit(gfx::BitmapContext& c) {
  // Fits between the output space, which ends at y = 68, and the first drawer at y = 96.
  unitBox(c, {88, 70, 36, 22}, kPanel);
  cairo_t* cr = c.cairo();
  setColor(cr, kAccent);
  cairo_set_line_width(cr, 1.5);
  // One continuous stroke in the shape of a Z.
  cairo_move_to(cr, 96, 75);
  cairo_line_to(cr, 116, 75);
  cairo_line_to(cr, 96, 86);
  cairo_line_to(cr, 116, 86);
  cairo_stroke(cr);
}

void drawOutInner(gfx::BitmapContext& c) { outTray(c, 110, 170, 66); }
// Begins at x = 30, the left side of the staple finisher's case.
void drawOutShift(gfx::BitmapContext& c) { outTray(c, 30, 6, 80); }
void drawOutProof(gfx::BitmapContext& c) { outTray(c, 40, 20, 44, {0.2, 0.6, 0.35, 1}); }
// Begins at x = 24, the left side of the wider booklet case; its own colour tells it from the
// other trays.
void drawOutBooklet(gfx::BitmapContext& c) { outTray(c, 24, 4, 150, {0.85, 0.5, 0.1, 1}); }
void drawOutFold(gfx::BitmapContext& c) { outTray(c, 30, 10, 110, {0.6, 0.3, 0.75, 1}); }

void drawLogo(gfx::BitmapContext& c) {
  cairo_t* cr = c.cairo();
  cairo_save(cr);
  cairo_translate(cr, 40, 40);
  // Flattens the circle to a ring of 28 by 12.6. The scale is undone before the stroke so that the
  // line stays evenly thick.
  cairo_scale(cr, 1, 0.45);
  cairo_arc(cr, 0, 0, 28, 0, 2 * M_PI);
  cairo_restore(cr);
  setColor(cr, kAccent);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_arc(cr, 40, 40, 10, 0, 2 * M_PI);
  setColor(cr, kInk);
  cairo_fill(cr);
  c.drawText("ORBITA", {78, 50}, 28, kInk, true);
}

// Gives the draw function a new canvas of the given size and writes it as PNG. Like Canvas::save
// it creates the folders, ends the program on failure and counts successes.
void saveDevicePicture(const std::string& path, DeviceDraw draw, int width, int height) {
  auto ctx = gfx::BitmapContext::create(width, height);
  draw(*ctx);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (!gfx::writePNG(*ctx->makeImage(), path)) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  ++deviceWritten;
}

// The names the "PrinterInfo"/"Main" rules of the customisation file give the layers.
void makeDevicePictures(const std::string& pictDir) {
  // Pairs each file name with its drawing; a new layer needs a function and a row here.
  const struct {
    const char* name;
    DeviceDraw draw;
  } layers[] = {
      {"body.png", drawBody},
      {"paper_feed_unit.png", drawPaperFeedUnit},
      {"lct.png", drawLct},
      {"finisher_inner.png", drawFinisherInner},
      {"finisher_staple.png", drawFinisherStaple},
      {"finisher_booklet.png", drawFinisherBooklet},
      {"punch_unit.png", drawPunchUnit},
      {"fold_unit.png", drawFoldUnit},
      {"out_inner.png", drawOutInner},
      {"out_shift.png", drawOutShift},
      {"out_proof.png", drawOutProof},
      {"out_booklet.png", drawOutBooklet},
      {"out_fold.png", drawOutFold},
  };
  for (const auto& l : layers) saveDevicePicture(pictDir + "/dv/" + l.name, l.draw, kDeviceWidth, kDeviceHeight);
  // Not a layer of the machine, so it has its own size and folder.
  saveDevicePicture(pictDir + "/dv/ver/logo.png", drawLogo, 220, 80);
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong number of arguments ends with status 2 before anything is written; failed writes end
  // with 1.
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_pictures PICTDIR [ICONDIR]\n");
    return 2;
  }
  // Each stage ends the program itself on a failed write, so the line after it is printed only
  // when its pictures are all there.
  make(argv[1]);
  std::printf("make_pictures: %d pictures in %s/pv_tif\n", written, argv[1]);
  makeDevicePictures(argv[1]);
  std::printf("make_pictures: %d device pictures in %s/dv\n", deviceWritten, argv[1]);
  // The path goes through PICTDIR and back up, which needs that folder to exist; make has created
  // it by now.
  const std::string icons = argc == 3 ? argv[2] : std::string(argv[1]) + "/../Icons";
  // The icons are drawn while the arguments are evaluated, so they are on disk before this line
  // appears.
  std::printf("make_pictures: %d icons in %s and %s/pv\n", makeIcons(icons), icons.c_str(), icons.c_str());
  return 0;
}
