// The four calculations with random field and selector texts through the
// in-memory port. Every run ends normally, at the prompt, or with one of the
// Calculation errors the calculations can raise, and its effects keep the
// promises that do not depend on the particular texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.hpp"
#include "reactance/calculations.hpp"
#include "reactance/errors.hpp"
#include "reactance/field_port.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"

using namespace reactance;
using reactance::fuzz::Check;

namespace {

constexpr std::array<std::string_view, 12> kEdits = {"Edit1", "Edit2",  "Edit3",  "Edit4",
                                                     "Edit5", "Edit6",  "Edit7",  "Edit8",
                                                     "Edit9", "Edit10", "Edit11", "Edit12"};

// What sets a calculation apart beyond its fields.
struct Shape {
  bool effects_before_error;  // CalcXL may enable its result before failing
  bool goes_on_after_prompt;  // CalcXL writes its result unit after the prompt
};
constexpr Shape kShapes[] = {{false, false}, {false, false}, {true, true}, {false, false}};

}  // namespace

// The input is line-based so that seeds can be written by hand: the first line
// holds the calculation (0..3) and the separator ("." or ","); each further line
// is a field letter ("a".."l" for Edit1..Edit12, "A".."L" for ComboBox1..
// ComboBox12) followed by that field's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto records = fuzz::SplitRecords({reinterpret_cast<const char*>(data), size});
  if (records.empty() || records[0].size() < 2) return 0;
  if (records[0][0] < '0' || records[0][0] > '3') return 0;
  const auto which = static_cast<std::size_t>(records[0][0] - '0');
  const Shape& shape = kShapes[which];
  const Tab& tab = kTabs[which];
  const char16_t separator = records[0][1] == ',' ? u',' : u'.';

  // The run that throws its error, and beside it the run that hands it back.
  TMemoryPort port, returning_port;
  for (TMemoryPort* p : {&port, &returning_port}) p->SetDecimalSeparator(separator);
  for (std::size_t r = 1; r < records.size(); ++r) {
    if (records[r].empty()) continue;
    const char key = records[r][0];
    std::string name;
    if (key >= 'a' && key <= 'l') {
      name = "Edit" + std::to_string(key - 'a' + 1);
    } else if (key >= 'A' && key <= 'L') {
      name = "ComboBox" + std::to_string(key - 'A' + 1);
    } else {
      continue;
    }
    const std::u16string text = fuzz::DecodeText(records[r].substr(1));
    for (TMemoryPort* p : {&port, &returning_port}) p->SetText(name, text);
  }
  std::array<std::u16string, 12> before;
  for (std::size_t i = 0; i < kEdits.size(); ++i) before[i] = port.Text(kEdits[i]);

  bool failed = false;
  std::u16string convert_message;
  std::optional<CalculationFailure> thrown;
  try {
    tab.calculation.run(port);
  } catch (const EConvertError& e) {
    failed = true;
    convert_message = e.Message();
    thrown = e.Describe();
  } catch (const EZeroDivide& e) {
    failed = true;
    thrown = e.Describe();
  } catch (const EInvalidOp& e) {
    failed = true;
    thrown = e.Describe();
  } catch (const EOverflow& e) {
    failed = true;
    thrown = e.Describe();
  }
  // Anything else (another kind, std::out_of_range from a bad name) escapes.
  Check(tab.calculation.run_returning_error(returning_port) == thrown,
        "the error handed back is the one thrown");
  Check(returning_port.Effects() == port.Effects(),
        "handing the error back makes the same effects");

  bool prompted = false;
  bool changed_after_prompt = false;
  for (const PortEffect& effect : port.Effects()) {
    if (effect.kind == PortEffect::Kind::kShowPrompt) {
      Check(!prompted, "at most one prompt");
      Check(effect.text == kEnterDataPrompt, "the prompt text");
      prompted = true;
      continue;
    }
    if (prompted) changed_after_prompt = true;
    Check(effect.field == tab.result.field, "only the tab's result field changes");
    if (effect.kind == PortEffect::Kind::kWriteField && !effect.text.empty()) {
      Extended value;
      Check(TryParseNumberText(effect.text, separator, value), "a written result reads again");
    }
  }
  if (prompted && !shape.goes_on_after_prompt) {
    Check(!failed && !changed_after_prompt, "the run ends at the prompt");
  }
  if (failed && !shape.effects_before_error) {
    Check(port.Effects().size() == (prompted ? 1u : 0u), "an error leaves the fields as they were");
  }
  if (!convert_message.empty()) {
    // The failed text is one of the inputs, or the empty result text.
    bool known = convert_message == fuzz::ConvertMessage(u"");
    for (const TabInput& input : tab.inputs) {
      known = known || convert_message == fuzz::ConvertMessage(port.Text(input.field));
    }
    Check(known, "a conversion error quotes an input's text");
  }
  for (std::size_t i = 0; i < kEdits.size(); ++i) {
    if (kEdits[i] != tab.result.field) Check(port.Text(kEdits[i]) == before[i], "inputs untouched");
  }
  return 0;
}
