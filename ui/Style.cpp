#include "Style.hpp"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QResource>
#include <QString>
#include <QStringList>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>
#include <cstddef>
#include <cstdint>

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

  // A unit selector's drop-down button is as narrow as the platform's own (15
  // px instead of Qt's 19), and its text begins right inside the frame: the
  // selectors were laid out so narrow that "МОм" fills a 54-px one, and with
  // Qt's widths the text would scroll and lose its first letter.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || box == nullptr || !box->editable ||
        (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField)) {
      return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    constexpr int kArrow = 15;
    constexpr int kFrame = 1;
    const QRect r = option->rect;
    const QRect part = sub == SC_ComboBoxArrow
                           ? QRect(r.right() - kArrow + 1, r.top(), kArrow, r.height())
                           : QRect(r.left() + kFrame, r.top() + 2, r.width() - kArrow - 2 * kFrame,
                                   r.height() - 4);
    return visualRect(option->direction, r, part);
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

// Debian's fonts-wine carries a Tahoma outside fontconfig's path. Its bold
// face is left out: its strokes are barely heavier than the regular ones, so
// bold text would look regular; the bold that Qt makes from the regular face
// looks bold (MakeBold).
void RegisterTahoma() {
  const QString file = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
  if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
}

}  // namespace

int BoldStretch(const QString& family) {
  // Measured on the About window's lines, laid out in a real Tahoma Bold: the
  // emboldened regular face runs about 14 % narrower.
  constexpr int kEmboldenedRegular = 116;
  static QString known_family;
  static int known = 100;
  if (family != known_family) {
    known_family = family;
    // A family the database lacks has no styles. Asking for the styles alone
    // spares hasFamily(), which first has fontconfig resolve the name's aliases
    // through its whole configuration, at every start.
    const QStringList styles = QFontDatabase::styles(family);
    known = styles.isEmpty() ? 100 : kEmboldenedRegular;
    for (const QString& style : styles) {
      if (QFontDatabase::weight(family, style) >= QFont::DemiBold) known = 100;
    }
  }
  return known;
}

void MakeBold(QFont& font) {
  font.setBold(true);
  font.setStretch(BoldStretch(font.family()));
}

namespace {

std::uint32_t LittleEndian32(const uchar* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The picture from the Windows icon's bitmap: one image, 32 bits a pixel, rows
// bottom-up, each pixel blue, green, red and alpha. Copying it takes no decoder,
// and none of the image format plugins, whose folder Qt reads before its own PNG
// reader even when told the format. Null where the file is not laid out so.
QImage IconFromBitmap() {
  const QResource resource(QString::fromLatin1(reactance::AppIconBitmapResource()));
  if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
    return {};
  }
  const uchar* ico = resource.data();
  const auto size = static_cast<std::size_t>(resource.size());
  constexpr std::size_t kDirectory = 6 + 16;
  constexpr std::size_t kInfoHeader = 40;
  if (size < kDirectory || ico[2] != 1 || ico[3] != 0 || ico[4] == 0) return {};
  const int side = ico[6];
  const std::size_t offset = LittleEndian32(ico + 6 + 12);
  const std::size_t pixels = static_cast<std::size_t>(side) * side * 4;
  if (side == 0 || ico[7] != side || offset > size || size - offset < kInfoHeader + pixels) {
    return {};
  }
  const uchar* info = ico + offset;
  if (LittleEndian32(info) != kInfoHeader || LittleEndian32(info + 4) != std::uint32_t(side) ||
      LittleEndian32(info + 8) != std::uint32_t(2 * side) || info[14] != 32 || info[15] != 0 ||
      LittleEndian32(info + 16) != 0) {
    return {};
  }
  QImage image(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    const uchar* bgra = info + kInfoHeader + static_cast<std::size_t>(side - 1 - y) * side * 4;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x, bgra += 4) line[x] = qRgba(bgra[2], bgra[1], bgra[0], bgra[3]);
  }
  return image;
}

}  // namespace

QIcon ApplicationIcon() {
  // The application object carries it once it has been read.
  if (!QApplication::windowIcon().isNull()) return QApplication::windowIcon();
  QImage image = IconFromBitmap();
  if (image.isNull()) {
    // Named as PNG, the picture is read by Qt's own reader; left to guess, Qt
    // loads every image format plugin and its libraries to ask each one.
    QImageReader reader(QString::fromLatin1(reactance::AppIconResource()), "png");
    reader.setAutoDetectImageFormat(false);
    image = reader.read();
  }
  return QIcon(QPixmap::fromImage(image));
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
