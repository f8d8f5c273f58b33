/*
 * Turns a request into an outcome and writes outcomes as plain text or as one-line JSON. Answer
 * chooses the path by op: "parse" and "format" go to the number-text routines, and any other op is
 * looked up as a tab's calculation and run against a TMemoryPort, whose recorded effects become
 * the outcome. Refused builds an outcome that carries only an error. AppendText and AppendJson
 * then switch on the outcome's shape, escape every text so it cannot break an output line, and
 * shorten error messages through ShortenedMessage when asked to.
 */
#include "answer.hpp"

#include <optional>
#include <utility>

#include "reactance/errors.hpp"
#include "reactance/extended_hex.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "reactance/utf.hpp"

namespace reactance::cli {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Widens each byte to a char16_t of the same value, which keeps ASCII text as it is.
std::u16string Latin(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void AppendCodeUnitEscape(char32_t cp, std::string& out, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : kHexDigits;
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(cp >> shift) & 0xF];
}

void AppendJsonString(std::u16string_view text, std::string& out) {
  out += '"';
  ForEachCodePoint(text, [&out](char32_t cp) {
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (cp < 0x20 || cp == 0x85 || cp == 0x2028 || cp == 0x2029) {
          AppendCodeUnitEscape(cp, out, /*lower=*/true);
        } else {
          AppendUtf8(cp, out);
        }
    }
  });
  out += '"';
}

// Copies the text unchanged, so callers may pass only text with no quote, backslash or control
// character.
void AppendJsonString(std::string_view ascii, std::string& out) {
  out += '"';
  out += ascii;  // field names, kinds and hex digits: nothing to escape
  out += '"';
}

// The message is shortened only when messages is kShortened; the kind is always written whole.
void AppendJsonError(const Failure& error, std::string& out, Messages messages) {
  out += "{\"kind\":";
  AppendJsonString(std::string_view(error.kind), out);
  out += ",\"message\":";
  if (messages == Messages::kShortened) {
    AppendJsonString(ShortenedMessage(error.message), out);
  } else {
    AppendJsonString(std::u16string_view(error.message), out);
  }
  out += '}';
}

}  // namespace

// Leaves the shape at its default, kFailure. A message that is not valid UTF-8 is widened byte by
// byte instead of being decoded.
Outcome Refused(std::string_view kind, std::string_view message) {
  Outcome outcome;
  outcome.error.emplace(Failure{std::string(kind), FromUtf8(message).value_or(Latin(message))});
  return outcome;
}

