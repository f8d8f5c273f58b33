#include "oracle_vectors.hpp"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "reactance/number_text.hpp"
#include "test_support.hpp"
#include "x87_unit.hpp"

namespace reactance::oracle {
namespace {

using x87::FromHardware;
using x87::HardwareFault;
using x87::OperandSource;
using x87::ToHardware;

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kInvalidOp:
      return "INVALIDOP";
    case Fault::kZeroDivide:
      return "ZERODIVIDE";
    case Fault::kOverflow:
      return "OVERFLOW";
    case Fault::kNone:
      break;
  }
  return "NONE";
}

void Arithmetic(std::string& out) {
  constexpr int kPairs = 300;
  const char* const names[] = {"add", "sub", "mul", "div"};
  for (int op = 0; op < 4; ++op) {
    OperandSource source(0x0AC1E000u + static_cast<unsigned>(op));
    for (int i = 0; i < kPairs; ++i) {
      const Extended a = source.Next(), b = source.Next();
      volatile long double ha = ToHardware(a), hb = ToHardware(b);
      std::feclearexcept(FE_ALL_EXCEPT);
      volatile long double hr;
      switch (op) {
        case 0:
          hr = ha + hb;
          break;
        case 1:
          hr = ha - hb;
          break;
        case 2:
          hr = ha * hb;
          break;
        default:
          hr = ha / hb;
          break;
      }
      const Fault fault = HardwareFault();
      out += std::string(names[op]) + " " + Hex(a) + " " + Hex(b) + " " +
             (fault == Fault::kNone ? Hex(FromHardware(hr)) : FaultName(fault)) + "\n";
    }
  }
}

void RoundingToDouble(std::string& out) {
  OperandSource source(0xD0B1E0u);
  for (int i = 0; i < 400; ++i) {
    const Extended a = source.Next();
    volatile long double ha = ToHardware(a);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double hd = static_cast<double>(ha);
    out += "dbl " + Hex(a) + " ";
    if (std::fetestexcept(FE_OVERFLOW)) {
      out += "OVERFLOW\n";
      continue;
    }
    const double d = hd;
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(bits));
    out += Hex(FromHardware(static_cast<long double>(d))) + " " + hex + "\n";
  }
}

// x scaled by 10^e on the x87 unit, step by step as the reader and the writer
// scale, with the same tables (which a test checks against exact arithmetic).
long double ScaleOnHardware(long double x, long e) {
  if (e == 0) return x;
  if (e <= -5120) return 0.0L;
  const long k = e < 0 ? -e : e;
  volatile long double v = x;
  auto step = [&](const Extended& power) {
    volatile long double p = ToHardware(power);
    v = e > 0 ? v * p : v / p;
  };
  step(SmallPowersOfTen()[static_cast<std::size_t>(k % 32)]);
  if ((k / 32) % 16 != 0) step(MiddlePowersOfTen()[static_cast<std::size_t>((k / 32) % 16 - 1)]);
  if (k / 512 != 0) step(LargePowersOfTen()[static_cast<std::size_t>(k / 512 - 1)]);
  return v;
}

// A number text put together from its parts, with what the reading rules make
// of it: the digits, where the fraction starts, the exponent, or invalid.
struct NumberText {
  std::string text;
  bool valid = true;
  bool negative = false;
  std::string digits;
  long fraction_digits = 0;
  long exponent = 0;
};

class TextSource {
 public:
  explicit TextSource(std::mt19937_64& random) : random_(random) {}

