/*
 * Paints view trees and windows through a cairo context and turns the result into images and PNG
 * files. The image functions create a bitmap of the rounded-up size, put a Painter on its context
 * and walk the views from parent to child, each in its own translated and clipped space. Measuring
 * and drawing select fonts the same way, so fitted and wrapped lines match what is painted. The
 * measuring functions run the same Painter code on a one-pixel surface and need no window.
 */
#include "ui/render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sys/system.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/table_view.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace ui {

static void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void Painter::save() { cairo_save(cr_); }
void Painter::restore() { cairo_restore(cr_); }
void Painter::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void Painter::clip(Rect r) {
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  // cairo intersects the new clip with the current one, so a clip can only shrink. To widen it
  // again, call restore() for a save() made before it.
  cairo_clip(cr_);
}

void Painter::fillRect(Rect r, Color c) {
  // cairo would fill a rectangle of negative size as well, so such sizes are stopped here.
  if (r.width <= 0 || r.height <= 0) return;
  setColor(cr_, c);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_fill(cr_);
}

void Painter::strokeRect(Rect r, Color c, double w) {
  setColor(cr_, c);
  cairo_set_line_width(cr_, w);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_stroke(cr_);
}

static void roundedPath(cairo_t* cr, Rect r, double rad) {
  // Half the shorter side is the limit, or the corner arcs would overlap: a 20 by 10 rectangle
  // asked for radius 8 gets 5.
  rad = std::min({rad, r.width / 2, r.height / 2});
  // cairo_show_text leaves a current point behind the last glyph, and cairo_arc would draw a line
  // from it to the arc. A new sub-path prevents that.
  cairo_new_sub_path(cr);
  // With y growing downwards the angles run clockwise: top right, bottom right, bottom left, top
  // left. cairo joins each arc to the next with the straight edge between them.
  cairo_arc(cr, r.x + r.width - rad, r.y + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr, r.x + r.width - rad, r.y + r.height - rad, rad, 0, M_PI / 2);
  cairo_arc(cr, r.x + rad, r.y + r.height - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr, r.x + rad, r.y + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Painter::fillRoundedRect(Rect r, double rad, Color c) {
  if (r.width <= 0 || r.height <= 0) return;
  setColor(cr_, c);
  roundedPath(cr_, r, rad);
  cairo_fill(cr_);
}

void Painter::strokeRoundedRect(Rect r, double rad, Color c, double w) {
  if (r.width <= 0 || r.height <= 0) return;
  setColor(cr_, c);
  cairo_set_line_width(cr_, w);
  // The half-unit inset keeps a line of width 1 inside the rectangle, on whole pixels. A line of
  // width 2 reaches half a unit outside, which a clip to the same rectangle cuts off.
  roundedPath(cr_, {r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1}, rad);
  cairo_stroke(cr_);
}

void Painter::fillCircle(Point p, double rad, Color c) {
  setColor(cr_, c);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, p.x, p.y, rad, 0, 2 * M_PI);
  cairo_fill(cr_);
}

void Painter::strokeCircle(Point p, double rad, Color c, double w) {
  setColor(cr_, c);
  cairo_set_line_width(cr_, w);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, p.x, p.y, rad, 0, 2 * M_PI);
  cairo_stroke(cr_);
}

void Painter::line(Point a, Point b, Color c, double w) {
  setColor(cr_, c);
  cairo_set_line_width(cr_, w);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  cairo_stroke(cr_);
}

// Every family falls back to the bundled sans face, loaded once for the process.
static void selectFont(cairo_t* cr, const Font& f) {
  // A size of 0 or less, of 500 or more, or NaN is replaced by 13.
  gfx::selectSansFont(cr, f.size > 0 && f.size < 500 ? f.size : 13, f.bold);
}

double Painter::textWidth(const std::string& s, const Font& f) const {
  if (s.empty()) return 0;
  selectFont(cr_, f);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  // The advance, unlike the ink width, counts leading and trailing spaces.
  return e.x_advance;
}