// Tests a single UTF-16 unit, so either half of a surrogate pair is refused. 0x7F-0x9F covers DEL
// and the C1 controls.
bool IsRefusedSeparator(char16_t c) noexcept {
  return (c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c < 0x20 ||
         (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c < 0xE000);
}

Outcome Answer(const Request& request, char16_t default_separator) {
  // A separator named in the request wins over the default, and it is checked here because a
  // --batch request can carry any character.
  const char16_t separator = request.separator.value_or(default_separator);
  if (IsRefusedSeparator(separator)) return Refused(kBadRequest, kRefusedSeparatorMessage);

  Outcome outcome;
  if (request.op == "parse") {
    // On failure the shape stays kFailure, so both writers show only the error.
    if (!TryParseNumberText(request.text, separator, outcome.value)) {
      outcome.error.emplace(
          Failure{"EConvertError", EConvertError::ForText(request.text).Message()});
      return outcome;
    }
    outcome.shape = Outcome::Shape::kParse;
    // The text is the parsed value written back under the same separator, not an echo of the
    // input.
    outcome.text = FormatNumberText(outcome.value, separator);
    return outcome;
  }
  if (request.op == "format") {
    const auto value = ExtendedFromHex(request.bits);
    if (!value) return Refused(kBadRequest, "\"bits\" must be 20 hex digits");
    outcome.shape = Outcome::Shape::kFormat;
    outcome.value = *value;
    outcome.text = FormatNumberText(*value, separator);
    return outcome;
  }
  // Any op other than parse and format must name a tab's calculation.
  const Tab* tab = TabByCalculation(request.op);
  if (!tab) return Refused(kBadRequest, "unknown op: " + request.op);
  outcome.shape = Outcome::Shape::kCalculation;
  TMemoryPort port;
  port.SetDecimalSeparator(separator);
  for (const auto& [name, text] : request.fields) port.SetText(name, text);
  // Handed back rather than thrown: unwinding would cost an error answer
  // several times a valid one. Should one be thrown after all, it is still
  // this request's answer rather than the end of the run.
  try {
    // An expected error comes back as a value. The shape stays kCalculation, so effects made
    // before the error are still written together with it.
    if (std::optional<CalculationFailure> error = tab->calculation.run_returning_error(port)) {
      outcome.error.emplace(Failure{std::string(error->kind), std::move(error->message)});
    }
  } catch (const Exception& e) {
    outcome.error.emplace(Failure{std::string(e.Kind()), e.Message()});
  }
  // Taken on every path, including a thrown Exception, so a calculation that failed part way still
  // reports what it did.
  outcome.effects = port.Effects();
  return outcome;
}

std::u16string ShortenedMessage(std::u16string_view message) {
  // Counts are UTF-16 units. For example, 1000 units keep the first 240 and the last 80, and the
  // middle reads "… (680 characters left out) …".
  constexpr std::size_t kLimit = 400, kHead = 240, kTail = 80;
  if (message.size() <= kLimit) return std::u16string(message);
  std::size_t head = kHead, tail = message.size() - kTail;
  // Never split a surrogate pair.
  if (message[head - 1] >= 0xD800 && message[head - 1] < 0xDC00) --head;
  if (message[tail] >= 0xDC00 && message[tail] < 0xE000) ++tail;
  std::u16string shortened(message.substr(0, head));
  shortened += u"\u2026 (";
  shortened += Latin(std::to_string(tail - head));
  shortened += u" characters left out) \u2026";
  shortened += message.substr(tail);
  return shortened;
}

void AppendEscaped(std::u16string_view text, std::string& out) {
  ForEachCodePoint(text, [&out](char32_t cp) {
    if (cp == '\\') {
      out += "\\\\";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      AppendCodeUnitEscape(cp, out, /*lower=*/false);
    } else {
      AppendUtf8(cp, out);
    }
  });
}

// A kFailure outcome writes nothing before its error line. A calculation with no effects and no
// error writes nothing at all. The error line always comes after the effects.
void AppendText(const Outcome& outcome, std::string& out, Messages messages) {
  switch (outcome.shape) {
    case Outcome::Shape::kFailure:
      break;
    case Outcome::Shape::kCalculation:
      for (const PortEffect& effect : outcome.effects) {
        switch (effect.kind) {
          case PortEffect::Kind::kWriteField:
            out += "WriteField ";
            out += effect.field;
            out += ' ';
            AppendEscaped(effect.text, out);
            break;
          case PortEffect::Kind::kEnableField:
            out += "EnableField ";
            out += effect.field;
            break;
          case PortEffect::Kind::kShowPrompt:
            out += "ShowPrompt ";
            AppendEscaped(effect.text, out);
            break;
        }
        out += '\n';
      }
      break;
    case Outcome::Shape::kParse:
      out += ExtendedToHex(outcome.value);
      out += ' ';
      AppendEscaped(outcome.text, out);
      out += '\n';
      break;
    case Outcome::Shape::kFormat:
      AppendEscaped(outcome.text, out);
      out += '\n';
      break;
  }
  if (outcome.error) {
    out += outcome.error->kind;
    out += ": ";
    if (messages == Messages::kShortened) {
      AppendEscaped(ShortenedMessage(outcome.error->message), out);
    } else {
      AppendEscaped(outcome.error->message, out);
    }
    out += '\n';
  }
}

// Writes one object with no line feed. A calculation always has an effects array and an error,
// which is null when there is none. Parse and format objects carry no error key, because Answer
// gives every failing parse or format the kFailure shape.
void AppendJson(const Outcome& outcome, std::string& out, Messages messages) {
  switch (outcome.shape) {
    case Outcome::Shape::kCalculation:
      out += "{\"effects\":[";
      for (std::size_t i = 0; i < outcome.effects.size(); ++i) {
        const PortEffect& effect = outcome.effects[i];
        // A comma goes before every effect but the first.
        if (i != 0) out += ',';
        switch (effect.kind) {
          case PortEffect::Kind::kWriteField:
            out += "[\"WriteField\",";
            AppendJsonString(std::string_view(effect.field), out);
            out += ',';
            AppendJsonString(std::u16string_view(effect.text), out);
            break;
          case PortEffect::Kind::kEnableField:
            out += "[\"EnableField\",";
            AppendJsonString(std::string_view(effect.field), out);
            break;
          case PortEffect::Kind::kShowPrompt:
            out += "[\"ShowPrompt\",";
            AppendJsonString(std::u16string_view(effect.text), out);
            break;
        }
        out += ']';
      }
      out += "],\"error\":";
      if (outcome.error) {
        AppendJsonError(*outcome.error, out, messages);
      } else {
        out += "null";
      }
      out += '}';
      return;
    case Outcome::Shape::kParse:
      out += "{\"bits\":";
      AppendJsonString(std::string_view(ExtendedToHex(outcome.value)), out);
      out += ",\"text\":";
      AppendJsonString(std::u16string_view(outcome.text), out);
      out += '}';
      return;
    case Outcome::Shape::kFormat:
      out += "{\"text\":";
      AppendJsonString(std::u16string_view(outcome.text), out);
      out += '}';
      return;
    // Dereferences the error without a check, relying on it being set for kFailure, as Refused and
    // the failing parse path both do.
    case Outcome::Shape::kFailure:
      out += "{\"error\":";
      AppendJsonError(*outcome.error, out, messages);
      out += '}';
      return;
  }
}

}  // namespace reactance::cli
