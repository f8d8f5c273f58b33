#include "reactance/calculations.hpp"

#include <string>

#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "reactance/units.hpp"

namespace reactance {
namespace {

Extended Factor(const Unit& unit) { return Extended::FromUInt64(unit.factor); }

// A control's text, read from the port when first asked for and then kept:
// nothing a calculation does between two looks at an input or a selector
// changes it, so every unit test and every use of a field shares one read.
class ControlText {
 public:
  ControlText(TFieldPort& port, std::string_view name) : port_(port), name_(name) {}
  const std::u16string& Text() {
    if (!read_) {
      text_ = port_.ReadField(name_);
      read_ = true;
    }
    return text_;
  }

 private:
  TFieldPort& port_;
  std::string_view name_;
  std::u16string text_;
  bool read_ = false;
};

// A frequency or reactance input: every unit of the group is tested; on a
// match the field is converted, scaled and held as a double. With no match the
// field is not even read and the value stays +0.
Extended ReadScaledInput(TFieldPort& port, std::string_view selector, ControlText& field,
                         std::span<const Unit> group) {
  const std::u16string unit_text = port.ReadField(selector);
  Extended value;
  for (const Unit& unit : group) {
    if (!MatchesUnit(unit_text, unit)) continue;
    Extended x = ParseNumberText(field.Text(), port.DecimalSeparator());
    if (unit.factor != 1) x = x * Factor(unit);
    value = x.RoundedToDouble();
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
void WriteReactanceResult(TFieldPort& port, std::string_view selector, std::string_view field,
                          std::u16string_view ohms_text) {
  const std::u16string unit_text = port.ReadField(selector);
  for (const Unit& unit : kReactanceUnits) {
    if (!MatchesUnit(unit_text, unit)) continue;
    if (unit.factor == 1) {
      port.WriteField(field, ohms_text);
    } else {
      port.WriteField(field,
                      NumberText(ParseNumberText(ohms_text, port.DecimalSeparator()) / Factor(unit),
                                 port.DecimalSeparator())
                          .View());
    }
  }
}

// The result of CalcC and CalcL: on a match the value in that unit is written
// and the field enabled.
template <class ValueIn>
void WriteScaledResult(TFieldPort& port, const TabInput& result, std::span<const Unit> group,
                       ValueIn value_in) {
  const std::u16string unit_text = port.ReadField(result.selector);
  for (const Unit& unit : group) {
    if (!MatchesUnit(unit_text, unit)) continue;
    port.WriteField(result.field, NumberText(value_in(unit), port.DecimalSeparator()).View());
    port.EnableField(result.field);
  }
}

}  // namespace

void CalcXc(TFieldPort& port) {
  const auto& [capacitance, frequency] = kTabs[0].inputs;
  const TabInput& reactance = kTabs[0].result;
  ControlText capacitance_text(port, capacitance.field), frequency_text(port, frequency.field);
  const Extended f = ReadScaledInput(port, frequency.selector, frequency_text, kFrequencyUnits);
  if (PromptIfEmpty(port, capacitance_text, frequency_text)) return;
  NumberText result;
  const std::u16string unit_text = port.ReadField(capacitance.selector);
  for (const Unit& unit : kCapacitanceUnits) {
    if (!MatchesUnit(unit_text, unit)) continue;
    const Extended c = ParseNumberText(capacitance_text.Text(), port.DecimalSeparator());
    result = NumberText(Factor(unit) / ((c * kTwoPi) * f), port.DecimalSeparator());
    port.EnableField(reactance.field);
  }
  WriteReactanceResult(port, reactance.selector, reactance.field, result.View());
}

void CalcC(TFieldPort& port) {
  const auto& [reactance, frequency] = kTabs[1].inputs;
  const TabInput& capacitance = kTabs[1].result;
  ControlText reactance_text(port, reactance.field), frequency_text(port, frequency.field);
  const Extended f = ReadScaledInput(port, frequency.selector, frequency_text, kFrequencyUnits);
  const Extended xc = ReadScaledInput(port, reactance.selector, reactance_text, kReactanceUnits);
  if (PromptIfEmpty(port, reactance_text, frequency_text)) return;
  WriteScaledResult(port, capacitance, kCapacitanceUnits,
                    [&](const Unit& unit) { return Factor(unit) / ((kTwoPi * xc) * f); });
}

void CalcXL(TFieldPort& port) {
  const auto& [inductance, frequency] = kTabs[2].inputs;
  const TabInput& reactance = kTabs[2].result;
  ControlText inductance_text(port, inductance.field), frequency_text(port, frequency.field);
  const Extended f = ReadScaledInput(port, frequency.selector, frequency_text, kFrequencyUnits);
  NumberText result;
  if (!PromptIfEmpty(port, inductance_text, frequency_text)) {
    const std::u16string unit_text = port.ReadField(inductance.selector);
    for (const Unit& unit : kInductanceUnits) {
      const bool matched = MatchesUnit(unit_text, unit);
      if (matched) {
        const Extended l = ParseNumberText(inductance_text.Text(), port.DecimalSeparator());
        const Extended p = (l * kTwoPi) * f;
        result = NumberText(unit.factor == 1 ? p : p / Factor(unit), port.DecimalSeparator());
      }
      // The millihenry and henry tests enable the result field whether or not
      // they matched; the smaller units enable it only on a match.
      if (matched || unit.factor <= 1000) port.EnableField(reactance.field);
    }
  }
  WriteReactanceResult(port, reactance.selector, reactance.field, result.View());
}

void CalcL(TFieldPort& port) {
  const auto& [reactance, frequency] = kTabs[3].inputs;
  const TabInput& inductance = kTabs[3].result;
  ControlText reactance_text(port, reactance.field), frequency_text(port, frequency.field);
  const Extended xl = ReadScaledInput(port, reactance.selector, reactance_text, kReactanceUnits);
  const Extended f = ReadScaledInput(port, frequency.selector, frequency_text, kFrequencyUnits);
  if (PromptIfEmpty(port, reactance_text, frequency_text)) return;
  WriteScaledResult(port, inductance, kInductanceUnits, [&](const Unit& unit) {
    const Extended r = xl / (kTwoPi * f);
    return unit.factor == 1 ? r : r * Factor(unit);
  });
}

}  // namespace reactance
