/*
 * Draws windows, views and alerts into images and judges them by sampled pixels, and checks text
 * cutting and wrapping by measuring widths with a Painter. The pixel tests build a small view
 * tree, render it with renderWindow or renderView, then read single points through at() or search
 * a rectangle with darkest(). Images from renderWindow include the title bar, so content
 * coordinates are shifted down by its height; images from renderView start at the view itself.
 * Colours are compared against loose thresholds, which leaves room for antialiasing and shading.
 * The text tests draw nothing and compare the returned strings with their measured widths.
 */
#include <unistd.h>

#include "graphics/image.h"
#include "ui/alert.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/popup_button.h"
#include "ui/render.h"
#include "ui/text_field.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

struct Rgb {
  int r, g, b;
};
// Fractional coordinates are truncated towards zero. The pixel is packed with red in bits 16 to
// 23, green in 8 to 15 and blue in 0 to 7, so 0xFF0000 gives {255, 0, 0}; the bits above 23 are
// ignored.
Rgb at(const gfx::Image& img, double x, double y) {
  uint32_t p = img.pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
  return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}
bool isBlue(Rgb c) { return c.b > 150 && c.r < 120; }
bool isRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
// The darkest pixel of a rectangle: where text or marks were drawn.
int darkest(const gfx::Image& img, Rect r) {
  // An empty rectangle leaves this at 255, which reads as pure white.
  int d = 255;
  // The right and bottom edges are exclusive: {62, 0, 58, 20} reads columns 62 to 119, the last
  // ones of an image 120 wide. The rectangle must lie within the image, as nothing is clamped
  // here.
  for (int y = int(r.y); y < int(r.y + r.height); ++y)
    for (int x = int(r.x); x < int(r.x + r.width); ++x) {
      Rgb c = at(img, x, y);
      // The smallest channel counts, not the brightness, so a saturated colour is dark too: pure
      // red yields 0. Rectangles meant to prove black ink must therefore avoid coloured areas.
      d = std::min(d, std::min({c.r, c.g, c.b}));
    }
  return d;
}

// A solid, opaque red source image, so that wherever an image view paints it isRed() holds.
cf::Ref<gfx::Image> redSquare() {
  auto ctx = gfx::BitmapContext::create(8, 8, gfx::BitmapContext::Format::RGB);
  ctx->clear({1, 0, 0, 1});
  return ctx->makeImage();
}

}  // namespace

