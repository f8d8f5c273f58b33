// Number texts beside the C and C++ libraries' own conversions on the same
// inputs, whole calculation runs against the in-memory port, and the driver's
// error answers against its valid ones, each with the cost it may have at most
// against its counterpart (ours / theirs, lower is better).
//
//   core_bench                      timings: median of 9 interleaved repetitions,
//                                   then the table of ratios against the goals
//   core_bench --icount             under valgrind --tool=callgrind: each case a
//                                   fixed number of times, one dump per case
//   core_bench --icount-report F..  the same table from those dumps (instructions)
//
// bench/core_icount.sh runs the last two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "reactance/calculations.hpp"
#include "reactance/errors.hpp"
#include "reactance/field_port.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"

#ifdef REACTANCE_BENCH_DRIVER
#include "driver.hpp"
#endif

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define REACTANCE_HAVE_CALLGRIND 1
#endif
#endif

namespace {

using reactance::Extended;

// ---- Inputs ----------------------------------------------------------------

// Texts as people type them and as the calculator writes them, short and long,
// plain and with exponents.
constexpr const char* kParseTexts[] = {"100",
                                       "50",
                                       "31830.9886183791",
                                       "1e-9",
                                       "0.000159154943091895",
                                       "1591549430.918953357688837",
                                       "1.602176634e-300",
                                       "6.02214076e+300"};

// Valid texts of other shapes, each measured on its own (the mix above stays
// as it was): many digits, a sign, opening blanks.
constexpr const char* kMoreParseTexts[] = {
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "999999999",  // a hundred nines
    "-0",
    "1234567890123456789012345678901234567890",
    "3.141592653589793238462643383279502884197",
    "   100",
    "  -31830.9886183791",
    "+50",
    "-1e-9"};

// Texts that are not numbers: out of range, and a stray letter.
constexpr const char* kErrorTexts[] = {"1e4933", "12a"};

std::u16string Utf16(std::string_view s) { return {s.begin(), s.end()}; }

Extended Parse(std::string_view text) { return reactance::ParseNumberText(Utf16(text), u'.'); }

struct FormatCase {
  const char* name;
  Extended value;
};

std::vector<FormatCase> FormatCases() {
  const Extended ohms =
      Parse("1e9") / ((Parse("100") * reactance::kTwoPi) * Extended::FromUInt64(50));
  return {{"100", Parse("100")},
          {"31830.99", ohms},
          {"1/3", Extended::FromUInt64(1) / Extended::FromUInt64(3)},
          {"1e-9", Parse("1e-9")},
          {"31.83", ohms / Extended::FromUInt64(1000)},
          {"6.02e23", Parse("6.02214076e23")},
          {"1.6e-300", Parse("1.602176634e-300")},
          {"6.0e300", Parse("6.02214076e300")},
          {"1e15", Parse("1e15")},
          {"1e16", Parse("1e16")}};
}

// The same value for the C library: the bits themselves where long double is
// the 80-bit format, else the nearest double.
long double ToLongDouble(const Extended& x) {
  if constexpr (std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10) {
    long double out = 0;
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t sig = x.Significand();
    const std::uint16_t se = x.SignExponent();
    std::memcpy(bytes, &sig, 8);
    std::memcpy(bytes + 8, &se, 2);
    std::memcpy(&out, bytes, sizeof out);
    return out;
  } else {
    return x.RoundedToDouble().ToDouble();
  }
}

// ---- What is measured ------------------------------------------------------

// One case: a body that does one unit of work per call.
struct Case {
  std::string name;  // group/implementation
  std::function<void()> body;
};

struct Comparison {
  std::string group;
  std::string ours;
  std::string theirs;
  double goal;  // ours / theirs at most this; kNoGoal: shown only
};
constexpr double kNoGoal = 0;
// A third, a fifth of the counterpart's cost; as much as it; twice as much.
constexpr double kThird = 1.0 / 3;
constexpr double kFifth = 1.0 / 5;
constexpr double kSame = 1.0;
constexpr double kTwice = 2.0;

// A whole calculation run as the driver makes one: a fresh port, the inputs,
// the run.
struct CalcRun {
  const char* name;
  void (*calculation)(reactance::TFieldPort&);
  std::vector<std::pair<std::string_view, std::u16string>> fields;  // as the driver holds them

