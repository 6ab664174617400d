// Drawing a label far longer than its field: the text is cut to fit with an ellipsis, or wrapped
// into lines, which must stay near linear in the label's length (a bundle's description can hold
// any text). The
// baseline is measuring the whole label once, the least any fitting can do; "x_measure" is
// drawing's cost in those units.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cf/string.h"
#include "ui/render.h"
#include "ui/text_field.h"
#include "ui/view.h"

namespace {

std::string label(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += i % 7 == 6 ? ' ' : char('a' + i % 26);
  s.resize(n);
  return s;
}

double measureSeconds(size_t n) {
  auto ctx = gfx::BitmapContext::create(4, 4);
  ui::Painter p(ctx->cairo());
  std::string s = label(n);
  const int rounds = 5;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(p.textWidth(s, ui::Font::systemFont(13)));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_DrawLongLabel(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  auto field = cf::make<ui::TextField>(ui::Rect{0, 0, 200, 20}, false);
  field->setStringValue(cf::str(label(n)).get());
  auto holder = cf::make<ui::View>(ui::Rect{0, 0, 220, 20});
  holder->addSubview(field.get());
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(ui::renderView(holder.get()));
  const double perDraw =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
  state.SetComplexityN(state.range(0));
  state.counters["x_measure"] = perDraw / measureSeconds(n);
}
BENCHMARK(BM_DrawLongLabel)->Arg(8000)->Arg(32000)->Arg(250000)->Unit(benchmark::kMillisecond)->Complexity();

// The same label wrapped into lines of the field's width, all of them shown: breaking it into
// lines must stay linear too.
void BM_WrapLongLabel(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  auto ctx = gfx::BitmapContext::create(4, 4);
  ui::Painter p(ctx->cairo());
  const std::string s = label(n);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(p.wrappedLines(s, 200, ui::Font::systemFont(13)));
  const double perWrap =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
  state.SetComplexityN(state.range(0));
  state.counters["x_measure"] = perWrap / measureSeconds(n);
}
BENCHMARK(BM_WrapLongLabel)->Arg(8000)->Arg(32000)->Arg(250000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
