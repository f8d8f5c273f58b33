// The page's view of the core: the exception-free interface (front_end_api.hpp)
// bound for JavaScript. Texts cross as JavaScript strings, which are UTF-16 like
// the core's, so selection offsets mean the same on both sides.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "reactance/front_end_api.hpp"
#include "reactance/number_text.hpp"
#include "reactance/ui_rules.hpp"

namespace {

using emscripten::val;
namespace api = reactance::front_end;

// Turns a core effect kind into the word the page reads from an effect's kind; a value outside the
// three cases gives an empty string.
const char* EffectName(reactance::PortEffect::Kind kind) {
  switch (kind) {
    case reactance::PortEffect::Kind::kWriteField:
      return "write";
    case reactance::PortEffect::Kind::kEnableField:
      return "enable";
    case reactance::PortEffect::Kind::kShowPrompt:
      return "prompt";
  }
  return "";
}

// texts: an object of control name to text. The separator is the one character
// the page read from the browser's language at this moment.
val Click(const std::string& button, const val& texts, const std::u16string& separator) {
  // Rebuilds the core's control list from the page object: Object.keys gives the names in its own
  // key order, and each name's value is read as UTF-16 text.
  std::vector<api::ControlText> controls;
  const val names = val::global("Object").call<val>("keys", texts);
  const int count = names["length"].as<int>();
  for (int i = 0; i < count; ++i) {
    const std::string name = names[i].as<std::string>();
    controls.push_back({name, texts[name].as<std::u16string>()});
  }
  // A separator that is not exactly one UTF-16 unit falls back to a dot: "," gives ',', while ""
  // or ",," give '.'.
  const api::ClickOutcome outcome =
      api::ClickButton(button, controls, separator.size() == 1 ? separator[0] : u'.');
  // Each effect becomes a plain object with kind, field and text, pushed in the order the core
  // returned them.
  val effects = val::array();
  for (const reactance::PortEffect& effect : outcome.effects) {
    val item = val::object();
    item.set("kind", val(EffectName(effect.kind)));
    item.set("field", val(std::string(effect.field)));
    item.set("text", val(effect.text));
    effects.call<void>("push", item);
  }
  val result = val::object();
  result.set("effects", effects);
  // The result always has an error property: an object with kind and text on failure, otherwise
  // null, so the page tests one value either way.
  if (outcome.failed) {
    val error = val::object();
    error.set("kind", val(outcome.error_kind));
    error.set("text", val(outcome.error_text));
    result.set("error", error);
  } else {
    result.set("error", val::null());
  }
  return result;
}

val SelectorList(const std::string& selector) {
  const api::SelectorList list = api::SelectorListOf(selector);
  val items = val::array();
  // Each item is a view, copied into its own string before it becomes a JavaScript value.
  for (const std::u16string_view item : list.items) {
    items.call<void>("push", val(std::u16string(item)));
  }
  val result = val::object();
  result.set("items", items);
  result.set("startText", val(std::u16string(list.start_text)));
  result.set("startItem", val(list.start_item));
  return result;
}

// Null when the character goes in as usual.
val TypeIntoSelector(const std::string& selector, const std::u16string& text, int start, int length,
                     const std::u16string& typed) {
  // Only a single UTF-16 unit goes through the core: an empty string or a surrogate pair returns
  // null, as do negative offsets, which keeps the unsigned casts below from wrapping.
  if (typed.size() != 1 || start < 0 || length < 0) return val::null();
  const auto edit = api::TypeIntoSelector(selector, text, static_cast<std::size_t>(start),
                                          static_cast<std::size_t>(length), typed[0]);
  // No edit from the core likewise means null, and the key takes its usual path.
  if (!edit) return val::null();
  val result = val::object();
  result.set("text", val(edit->text));
  result.set("item", val(edit->item));
  // The core's size_t offsets go back as int for JavaScript.
  result.set("selectionStart", val(static_cast<int>(edit->selection_start)));
  result.set("selectionLength", val(static_cast<int>(edit->selection_length)));
  return result;
}

val BackspaceInSelector(int caret, int start, int length) {
  // Negative offsets are clamped to zero rather than rejected, so a caret of -3 reaches the core
  // as 0.
  const reactance::TextRange range =
      api::BackspaceInSelector(static_cast<std::size_t>(caret < 0 ? 0 : caret),
                               static_cast<std::size_t>(start < 0 ? 0 : start),
                               static_cast<std::size_t>(length < 0 ? 0 : length));
  val result = val::object();
  result.set("start", val(static_cast<int>(range.start)));
  result.set("length", val(static_cast<int>(range.length)));
  return result;
}

std::u16string ErrorBoxText(const std::u16string& message) { return api::ErrorBoxText(message); }
bool ShowsHint(const std::string& control) { return api::ShowsHint(control); }
// The core's view is copied into an owned string before it is returned to JavaScript.
std::u16string FixedText(const std::string& key) { return std::u16string(api::FixedText(key)); }
// The About window's link from the site's name, which the build writes into the page.
std::u16string SiteCaption(const std::u16string& site) { return reactance::SiteCaption(site); }
std::u16string SiteHomePage(const std::u16string& site) { return reactance::SiteHomePage(site); }
// The separator a decimal symbol of the browser's language stands for.
std::u16string SeparatorForSymbol(const std::u16string& symbol) {
  return std::u16string(1, reactance::SeparatorForSymbol(symbol));
}

// Same fallback as in Click: exactly one unit is the separator, anything else gives a dot.
char16_t SeparatorOf(const std::u16string& separator) {
  return separator.size() == 1 ? separator[0] : u'.';
}
int ParseRepeatedly(const std::u16string& text, const std::u16string& separator, int rounds) {
  return api::ParseRepeatedly(text, SeparatorOf(separator), rounds);
}
// The core's result is narrowed to int for the JavaScript side.
int FormatRepeatedly(const std::u16string& text, const std::u16string& separator, int rounds) {
  return static_cast<int>(api::FormatRepeatedly(text, SeparatorOf(separator), rounds));
}

}  // namespace

// Publishes each wrapper to JavaScript under the camel-case name the page calls, and the two hint
// timings as module constants.
EMSCRIPTEN_BINDINGS(reactance) {
  emscripten::function("click", &Click);
  emscripten::function("selectorList", &SelectorList);
  emscripten::function("typeIntoSelector", &TypeIntoSelector);
  emscripten::function("backspaceInSelector", &BackspaceInSelector);
  emscripten::function("errorBoxText", &ErrorBoxText);
  emscripten::function("showsHint", &ShowsHint);
  emscripten::function("fixedText", &FixedText);
  emscripten::function("siteCaption", &SiteCaption);
  emscripten::function("siteHomePage", &SiteHomePage);
  emscripten::function("separatorForSymbol", &SeparatorForSymbol);
  emscripten::function("parseRepeatedly", &ParseRepeatedly);
  emscripten::function("formatRepeatedly", &FormatRepeatedly);
  emscripten::constant("hintPauseMs", api::kHintPauseMs);
  emscripten::constant("hintShownMs", api::kHintShownMs);
}
