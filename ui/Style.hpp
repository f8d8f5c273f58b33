// The program's fonts and hint timing, set on the application object.
#pragma once

class QApplication;

namespace reactance::ui {

// Makes the Tahoma the windows ask for available where the system keeps it
// outside the font path, and lets hints come up after half a second.
void ApplyFontsAndHintStyle(QApplication& application);

}  // namespace reactance::ui
