#include "Style.hpp"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QString>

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

void ApplyFontsAndHintStyle(QApplication& application) {
  application.setStyle(new THintStyle);
  RegisterTahoma();
}

}  // namespace reactance::ui