  void Run(reactance::TMemoryPort& port) const {
    for (const auto& [field, text] : fields) port.SetText(field, text);
    calculation(port);
  }
};

std::vector<CalcRun> CalcRuns() {
  return {{"CalcXc",
           reactance::CalcXc,
           {{"Edit1", u"100"}, {"ComboBox1", u"\u043D\u0424"}, {"Edit2", u"50"}}},  // nF
          {"CalcC", reactance::CalcC, {{"Edit3", u"1000"}, {"Edit5", u"50"}}},
          {"CalcXL",
           reactance::CalcXL,
           {{"Edit7", u"10"}, {"ComboBox3", u"\u043C\u0413\u043D"}, {"Edit8", u"50"}}},  // mH
          {"CalcL", reactance::CalcL, {{"Edit10", u"100"}, {"Edit11", u"50"}}}};
}

// The value a run writes into its tab's result field.
long double ResultOf(const CalcRun& run) {
  reactance::TMemoryPort port;
  run.Run(port);
  const std::u16string_view text = port.Text(reactance::TabByCalculation(run.name)->result.field);
  return ToLongDouble(reactance::ParseNumberText(text, u'.'));
}

struct Suite {
  std::vector<Case> cases;
  std::vector<Comparison> comparisons;
};

Suite MakeSuite() {
  Suite suite;
  auto add = [&](std::string name, std::function<void()> body) {
    suite.cases.push_back({std::move(name), std::move(body)});
  };

  // Reading. Ours reads UTF-16 field texts with "." as the separator; the
  // others read the same characters as narrow text in the "C" locale.
  static std::vector<std::u16string> wide;
  static std::vector<std::string> narrow;
  for (const char* text : kParseTexts) {
    wide.push_back(Utf16(text));
    narrow.emplace_back(text);
  }
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const std::string group = std::string("parse/") + kParseTexts[i];
    const std::u16string* w = &wide[i];
    const std::string* s = &narrow[i];
    add(group + "/ours", [w] { benchmark::DoNotOptimize(reactance::ParseNumberText(*w, u'.')); });
    add(group + "/strtold", [s] { benchmark::DoNotOptimize(std::strtold(s->c_str(), nullptr)); });
    add(group + "/from_chars", [s] {
      long double v = 0;
      benchmark::DoNotOptimize(std::from_chars(s->data(), s->data() + s->size(), v));
      benchmark::DoNotOptimize(v);
    });
    suite.comparisons.push_back({group, "ours", "strtold", kThird});
  }
  add("parse/mix/ours", [] {
    for (const std::u16string& w : wide)
      benchmark::DoNotOptimize(reactance::ParseNumberText(w, u'.'));
  });
  add("parse/mix/strtold", [] {
    for (const std::string& s : narrow) benchmark::DoNotOptimize(std::strtold(s.c_str(), nullptr));
  });
  add("parse/mix/from_chars", [] {
    for (const std::string& s : narrow) {
      long double v = 0;
      benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), v));
      benchmark::DoNotOptimize(v);
    }
  });
  suite.comparisons.push_back({"parse/mix", "ours", "strtold", kFifth});

  static std::vector<std::u16string> more_wide;
  static std::vector<std::string> more_narrow;
  for (const char* text : kMoreParseTexts) {
    more_wide.push_back(Utf16(text));
    more_narrow.emplace_back(text);
  }
  for (std::size_t i = 0; i < more_wide.size(); ++i) {
    const std::string group =
        "parse/\"" + more_narrow[i].substr(0, 12) + (more_narrow[i].size() > 12 ? "...\"" : "\"");
    const std::u16string* w = &more_wide[i];
    const std::string* s = &more_narrow[i];
    add(group + "/ours", [w] { benchmark::DoNotOptimize(reactance::ParseNumberText(*w, u'.')); });
    add(group + "/strtold", [s] { benchmark::DoNotOptimize(std::strtold(s->c_str(), nullptr)); });
    suite.comparisons.push_back({group, "ours", "strtold", kThird});
  }

  // Errors: the throwing reader caught at once, as the window's dispatch does,
  // and the reader that gives a NaN instead, both beside strtold.
  static std::vector<std::u16string> error_wide;
  static std::vector<std::string> error_narrow;
  for (const char* text : kErrorTexts) {
    error_wide.push_back(Utf16(text));
    error_narrow.emplace_back(text);
  }
  for (std::size_t i = 0; i < error_wide.size(); ++i) {
    const std::string group = std::string("parse-error/") + kErrorTexts[i];
    const std::u16string* w = &error_wide[i];
    const std::string* s = &error_narrow[i];
    add(group + "/ours", [w] {
      try {
        benchmark::DoNotOptimize(reactance::ParseNumberText(*w, u'.'));
      } catch (const reactance::EConvertError& error) {
        benchmark::DoNotOptimize(error.Message().data());
      }
    });
    add(group + "/try", [w] {
      reactance::Extended value;
      benchmark::DoNotOptimize(reactance::TryParseNumberText(*w, u'.', value));
    });
    add(group + "/strtold", [s] { benchmark::DoNotOptimize(std::strtold(s->c_str(), nullptr)); });
    suite.comparisons.push_back({group, "ours", "strtold", kNoGoal});
    suite.comparisons.push_back({group, "try", "strtold", kNoGoal});
  }

  // Writing, fifteen significant digits in general format.
  static std::vector<FormatCase> values = FormatCases();
  for (const FormatCase& c : values) {
    const std::string group = std::string("format/") + c.name;
    const Extended* v = &c.value;
    const long double ld = ToLongDouble(c.value);
    add(group + "/ours", [v] { benchmark::DoNotOptimize(reactance::FormatNumberText(*v, u'.')); });
    add(group + "/snprintf", [ld] {
      char buffer[48];
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", ld));
      benchmark::DoNotOptimize(buffer);
    });
    add(group + "/to_chars", [ld] {
      char buffer[48];
      benchmark::DoNotOptimize(
          std::to_chars(buffer, buffer + sizeof buffer, ld, std::chars_format::general, 15));
      benchmark::DoNotOptimize(buffer);
    });
    suite.comparisons.push_back({group, "ours", "snprintf", kThird});
  }

  // A whole calculation against writing its result once with the C library.
  static const std::vector<CalcRun> runs = CalcRuns();
  for (const CalcRun& run : runs) {
    const std::string group = std::string("calc/") + run.name;
    const CalcRun* r = &run;
    const long double result = ResultOf(run);
    add(group + "/ours", [r] {
      reactance::TMemoryPort port;
      r->Run(port);
      benchmark::DoNotOptimize(port);
    });
    add(group + "/snprintf", [result] {
      char buffer[48];
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", result));
      benchmark::DoNotOptimize(buffer);
    });
    suite.comparisons.push_back({group, "ours", "snprintf", kSame});
  }