namespace {

const std::string kEllipsis = "\u2026";

// Byte offset after each character of a UTF-8 text.
std::vector<size_t> characterEnds(const std::string& s) {
  std::vector<size_t> ends;
  // A character ends at the end of the text or before a byte that is not a continuation byte
  // (10xxxxxx). "aé" has the bytes 61 C3 A9 and gives 1 and 3.
  for (size_t i = 1; i <= s.size(); ++i)
    if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ends.push_back(i);
  return ends;
}

// How many characters from ends[first] on fit in the width with the suffix after them. The
// search doubles, then halves: its cost follows the length of the line, not of the text, so
// wrapping a long text stays linear in it.
size_t fittingCount(const Painter& p, const std::string& s, const std::vector<size_t>& ends,
                    size_t from, size_t first, size_t last, double width, const Font& f,
                    const std::string& suffix) {
  // n must be at least 1, as it indexes the end of the nth character. The searches below rely on
  // the width growing with n.
  auto fits = [&](size_t n) {
    return p.textWidth(s.substr(from, ends[first + n - 1] - from) + suffix, f) <= width;
  };
  size_t avail = last - first, lo = 0, hi = 1;
  // With 10 characters of which 6 fit, 1, 2 and 4 pass and 8 fails; the halving then tries 6
  // (fits) and 7 (does not) and returns 6.
  while (hi <= avail && fits(hi)) {
    lo = hi;
    hi *= 2;
  }
  hi = std::min(hi, avail + 1);  // lo fit; hi does not (or is past the end)
  while (hi - lo > 1) {
    size_t mid = lo + (hi - lo) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

}  // namespace

// The longest run of whole characters that fits with "…" after it: a long label costs a few
// measurements, not one per character.
std::string Painter::fittedText(const std::string& s, double width, const Font& f) const {
  // The whole text is tried without the ellipsis first, so a text that just fits is not cut to
  // make room for one.
  if (textWidth(s, f) <= width) return s;
  const std::vector<size_t> ends = characterEnds(s);
  size_t k = fittingCount(*this, s, ends, 0, 0, ends.size(), width, f, kEllipsis);
  // When not even one character fits, the ellipsis stands alone, even if it is wider than the
  // width.
  return (k ? s.substr(0, ends[k - 1]) : std::string()) + kEllipsis;
}

// Fills lines greedily. c, para, fit and brk count characters, and start() turns them into byte
// offsets for substr. Each pass ends the text with an ellipsis, takes the rest of the paragraph,
// or breaks it at a space or inside a word.
std::vector<std::string> Painter::wrappedLines(const std::string& utf8, double width, const Font& f,
                                               size_t maxLines) const {
  std::vector<std::string> lines;
  if (utf8.empty() || width <= 0 || maxLines == 0) return lines;
  std::string s;
  s.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    char ch = utf8[i];
    if (ch == '\r') {
      // The '\r' of a "\r\n" pair is dropped so that the pair makes one break; a lone '\r' becomes
      // a break itself. This must precede characterEnds, whose offsets refer to the cleaned text.
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
      ch = '\n';
    }
    s += ch == '\t' ? ' ' : ch;
  }
  const std::vector<size_t> ends = characterEnds(s);
  auto start = [&](size_t c) { return c ? ends[c - 1] : 0; };  // byte offset of character c
  size_t c = 0;  // next character to place
  const size_t n = ends.size();
  size_t para = 0;  // the paragraph's end: the next line break, or the end of the text
  bool paraKnown = false;
  while (c < n) {
    // The end is searched again only once c has passed it, so a paragraph wrapped into many lines
    // is scanned once.
    if (!paraKnown || para < c) {
      para = c;
      while (para < n && s[start(para)] != '\n') ++para;
      paraKnown = true;
    }
    size_t from = start(c);
    bool last = lines.size() + 1 == maxLines;
    size_t fit = fittingCount(*this, s, ends, from, c, para, width, f, "");
    // In an empty paragraph both sides are 0, so it yields an empty line: "a\n\nb" gives "a", ""
    // and "b".
    const bool wholeParagraph = fit == para - c;
    const bool more = para + 1 < n;  // text after the line break (a trailing one adds no line)
    if (last && (!wholeParagraph || more)) {
      // The ellipsis needs room too, so the fit is measured again with it; k can be smaller than
      // fit.
      size_t k = fittingCount(*this, s, ends, from, c, para, width, f, kEllipsis);
      lines.push_back(s.substr(from, start(c + k) - from) + kEllipsis);
      break;
    }
    if (wholeParagraph) {
      lines.push_back(s.substr(from, start(para) - from));
      c = para + 1;  // past the line break
      continue;
    }
    // Break at the last space that leaves a word on the line, the space itself dropped; a word
    // longer than the line breaks where it stops fitting (one character at the least).
    size_t brk = c + fit;  // the character that did not fit
    while (brk > c && s[start(brk)] != ' ') --brk;
    size_t endChar = brk;
    while (endChar > c && s[start(endChar - 1)] == ' ') --endChar;
    // No word lies before the break, so the line is cut at the fit. Taking at least one character
    // keeps the loop moving when the width is narrower than a character.
    if (endChar == c) endChar = brk = c + std::max<size_t>(fit, 1);
    lines.push_back(s.substr(from, start(endChar) - from));
    c = brk;
    while (c < para && s[start(c)] == ' ') ++c;  // the next line starts at its word
    if (c == para && para < n) ++c;  // spaces before a line break end that paragraph
  }
  return lines;
}

double Painter::lineHeight(const Font& f) const {
  selectFont(cr_, f);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  // The font's own line spacing: two lines of the system font fit the 32-point two-line labels.
  return std::ceil(fe.height);
}

std::vector<std::string> Painter::wrappedLinesIn(const std::string& utf8, Rect r, const Font& f) const {
  double lh = lineHeight(f);
  // The small addition keeps a height that is an exact multiple from losing a row to rounding: 32
  // over 16 must give 2. The cap of 1e9 below keeps the conversion to an integer in range.
  double rows = r.height > 0 ? std::floor(r.height / lh + 1e-6) : 0;
  return wrappedLines(utf8, r.width, f, rows >= 1 ? static_cast<size_t>(std::min(rows, 1e9)) : 1);
}

void Painter::drawWrappedText(const std::string& utf8, Rect r, const Font& f, Color c, TextAlignment a) {
  if (utf8.empty() || r.width <= 0) return;
  double lh = lineHeight(f);
  std::vector<std::string> lines = wrappedLinesIn(utf8, r, f);
  // Rows are lh apart. A rectangle lower than one line still gets its first line, which may then
  // reach past the bottom.
  for (size_t i = 0; i < lines.size(); ++i) drawText(lines[i], {r.x, r.y + i * lh, r.width, lh}, f, c, a);
}

void Painter::drawText(const std::string& utf8, Rect r, const Font& f, Color c, TextAlignment a) {
  if (utf8.empty() || r.width <= 0) return;
  std::string s = utf8;
  // One byte is swapped for one byte, which cannot damage UTF-8, since these values do not occur
  // inside longer characters.
  for (char& ch : s)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  s = fittedText(s, r.width, f);
  double w = textWidth(s, f);
  selectFont(cr_, f);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  double x = r.x;
  if (a == TextAlignment::Center) x = r.x + (r.width - w) / 2;
  else if (a == TextAlignment::Right) x = r.x + r.width - w;
  // This is the baseline that centres ascent plus descent. With height 20, ascent 12 and descent 4
  // it lies 14 below the top, and the text spans 2 to 18.
  double y = r.y + (r.height + fe.ascent - fe.descent) / 2;
  // The colour is used as given; the greyed state has an effect only where a colour has gone
  // through ink().
  setColor(cr_, c);
  cairo_move_to(cr_, x, y);
  cairo_show_text(cr_, s.c_str());
}

void Painter::drawImage(const gfx::Image& image, Rect r, double opacity) {
  if (r.width <= 0 || r.height <= 0 || image.width() <= 0 || image.height() <= 0) return;
  cairo_save(cr_);
  // Translating comes before scaling, or the offset would be scaled too. An image 100 wide drawn
  // 50 wide gets a factor of 0.5.
  cairo_translate(cr_, r.x, r.y);
  cairo_scale(cr_, r.width / image.width(), r.height / image.height());
  cairo_set_source_surface(cr_, image.surface(), 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr_, opacity);
  cairo_restore(cr_);
}

// Draws the view, then its subviews over it, later ones on top. A hidden view takes its whole
// subtree with it, and the clip keeps subviews inside their parent's frame.
static void drawTree(Painter& p, const View* v) {
  if (!v || v->isHidden()) return;
  Rect f = v->frame();
  p.save();
  p.translate(f.x, f.y);
  p.clip({0, 0, f.width, f.height});
  // The greyed flag lives in the Painter, not in cairo, so restore() does not bring it back. It is
  // only switched on here, so an enabled view inside a disabled control stays grey.
  bool grey = p.greyed();
  if (as<Control>(v) && !v->isEnabled()) p.setGreyed(true);
  v->draw(p);
  // The keyboard focus on a control other than a field or a list (they show it themselves).
  if (const Window* w = v->window(); w && w->firstResponder() == v && w->isKeyWindow() && as<Control>(v) &&
                                     !as<TextField>(v) && !as<TableView>(v))
    p.strokeRoundedRect({0, 0, f.width, f.height}, 4, {0.35, 0.6, 1, 1}, 2);
  for (auto& s : v->subviews()) drawTree(p, s.get());
  p.setGreyed(grey);
  p.restore();
}

static cf::Ref<gfx::Image> surfaceImage(int w, int h, const std::function<void(Painter&)>& paint) {
  // An empty or oversized surface gives a null image, which the PNG writers report as false.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return {};
  auto ctx = gfx::BitmapContext::create(w, h, gfx::BitmapContext::Format::RGB);
  if (!ctx) return {};
  ctx->clear(gfx::Color::white());
  Painter p(ctx->cairo());
  paint(p);
  return ctx->makeImage();
}

cf::Ref<gfx::Image> renderView(const View* v) {
  if (!v) return {};
  Rect f = v->frame();
  return surfaceImage(static_cast<int>(std::ceil(f.width)), static_cast<int>(std::ceil(f.height)), [&](Painter& p) {
    p.fillRect({0, 0, f.width, f.height}, colors::control);
    // drawTree moves by the frame's origin itself; this cancels it, so a view at (30, 40) starts
    // at (0, 0).
    p.translate(-f.x, -f.y);
    drawTree(p, v);
  });
}

// Measuring on a scratch surface with the renderer's own font selection.
template <typename F>
static auto withScratchPainter(F&& fn) {
  // The surface is kept for the process, but each call gets a new context, so no font or transform
  // carries over. One pixel is enough because nothing is painted.
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  auto result = fn(Painter(cr));
  cairo_destroy(cr);
  return result;
}

double measureText(const std::string& utf8, const Font& f) {
  return withScratchPainter([&](const Painter& p) { return p.textWidth(utf8, f); });
}

std::vector<std::string> measureWrappedLines(const std::string& utf8, double width, const Font& f,
                                             size_t maxLines) {
  return withScratchPainter([&](const Painter& p) { return p.wrappedLines(utf8, width, f, maxLines); });
}

std::vector<std::string> measureWrappedLinesIn(const std::string& utf8, Rect r, const Font& f) {
  return withScratchPainter([&](const Painter& p) { return p.wrappedLinesIn(utf8, r, f); });
}

double measureLineHeight(const Font& f) {
  return withScratchPainter([&](const Painter& p) { return p.lineHeight(f); });
}

void drawWindowContent(Painter& p, const Window* w) {
  const View* v = w ? w->contentView() : nullptr;
  if (!v) return;
  Rect f = v->frame();
  p.fillRect({0, 0, f.width, f.height}, colors::control);
  p.save();
  // Cancels the content view's own origin, as drawTree adds it again. The enclosing save and
  // restore give the caller its transform back.
  p.translate(-f.x, -f.y);
  drawTree(p, v);
  p.restore();
}

static void drawWindow(Painter& p, const Window* w) {
  Rect f = w->frame();
  double bar = (w->styleMask() & kTitledWindowMask) ? Window::kTitleBarHeight : 0;
  p.fillRect({0, 0, f.width, f.height}, colors::control);
  if (bar > 0) {
    p.fillRect({0, 0, f.width, bar}, w->isKeyWindow() ? Color{0.82, 0.82, 0.84, 1} : Color{0.9, 0.9, 0.9, 1});
    p.line({0, bar - 0.5}, {f.width, bar - 0.5}, {0.6, 0.6, 0.6, 1});
    // Equal margins of 70 keep the title centred and off the buttons. In a window 140 wide or less
    // the width is not positive, and drawText draws nothing.
    p.drawText(w->title(), {70, 0, f.width - 140, bar}, Font::boldSystemFont(13), colors::text, TextAlignment::Center);
    static const Color lights[] = {{0.93, 0.33, 0.31, 1}, {0.96, 0.75, 0.2, 1}, {0.35, 0.78, 0.3, 1}};
    for (int i = 0; i < 3; ++i) {
      // The index picks both the button and its colour, so the first three WindowButton values
      // must keep the order of the colours.
      Button* b = w->standardWindowButton(static_cast<WindowButton>(i));
      if (!b || b->isHidden()) continue;
      Point c = center(b->frame());
      p.fillCircle(c, 6, b->isEnabled() ? lights[i] : Color{0.78, 0.78, 0.78, 1});
      p.strokeCircle(c, 6, {0.5, 0.5, 0.5, 1}, 0.5);
    }
  }
  p.save();
  // From here to the restore, y is 0 just below the title bar, for the content and the sheet
  // alike.
  p.translate(0, bar);
  p.clip({0, 0, f.width, f.height - bar});
  drawTree(p, w->contentView());
  if (Window* s = w->attachedSheet(); s && s->isVisible()) {
    Rect sf = s->contentRect();
    p.save();
    p.translate((f.width - sf.width) / 2, 0);
    // One unit larger at the left, right and bottom, this shows as the sheet's border. It must be
    // painted before the clip to the sheet, which would cut it off.
    p.fillRect({-1, 0, sf.width + 2, sf.height + 1}, {0.5, 0.5, 0.5, 1});
    p.fillRect({0, 0, sf.width, sf.height}, colors::control);
    p.clip({0, 0, sf.width, sf.height});
    drawTree(p, s->contentView());
    p.restore();
  }
  p.restore();
  // Drawn last and outside the content's clip, so the frame line lies over everything at the
  // edges.
  p.strokeRect({0.5, 0.5, f.width - 1, f.height - 1}, {0.45, 0.45, 0.45, 1});
}

cf::Ref<gfx::Image> renderWindow(const Window* w) {
  if (!w) return {};
  Rect f = w->frame();
  return surfaceImage(static_cast<int>(std::ceil(f.width)), static_cast<int>(std::ceil(f.height)),
                      [&](Painter& p) { drawWindow(p, w); });
}

cf::Ref<gfx::Image> renderWindows(const std::vector<const Window*>& windows) {
  constexpr double kGap = 16;
  double width = 0, height = 0;
  for (const Window* w : windows) {
    if (!w) return {};
    // The gap is added only between windows: widths 100 and 50.5 give 100 + 16 + 51 = 167. An
    // empty list stays at 0 and yields no image.
    width += (width > 0 ? kGap : 0) + std::ceil(w->frame().width);
    height = std::max(height, std::ceil(w->frame().height));
  }
  return surfaceImage(static_cast<int>(width), static_cast<int>(height), [&](Painter& p) {
    for (const Window* w : windows) {
      p.save();
      p.clip({0, 0, w->frame().width, w->frame().height});
      drawWindow(p, w);
      p.restore();
      // Moving after the restore makes the shift last for the next window. The width is rounded up
      // as in the sum above, so the last window ends at the image's edge.
      p.translate(std::ceil(w->frame().width) + kGap, 0);
    }
  });
}

bool writeWindowsPNG(const std::vector<const Window*>& windows, const std::string& path) {
  auto img = renderWindows(windows);
  return img && gfx::writePNG(*img, path);
}

bool writeViewPNG(const View* v, const std::string& path) {
  auto img = renderView(v);
  return img && gfx::writePNG(*img, path);
}

bool writeWindowPNG(const Window* w, const std::string& path) {
  auto img = renderWindow(w);
  return img && gfx::writePNG(*img, path);
}

}  // namespace ui
