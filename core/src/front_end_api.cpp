#include "reactance/front_end_api.hpp"

#include <exception>

#include "reactance/calculations.hpp"
#include "reactance/dispatch.hpp"
#include "reactance/error_report.hpp"
#include "reactance/errors.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "reactance/units.hpp"
#include "reactance/utf.hpp"

namespace reactance::front_end {

namespace {

// A control name the front-end made up: a fault of the front-end, reported as
// an error like any other so that it shows instead of ending the page.
class EUnknownControl : public Exception {
 public:
  explicit EUnknownControl(std::string_view name)
      : Exception(u"No control named " + FromUtf8(name).value_or(u"?")) {}
  std::string_view Kind() const noexcept override { return "EUnknownControl"; }
};

// The outcome the dispatch's error display fills in; one click runs at a time
// on the page's one thread.
ClickOutcome* current_outcome = nullptr;

// The error display of this front-end: called by the dispatch inside its catch
// block, it turns the error in flight into the error box's text.
void RecordCurrentError() noexcept {
  ClickOutcome& outcome = *current_outcome;
  outcome.failed = true;
  try {
    // Described as the desktop programs describe it, so the page's box says
    // what theirs says.
    const ErrorDescription error = DescribeError(std::current_exception());
    outcome.error_kind.assign(error.kind.begin(), error.kind.end());  // class names are ASCII
    outcome.error_text = ErrorDisplayText(error.message);
  } catch (...) {
    // No memory left even to describe it: the kind alone says what happened.
    outcome.error_kind = "EOutOfMemory";
  }
}

const UnitSelector* SelectorByName(std::string_view name) noexcept {
  for (const UnitSelector& selector : UnitSelectors()) {
    if (selector.name == name) return &selector;
  }
  return nullptr;
}

}  // namespace

ClickOutcome ClickButton(std::string_view button, std::span<const ControlText> texts,
                         char16_t separator) noexcept {
  ClickOutcome outcome;
  current_outcome = &outcome;
  TMemoryPort port;
  RunDispatched<RecordCurrentError>([&] {
    const Tab* tab = nullptr;
    for (const Tab& candidate : kTabs) {
      if (candidate.button == button) tab = &candidate;
    }
    if (tab == nullptr) throw EUnknownControl(button);
    for (const ControlText& control : texts) {
      if (!FieldByName(control.name)) throw EUnknownControl(control.name);
      port.SetText(control.name, control.text);
    }
    port.SetDecimalSeparator(separator);
    tab->calculation.run(port);
  });
  current_outcome = nullptr;
  // The effects stand whether or not an error followed them.
  outcome.effects = port.Effects();
  return outcome;
}

SelectorList SelectorListOf(std::string_view selector) noexcept {
  SelectorList list;
  const UnitSelector* found = SelectorByName(selector);
  if (found == nullptr) return list;
  try {
    for (const Unit& unit : found->units) {
      if (unit.listed) list.items.push_back(unit.text);
    }
  } catch (...) {
    return {};
  }
  list.start_text = found->start_text;
  list.start_item = found->start_item;
  return list;
}

std::optional<SelectorEdit> TypeIntoSelector(std::string_view selector, std::u16string_view text,
                                             std::size_t selection_start,
                                             std::size_t selection_length,
                                             char16_t typed) noexcept {
  try {
    const SelectorList list = SelectorListOf(selector);
    if (list.items.empty()) return std::nullopt;
    return CompleteSelectorText(text, selection_start, selection_length, typed, list.items);
  } catch (...) {
    // Out of memory: the character goes in as usual.
    return std::nullopt;
  }
}

TextRange BackspaceInSelector(std::size_t caret, std::size_t selection_start,
                              std::size_t selection_length) noexcept {
  return SelectorBackspace(caret, selection_start, selection_length);
}

std::u16string ErrorBoxText(std::u16string_view message) noexcept {
  try {
    return ErrorDisplayText(message);
  } catch (...) {
    return std::u16string();
  }
}

bool ShowsHint(std::string_view control) noexcept { return reactance::ShowsHint(control); }

std::u16string_view FixedText(std::string_view key) noexcept {
  struct Entry {
    std::string_view key;
    std::u16string_view text;
  };
  static constexpr Entry kTexts[] = {
      {"ApplicationTitle", texts::kApplicationTitle},
      {"EnterDataPrompt", kEnterDataPrompt},
      {"AboutCommand", texts::kAboutCommand},
      {"CloseCommand", texts::kCloseCommand},
      {"AboutLine1", texts::kAboutLine1},
      {"AboutLine2", texts::kAboutLine2},
      {"AboutSiteLead", texts::kAboutSiteLead},
      {"AboutThanks", texts::kAboutThanks},
  };
  for (const Entry& entry : kTexts) {
    if (entry.key == key) return entry.text;
  }
  return {};
}

int ParseRepeatedly(std::u16string_view text, char16_t separator, int rounds) noexcept {
  int valid = 0;
  for (int i = 0; i < rounds; ++i) {
    Extended value;
    valid += TryParseNumberText(text, separator, value) ? 1 : 0;
  }
  return valid;
}

std::size_t FormatRepeatedly(std::u16string_view text, char16_t separator, int rounds) noexcept {
  Extended value;
  if (!TryParseNumberText(text, separator, value)) return 0;
  std::size_t written = 0;
  for (int i = 0; i < rounds; ++i) written += NumberText(value, separator).View().size();
  return written;
}

}  // namespace reactance::front_end
