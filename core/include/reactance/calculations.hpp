// The four calculations, each a fixed sequence of reads, conversions, unit
// tests, arithmetic and writes against a port. They catch nothing: a
// Calculation error ends the run and leaves the effects already made.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "reactance/errors.hpp"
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

// The same runs for a caller that takes no exceptions (the driver, whose
// answers would otherwise spend most of their time unwinding): the first
// Calculation error ends the run where the throw would, with the same effects
// made, and is handed back instead; nullopt when the run ended normally.
// Failures of the port itself (memory running out, an unknown name) still
// throw.
std::optional<CalculationFailure> CalcXcReturningError(TFieldPort& port);
std::optional<CalculationFailure> CalcCReturningError(TFieldPort& port);
std::optional<CalculationFailure> CalcXLReturningError(TFieldPort& port);
std::optional<CalculationFailure> CalcLReturningError(TFieldPort& port);

struct Calculation {
  std::string_view name;
  void (*run)(TFieldPort&);
  std::optional<CalculationFailure> (*run_returning_error)(TFieldPort&);
};
inline constexpr Calculation kCalculations[] = {{"CalcXc", &CalcXc, &CalcXcReturningError},
                                                {"CalcC", &CalcC, &CalcCReturningError},
                                                {"CalcXL", &CalcXL, &CalcXLReturningError},
                                                {"CalcL", &CalcL, &CalcLReturningError}};

}  // namespace reactance
