#include "reactance/calculations.hpp"

#include <string>

#include "reactance/number_text.hpp"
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
    Extended x = ParseNumberText(port.ReadField(field));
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
                          const std::u16string& ohms_text) {
  for (const Unit& unit : kReactanceUnits) {
    if (!SelectorIs(port, selector, unit)) continue;
    if (unit.factor == 1) {
      port.WriteField(field, ohms_text);
    } else {
      port.WriteField(field, FormatNumberText(ParseNumberText(ohms_text) / Factor(unit)));
    }
  }
}

}  // namespace

void CalcXc(TFieldPort& port) {
  const Extended f = ReadScaledInput(port, "ComboBox5", "Edit2", kFrequencyUnits);
  if (PromptIfEmpty(port, "Edit1", "Edit2")) return;
  std::u16string result;
  for (const Unit& unit : kCapacitanceUnits) {
    if (!SelectorIs(port, "ComboBox1", unit)) continue;
    const Extended c = ParseNumberText(port.ReadField("Edit1"));
    result = FormatNumberText(Factor(unit) / ((c * kTwoPi) * f));
    port.EnableField("Edit4");
  }
  WriteReactanceResult(port, "ComboBox9", "Edit4", result);
}

void CalcC(TFieldPort& port) {
  const Extended f = ReadScaledInput(port, "ComboBox6", "Edit5", kFrequencyUnits);
  const Extended xc = ReadScaledInput(port, "ComboBox10", "Edit3", kReactanceUnits);
  if (PromptIfEmpty(port, "Edit3", "Edit5")) return;
  for (const Unit& unit : kCapacitanceUnits) {
    if (!SelectorIs(port, "ComboBox2", unit)) continue;
    port.WriteField("Edit6", FormatNumberText(Factor(unit) / ((kTwoPi * xc) * f)));
    port.EnableField("Edit6");
  }
}

void CalcXL(TFieldPort& port) {
  const Extended f = ReadScaledInput(port, "ComboBox7", "Edit8", kFrequencyUnits);
  std::u16string result;
  if (!PromptIfEmpty(port, "Edit7", "Edit8")) {
    for (const Unit& unit : kInductanceUnits) {
      const bool matched = SelectorIs(port, "ComboBox3", unit);
      if (matched) {
        const Extended l = ParseNumberText(port.ReadField("Edit7"));
        const Extended p = (l * kTwoPi) * f;
        result = FormatNumberText(unit.factor == 1 ? p : p / Factor(unit));
      }
      // The millihenry and henry tests enable the result field whether or not
      // they matched; the smaller units enable it only on a match.
      if (matched || unit.factor <= 1000) port.EnableField("Edit9");
    }
  }
  WriteReactanceResult(port, "ComboBox11", "Edit9", result);
}

void CalcL(TFieldPort& port) {
  const Extended xl = ReadScaledInput(port, "ComboBox12", "Edit10", kReactanceUnits);
  const Extended f = ReadScaledInput(port, "ComboBox8", "Edit11", kFrequencyUnits);
  if (PromptIfEmpty(port, "Edit10", "Edit11")) return;
  for (const Unit& unit : kInductanceUnits) {
    if (!SelectorIs(port, "ComboBox4", unit)) continue;
    const Extended r = xl / (kTwoPi * f);
    port.WriteField("Edit12", FormatNumberText(unit.factor == 1 ? r : r * Factor(unit)));
    port.EnableField("Edit12");
  }
}

}  // namespace reactance
