/*
 * Maps the fixed control names to 24 slots and keeps an in-memory port over them, holding each
 * slot's text, whether it is enabled, and an ordered log of field writes, enables and prompts. Two
 * bitmasks pick where a slot's text lives. With the written_ bit set, it is a logged record. With
 * the own_text_ bit set, it is a string constructed in place in texts_. Otherwise it is the shared
 * start text. SetText gives a slot its own string, WriteField logs a record and points the slot at
 * it, and Effects returns the log in order with slot names restored.
 */
#include "reactance/field_port.hpp"

#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "reactance/tabs.hpp"
#include "reactance/units.hpp"

namespace reactance {

namespace {

// Slot of a control name, edits 0..11 and selectors 12..23, or -1. The names
// are few and fixed, and every port operation looks one up, so the length
// alone says which of the four shapes a name must have ("EditN", "Edit1N",
// "ComboBoxN", "ComboBox1N"); a word compare and the last digit settle it.
inline int SlotIndex(std::string_view name) noexcept {
  const char* const p = name.data();
  // The last digit as 0..9, or above 9 for anything else.
  auto last_digit = [&](std::size_t at) { return static_cast<unsigned>(p[at]) - '0'; };
  unsigned digit;
  switch (name.size()) {
    case 5:  // Edit1..Edit9
      digit = last_digit(4);
      // digit - 1 < 9 is unsigned, so '0' wraps to a huge value and is refused. For example,
      // "Edit3" gives digit 3 and slot 2.
      return std::memcmp(p, "Edit", 4) == 0 && digit - 1 < 9 ? static_cast<int>(digit) - 1 : -1;
    case 6:  // Edit10..Edit12
      digit = last_digit(5);
      // For example, "Edit12" gives digit 2 and slot 9 + 2 = 11.
      return std::memcmp(p, "Edit1", 5) == 0 && digit <= 2 ? 9 + static_cast<int>(digit) : -1;
    case 9:  // ComboBox1..ComboBox9
      digit = last_digit(8);
      // For example, "ComboBox1" gives slot 12, the first selector slot.
      return std::memcmp(p, "ComboBox", 8) == 0 && digit - 1 < 9 ? 11 + static_cast<int>(digit)
                                                                 : -1;
    case 10:  // ComboBox10..ComboBox12
      digit = last_digit(9);
      // For example, "ComboBox12" gives slot 21 + 2 = 23, the last slot.
      return std::memcmp(p, "ComboBox1", 9) == 0 && digit <= 2 ? 21 + static_cast<int>(digit) : -1;
    default:
      return -1;
  }
}

}  // namespace

std::optional<FieldId> FieldByName(std::string_view name) noexcept {
  const int slot = SlotIndex(name);
  if (slot < 0) return std::nullopt;
  // The flag is set for slots 12 and up, and the number is 1-based within its kind. For example,
  // slot 13 becomes number 2.
  return FieldId{slot >= 12, slot % 12 + 1};
}

namespace {

constexpr std::size_t kEditSlots = 12;

// Every control name by slot, as SlotIndex numbers them.
constexpr std::string_view kSlotNames[] = {
    "Edit1",     "Edit2",     "Edit3",     "Edit4",      "Edit5",      "Edit6",
    "Edit7",     "Edit8",     "Edit9",     "Edit10",     "Edit11",     "Edit12",
    "ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4",  "ComboBox5",  "ComboBox6",
    "ComboBox7", "ComboBox8", "ComboBox9", "ComboBox10", "ComboBox11", "ComboBox12"};

// The window's start texts by slot, worked out once: fields empty, selectors
// at their start texts.
const std::array<std::u16string, 24>& StartTexts() {
  // The static initializer runs once, and every port shares the result through start_texts_.
  static const std::array<std::u16string, 24> texts = [] {
    std::array<std::u16string, 24> out;
    for (const UnitSelector& selector : UnitSelectors()) {
      const auto id = FieldByName(selector.name);
      // Selector number n lands at slot 11 + n, after the twelve edits, and edit slots stay empty
      // strings.
      out[kEditSlots + static_cast<std::size_t>(id->number - 1)] = selector.start_text;
    }
    return out;
  }();
  return texts;
}

// Everything enabled but the result fields.
std::uint32_t StartEnabled() noexcept {
  // All 24 slot bits start set, then each tab's result field is cleared at number - 1, its slot as
  // an edit.
  std::uint32_t enabled = (std::uint32_t{1} << 24) - 1;
  for (const Tab& tab : kTabs) {
    enabled &= ~(std::uint32_t{1} << (FieldByName(tab.result.field)->number - 1));
  }
  return enabled;
}

}  // namespace

TMemoryPort::TMemoryPort() : start_texts_(&StartTexts()) {
  // The mask is computed once and copied into every port.
  static const std::uint32_t start_enabled = StartEnabled();
  enabled_ = start_enabled;
}

TMemoryPort::~TMemoryPort() {
  // own &= own - 1 clears the lowest set bit, so each constructed string is destroyed once. Slots
  // without the bit hold no live string.
  for (std::uint32_t own = own_text_; own != 0; own &= own - 1) {
    texts_[static_cast<std::size_t>(std::countr_zero(own))].text.~basic_string();
  }
}

void ThrowNoSuchField(std::string_view name) {
  throw std::out_of_range("no such field: " + std::string(name));
}

FieldId FieldOrThrow(std::string_view name) {
  const std::optional<FieldId> id = FieldByName(name);
  if (!id) ThrowNoSuchField(name);
  return *id;
}

inline std::size_t TMemoryPort::SlotOf(std::string_view name) {
  const int slot = SlotIndex(name);
  if (slot < 0) ThrowNoSuchField(name);
  return static_cast<std::size_t>(slot);
}

void TMemoryPort::SetText(std::string_view name, std::u16string_view text) {
  SetTextAt(SlotOf(name), text);
}

inline void TMemoryPort::SetTextAt(std::size_t slot, std::u16string_view text) {
  const std::uint32_t bit = std::uint32_t{1} << slot;
  // Clearing written_ makes TextAt read this new text rather than an earlier record.
  written_ &= ~bit;
  // A live string is assigned to, while raw storage gets a placement-new string. own_text_ records
  // which case holds so that the destructor and DropOwnText know.
  if ((own_text_ & bit) != 0) {
    texts_[slot].text = text;
  } else {
    new (&texts_[slot].text) std::u16string(text);
    own_text_ |= bit;
  }
}

inline void TMemoryPort::DropOwnText(std::size_t slot) noexcept {
  const std::uint32_t bit = std::uint32_t{1} << slot;
  if ((own_text_ & bit) == 0) return;
  // The string is destroyed explicitly and its bit cleared, so the slot's storage is raw again.
  texts_[slot].text.~basic_string();
  own_text_ &= ~bit;
}

inline std::u16string_view TMemoryPort::TextAt(std::size_t slot) const {
  // A record takes precedence, then the slot's own string, then the start text.
  if ((written_ >> slot & 1) != 0) {
    const Record& record = RecordAt(written_by_[slot]);
    return {record.chars, record.size};
  }
  return (own_text_ >> slot & 1) != 0 ? texts_[slot].text : (*start_texts_)[slot];
}

std::u16string_view TMemoryPort::Text(std::string_view name) const { return TextAt(SlotOf(name)); }

bool TMemoryPort::IsEnabled(std::string_view name) const {
  return (enabled_ >> SlotOf(name) & 1) != 0;
}

std::u16string TMemoryPort::ReadField(std::string_view name) {
  return std::u16string(TextAt(SlotOf(name)));
}

// The scratch string is not used, and the view refers to the port's storage.
std::u16string_view TMemoryPort::ViewField(std::string_view name, std::u16string&) {
  return TextAt(SlotOf(name));
}

std::vector<PortEffect> TMemoryPort::Effects() const {
  std::vector<PortEffect> effects(record_count_);
  for (std::size_t i = 0; i < record_count_; ++i) {
    const Record& record = RecordAt(i);
    effects[i].kind = record.kind;
    // Prompts carry kNoSlot, so their effect has no field name.
    if (record.slot != kNoSlot) effects[i].field = kSlotNames[record.slot];
    effects[i].text.assign(record.chars, record.size);
  }
  return effects;
}

std::u16string_view TMemoryPort::StoreText(std::u16string_view text) {
  // The text is copied into the inline buffer when the remaining space allows. Otherwise it gets
  // its own string at the front of more_chars_, and the view refers to that string.
  if (text.size() <= kCharsInPlace - chars_used_) {
    char16_t* const at = chars_.data() + chars_used_;
    std::char_traits<char16_t>::copy(at, text.data(), text.size());
    chars_used_ += text.size();
    return {at, text.size()};
  }
  return more_chars_.emplace_front(text);
}

std::size_t TMemoryPort::AddRecord(PortEffect::Kind kind, std::uint8_t slot,
                                   std::u16string_view text) {
  const std::u16string_view stored = StoreText(text);
  const Record record{stored.data(), stored.size(), kind, slot};
  // The first kRecordsInPlace records live inline, and later ones go to more_records_.
  if (record_count_ < kRecordsInPlace) {
    records_[record_count_] = record;
  } else {
    more_records_.push_back(record);
  }
  // The index of the new record is returned, which WriteField stores in written_by_.
  return record_count_++;
}

void TMemoryPort::WriteField(std::string_view name, std::u16string_view text) {
  const std::size_t slot = SlotOf(name);
  const std::size_t index =
      AddRecord(PortEffect::Kind::kWriteField, static_cast<std::uint8_t>(slot), text);
  // The field's text is now its record's; past 255 records the field simply
  // keeps a copy of its own.
  if (index <= UINT8_MAX) {
    DropOwnText(slot);
    written_by_[slot] = static_cast<std::uint8_t>(index);
    written_ |= std::uint32_t{1} << slot;
  } else {
    // SetTextAt also clears written_, so this copy, not an older record, is read.
    SetTextAt(slot, text);
  }
}

void TMemoryPort::EnableField(std::string_view name) {
  const std::size_t slot = SlotOf(name);
  enabled_ |= std::uint32_t{1} << slot;
  // The enable is logged with no text.
  AddRecord(PortEffect::Kind::kEnableField, static_cast<std::uint8_t>(slot), {});
}

void TMemoryPort::ShowPrompt(std::u16string_view text) {
  AddRecord(PortEffect::Kind::kShowPrompt, kNoSlot, text);
}

}  // namespace reactance
