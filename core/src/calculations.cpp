#include "reactance/calculations.hpp"

#include <string>
#include <utility>

#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "reactance/units.hpp"

namespace reactance {
namespace {

Extended Factor(const Unit& unit) { return Extended::FromUInt64(unit.factor); }

// How a Calculation error leaves a run. Every step of a calculation that can
// fail goes through one of these two, and the run returns wherever Failed()
// says so before its next effect.
//
// The windows' way: the error is thrown, and their one dispatch catches it.
// Failed() is never true, for the throw has already left; the checks compile
// to nothing.
struct RaiseErrors {
  static constexpr bool Failed() noexcept { return false; }
  static Extended Read(std::u16string_view text, char16_t separator) {
    return ParseNumberText(text, separator);
  }
  static Extended Times(const Extended& a, const Extended& b) { return a * b; }
  static Extended Over(const Extended& a, const Extended& b) { return a / b; }
  static Extended AsDouble(const Extended& x) { return x.RoundedToDouble(); }
};

// The driver's way: the first error is kept and the run returns at its next
// check, which comes before any further effect, so the effects made are the
// same as with the throw. Steps after the first error give values nobody uses.
class KeepFirstError {
 public:
  bool Failed() const noexcept { return error_.has_value(); }
  Extended Read(std::u16string_view text, char16_t separator) {
    Extended value;
    if (!TryParseNumberText(text, separator, value) && !Failed()) {
      error_ = EConvertError::ForText(text).Describe();
    }
    return value;
  }
  Extended Times(const Extended& a, const Extended& b) { return Checked<&Extended::Mul>(a, b); }
  Extended Over(const Extended& a, const Extended& b) { return Checked<&Extended::Div>(a, b); }
  Extended AsDouble(const Extended& x) {
    Extended out;
    Keep(Extended::RoundToDouble(x, out));
    return out;
  }
  std::optional<CalculationFailure> Take() && { return std::move(error_); }

 private:
  template <Fault (*Op)(const Extended&, const Extended&, Extended&) noexcept>
  Extended Checked(const Extended& a, const Extended& b) {
    Extended out;
    Keep(Op(a, b, out));
    return out;
  }
  void Keep(Fault fault) {
    if (fault != Fault::kNone && !Failed()) error_ = DescribeFault(fault);
  }

  std::optional<CalculationFailure> error_;
};

// A control's text, read from the port when first asked for and then kept:
// a calculation writes and enables only its result field, never an input or
// a selector, so every unit test and every use of a field shares one read,
// and a port that keeps its texts lends them without a copy.
class ControlText {
 public:
  ControlText(TFieldPort& port, std::string_view name) : port_(port), name_(name) {}
  std::u16string_view Text() {
    if (!read_) {
      text_ = port_.ViewField(name_, copy_);
      read_ = true;
    }
    return text_;
  }

