// The program's fonts, hint timing and greyed fields, set on the application object.
#pragma once

class QApplication;

namespace reactance::ui {

// Makes the Tahoma the windows ask for available where the system keeps it
// outside the font path, lets hints come up after half a second and fills greyed
// fields with the window's colour.
void ApplyFontsAndHintStyle(QApplication& application);

}  // namespace reactance::ui