// One window holds every control in question at fixed frames, and the expectations below sample
// points derived from those frames. Moving a control means moving its sample points as well.
TEST_F(UiTest, RenderedWindowShowsStatesGreyingAndImages) {
  auto w = cf::make<Window>(Rect{0, 0, 320, 200}, kTitledWindowMask | kClosableWindowMask);
  w->setTitle("Printer Features");
  auto on = cf::make<Button>(Rect{10, 10, 140, 20}, "Staple");
  on->setButtonType(ButtonType::Switch);
  on->setState(kOnState);
  auto off = cf::make<Button>(Rect{10, 40, 140, 20}, "Punch");
  off->setButtonType(ButtonType::Switch);
  auto ok = cf::make<Button>(Rect{220, 160, 90, 26}, "OK");
  ok->setKeyEquivalent("\r");
  // The greyed and the live field have the same text and size and differ only in being enabled, so
  // a difference in ink or background comes from that state.
  auto greyed = cf::make<TextField>(Rect{10, 70, 140, 22}, true);
  greyed->setStringValue(cf::str("WWWWWW").get());
  greyed->setEnabled(false);
  auto live = cf::make<TextField>(Rect{10, 100, 140, 22}, true);
  live->setStringValue(cf::str("WWWWWW").get());
  auto picture = cf::make<ImageView>(Rect{200, 10, 100, 100});
  picture->setImageScaling(ImageScaling::ProportionallyUpOrDown);
  auto red = redSquare();
  picture->setImage(red.get());
  auto paper = cf::make<PopUpButton>(Rect{10, 130, 150, 24});
  paper->addItemsWithTitles({"A4", "Letter"});
  // The list's element type is spelled out because the pointers have different static types, from
  // which no common one could be deduced.
  for (View* v : std::initializer_list<View*>{on.get(), off.get(), ok.get(), greyed.get(), live.get(), picture.get(), paper.get()})
    w->contentView()->addSubview(v);
  w->makeKeyAndOrderFront();

  auto img = renderWindow(w.get());
  ASSERT_TRUE(img);
  // Content coordinates become image coordinates by adding this to y: the OK button's frame starts
  // at y 160, so bar + 165 is 5 points below its top edge.
  const double bar = Window::kTitleBarHeight;
  EXPECT_EQ(img->width(), 320);
  EXPECT_EQ(img->height(), 200 + int(bar));
  EXPECT_LT(darkest(*img, {60, 2, 200, bar - 4}), 80) << "title text";
  EXPECT_LT(darkest(*img, {13, bar + 14, 10, 10}), 80) << "check mark of the checked box";
  // The unchecked box is the counterpart of the checked one: its inside must stay light, which
  // shows that the mark depends on the state.
  EXPECT_GT(darkest(*img, {15, bar + 45, 6, 6}), 200) << "inside of the unchecked box";
  EXPECT_TRUE(isBlue(at(*img, 230, bar + 165))) << "default button";
  // Each rectangle is the field's frame inset by 4 points at the left and 2 at the top and bottom,
  // so a dark border would not be taken for ink. The greyed field at y 70 with height 22 is read
  // from 72 up to 90.
  int greyInk = darkest(*img, {14, bar + 72, 100, 18}), blackInk = darkest(*img, {14, bar + 102, 100, 18});
  EXPECT_LT(blackInk, 60);
  EXPECT_GT(greyInk, 100) << "disabled text is grey";
  // x 140 lies 130 points into a field 140 wide, to the right of the short text, so the background
  // is read and not a glyph.
  Rgb greyBack = at(*img, 140, bar + 81), liveBack = at(*img, 140, bar + 111);
  EXPECT_EQ(liveBack.r, 255);
  EXPECT_LT(greyBack.r, 240) << "a disabled field sits on grey";
  EXPECT_TRUE(isRed(at(*img, 250, bar + 60))) << "image scaled into its view";
  // No item is selected explicitly, so this expects the first one added, "A4", to be shown.
  EXPECT_LT(darkest(*img, {16, bar + 134, 40, 16}), 80) << "selected item title";

  // The PNG holds the same pixels.
  std::string path = testing::TempDir() + "ui_render_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(writeWindowPNG(w.get(), path));
  auto back = gfx::loadImage(path);
  ASSERT_TRUE(back);
  // These are plain image coordinates without the title bar offset, since the two images are only
  // compared with each other. The file comes from a second rendering of the window, so the window
  // must not change between the two.
  for (auto [x, y] : {std::pair{250, 60}, std::pair{230, 165}, std::pair{5, 5}})
    EXPECT_EQ(back->pixel(x, y), img->pixel(x, y));
  unlink(path.c_str());
}

// The same point is sampled before, during and after the sheet, so the red there can only come
// from the sheet. The sheet is 200 by 80 and is expected below the title bar: bar + 40 is half way
// down it, bar + 120 is 40 points beneath its lower edge.
TEST_F(UiTest, RenderedSheetCoversItsWindow) {
  auto w = cf::make<Window>(Rect{0, 0, 300, 200}, kTitledWindowMask);
  w->makeKeyAndOrderFront();
  auto sheet = cf::make<Window>(Rect{0, 0, 200, 80}, kBorderlessWindowMask);
  auto img0 = renderWindow(w.get());
  auto pic = cf::make<ImageView>(Rect{0, 0, 200, 80});
  // The source is square and the view is not, so the axes have to scale separately for red to fill
  // the whole sheet.
  pic->setImageScaling(ImageScaling::AxesIndependently);
  auto red = redSquare();
  pic->setImage(red.get());
  sheet->contentView()->addSubview(pic.get());
  w->beginSheet(sheet.get());
  auto img = renderWindow(w.get());
  const double bar = Window::kTitleBarHeight;
  EXPECT_FALSE(isRed(at(*img0, 150, bar + 40)));
  EXPECT_TRUE(isRed(at(*img, 150, bar + 40)));
  EXPECT_FALSE(isRed(at(*img, 150, bar + 120)));
  w->endSheet(sheet.get());
  EXPECT_FALSE(isRed(at(*renderWindow(w.get()), 150, bar + 40)));
}

