// The main window's four tabs: each tab's controls, by control name, and its
// calculation. The window, the calculations, the driver, the fuzz targets and
// the tests all name a tab's fields from here.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "reactance/calculations.hpp"

namespace reactance {

struct TabInput {
  std::string_view field;     // EditN
  std::string_view selector;  // ComboBoxN, its unit
};

struct Tab {
  // In keyboard order; the first is the first control of the tab.
  TabInput inputs[2];
  TabInput result;  // disabled until the tab's first result
  std::string_view button;
  Calculation calculation;
};

inline constexpr Tab kTabs[] = {
    // Xc from C and f
    {{{"Edit1", "ComboBox1"}, {"Edit2", "ComboBox5"}},
     {"Edit4", "ComboBox9"},
     "Button1",
     kCalculations[0]},
    // C from Xc and f
    {{{"Edit3", "ComboBox10"}, {"Edit5", "ComboBox6"}},
     {"Edit6", "ComboBox2"},
     "Button2",
     kCalculations[1]},
    // XL from L and f
    {{{"Edit7", "ComboBox3"}, {"Edit8", "ComboBox7"}},
     {"Edit9", "ComboBox11"},
     "Button3",
     kCalculations[2]},
    // L from XL and f
    {{{"Edit10", "ComboBox12"}, {"Edit11", "ComboBox8"}},
     {"Edit12", "ComboBox4"},
     "Button4",
     kCalculations[3]},
};

// A click on the button of tab `index` (0..3): the tab's calculation, run on
// the window.
inline void ClickCalculateButton(std::size_t index, TFieldPort& port) {
  kTabs[index].calculation.run(port);
}

// The main window of every front-end as the calculations see it: its port, and
// its four buttons' click handlers, each of which runs its tab's calculation
// with the window as the port.
class TCalculatorForm : public TFieldPort {
 public:
  void Button1Click() { ClickCalculateButton(0, *this); }
  void Button2Click() { ClickCalculateButton(1, *this); }
  void Button3Click() { ClickCalculateButton(2, *this); }
  void Button4Click() { ClickCalculateButton(3, *this); }
};

// The tab whose calculation has this name ("CalcXc"...), or null.
constexpr const Tab* TabByCalculation(std::string_view name) noexcept {
  for (const Tab& tab : kTabs) {
    if (tab.calculation.name == name) return &tab;
  }
  return nullptr;
}

}  // namespace reactance
