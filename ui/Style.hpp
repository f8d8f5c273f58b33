// The program's fonts, hint timing, greyed fields and icon.
#pragma once

#include <QIcon>

class QApplication;
class QWidget;

namespace reactance::ui {

// Makes the Tahoma the windows ask for available where the system keeps it
// outside the font path, lets hints come up after half a second and fills greyed
// fields with the window's colour.
void ApplyFontsAndHintStyle(QApplication& application);

// A window's character height in pixels at 96 dpi, and a label's: its own, else
// the label height of its window, as the window descriptions (.ui) give them.
int PixelHeight(const QWidget& window);
int LabelPixelHeight(const QWidget& window, const QWidget& label);

// The application icon, for the application object, the main window and the
// tray icon.
QIcon ApplicationIcon();

}  // namespace reactance::ui