TEST_F(UiTest, RenderViewAndLongTitlesDoNotSpill) {
  auto label = cf::make<TextField>(Rect{0, 0, 60, 20}, false);
  label->setStringValue(cf::str(std::string(500, 'W')).get());
  // The holder is twice as wide as the label and is what gets rendered, so text running past the
  // label's edge would land in the right half. Rendering the label alone could not show that.
  auto holder = cf::make<View>(Rect{0, 0, 120, 20});
  holder->addSubview(label.get());
  auto img = renderView(holder.get());
  ASSERT_TRUE(img);
  EXPECT_LT(darkest(*img, {0, 0, 60, 20}), 80);
  // The first two columns after the label are skipped, which tolerates a soft edge at the clip.
  EXPECT_GT(darkest(*img, {62, 0, 58, 20}), 200) << "text clipped to its field";
  // A view without area yields no image, so callers have to test the result.
  EXPECT_FALSE(renderView(cf::make<View>(Rect{0, 0, 0, 0}).get()));
}

// Long text keeps the most whole characters that fit before the ellipsis.
TEST_F(UiTest, LongTextIsCutAtTheLastCharacterThatFits) {
  // The context only serves to measure text, so its size does not matter.
  auto ctx = gfx::BitmapContext::create(4, 4);
  Painter p(ctx->cairo());
  const Font font = Font::systemFont(13);
  struct Case {
    const char* what;
    // The long texts make the cut fall far from the end. The multi-byte one repeats characters of
    // 3, 2 and 1 bytes, so a cut at an arbitrary byte would often split a character.
    std::string text;
    double width;
  } cases[] = {{"latin", std::string(5000, 'W') + "end", 120},
               {"multi-byte", [] { std::string s; for (int i = 0; i < 3000; ++i) s += "\u65e5\u00e9a"; return s; }(), 97},
               {"narrower than the ellipsis", "Paper Source", 3},
               {"fits", "A4", 100}};
  for (const auto& c : cases) {
    std::string fitted = p.fittedText(c.text, c.width, font);
    // Text that fits has to come back unchanged, without an ellipsis.
    if (p.textWidth(c.text, font) <= c.width) {
      EXPECT_EQ(fitted, c.text) << c.what;
      continue;
    }
    ASSERT_TRUE(fitted.ends_with("\u2026")) << c.what;
    // The ellipsis takes 3 bytes in UTF-8; what precedes it must be a true prefix of the text.
    std::string kept = fitted.substr(0, fitted.size() - 3);
    ASSERT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.what;
    ASSERT_LT(kept.size(), c.text.size()) << c.what;
    // Finds the end of the first dropped character by stepping over its continuation bytes, which
    // have the form 10xxxxxx. If 6 bytes were kept and a 3-byte character follows, next goes from
    // 7 to 9.
    size_t next = kept.size() + 1;
    while (next < c.text.size() && (static_cast<unsigned char>(c.text[next]) & 0xC0) == 0x80) ++next;
    // When not even the ellipsis fits, as with width 3, it is returned alone and may exceed the
    // width; otherwise the result must fit.
    EXPECT_TRUE(kept.empty() || p.textWidth(fitted, font) <= c.width) << c.what;
    // Proves the cut is the latest possible: with one more character and the ellipsis the text
    // would be too wide.
    EXPECT_GT(p.textWidth(c.text.substr(0, next) + "\u2026", font), c.width) << c.what << ": one more would fit";
    // The round trip through a cf::String is expected to alter or reject incomplete UTF-8, so
    // equality shows that characters stayed whole.
    EXPECT_EQ(cf::String::create(fitted)->utf8(), fitted) << c.what << ": cut inside a character";
  }
}

