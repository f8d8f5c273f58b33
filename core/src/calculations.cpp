#include "reactance/calculations.hpp"

#include <string>

#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "reactance/units.hpp"

namespace reactance {
namespace {

bool SelectorIs(TFieldPort& port, std::string_view selector, const Unit& unit) {
  return MatchesUnit(port.ReadField(selector), unit);
}

Extended Factor(const Unit& unit) { return Extended::FromUInt64(unit.factor); }

// A frequency or reactance input: every unit of the group is tested, each
// reading the selector anew; on a match the field is converted, scaled and
// held as a double. With no match the field is not even read and the value
// stays +0.
Extended ReadScaledInput(TFieldPort& port, std::string_view selector, std::string_view field,
                         std::span<const Unit> group) {
  Extended value;
  for (const Unit& unit : group) {
    if (!SelectorIs(port, selector, unit)) continue;
    Extended x = ParseNumberText(port.ReadField(field), port.DecimalSeparator());
    if (unit.factor != 1) x = x * Factor(unit);
    value = x.RoundedToDouble();
  }
  return value;
}

// True (after the prompt) when one of the two inputs is empty; the second is
// only looked at when the first is filled.
bool PromptIfEmpty(TFieldPort& port, std::string_view first, std::string_view second) {
  if (port.ReadField(first).empty() || port.ReadField(second).empty()) {
    port.ShowPrompt(kEnterDataPrompt);
    return true;
  }
  return false;
}

// The reactance result of CalcXc and CalcXL: formatted in ohms first, read back
// from that text, divided and formatted again.
void WriteReactanceResult(TFieldPort& port, std::string_view selector, std::string_view field,
                          std::u16string_view ohms_text) {
  for (const Unit& unit : kReactanceUnits) {
    if (!SelectorIs(port, selector, unit)) continue;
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

// The result of CalcC and CalcL: every unit of the group is tested, each
// reading the selector anew; on a match the value in that unit is written and
// the field enabled.
template <class ValueIn>
void WriteScaledResult(TFieldPort& port, const TabInput& result, std::span<const Unit> group,
                       ValueIn value_in) {
  for (const Unit& unit : group) {
    if (!SelectorIs(port, result.selector, unit)) continue;
    port.WriteField(result.field, NumberText(value_in(unit), port.DecimalSeparator()).View());
    port.EnableField(result.field);
  }
}

}  // namespace

void CalcXc(TFieldPort& port) {
  const auto& [capacitance, frequency] = kTabs[0].inputs;
  const TabInput& reactance = kTabs[0].result;
  const Extended f = ReadScaledInput(port, frequency.selector, frequency.field, kFrequencyUnits);
  if (PromptIfEmpty(port, capacitance.field, frequency.field)) return;
  NumberText result;
  for (const Unit& unit : kCapacitanceUnits) {
    if (!SelectorIs(port, capacitance.selector, unit)) continue;
    const Extended c = ParseNumberText(port.ReadField(capacitance.field), port.DecimalSeparator());
    result = NumberText(Factor(unit) / ((c * kTwoPi) * f), port.DecimalSeparator());
    port.EnableField(reactance.field);
  }
  WriteReactanceResult(port, reactance.selector, reactance.field, result.View());
}

void CalcC(TFieldPort& port) {
  const auto& [reactance, frequency] = kTabs[1].inputs;
  const TabInput& capacitance = kTabs[1].result;
  const Extended f = ReadScaledInput(port, frequency.selector, frequency.field, kFrequencyUnits);
  const Extended xc = ReadScaledInput(port, reactance.selector, reactance.field, kReactanceUnits);
  if (PromptIfEmpty(port, reactance.field, frequency.field)) return;
  WriteScaledResult(port, capacitance, kCapacitanceUnits,
                    [&](const Unit& unit) { return Factor(unit) / ((kTwoPi * xc) * f); });
}

void CalcXL(TFieldPort& port) {
  const auto& [inductance, frequency] = kTabs[2].inputs;
  const TabInput& reactance = kTabs[2].result;
  const Extended f = ReadScaledInput(port, frequency.selector, frequency.field, kFrequencyUnits);
  NumberText result;
  if (!PromptIfEmpty(port, inductance.field, frequency.field)) {
    for (const Unit& unit : kInductanceUnits) {
      const bool matched = SelectorIs(port, inductance.selector, unit);
      if (matched) {
        const Extended l =
            ParseNumberText(port.ReadField(inductance.field), port.DecimalSeparator());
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
  const Extended xl = ReadScaledInput(port, reactance.selector, reactance.field, kReactanceUnits);
  const Extended f = ReadScaledInput(port, frequency.selector, frequency.field, kFrequencyUnits);
  if (PromptIfEmpty(port, reactance.field, frequency.field)) return;
  WriteScaledResult(port, inductance, kInductanceUnits, [&](const Unit& unit) {
    const Extended r = xl / (kTwoPi * f);
    return unit.factor == 1 ? r : r * Factor(unit);
  });
}

}  // namespace reactance