#ifdef REACTANCE_BENCH_DRIVER
  // An error answer of the driver against a valid one: a line of --batch each,
  // request to answer.
  struct DriverLine {
    const char* name;
    const char* line;
  };
  static constexpr DriverLine kDriverLines[] = {
      {"valid", R"({"op":"CalcXc","fields":{"Edit1":"100","ComboBox1":"нФ","Edit2":"50"}})"},
      {"1e4933", R"({"op":"CalcXc","fields":{"Edit1":"1e4933","ComboBox1":"нФ","Edit2":"50"}})"},
      {"12a", R"({"op":"CalcXc","fields":{"Edit1":"12a","ComboBox1":"нФ","Edit2":"50"}})"},
      {"zero", R"({"op":"CalcXc","fields":{"Edit1":"0","ComboBox1":"нФ","Edit2":"50"}})"}};
  for (const DriverLine& line : kDriverLines) {
    const std::string_view text = line.line;
    add(std::string("driver/") + line.name,
        [text] { benchmark::DoNotOptimize(reactance::cli::AnswerBatchLine(text, u'.')); });
    if (std::string_view(line.name) != "valid") {
      suite.comparisons.push_back({"driver", line.name, "valid", kTwice});
    }
  }
#endif
  return suite;
}

// ---- The table of ratios ---------------------------------------------------