// Wrapped text breaks at spaces, inside a word longer than the line at a character boundary,
// and at line breaks; what does not fit the lines allowed ends the last one with "…".
TEST_F(UiTest, WrappedTextBreaksAtSpacesAndCharacters) {
  auto ctx = gfx::BitmapContext::create(4, 4);
  Painter p(ctx->cairo());
  const Font font = Font::systemFont(13);
  // The extra point is slack for rounding: two words fit on a line, a third does not.
  const double pair = p.textWidth("alpha beta", font) + 1;
  using Lines = std::vector<std::string>;
  std::string cjk;
  for (int i = 0; i < 200; ++i) cjk += "\u65e5\u00e9";
  struct Case {
    const char* what;
    std::string text;
    double width;
    // SIZE_MAX stands for no limit; any smaller value also selects the ellipsis checks below when
    // no lines are listed.
    size_t maxLines;
    Lines expected;  // empty: check the invariants only
  } cases[] = {
      {"spaces", "alpha beta alpha beta", pair, SIZE_MAX, {"alpha beta", "alpha beta"}},
      {"spaces at the break", "alpha beta    gamma", pair, SIZE_MAX, {"alpha beta", "gamma"}},
      {"line breaks", "alpha\r\nbeta\ngamma", 500, SIZE_MAX, {"alpha", "beta", "gamma"}},
      {"fits", "alpha", 500, 1, {"alpha"}},
      {"overflow", "alpha beta gamma delta epsilon", pair, 2, {}},
      {"overflow at a line break", "alpha\nbeta", 500, 1, {"alpha\u2026"}},
      {"long word", "a " + std::string(60, 'W') + " b", 100, SIZE_MAX, {}},
      {"multi-byte word", cjk, 97, SIZE_MAX, {}},
      {"narrower than a character", "WW", 2, SIZE_MAX, {"W", "W"}},
      {"empty", "", 100, SIZE_MAX, {}},
  };
  // Wrapping drops the spaces at a break, so texts are compared without spaces. Line breaks are
  // not removed, hence cases containing them list their expected lines.
  auto squeeze = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  for (const Case& c : cases) {
    Lines lines = p.wrappedLines(c.text, c.width, font, c.maxLines);
    if (!c.expected.empty()) {
      EXPECT_EQ(lines, c.expected) << c.what;
      continue;
    }
    if (c.text.empty()) {
      EXPECT_TRUE(lines.empty()) << c.what;
      continue;
    }
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_LE(lines.size(), c.maxLines) << c.what;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      EXPECT_LE(p.textWidth(l, font), c.width) << c.what << ": line " << i;
      EXPECT_EQ(cf::String::create(l)->utf8(), l) << c.what << ": cut inside a character";
      joined += l;
    }
    // Reached only by "overflow", whose words are written into these checks. Another limited case
    // without expected lines would need checks of its own.
    if (c.maxLines < SIZE_MAX) {
      EXPECT_EQ(lines.size(), c.maxLines) << c.what;
      ASSERT_TRUE(lines.back().ends_with("\u2026")) << c.what;
      EXPECT_EQ(lines[0], "alpha beta") << c.what;
      EXPECT_TRUE(lines[1].starts_with("gamma")) << c.what;
      continue;
    }
    EXPECT_EQ(squeeze(joined), squeeze(c.text)) << c.what << ": text lost or added";
    // Greedy: the next line's first character would not have fitted on the one before.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      // Taken through a cf::String to get a whole character; the first byte alone could be part of
      // one.
      std::string next = cf::String::create(lines[i + 1])->substring({0, 1})->utf8();
      bool wordBreak = c.text.find(lines[i] + " ") != std::string::npos;
      // After a break at a space, the candidate is the line plus a space and the next line's first
      // word; inside a word it is the line plus one character. If the next line has no space,
      // find() returns npos and substr() takes all of it.
      std::string longer = lines[i] + (wordBreak ? " " + lines[i + 1].substr(0, lines[i + 1].find(' ')) : next);
      EXPECT_GT(p.textWidth(longer, font), c.width) << c.what << ": line " << i << " could hold more";
    }
  }
  // What a field reports it shows: a hidden field's bullets, never its text.
  auto secret = cf::make<SecureTextField>(Rect{0, 0, 200, 22});
  secret->setStringValue(cf::str("1234").get());
  EXPECT_EQ(secret->displayedLines(), Lines{"\u2022\u2022\u2022\u2022"});
  // The dialogs' two-line labels are 32 points high: both lines of the system font show.
  auto label = cf::make<TextField>(Rect{0, 0, 200, 32}, false);
  label->setWraps(true);
  label->setStringValue(cf::str("Installed options and the printer's picture are read from the printer").get());
  EXPECT_EQ(label->displayedLines().size(), 2u);
}

