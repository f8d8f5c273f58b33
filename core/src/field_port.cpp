#include "reactance/field_port.hpp"

#include <stdexcept>

#include "reactance/tabs.hpp"
#include "reactance/units.hpp"

namespace reactance {

std::optional<FieldId> FieldByName(std::string_view name) noexcept {
  FieldId id;
  std::string_view digits;
  if (name.starts_with("ComboBox")) {
    id.selector = true;
    digits = name.substr(8);
  } else if (name.starts_with("Edit")) {
    digits = name.substr(4);
  } else {
    return std::nullopt;
  }
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    id.number = id.number * 10 + (c - '0');
  }
  if (id.number < 1 || id.number > 12) return std::nullopt;
  return id;
}

// The window's start state is worked out once; each port starts as a copy, which
// keeps a whole calculation run against a fresh port cheap.
const TMemoryPort& TMemoryPort::StartState() {
  static const TMemoryPort start = [] {
    TMemoryPort port(0);
    for (const UnitSelector& selector : UnitSelectors()) {
      port.At(selector.name).text = selector.start_text;
    }
    for (const Tab& tab : kTabs) port.At(tab.result.field).enabled = false;
    return port;
  }();
  return start;
}

TMemoryPort::TMemoryPort() : TMemoryPort(StartState()) {
  effects_.reserve(8);  // more than any run makes
}

TMemoryPort::Slot& TMemoryPort::At(std::string_view name) {
  const auto id = FieldByName(name);
  if (!id) throw std::out_of_range("no such field: " + std::string(name));
  return (id->selector ? selectors_ : edits_)[static_cast<std::size_t>(id->number - 1)];
}

const TMemoryPort::Slot& TMemoryPort::At(std::string_view name) const {
  return const_cast<TMemoryPort*>(this)->At(name);
}

void TMemoryPort::SetText(std::string_view name, std::u16string_view text) { At(name).text = text; }
const std::u16string& TMemoryPort::Text(std::string_view name) const { return At(name).text; }
bool TMemoryPort::IsEnabled(std::string_view name) const { return At(name).enabled; }

std::u16string TMemoryPort::ReadField(std::string_view name) { return At(name).text; }

void TMemoryPort::WriteField(std::string_view name, std::u16string_view text) {
  At(name).text = text;
  effects_.push_back({PortEffect::Kind::kWriteField, std::string(name), std::u16string(text)});
}

void TMemoryPort::EnableField(std::string_view name) {
  At(name).enabled = true;
  effects_.push_back({PortEffect::Kind::kEnableField, std::string(name), {}});
}

void TMemoryPort::ShowPrompt(std::u16string_view text) {
  effects_.push_back({PortEffect::Kind::kShowPrompt, {}, std::u16string(text)});
}

}  // namespace reactance
