// The calculations' only view of the window: named fields and unit selectors,
// and the prompt box.
#pragma once

#include <array>
#include <cstdint>
#include <forward_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reactance {

class TFieldPort {
 public:
  virtual ~TFieldPort() = default;
  // Field names are control names: Edit1..Edit12, ComboBox1..ComboBox12.
  virtual std::u16string ReadField(std::string_view name) = 0;
  // The same text, looked at where the port keeps it when it keeps one (the
  // in-memory port does): the view holds until the field is next set or
  // written. A port that does not reads a copy into `copy` and views that.
  virtual std::u16string_view ViewField(std::string_view name, std::u16string& copy) {
    copy = ReadField(name);
    return copy;
  }
  virtual void WriteField(std::string_view name, std::u16string_view text) = 0;
  virtual void EnableField(std::string_view name) = 0;
  // Shows the text and returns once the user has dismissed it.
  virtual void ShowPrompt(std::u16string_view text) = 0;

  // The decimal separator of the window's number texts, which the
  // calculations read and write with: each window or request holds its own.
  char16_t DecimalSeparator() const noexcept { return separator_; }
  void SetDecimalSeparator(char16_t separator) noexcept { separator_ = separator; }

 private:
  char16_t separator_ = u'.';
};

// A field or selector, by control name.
struct FieldId {
  bool selector = false;  // ComboBoxN rather than EditN
  int number = 0;         // 1..12
};
std::optional<FieldId> FieldByName(std::string_view name) noexcept;
// The same for a name a window's code asks for: any other name is a
// programming error, std::out_of_range "no such field: NAME".
FieldId FieldOrThrow(std::string_view name);
[[noreturn]] void ThrowNoSuchField(std::string_view name);

struct PortEffect {
  enum class Kind { kWriteField, kEnableField, kShowPrompt };
  Kind kind = Kind::kWriteField;
  // The control's name; empty for a prompt. The in-memory port takes it from
  // its own table of the fixed names, which outlives every port.
  std::string_view field;
  std::u16string text;  // empty for an enable
  friend bool operator==(const PortEffect&, const PortEffect&) = default;
};

// A port without a window: it starts as the main window does (fields empty,
// selectors at their start texts, result fields disabled) and records every
// effect in order. Unknown names are a programming error (std::out_of_range).
class TMemoryPort : public TFieldPort {
 public:
  TMemoryPort();
  // A port is one window's state, and its records view its own storage.
  TMemoryPort(const TMemoryPort&) = delete;
  TMemoryPort& operator=(const TMemoryPort&) = delete;
  ~TMemoryPort() override;

  void SetText(std::string_view name, std::u16string_view text);
  std::u16string_view Text(std::string_view name) const;
  bool IsEnabled(std::string_view name) const;
  // The effects so far, in order, as a list of their own.
  std::vector<PortEffect> Effects() const;

  std::u16string ReadField(std::string_view name) override;
  std::u16string_view ViewField(std::string_view name, std::u16string& copy) override;
  void WriteField(std::string_view name, std::u16string_view text) override;
  void EnableField(std::string_view name) override;
  void ShowPrompt(std::u16string_view text) override;

 private:
  // Edits first, then selectors, each by number.
  static constexpr std::size_t kSlots = 24;
  static std::size_t SlotOf(std::string_view name);
  std::u16string_view TextAt(std::size_t slot) const;
  void SetTextAt(std::size_t slot, std::u16string_view text);
  void DropOwnText(std::size_t slot) noexcept;

  // An effect as recorded. A run makes a handful, each with at most a
  // number's text, so the first few records and their texts live in the port
  // itself and a run allocates nothing; the list callers see is made when
  // they ask for it. A text once stored never moves, so a field written by an
  // effect reads its record's text in place.
  struct Record {
    const char16_t* chars;
    std::size_t size;
    PortEffect::Kind kind;
    std::uint8_t slot;  // kNoSlot for a prompt
  };
  static constexpr std::uint8_t kNoSlot = 0xFF;
  static constexpr std::size_t kRecordsInPlace = 4;  // more than a run makes
  static constexpr std::size_t kCharsInPlace = 48;   // two of the longest number texts
  std::size_t AddRecord(PortEffect::Kind kind, std::uint8_t slot, std::u16string_view text);
  const Record& RecordAt(std::size_t index) const noexcept {
    return index < kRecordsInPlace ? records_[index] : more_records_[index - kRecordsInPlace];
  }
  std::u16string_view StoreText(std::u16string_view text);

  // A slot's own text is made on first use; its bit in own_text_ says it
  // lives. A fresh port shares the start texts instead of copying them, and a
  // written field reads from its write record (written_by_) rather than
  // keeping a second copy of the text.
  union Slot {
    Slot() noexcept {}
    ~Slot() {}
    std::u16string text;
  };
  std::array<Slot, kSlots> texts_;
  const std::array<std::u16string, kSlots>* start_texts_;
  std::uint32_t own_text_ = 0;
  std::uint32_t written_ = 0;  // slots whose text is their latest write effect's
  std::array<std::uint8_t, kSlots> written_by_{};
  std::uint32_t enabled_;

  std::array<Record, kRecordsInPlace> records_;
  std::size_t record_count_ = 0;
  std::vector<Record> more_records_;
  std::array<char16_t, kCharsInPlace> chars_;
  std::size_t chars_used_ = 0;
  std::forward_list<std::u16string> more_chars_;  // texts that did not fit in place
};

}  // namespace reactance
