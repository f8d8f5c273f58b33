#include "Style.hpp"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include "app_icon.hpp"

namespace reactance::ui {

namespace {

// The program's style: hints come up after half a second (Qt's own default is
// slower), and greyed fields look greyed under any palette.
class TCalculatorStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

  // A greyed field is filled with the window's colour in the palette's disabled
  // group, as the platform draws a disabled edit box, so that under any palette
  // (a dark one may give disabled fields the input fields' colour) it never
  // looks like a field to type into.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element == PE_PanelLineEdit && frame != nullptr && !(option->state & State_Enabled)) {
      QStyleOptionFrame greyed(*frame);
      greyed.palette.setBrush(QPalette::Disabled, QPalette::Base,
                              option->palette.brush(QPalette::Disabled, QPalette::Window));
      QProxyStyle::drawPrimitive(element, &greyed, painter, widget);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

// Debian's fonts-wine carries a Tahoma outside fontconfig's path. Its bold face
// too: a bold synthesised from the regular one runs narrower than the layouts'
// bold labels were measured with.
void RegisterTahoma() {
  static const char* const kFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                       "/usr/share/wine/fonts/tahomabd.ttf"};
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
  application.setStyle(new TCalculatorStyle);
  RegisterTahoma();
}

int PixelHeight(const QWidget& window) { return window.property("pixelHeight").toInt(); }

int LabelPixelHeight(const QWidget& window, const QWidget& label) {
  const QVariant own = label.property("pixelHeight");
  return own.isValid() ? own.toInt() : window.property("labelPixelHeight").toInt();
}

}  // namespace reactance::ui
