// Reading huge field texts: the time per code unit must stay flat as the text
// grows. Each shape runs at sizes from 512 Ki to 8 Mi code units, and the
// library fits the growth (the "BigO" line: N, not N^2).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "reactance/extended.hpp"
#include "reactance/number_text.hpp"

namespace {

struct Shape {
  const char* name;
  std::u16string (*make)(std::size_t);
};

const Shape kShapes[] = {
    {"LeadingZeros", [](std::size_t n) { return std::u16string(n, u'0') + u"1"; }},
    {"Spaces", [](std::size_t n) { return std::u16string(n, u' ') + u"1"; }},
    {"FractionZeros", [](std::size_t n) { return u"0," + std::u16string(n, u'0') + u"1"; }},
    {"Digits", [](std::size_t n) { return std::u16string(n, u'7'); }},
    {"BadLastCharacter", [](std::size_t n) { return std::u16string(n, u'1') + u"x"; }},
};

void Read(benchmark::State& state, const Shape& shape) {
  const std::u16string text = shape.make(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    reactance::Extended value;
    benchmark::DoNotOptimize(reactance::TryParseNumberText(text, u',', value));
    benchmark::DoNotOptimize(value);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * 2);
}

const bool registered = [] {
  for (const Shape& shape : kShapes) {
    benchmark::RegisterBenchmark((std::string("Read/") + shape.name).c_str(), Read, shape)
        ->RangeMultiplier(4)
        ->Range(1 << 19, 8 << 20)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
