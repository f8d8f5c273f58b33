// The calculations' only view of the window: named fields and unit selectors,
// and the prompt box.
#pragma once

#include <array>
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
  virtual void WriteField(std::string_view name, std::u16string_view text) = 0;
  virtual void EnableField(std::string_view name) = 0;
  // Shows the text and returns once the user has dismissed it.
  virtual void ShowPrompt(std::u16string_view text) = 0;
};

// A field or selector, by control name.
struct FieldId {
  bool selector = false;  // ComboBoxN rather than EditN
  int number = 0;         // 1..12
};
std::optional<FieldId> FieldByName(std::string_view name) noexcept;

struct PortEffect {
  enum class Kind { kWriteField, kEnableField, kShowPrompt };
  Kind kind;
  std::string field;    // empty for a prompt
  std::u16string text;  // empty for an enable
  friend bool operator==(const PortEffect&, const PortEffect&) = default;
};

// A port without a window: it starts as the main window does (fields empty,
// selectors at their start texts, result fields disabled) and records every
// effect in order. Unknown names are a programming error (std::out_of_range).
class TMemoryPort : public TFieldPort {
 public:
  TMemoryPort();

  void SetText(std::string_view name, std::u16string_view text);
  const std::u16string& Text(std::string_view name) const;
  bool IsEnabled(std::string_view name) const;
  const std::vector<PortEffect>& Effects() const noexcept { return effects_; }

  std::u16string ReadField(std::string_view name) override;
  void WriteField(std::string_view name, std::u16string_view text) override;
  void EnableField(std::string_view name) override;
  void ShowPrompt(std::u16string_view text) override;

 private:
  struct Slot {
    std::u16string text;
    bool enabled = true;
  };
  explicit TMemoryPort(int /*blank*/) {}
  static const TMemoryPort& StartState();
  Slot& At(std::string_view name);
  const Slot& At(std::string_view name) const;

  std::array<Slot, 12> edits_;
  std::array<Slot, 12> selectors_;
  std::vector<PortEffect> effects_;
};

}  // namespace reactance
