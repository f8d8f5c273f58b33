/*
 * Builds the conversion error for text that is not a floating point value, quoting the text in its
 * message.
 */
#include "reactance/errors.hpp"

namespace reactance {

EConvertError EConvertError::ForText(std::u16string_view text) {
  std::u16string message;
  message.reserve(text.size() + 40);
  message += u'\'';
  message += text;
  message += u"' is not a valid floating point value";
  return EConvertError(std::move(message));
}

}  // namespace reactance
