/*
 * Cleans text for a one-line field. SingleLine returns text with no breaking character unchanged.
 * Otherwise it trims those characters from both ends and turns each inner one into a blank, with a
 * CR LF pair counting as one. The validator always accepts the result.
 */
#include "SingleLine.hpp"

#include <algorithm>

namespace reactance::ui {

namespace {

bool BreaksTheLine(QChar c) {
  switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:  // next line
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
      return true;
    default:
      return false;
  }
}

}  // namespace

QString SingleLine(const QString& text) {
  if (std::none_of(text.begin(), text.end(), BreaksTheLine)) return text;
  qsizetype start = 0, end = text.size();
  while (start < end && BreaksTheLine(text[start])) ++start;
  while (end > start && BreaksTheLine(text[end - 1])) --end;
  QString line;
  line.reserve(end - start);
  // Trailing breaks are trimmed, so a CR here always has a next character: "a\r\nb" becomes "a b".
  for (qsizetype i = start; i < end; ++i) {
    if (!BreaksTheLine(text[i])) {
      line += text[i];
    } else if (!(text[i] == u'\r' && text[i + 1] == u'\n')) {
      line += u' ';
    }
  }
  return line;
}

QValidator::State TSingleLineValidator::validate(QString& input, int& position) const {
  if (std::none_of(input.begin(), input.end(), BreaksTheLine)) return Acceptable;
  // The caret keeps its place among the characters that stay.
  const QString before = SingleLine(input.left(position));
  input = SingleLine(input);
  // "a\r\nb" with the caret at 3 gives a prefix of "a", so the caret lands at 1.
  position = static_cast<int>(std::min(before.size(), input.size()));
  return Acceptable;
}

}  // namespace reactance::ui
