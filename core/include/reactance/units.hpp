// Unit texts and their scale factors, and the unit selectors' lists. The texts
// are Cyrillic, spelled here by code point so that no look-alike Latin letter
// can slip in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace reactance {

struct Unit {
  std::u16string_view text;
  // The power of ten the calculations apply (as a factor, numerator or divisor).
  std::uint64_t factor;
  // Whether the selectors offer it; picohenry is only recognised when typed.
  bool listed;
};

namespace units {
inline constexpr std::u16string_view kHertz = u"\u0413\u0446";                   // Гц
inline constexpr std::u16string_view kKilohertz = u"\u043A\u0413\u0446";         // кГц
inline constexpr std::u16string_view kMegahertz = u"\u041C\u0413\u0446";         // МГц
inline constexpr std::u16string_view kGigahertz = u"\u0413\u0413\u0446";         // ГГц
inline constexpr std::u16string_view kPicofarad = u"\u043F\u0424";               // пФ
inline constexpr std::u16string_view kNanofarad = u"\u043D\u0424";               // нФ
inline constexpr std::u16string_view kMicrofarad = u"\u043C\u043A\u0424";        // мкФ
inline constexpr std::u16string_view kPicohenry = u"\u043F\u0413\u043D";         // пГн
inline constexpr std::u16string_view kNanohenry = u"\u043D\u0413\u043D";         // нГн
inline constexpr std::u16string_view kMicrohenry = u"\u043C\u043A\u0413\u043D";  // мкГн
inline constexpr std::u16string_view kMillihenry = u"\u043C\u0413\u043D";        // мГн
inline constexpr std::u16string_view kHenry = u"\u0413\u043D";                   // Гн
inline constexpr std::u16string_view kOhm = u"\u041E\u043C";                     // Ом
inline constexpr std::u16string_view kKiloohm = u"\u043A\u041E\u043C";           // кОм
inline constexpr std::u16string_view kMegaohm = u"\u041C\u041E\u043C";           // МОм
}  // namespace units

// Each group in the order the calculations test it, which is also list order.
inline constexpr Unit kFrequencyUnits[] = {
    {units::kHertz, 1, true},
    {units::kKilohertz, 1000, true},
    {units::kMegahertz, 1000000, true},
    {units::kGigahertz, 1000000000, true},
};
inline constexpr Unit kCapacitanceUnits[] = {
    {units::kPicofarad, 1000000000000, true},
    {units::kNanofarad, 1000000000, true},
    {units::kMicrofarad, 1000000, true},
};
inline constexpr Unit kInductanceUnits[] = {
    {units::kPicohenry, 1000000000000, false},
    {units::kNanohenry, 1000000000, true},
    {units::kMicrohenry, 1000000, true},
    {units::kMillihenry, 1000, true},
    {units::kHenry, 1, true},
};
inline constexpr Unit kReactanceUnits[] = {
    {units::kOhm, 1, true},
    {units::kKiloohm, 1000, true},
    {units::kMegaohm, 1000000, true},
};

// The matching rule: the whole text, code unit by code unit, case-sensitive,
// nothing trimmed.
constexpr bool MatchesUnit(std::u16string_view selector_text, const Unit& unit) noexcept {
  return selector_text == unit.text;
}

// A unit selector of the main window: which list it offers and how it starts.
struct UnitSelector {
  std::string_view name;        // ComboBox1..ComboBox12
  std::span<const Unit> units;  // its group; the list holds the listed ones
  std::u16string_view start_text;
  int start_item;  // index into the list, or -1 for none
};

std::span<const UnitSelector> UnitSelectors() noexcept;

}  // namespace reactance