int PrintRatios(const std::vector<Comparison>& comparisons,
                const std::map<std::string, double>& cost, const char* unit) {
  std::printf("\n%-46s %12s %12s %7s %6s\n", "ours / theirs", ("ours " + std::string(unit)).c_str(),
              ("theirs " + std::string(unit)).c_str(), "ratio", "goal");
  int above = 0;
  for (const Comparison& c : comparisons) {
    const auto ours = cost.find(c.group + "/" + c.ours);
    const auto theirs = cost.find(c.group + "/" + c.theirs);
    if (ours == cost.end() || theirs == cost.end() || theirs->second <= 0) continue;
    const double ratio = ours->second / theirs->second;
    const std::string row = c.group + " " + c.ours + " vs " + c.theirs;
    if (c.goal == kNoGoal) {
      std::printf("%-46s %12.1f %12.1f %7.2f %6s\n", row.c_str(), ours->second, theirs->second,
                  ratio, "-");
      continue;
    }
    const bool met = ratio <= c.goal;
    if (!met) ++above;
    std::printf("%-46s %12.1f %12.1f %7.2f %6.2f%s\n", row.c_str(), ours->second, theirs->second,
                ratio, c.goal, met ? "" : "  ABOVE GOAL");
  }
  return above;
}

// Keeps the median of each benchmark's repetitions (or its one run).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && medians_.count(name) != 0) continue;
      medians_[name] =
          run.GetAdjustedCPUTime();  // processor time: less disturbed by a busy machine
    }
  }
  const std::map<std::string, double>& Medians() const { return medians_; }

 private:
  std::map<std::string, double> medians_;
};

int RunTimings(int argc, char** argv, const Suite& suite) {
  for (const Case& c : suite.cases) {
    const Case* p = &c;
    benchmark::RegisterBenchmark(c.name.c_str(), [p](benchmark::State& state) {
      for (auto _ : state) p->body();
    });
  }
  // Interleaved repetitions unless told otherwise; later flags win.
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=9";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(suite.comparisons, reporter.Medians(), "ns");
  return 0;
}

// ---- Instruction counts ----------------------------------------------------

constexpr int kIcountCalls = 2000;

int RunIcount(const Suite& suite) {
#ifdef REACTANCE_HAVE_CALLGRIND
  if (RUNNING_ON_VALGRIND == 0) {
    std::fprintf(stderr, "core_bench --icount: run it under valgrind --tool=callgrind\n");
    return 2;
  }
  for (const Case& c : suite.cases) {
    for (int i = 0; i < 50; ++i) c.body();  // first-call costs stay out
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < kIcountCalls; ++i) c.body();
    CALLGRIND_DUMP_STATS_AT(c.name.c_str());
  }
  return 0;
#else
  (void)suite;
  std::fprintf(stderr, "core_bench --icount: built without valgrind/callgrind.h\n");
  return 2;
#endif
}

// Reads callgrind dumps: "desc: Trigger: Client Request: NAME" and "totals: IR".
int IcountReport(int argc, char** argv, const Suite& suite) {
  std::map<std::string, double> per_call;
  for (int i = 0; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::string line, name;
    double total = -1;
    constexpr std::string_view kTrigger = "desc: Trigger: Client Request: ";
    while (std::getline(in, line)) {
      if (line.starts_with(kTrigger)) name = line.substr(kTrigger.size());
      if (line.starts_with("totals: ")) total = std::strtod(line.c_str() + 8, nullptr);
    }
    if (!name.empty() && total >= 0) per_call[name] = total / kIcountCalls;
  }
  if (per_call.empty()) {
    std::fprintf(stderr, "core_bench --icount-report: no client-request dumps given\n");
    return 2;
  }
  std::printf("%-46s %14s\n", "case", "instructions");
  for (const Case& c : suite.cases) {
    const auto it = per_call.find(c.name);
    if (it != per_call.end()) std::printf("%-46s %14.1f\n", c.name.c_str(), it->second);
  }
  return PrintRatios(suite.comparisons, per_call, "instr") == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  const Suite suite = MakeSuite();
  if (argc >= 2 && std::strcmp(argv[1], "--icount") == 0) return RunIcount(suite);
  if (argc >= 2 && std::strcmp(argv[1], "--icount-report") == 0) {
    return IcountReport(argc - 2, argv + 2, suite);
  }
  return RunTimings(argc, argv, suite);
}
