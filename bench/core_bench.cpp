// Number texts beside the C library's own conversions on the same inputs, and
// whole calculation runs against the in-memory port.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reactance/calculations.hpp"
#include "reactance/field_port.hpp"
#include "reactance/number_text.hpp"

namespace {

using reactance::Extended;

// What people type into the calculator, and what it writes back.
const std::vector<std::string> kInputs = {"100",  "50",    "0.05",  "4700", "2.2",
                                          "1000", "1e-12", "31.83", "0.33", "123456.789"};

std::vector<std::u16string> Utf16Inputs() {
  std::vector<std::u16string> out;
  for (const std::string& s : kInputs) out.emplace_back(s.begin(), s.end());
  return out;
}

std::vector<Extended> Values() {
  std::vector<Extended> out;
  for (const std::u16string& s : Utf16Inputs()) {
    out.push_back(reactance::ParseNumberText(s) / Extended::FromUInt64(7));
  }
  return out;
}

void BM_ParseNumberText(benchmark::State& state) {
  const auto inputs = Utf16Inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reactance::ParseNumberText(inputs[i]));
    if (++i == inputs.size()) i = 0;
  }
}
BENCHMARK(BM_ParseNumberText);

void BM_strtold(benchmark::State& state) {
  std::setlocale(LC_NUMERIC, "C");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtold(kInputs[i].c_str(), nullptr));
    if (++i == kInputs.size()) i = 0;
  }
}
BENCHMARK(BM_strtold);

void BM_FormatNumberText(benchmark::State& state) {
  const auto values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reactance::FormatNumberText(values[i]));
    if (++i == values.size()) i = 0;
  }
}
BENCHMARK(BM_FormatNumberText);

void BM_snprintf_Lg(benchmark::State& state) {
  std::setlocale(LC_NUMERIC, "C");
  std::vector<long double> values;
  for (const std::string& s : kInputs) values.push_back(std::strtold(s.c_str(), nullptr) / 7);
  std::size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", values[i]));
    benchmark::ClobberMemory();
    if (++i == values.size()) i = 0;
  }
}
BENCHMARK(BM_snprintf_Lg);

// A whole run: fresh port in the window's start state, inputs set, calculation.
void RunCalculation(benchmark::State& state, void (*calc)(reactance::TFieldPort&),
                    std::vector<std::pair<const char*, std::u16string>> fields) {
  for (auto _ : state) {
    reactance::TMemoryPort port;
    for (const auto& [name, text] : fields) port.SetText(name, text);
    calc(port);
    benchmark::DoNotOptimize(port.Effects().data());
  }
}

void BM_CalcXc(benchmark::State& state) {
  RunCalculation(state, reactance::CalcXc,
                 {{"Edit1", u"100"}, {"ComboBox1", u"\u043D\u0424"}, {"Edit2", u"50"}});
}
BENCHMARK(BM_CalcXc);

void BM_CalcC(benchmark::State& state) {
  RunCalculation(state, reactance::CalcC, {{"Edit3", u"1000"}, {"Edit5", u"50"}});
}
BENCHMARK(BM_CalcC);

void BM_CalcXL(benchmark::State& state) {
  RunCalculation(state, reactance::CalcXL,
                 {{"Edit7", u"10"}, {"ComboBox3", u"\u043C\u0413\u043D"}, {"Edit8", u"50"}});
}
BENCHMARK(BM_CalcXL);

void BM_CalcL(benchmark::State& state) {
  RunCalculation(state, reactance::CalcL, {{"Edit10", u"100"}, {"Edit11", u"50"}});
}
BENCHMARK(BM_CalcL);

}  // namespace

BENCHMARK_MAIN();
