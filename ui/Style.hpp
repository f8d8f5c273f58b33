// The program's fonts, hint timing, greyed fields and icon.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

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

// Tahoma bold as the layouts were drawn with it. Where the system has no bold
// face of its own (Debian's fonts-wine bold draws strokes hardly heavier than
// the regular face's), Qt emboldens the regular face, whose letters then run
// narrower than the bold ones the layouts were measured with: they are widened
// by as much, glyph by glyph, so that no gaps open between letters.
void MakeBold(QFont& font);

// How much wider than the regular face's the letters of a bold face made from
// it are drawn, in percent (QFont::stretch); 100 where the system has a bold face.
int BoldStretch(const QString& family);

// The application icon, for the application object, the main window and the
// tray icon.
QIcon ApplicationIcon();

}  // namespace reactance::ui
