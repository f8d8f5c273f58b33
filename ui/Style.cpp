#include "Style.hpp"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

#include "app_icon.hpp"

namespace reactance::ui {

namespace {

// Hints come up after half a second; Qt's own default is slower.
class THintStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// Debian's fonts-wine carries a Tahoma outside fontconfig's path.
void RegisterTahoma() {
  static const char* const kFiles[] = {"/usr/share/wine/fonts/tahoma.ttf"};
  for (const char* file : kFiles) {
    if (QFile::exists(QString::fromLatin1(file))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
}

}  // namespace

QIcon ApplicationIcon() {
  // The application object carries it once it has been read.
  if (!QApplication::windowIcon().isNull()) return QApplication::windowIcon();
  // Named as PNG, the picture is read by Qt's own reader; left to guess, Qt
  // loads every image format plugin and its libraries to ask each one.
  QImageReader reader(QString::fromLatin1(reactance::AppIconResource()), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

void ApplyFontsAndHintStyle(QApplication& application) {
  application.setStyle(new THintStyle);
  RegisterTahoma();
}

}  // namespace reactance::ui
