// What a one-line field does with the line breaks and tabs of a text put into it.
#pragma once

#include <QString>
#include <QValidator>

namespace reactance::ui {

// A field holds one line, and shows every character it holds. Line breaks and
// tabs that come in with pasted or dropped text (a spreadsheet cell copied with
// its line end, a row of cells with tabs between them) would be held but not
// shown, and the calculation would then quote a text the user cannot see. So
// those at either end are left out, as the line end of a copied value is no
// part of it, and each one within the text, a CR LF pair counting as one,
// becomes a blank, which the field shows and a calculation reads as it is.
QString SingleLine(const QString& text);

// Puts every text that enters a field through SingleLine: typed, pasted,
// dropped or set.
class TSingleLineValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace reactance::ui
