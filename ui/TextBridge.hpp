// Qt's strings and the core's UTF-16 strings meet here: views without copies
// where the core only reads.
#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

namespace reactance::ui {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Valid while `text` lives and is not changed.
inline std::u16string_view View(const QString& text) {
  return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

}  // namespace reactance::ui
