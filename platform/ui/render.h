// Rendering: any window or view drawn into an image in a plain, readable look, and written as
// PNG. The Painter is what views and cells draw with; its coordinates are the view's own.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/geometry.h"

namespace ui {

class View;
class Window;

class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {}
  cairo_t* cairo() const { return cr_; }

  void save();
  void restore();
  void translate(double dx, double dy);
  void clip(Rect r);

  void fillRect(Rect r, Color c);
  void strokeRect(Rect r, Color c, double lineWidth = 1);
  void fillRoundedRect(Rect r, double radius, Color c);
  void strokeRoundedRect(Rect r, double radius, Color c, double lineWidth = 1);
  void fillCircle(Point centre, double radius, Color c);
  void strokeCircle(Point centre, double radius, Color c, double lineWidth = 1);
  void line(Point a, Point b, Color c, double lineWidth = 1);
  // One line of text in the rectangle, vertically centred; truncated with "…" when too long.
  void drawText(const std::string& utf8, Rect r, const Font& f, Color c,
                TextAlignment a = TextAlignment::Left);
  double textWidth(const std::string& utf8, const Font& f) const;
  // The text as drawText shows it in the width: whole, or the most whole characters that fit
  // followed by "…".
  std::string fittedText(const std::string& utf8, double width, const Font& f) const;
  // The text broken into lines of the width: at spaces, at line breaks in the text, and between
  // characters inside a word longer than the line. With maxLines set, text past the last line is
  // left out and that line ends with "…". Empty text has no lines.
  std::vector<std::string> wrappedLines(const std::string& utf8, double width, const Font& f,
                                        size_t maxLines = SIZE_MAX) const;
  // The distance from one wrapped line to the next.
  double lineHeight(const Font& f) const;
  // The lines drawWrappedText shows in the rectangle.
  std::vector<std::string> wrappedLinesIn(const std::string& utf8, Rect r, const Font& f) const;
  // The wrapped lines from the top of the rectangle, as many as its height holds (at least one).
  void drawWrappedText(const std::string& utf8, Rect r, const Font& f, Color c,
                       TextAlignment a = TextAlignment::Left);
  void drawImage(const gfx::Image& image, Rect r, double opacity = 1);

  // Disabled drawing: text and outlines come out grey.
  bool greyed() const { return greyed_; }
  void setGreyed(bool g) { greyed_ = g; }
  Color ink(Color c) const { return greyed_ ? colors::disabledText : c; }

 private:
  cairo_t* cr_;
  bool greyed_ = false;
};

// The width one line of text takes in the font, as drawText lays it out.
double measureText(const std::string& utf8, const Font& f);
// The lines and line height drawWrappedText uses, for sizing a frame to its text.
std::vector<std::string> measureWrappedLines(const std::string& utf8, double width, const Font& f,
                                             size_t maxLines = SIZE_MAX);
std::vector<std::string> measureWrappedLinesIn(const std::string& utf8, Rect r, const Font& f);
double measureLineHeight(const Font& f);
// Draws the window's content (the content view and its subviews on the window's background)
// at the origin, as renderView draws the content view: what a windowing backend shows.
void drawWindowContent(Painter& p, const Window* w);

// The view and its subviews at the view's size (a white background).
cf::Ref<gfx::Image> renderView(const View* v);
// The window with its frame, title bar and title-bar buttons, and an attached sheet on top.
cf::Ref<gfx::Image> renderWindow(const Window* w);
// Several windows side by side, left to right in the order given, top edges aligned.
cf::Ref<gfx::Image> renderWindows(const std::vector<const Window*>& windows);
bool writeViewPNG(const View* v, const std::string& path);
bool writeWindowPNG(const Window* w, const std::string& path);
bool writeWindowsPNG(const std::vector<const Window*>& windows, const std::string& path);

}  // namespace ui