  NumberText Next(char separator) {
    NumberText t;
    t.text.append(Pick(4) == 0 ? Pick(3) + 1 : 0, ' ');
    switch (Pick(6)) {
      case 0:
        t.text += '+';
        break;
      case 1:
      case 2:
        t.text += '-';
        t.negative = true;
        break;
      default:
        break;
    }
    const std::string integer = Digits(DigitCount());
    const bool has_separator = Pick(5) < 3;
    const std::string fraction = has_separator && Pick(4) != 0 ? Digits(DigitCount()) : "";
    t.text += integer;
    if (has_separator) t.text += separator;
    t.text += fraction;
    t.digits = integer + fraction;
    t.fraction_digits = static_cast<long>(fraction.size());
    if (integer.empty() && !has_separator) t.valid = false;
    if (Pick(2) == 0) Exponent(t);
    t.text.append(Pick(4) == 0 ? Pick(3) + 1 : 0, ' ');
    if (Pick(10) == 0) {
      // A character that is wrong wherever it stands.
      const std::string wrong = std::string(separator == ',' ? "." : ",") + "x#" +
                                (has_separator ? std::string(1, separator) : "");
      const std::size_t at = Pick(t.text.size() + 1);
      t.text.insert(at, 1, wrong[Pick(wrong.size())]);
      t.valid = false;
    }
    return t;
  }

 private:
  std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  std::size_t DigitCount() {
    switch (Pick(8)) {
      case 0:
        return 0;
      case 5:
        return 5 + Pick(10);
      case 6:
        return 15 + Pick(8);  // around 2^64, where accumulating starts to round
      case 7:
        return 23 + Pick(15);
      default:
        return 1 + Pick(4);
    }
  }

  std::string Digits(std::size_t count) {
    std::string s;
    const std::size_t zeros = Pick(5) == 0 ? Pick(4) : 0;
    for (std::size_t i = 0; i < count; ++i)
      s += static_cast<char>('0' + (i < zeros ? 0 : Pick(10)));
    return s;
  }

  // The exponent part, taken as the rules take it: digit by digit until the
  // value reaches 500, anything after that making the text invalid.
  void Exponent(NumberText& t) {
    t.text += Pick(2) == 0 ? 'e' : 'E';
    const std::size_t sign = Pick(4);
    if (sign == 1) t.text += '+';
    if (sign == 2) t.text += '-';
    std::string digits;
    switch (Pick(8)) {
      case 0:
        break;
      case 1:
        digits = std::to_string(Pick(10));
        break;
      case 2:
        digits = std::to_string(Pick(100));
        break;
      case 3:
        digits = std::to_string(4900 + Pick(100));
        break;
      case 4:
        digits = std::to_string(480 + Pick(40));
        break;
      case 5:
        digits = std::to_string(Pick(5000));
        break;
      case 6:
        digits = std::to_string(5000 + Pick(5000));
        break;
      default:
        digits = std::string(1 + Pick(2), '0');
        digits += std::to_string(Pick(600));
        break;
    }
    t.text += digits;
    long v = 0;
    std::size_t taken = 0;
    while (taken < digits.size() && v < 500) v = 10 * v + (digits[taken++] - '0');
    if (taken < digits.size()) t.valid = false;
    t.exponent = sign == 2 ? -v : v;
  }

  std::mt19937_64& random_;
};

void Reading(std::string& out) {
  std::mt19937_64 random(0x7E47u);
  TextSource source(random);
  for (int i = 0; i < 1200; ++i) {
    const char separator = i % 2 == 0 ? ',' : '.';
    const NumberText t = source.Next(separator);
    std::string result = "INVALID";
    if (t.valid) {
      std::feclearexcept(FE_ALL_EXCEPT);
      volatile long double m = 0.0L;
      for (char digit : t.digits) {
        m = m * 10.0L;
        m = m + static_cast<long double>(digit - '0');
      }
      volatile long double value = ScaleOnHardware(m, t.exponent - t.fraction_digits);
      if (!std::fetestexcept(FE_OVERFLOW)) {
        result = Hex(FromHardware(t.negative ? -value : value));
      }
    }
    out += std::string("read ") + separator + " " + result + " [" + t.text + "]\n";
  }
}