// An alert sizes its message and informative text to their wrapped lines: every word is shown.
TEST_F(UiTest, AlertShowsALongMessageWhole) {
  const std::string message =
      "Enter the MAC address as six pairs of hexadecimal digits separated by colons, for example "
      "00:11:22:aa:bb:cc.";
  const std::string info = "The panel cannot be shown: the printer's description names a pane that is not "
                           "installed, or one of its files could not be read.";
  auto alert = Alert::alertWithMessageText(message, "OK", "", "", info);
  Window* w = alert->window();
  // Finds a text field directly under the content view by its identifier, and gives null when
  // there is none.
  auto field = [&](const char* id) -> TextField* {
    for (auto& v : w->contentView()->subviews())
      if (v->identifier() == id) return as<TextField>(v.get());
    return nullptr;
  };
  auto squeeze = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  // Only the top edge is used later. The content view's frame is just a starting value until a
  // button is found.
  Rect buttons = w->contentView()->frame();
  for (auto& v : w->contentView()->subviews())
    if (as<Button>(v.get())) buttons = v->frame();
  // Lower edge of the text checked last. The loop must go from the message to the informative
  // text, because each field has to start at or below this.
  double bottom = 0;
  for (auto [id, text] : {std::pair{"AlertMessage", message}, std::pair{"AlertInformativeText", info}}) {
    TextField* f = field(id);
    ASSERT_TRUE(f) << id;
    std::vector<std::string> lines = f->displayedLines();
    // More than one line is required, or the test would say nothing about wrapping.
    EXPECT_GT(lines.size(), 1u) << id;
    std::string joined;
    for (auto& l : lines) joined += l;
    EXPECT_EQ(squeeze(joined), squeeze(text)) << id;
    EXPECT_GE(f->frame().y, bottom) << id << ": overlaps the text above";
    bottom = f->frame().y + f->frame().height;
  }
  EXPECT_LE(bottom, buttons.y) << "texts run under the buttons";
  // The last line is drawn: ink in the message field's last line box.
  auto img = renderView(w->contentView());
  // The strip read below is one line high and ends at the field's lower edge: for a field 48 high
  // and lines of 16 it would start 32 down. Its height is measured with the bold 13 point system
  // font.
  Rect m = field("AlertMessage")->frame();
  double lh = measureLineHeight(Font::boldSystemFont(13));
  EXPECT_LT(darkest(*img, {m.x, m.y + m.height - lh, m.width, lh}), 80);
}

namespace {

// An editing field shows its selection highlighted and, once typing collapses it, a caret; an
// alert without its own icon shows its style's badge.
TEST_F(UiTest, FieldSelectionCaretAndAlertBadges) {
  auto w = cf::make<Window>(Rect{0, 0, 200, 60}, kTitledWindowMask);
  auto field = cf::make<TextField>(Rect{10, 10, 180, 24});
  field->setStringValue(cf::str("WWWW").get());
  w->contentView()->addSubview(field.get());
  w->makeKeyAndOrderFront();
  // The field must be first responder before its editor is used below.
  ASSERT_TRUE(w->makeFirstResponder(field.get()));
  // Counts light blue pixels: nearly full blue with red from 151 to 199. White has too much red
  // and black too little blue, so background and plain text are not counted.
  auto highlighted = [](const gfx::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        Rgb c = at(img, x, y);
        n += c.b > 240 && c.r > 150 && c.r < 200;
      }
    return n;
  };
  // A range is a location and a length: {0, 2} selects the first two characters, while {4, 0} is
  // an empty selection after the fourth.
  field->currentEditor()->setSelectedRange({0, 2});
  EXPECT_GT(highlighted(*renderView(w->contentView())), 50);
  field->currentEditor()->setSelectedRange({4, 0});
  auto atEnd = renderView(w->contentView());
  EXPECT_EQ(highlighted(*atEnd), 0);
  field->currentEditor()->setSelectedRange({0, 0});
  auto atStart = renderView(w->contentView());
  // Text and focus are the same in both renderings and only the insertion point moved, so the
  // bytes can differ only if its position is drawn.
  EXPECT_NE(std::vector<uint8_t>(atEnd->bytes(), atEnd->bytes() + atEnd->stride() * atEnd->height()),
            std::vector<uint8_t>(atStart->bytes(), atStart->bytes() + atStart->stride() * atStart->height()));

  struct Case {
    AlertStyle style;
    // A plain function pointer takes both the named colour tests and the lambda, which captures
    // nothing.
    bool (*looks)(Rgb);
  } cases[] = {
      {AlertStyle::Critical, isRed},
      {AlertStyle::Informational, isBlue},
      {AlertStyle::Warning, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 80; }},
  };
  for (const Case& c : cases) {
    auto alert = Alert::alertWithMessageText("Paper", "OK", "", "", "");
    alert->setAlertStyle(c.style);
    auto img = renderView(alert->window()->contentView());
    // Samples one point, (34, 46), of the content view, with no title bar offset because the view
    // is rendered by itself.
    EXPECT_TRUE(c.looks(at(*img, 16 + 18, 16 + 30))) << int(c.style);
  }
}

}  // namespace

