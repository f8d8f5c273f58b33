/*
 * Holds one fixed table pairing each unit selector's name with its unit list, a unit and a further
 * number, and hands it out as a read-only span.
 */
#include "reactance/units.hpp"

namespace reactance {
namespace {

// The order follows neither the name numbers nor the lists, and a caller indexing the span sees
// exactly this order.
constexpr UnitSelector kSelectors[] = {
    {"ComboBox1", kCapacitanceUnits, units::kPicofarad, 0},
    {"ComboBox5", kFrequencyUnits, units::kHertz, -1},
    {"ComboBox9", kReactanceUnits, units::kOhm, 0},
    {"ComboBox10", kReactanceUnits, units::kOhm, 0},
    {"ComboBox6", kFrequencyUnits, units::kHertz, -1},
    {"ComboBox2", kCapacitanceUnits, units::kPicofarad, 0},
    {"ComboBox3", kInductanceUnits, units::kNanohenry, 0},
    {"ComboBox7", kFrequencyUnits, units::kHertz, 0},
    {"ComboBox11", kReactanceUnits, units::kOhm, 0},
    {"ComboBox12", kReactanceUnits, units::kOhm, 0},
    {"ComboBox8", kFrequencyUnits, units::kHertz, 0},
    {"ComboBox4", kInductanceUnits, units::kHenry, -1},
};

}  // namespace

std::span<const UnitSelector> UnitSelectors() noexcept { return kSelectors; }

}  // namespace reactance
