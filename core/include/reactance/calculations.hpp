// The four calculations, each a fixed sequence of reads, conversions, unit
// tests, arithmetic and writes against a port. They catch nothing: a
// Calculation error ends the run and leaves the effects already made.
#pragma once

#include <span>
#include <string_view>

#include "reactance/extended.hpp"
#include "reactance/field_port.hpp"

namespace reactance {

// The extended value nearest to 2*pi.
inline constexpr Extended kTwoPi = Extended::FromBits(0x4001, 0xC90FDAA22168C235ULL);
inline constexpr std::u16string_view kEnterDataPrompt =
    u"\u0412\u0432\u0435\u0434\u0438\u0442\u0435 \u0434\u0430\u043D\u043D\u044B\u0435";  // Введите
                                                                                         // данные

void CalcXc(TFieldPort& port);  // Xc from C and f
void CalcC(TFieldPort& port);   // C from Xc and f
void CalcXL(TFieldPort& port);  // XL from L and f
void CalcL(TFieldPort& port);   // L from XL and f

struct Calculation {
  std::string_view name;
  void (*run)(TFieldPort&);
};
inline constexpr Calculation kCalculations[] = {
    {"CalcXc", &CalcXc}, {"CalcC", &CalcC}, {"CalcXL", &CalcXL}, {"CalcL", &CalcL}};

}  // namespace reactance
