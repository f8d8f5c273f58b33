// Every target, whatever its long double, must give the x87 unit's results
// recorded in oracle_vectors.txt; on x86 the file is also regenerated from the
// hardware, so that it cannot drift from it.
#include "oracle_vectors.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "reactance/number_text.hpp"
#include "test_support.hpp"
#include "x87_unit.hpp"

#ifndef REACTANCE_ORACLE_VECTORS
#error "REACTANCE_ORACLE_VECTORS must name the vectors file"
#endif

namespace reactance {
namespace {

using testing_support::U;
using testing_support::Utf8;

// Returns an empty string when the file cannot be opened or read, which the first test reports as
// an unreadable file.
std::string ReadVectorsFile() {
  std::ifstream in(REACTANCE_ORACLE_VECTORS, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits on '\n' with getline, so a trailing newline adds no empty line and a last line without
// one is still kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes exactly 20 uppercase hex digits: the first 4 become the 16-bit sign and exponent, the
// other 16 the significand; for example "3FFF8000000000000000" gives 0x3FFF and
// 0x8000000000000000. Any other length or character gives nullopt, and Recompute turns that into
// "not a vector".
std::optional<Extended> FromHex(const std::string& hex) {
  if (hex.size() != 20 || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return std::nullopt;
  return Extended::FromBits(static_cast<std::uint16_t>(std::stoul(hex.substr(0, 4), nullptr, 16)),
                            std::stoull(hex.substr(4), nullptr, 16));
}

// Uses the same names as the generator, so a faulting vector's text compares equal; kNone is never
// printed, because a result without a fault is written in hex.
const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "NONE";
    case Fault::kInvalidOp:
      return "INVALIDOP";
    case Fault::kZeroDivide:
      return "ZERODIVIDE";
    case Fault::kOverflow:
      return "OVERFLOW";
  }
  return "?";
}

// What our core gives for one vector, in the vector's own notation; empty for
// a line that is not a vector.
std::string Recompute(const std::string& line) {
  std::istringstream in(line);
  std::string kind;
  in >> kind;
  // Text is taken from between the first '[' and the last character, not from the stream, because
  // it may contain spaces. This assumes the line ends in ']'; "read , X [ 1,5 ]" gives " 1,5 ".
  const auto bracket = line.find('[');
  const std::string text =
      bracket == std::string::npos ? "" : line.substr(bracket + 1, line.size() - bracket - 2);
  if (kind == "add" || kind == "sub" || kind == "mul" || kind == "div") {
    std::string a_hex, b_hex;
    in >> a_hex >> b_hex;
    const auto a = FromHex(a_hex), b = FromHex(b_hex);
    if (!a || !b) return "";
    Extended r;
    // Div is the fallback because the enclosing check has already limited kind to these four.
    const Fault fault = kind == "add"   ? Extended::Add(*a, *b, r)
                        : kind == "sub" ? Extended::Sub(*a, *b, r)
                        : kind == "mul" ? Extended::Mul(*a, *b, r)
                                        : Extended::Div(*a, *b, r);
    return kind + " " + a_hex + " " + b_hex + " " +
           (fault == Fault::kNone ? Hex(r) : FaultName(fault));
  }
  if (kind == "dbl") {
    std::string a_hex;
    in >> a_hex;
    const auto a = FromHex(a_hex);
    if (!a) return "";
    Extended r;
    // An overflowing conversion is written as OVERFLOW alone, with neither R nor D.
    if (Extended::RoundToDouble(*a, r) != Fault::kNone) return kind + " " + a_hex + " OVERFLOW";
    // The double itself, in this target's own double format.
    const double d = r.ToDouble();
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(bits));
    return kind + " " + a_hex + " " + Hex(r) + " " + hex;
  }
  if (kind == "read" || kind == "write") {
    std::string separator, value;
    in >> separator >> value;
    // A separator must be a single character, and a line without a bracket has no text, so either
    // case is rejected.
    if (separator.size() != 1 || bracket == std::string::npos) return "";
    const auto separator_char = static_cast<char16_t>(separator[0]);
    if (kind == "read") {
      Extended r;
      // The recorded R is never parsed. The whole line is rebuilt from the core's result, so a
      // wrong R still fails the comparison.
      const bool valid = TryParseNumberText(U(text), separator_char, r);
      return kind + " " + separator + " " + (valid ? Hex(r) : "INVALID") + " [" + text + "]";
    }
    const auto v = FromHex(value);
    if (!v) return "";
    return kind + " " + separator + " " + value + " [" +
           Utf8(FormatNumberText(*v, separator_char)) + "]";
  }
  return "";
}

TEST(OracleVectors, EveryVectorGivesTheX87UnitsResult) {
  const std::string file = ReadVectorsFile();
  ASSERT_FALSE(file.empty()) << "cannot read " << REACTANCE_ORACLE_VECTORS;
  std::map<std::string, int> checked;
  int mismatches = 0;
  for (const std::string& line : Lines(file)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string ours = Recompute(line);
    ASSERT_FALSE(ours.empty()) << "not a vector: " << line;
    // Keyed on the first word, so the kind check below counts only lines that were actually
    // recomputed.
    ++checked[line.substr(0, line.find(' '))];
    // Every mismatch is counted, but only the first 20 are printed, to keep a bad file's report
    // short.
    if (ours != line && ++mismatches <= 20) {
      ADD_FAILURE() << "expected: " << line << "\n     ours: " << ours;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Every kind of vector is there, so that a truncated file cannot pass.
  for (const char* kind : {"add", "sub", "mul", "div", "dbl", "read", "write"}) {
    EXPECT_GE(checked[kind], 100) << kind;
  }
}

TEST(OracleVectors, FileIsWhatTheX87UnitGivesNow) {
  // The file can only be regenerated where long double really is the x87 format.
  if (!x87::kHaveX87) GTEST_SKIP() << "long double is not the x87 80-bit format here";
  const std::vector<std::string> file = Lines(ReadVectorsFile());
  const std::vector<std::string> now = Lines(oracle::GenerateVectors());
  // Sizes are checked first, so that indexing file[i] stays in range and a missing tail is
  // reported once.
  ASSERT_EQ(file.size(), now.size()) << "regenerate with gen_oracle_vectors";
  for (std::size_t i = 0; i < now.size(); ++i) {
    ASSERT_EQ(file[i], now[i]) << "line " << i + 1 << "; regenerate with gen_oracle_vectors";
  }
}

}  // namespace
}  // namespace reactance