// The writing rules, with the scaling and the rounding to an integer done on
// the x87 unit and the digits laid out independently of the core.
std::string WriteOnHardware(const Extended& v, char separator) {
  if (v.IsNaN()) return "NAN";
  if (v.IsInfinity()) return v.IsNegative() ? "-INF" : "INF";
  if (v.ExponentField() == 0) return "0";  // zero or a denormal
  const long long product = (v.ExponentField() - Extended::kBias) * 19728LL;
  int d = static_cast<int>(std::floor(static_cast<double>(product) / 65536.0)) + 1;
  long double n = std::nearbyint(ScaleOnHardware(ToHardware(v.Abs()), 18 - d));
  if (n >= 1e18L) {
    volatile long double tenth = n / 10.0L;
    n = std::nearbyint(tenth);
    ++d;
  }
  const std::string raw = std::to_string(static_cast<unsigned long long>(n));
  int x = raw.size() >= 18 ? d : d - 1;
  std::string digits = raw.substr(0, 15);
  if (raw.size() > 15 && raw[15] >= '5') {
    std::size_t j = digits.size();
    while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
    if (j == 0) {
      // Not `digits = "1"`: GCC 12 takes that copy for an overlapping one in
      // 32-bit builds (-Wrestrict).
      digits.clear();
      digits.push_back('1');
      ++x;
    } else {
      ++digits[j - 1];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int count = static_cast<int>(digits.size());
  std::string text = v.IsNegative() ? "-" : "";
  const auto put = [&](int from, int to) {
    text.append(digits, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  };
  if (x >= -3 && x <= 0) {
    text.push_back('0');
    text.push_back(separator);
    text.append(static_cast<std::size_t>(-x), '0');
    put(0, count);
  } else if (x >= 1 && x <= 15) {
    put(0, count < x ? count : x);
    if (count <= x) {
      text.append(static_cast<std::size_t>(x - count), '0');
    } else {
      text.push_back(separator);
      put(x, count);
    }
  } else {
    put(0, 1);
    if (count > 1) {
      text.push_back(separator);
      put(1, count);
    }
    text.push_back('E');
    text.append(std::to_string(x - 1));
  }
  return text;
}

// Values written: the operand mix, and decimals k·10^j and their neighbours,
// where the fifteenth digit and the switch to exponent notation are decided.
void Writing(std::string& out) {
  OperandSource source(0x3717Eu);
  std::mt19937_64& random = source.Random();
  const Extended specials[] = {
      Extended(),
      Extended().Negated(),
      Extended::Infinity(false),
      Extended::Infinity(true),
      Extended::QuietNaN(),
      Extended::FromBits(0x0001, 0x8000000000000000ULL),
      Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFFULL),
  };
  for (int i = 0; i < 800; ++i) {
    const char separator = i % 2 == 0 ? ',' : '.';
    Extended v;
    if (i < static_cast<int>(std::size(specials))) {
      v = specials[i];
    } else if (i % 5 < 2) {
      v = source.Next();
    } else {
      unsigned long long k = 0;
      const int length = 1 + static_cast<int>(random() % 17);
      for (int j = 0; j < length; ++j) k = k * 10 + (j == 0 ? 1 + random() % 9 : random() % 10);
      if (random() % 3 == 0) k = k / 10 * 10 + 5;  // a last digit of 5: a tie in the decimal
      const long power = static_cast<long>(random() % 40) - 25;
      volatile long double scaled = ScaleOnHardware(static_cast<long double>(k), power);
      v = FromHardware(scaled);
      const int nudge = static_cast<int>(random() % 5) - 2;
      const std::uint64_t sig = v.Significand() + static_cast<std::uint64_t>(nudge);
      if ((sig >> 63) != 0) v = Extended::FromBits(v.SignExponent(), sig);
      if (random() % 4 == 0) v = v.Negated();
    }
    out += std::string("write ") + separator + " " + Hex(v) + " [" + WriteOnHardware(v, separator) +
           "]\n";
  }
}

}  // namespace

std::string GenerateVectors() {
  std::string out =
      "# The x87 unit's results for operations and conversions, checked on every\n"
      "# target by core_tests. Written by gen_oracle_vectors (x86 only); do not edit.\n";
  Arithmetic(out);
  RoundingToDouble(out);
  Reading(out);
  Writing(out);
  return out;
}

}  // namespace reactance::oracle