 private:
  TFieldPort& port_;
  std::string_view name_;
  std::u16string copy_;
  std::u16string_view text_;
  bool read_ = false;
};

// A frequency or reactance input: every unit of the group is tested; on a
// match the field is converted, scaled and held as a double. With no match the
// field is not even read and the value stays +0.
template <class Errors>
Extended ReadScaledInput(TFieldPort& port, Errors& errors, std::string_view selector,
                         ControlText& field, std::span<const Unit> group) {
  ControlText unit_text(port, selector);
  Extended value;
  for (const Unit& unit : group) {
    if (!MatchesUnit(unit_text.Text(), unit)) continue;
    Extended x = errors.Read(field.Text(), port.DecimalSeparator());
    if (unit.factor != 1) x = errors.Times(x, Factor(unit));
    value = errors.AsDouble(x);
  }
  return value;
}

// True (after the prompt) when one of the two inputs is empty; the second is
// only looked at when the first is filled.
bool PromptIfEmpty(TFieldPort& port, ControlText& first, ControlText& second) {
  if (first.Text().empty() || second.Text().empty()) {
    port.ShowPrompt(kEnterDataPrompt);
    return true;
  }
  return false;
}

// The reactance result of CalcXc and CalcXL: formatted in ohms first, read back
// from that text, divided and formatted again.
template <class Errors>
void WriteReactanceResult(TFieldPort& port, Errors& errors, std::string_view selector,
                          std::string_view field, std::u16string_view ohms_text) {
  ControlText unit_text(port, selector);
  for (const Unit& unit : kReactanceUnits) {
    if (!MatchesUnit(unit_text.Text(), unit)) continue;
    if (unit.factor == 1) {
      port.WriteField(field, ohms_text);
    } else {
      const NumberText text(
          errors.Over(errors.Read(ohms_text, port.DecimalSeparator()), Factor(unit)),
          port.DecimalSeparator());
      if (errors.Failed()) return;
      port.WriteField(field, text.View());
    }
  }
}

// The result of CalcC and CalcL: every unit of the group is tested; on a match
// the value in that unit is written and the field enabled.
template <class Errors, class ValueIn>
void WriteScaledResult(TFieldPort& port, Errors& errors, const TabInput& result,
                       std::span<const Unit> group, ValueIn value_in) {
  ControlText unit_text(port, result.selector);
  for (const Unit& unit : group) {
    if (!MatchesUnit(unit_text.Text(), unit)) continue;
    const NumberText text(value_in(unit), port.DecimalSeparator());
    if (errors.Failed()) return;
    port.WriteField(result.field, text.View());
    port.EnableField(result.field);
  }
}

template <class Errors>
void RunXc(TFieldPort& port, Errors& errors) {
  const auto& [capacitance, frequency] = kTabs[0].inputs;
  const TabInput& reactance = kTabs[0].result;
  ControlText capacitance_text(port, capacitance.field), frequency_text(port, frequency.field);
  const Extended f =
      ReadScaledInput(port, errors, frequency.selector, frequency_text, kFrequencyUnits);
  if (errors.Failed()) return;
  if (PromptIfEmpty(port, capacitance_text, frequency_text)) return;
  NumberText result;
  ControlText unit_text(port, capacitance.selector);
  for (const Unit& unit : kCapacitanceUnits) {
    if (!MatchesUnit(unit_text.Text(), unit)) continue;
    const Extended c = errors.Read(capacitance_text.Text(), port.DecimalSeparator());
    result = NumberText(errors.Over(Factor(unit), errors.Times(errors.Times(c, kTwoPi), f)),
                        port.DecimalSeparator());
    if (errors.Failed()) return;
    port.EnableField(reactance.field);
  }
  WriteReactanceResult(port, errors, reactance.selector, reactance.field, result.View());
}

template <class Errors>
void RunC(TFieldPort& port, Errors& errors) {
  const auto& [reactance, frequency] = kTabs[1].inputs;
  const TabInput& capacitance = kTabs[1].result;
  ControlText reactance_text(port, reactance.field), frequency_text(port, frequency.field);
  const Extended f =
      ReadScaledInput(port, errors, frequency.selector, frequency_text, kFrequencyUnits);
  if (errors.Failed()) return;
  const Extended xc =
      ReadScaledInput(port, errors, reactance.selector, reactance_text, kReactanceUnits);
  if (errors.Failed()) return;
  if (PromptIfEmpty(port, reactance_text, frequency_text)) return;
  WriteScaledResult(port, errors, capacitance, kCapacitanceUnits, [&](const Unit& unit) {
    return errors.Over(Factor(unit), errors.Times(errors.Times(kTwoPi, xc), f));
  });
}

template <class Errors>
void RunXL(TFieldPort& port, Errors& errors) {
  const auto& [inductance, frequency] = kTabs[2].inputs;
  const TabInput& reactance = kTabs[2].result;
  ControlText inductance_text(port, inductance.field), frequency_text(port, frequency.field);
  const Extended f =
      ReadScaledInput(port, errors, frequency.selector, frequency_text, kFrequencyUnits);
  if (errors.Failed()) return;
  NumberText result;
  if (!PromptIfEmpty(port, inductance_text, frequency_text)) {
    ControlText unit_text(port, inductance.selector);
    for (const Unit& unit : kInductanceUnits) {
      const bool matched = MatchesUnit(unit_text.Text(), unit);
      if (matched) {
        const Extended l = errors.Read(inductance_text.Text(), port.DecimalSeparator());
        const Extended p = errors.Times(errors.Times(l, kTwoPi), f);
        result = NumberText(unit.factor == 1 ? p : errors.Over(p, Factor(unit)),
                            port.DecimalSeparator());
        if (errors.Failed()) return;
      }
      // The millihenry and henry tests enable the result field whether or not
      // they matched; the smaller units enable it only on a match.
      if (matched || unit.factor <= 1000) port.EnableField(reactance.field);
    }
  }
  WriteReactanceResult(port, errors, reactance.selector, reactance.field, result.View());
}

template <class Errors>
void RunL(TFieldPort& port, Errors& errors) {
  const auto& [reactance, frequency] = kTabs[3].inputs;
  const TabInput& inductance = kTabs[3].result;
  ControlText reactance_text(port, reactance.field), frequency_text(port, frequency.field);
  const Extended xl =
      ReadScaledInput(port, errors, reactance.selector, reactance_text, kReactanceUnits);
  if (errors.Failed()) return;
  const Extended f =
      ReadScaledInput(port, errors, frequency.selector, frequency_text, kFrequencyUnits);
  if (errors.Failed()) return;
  if (PromptIfEmpty(port, reactance_text, frequency_text)) return;
  WriteScaledResult(port, errors, inductance, kInductanceUnits, [&](const Unit& unit) {
    const Extended r = errors.Over(xl, errors.Times(kTwoPi, f));
    return unit.factor == 1 ? r : errors.Times(r, Factor(unit));
  });
}

// One calculation's run, the error thrown.
template <void (*Run)(TFieldPort&, RaiseErrors&)>
void Raising(TFieldPort& port) {
  RaiseErrors errors;
  Run(port, errors);
}

// The same run, the error handed back.
template <void (*Run)(TFieldPort&, KeepFirstError&)>
std::optional<CalculationFailure> Returning(TFieldPort& port) {
  KeepFirstError errors;
  Run(port, errors);
  return std::move(errors).Take();
}

}  // namespace

void CalcXc(TFieldPort& port) { Raising<RunXc>(port); }
void CalcC(TFieldPort& port) { Raising<RunC>(port); }
void CalcXL(TFieldPort& port) { Raising<RunXL>(port); }
void CalcL(TFieldPort& port) { Raising<RunL>(port); }

std::optional<CalculationFailure> CalcXcReturningError(TFieldPort& port) {
  return Returning<RunXc>(port);
}
std::optional<CalculationFailure> CalcCReturningError(TFieldPort& port) {
  return Returning<RunC>(port);
}
std::optional<CalculationFailure> CalcXLReturningError(TFieldPort& port) {
  return Returning<RunXL>(port);
}
std::optional<CalculationFailure> CalcLReturningError(TFieldPort& port) {
  return Returning<RunL>(port);
}

}  // namespace reactance
