// The worked examples, shared by the core, main window and session tests: one
// tab's two inputs with their units, the result unit, and the text the result
// field shows under the decimal separator ",".
#pragma once

#include <string_view>

namespace testing_support {

struct WorkedExample {
  const char* name;                 // ASCII, usable as a test name
  int tab;                          // index into reactance::kTabs
  std::string_view inputs[2];       // UTF-8 field texts, in the tab's keyboard order
  std::string_view input_units[2];  // their selectors' texts
  std::string_view result_unit;
  std::string_view expected;
  // The calculation's effects on the result field in order: "E" an enable, "W"
  // the write of the expected text.
  std::string_view effects;
};

inline constexpr WorkedExample kWorkedExamples[] = {
    {"Xc_100nF_50Hz_Ohm", 0, {"100", "50"}, {"нФ", "Гц"}, "Ом", "31830,9886183791", "EW"},
    {"Xc_100nF_50Hz_kOhm", 0, {"100", "50"}, {"нФ", "Гц"}, "кОм", "31,8309886183791", "EW"},
    {"Xc_100nF_50Hz_MOhm", 0, {"100", "50"}, {"нФ", "Гц"}, "МОм", "0,0318309886183791", "EW"},
    {"Xc_100pF_1MHz", 0, {"100", "1"}, {"пФ", "МГц"}, "Ом", "1591,54943091895", "EW"},
    {"C_1000Ohm_50Hz_pF", 1, {"1000", "50"}, {"Ом", "Гц"}, "пФ", "3183098,86183791", "WE"},
    {"C_1000Ohm_50Hz_nF", 1, {"1000", "50"}, {"Ом", "Гц"}, "нФ", "3183,09886183791", "WE"},
    {"C_1000Ohm_50Hz_uF", 1, {"1000", "50"}, {"Ом", "Гц"}, "мкФ", "3,18309886183791", "WE"},
    {"XL_10mH_50Hz_Ohm", 2, {"10", "50"}, {"мГн", "Гц"}, "Ом", "3,14159265358979", "EEW"},
    {"XL_10mH_50Hz_kOhm", 2, {"10", "50"}, {"мГн", "Гц"}, "кОм", "0,00314159265358979", "EEW"},
    {"XL_100uH_1MHz", 2, {"100", "1"}, {"мкГн", "МГц"}, "Ом", "628,318530717959", "EEEW"},
    {"XL_1H_50Hz", 2, {"1", "50"}, {"Гн", "Гц"}, "Ом", "314,159265358979", "EEW"},
    // Picohenry is no list item: it is typed.
    {"L_100Ohm_50Hz_pH", 3, {"100", "50"}, {"Ом", "Гц"}, "пГн", "318309886183,791", "WE"},
    {"L_100Ohm_50Hz_nH", 3, {"100", "50"}, {"Ом", "Гц"}, "нГн", "318309886,183791", "WE"},
    {"L_100Ohm_50Hz_uH", 3, {"100", "50"}, {"Ом", "Гц"}, "мкГн", "318309,886183791", "WE"},
    {"L_100Ohm_50Hz_mH", 3, {"100", "50"}, {"Ом", "Гц"}, "мГн", "318,309886183791", "WE"},
    {"L_100Ohm_50Hz_H", 3, {"100", "50"}, {"Ом", "Гц"}, "Гн", "0,318309886183791", "WE"},
};

}  // namespace testing_support
