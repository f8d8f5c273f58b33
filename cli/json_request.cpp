/*
 * Reads one --batch line into a ParsedRequest with a strict JSON reader that walks a pointer over
 * the line and throws SyntaxError at the first malformed byte. Peek, Consume and Expect skip
 * blanks and then test one character; String decodes into UTF-16 with escapes and checked UTF-8;
 * SkipValue checks any value it does not need. ParseJsonRequest records, for each known top-level
 * member, whether it was absent, a string or something else, and only notes duplicate and field
 * errors, so a later syntax error still wins. After reading, checks run in a fixed order and set
 * one message.
 */
#include "json_request.hpp"

#include <cstdint>

#include "reactance/tabs.hpp"
#include "reactance/utf.hpp"

namespace reactance::cli {
namespace {

// Thrown on any malformed input; caught only in IsUtf8 and ParseJsonRequest.
struct SyntaxError {};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  void SkipBlanks() noexcept {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
  }
  // The next character after blanks, or 0 at the end (a NUL byte is refused
  // before reading starts).
  char Peek() noexcept {
    SkipBlanks();
    return p_ == end_ ? '\0' : *p_;
  }
  bool Consume(char c) noexcept {
    if (Peek() != c) return false;
    ++p_;
    return true;
  }
  void Expect(char c) {
    if (!Consume(c)) throw SyntaxError{};
  }
  bool AtEnd() noexcept { return Peek() == '\0'; }

  // Whether the whole text is UTF-8 by the rules strings are read with.
  static bool IsUtf8(std::string_view text) {
    JsonReader reader(text);
    std::u16string scratch;  // at most a surrogate pair at a time
    while (reader.p_ != reader.end_) {
      const auto c = static_cast<unsigned char>(*reader.p_++);
      // ASCII bytes, controls included, are taken as they are; each multi-byte sequence goes
      // through the same Utf8Sequence that strings use, so the two checks cannot disagree.
      if (c < 0x80) continue;
      try {
        reader.Utf8Sequence(c, scratch);
      } catch (const SyntaxError&) {
        return false;
      }
      scratch.clear();
    }
    return true;
  }

  // A string, decoded into UTF-16 code units.
  void String(std::u16string& out) {
    Expect('"');
    out.clear();
    for (;;) {
      // The common run of plain ASCII characters first.
      const char* run = p_;
      // Stops at a quote, backslash, control byte or non-ASCII lead; the append below widens each
      // byte to one code unit, which is right only because all are below 0x80.
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, p_);
      // A string still open when the line ends is malformed.
      if (p_ == end_) throw SyntaxError{};
      const auto c = static_cast<unsigned char>(*p_++);
      if (c == '"') return;
      if (c == '\\') {
        out += Escape();
      } else if (c < 0x20) {
        // A raw control byte below 0x20 must be written as an escape.
        throw SyntaxError{};
      } else {
        Utf8Sequence(c, out);
      }
    }
  }

  // Any value, checked and passed over; nesting needs no recursion.
  void SkipValue() {
    std::u16string scratch;
    // A stack of the closer each open level needs: while reading [{"a": it holds "]}", and the
    // value is done when it empties.
    std::string closers;
    for (;;) {
      // A value starts here.
      const char c = Peek();
      bool closed_at_once = false;
      if (c == '{' || c == '[') {
        ++p_;
        const char closer = c == '{' ? '}' : ']';
        // An empty {} or [] is a whole value at once and goes straight to the end-of-value steps.
        if (Consume(closer)) {
          closed_at_once = true;
        } else {
          closers += closer;
          // An object's first member name and colon are read here, so the next pass of the loop
          // reads that member's value.
          if (closer == '}') Member(scratch);
          continue;
        }
      }
      if (!closed_at_once) Scalar(scratch);
      // After a value: end levels, or go on to the next element or member.
      for (;;) {
        if (closers.empty()) return;
        if (Consume(',')) {
          // After a comma inside an object, a member name and colon come before the next value.
          if (closers.back() == '}') Member(scratch);
          break;
        }
        // Neither a comma nor the expected closer: malformed. For [1,{"a":2}] this pops "}" and
        // then "]" and returns.
        Expect(closers.back());
        closers.pop_back();
      }
    }
  }

 private:
  void Member(std::u16string& scratch) {
    String(scratch);
    Expect(':');
  }

  void Scalar(std::u16string& scratch) {
    const char c = Peek();
    if (c == '"') {
      String(scratch);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      Number();
    } else if (!Literal("true") && !Literal("false") && !Literal("null")) {
      throw SyntaxError{};
    }
  }

  bool Literal(std::string_view word) noexcept {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  bool Digit() const noexcept { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; }
  void Digits() {
    if (!Digit()) throw SyntaxError{};
    while (Digit()) ++p_;
  }

  // Called only after Peek saw a minus or a digit. A lone 0 ends the integer part, so in 01 the 1
  // is left for the caller, which fails on it; 1. and 1e throw in Digits.
  void Number() {
    if (*p_ == '-') ++p_;
    if (p_ != end_ && *p_ == '0') {
      ++p_;
    } else {
      Digits();
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      Digits();
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      Digits();
    }
  }

  char16_t Escape() {
    if (p_ == end_) throw SyntaxError{};
    switch (*p_++) {
      case '"':
        return u'"';
      case '\\':
        return u'\\';
      case '/':
        return u'/';
      case 'b':
        return u'\b';
      case 'f':
        return u'\f';
      case 'n':
        return u'\n';
      case 'r':
        return u'\r';
      case 't':
        return u'\t';
      case 'u': {
        if (end_ - p_ < 4) throw SyntaxError{};
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
          const char h = *p_++;
          unsigned digit;
          if (h >= '0' && h <= '9') {
            digit = static_cast<unsigned>(h - '0');
          } else if (h >= 'a' && h <= 'f') {
            digit = static_cast<unsigned>(h - 'a' + 10);
          } else if (h >= 'A' && h <= 'F') {
            digit = static_cast<unsigned>(h - 'A' + 10);
          } else {
            throw SyntaxError{};
          }
          unit = unit << 4 | digit;
        }
        return static_cast<char16_t>(unit);
      }
      default:
        throw SyntaxError{};
    }
  }

  // Accepts one continuation byte within [low, high] and gives its low six bits; the narrower
  // ranges passed for a second byte refuse overlong forms and surrogates.
  unsigned Continuation(unsigned low = 0x80, unsigned high = 0xBF) {
    if (p_ == end_) throw SyntaxError{};
    const auto c = static_cast<unsigned char>(*p_);
    if (c < low || c > high) throw SyntaxError{};
    ++p_;
    return c & 0x3Fu;
  }

  // The rest of a UTF-8 sequence after its lead byte; overlong forms, encoded
  // surrogates and code points beyond U+10FFFF are refused.
  void Utf8Sequence(unsigned lead, std::u16string& out) {
    char32_t cp;
    // C0 and C1 could only start overlong two-byte forms. C3 A9 gives 0x3 << 6 | 0x29 = U+00E9.
    if (lead >= 0xC2 && lead <= 0xDF) {
      cp = (lead & 0x1Fu) << 6 | Continuation();
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      // After E0 the second byte must be A0 to BF, otherwise the code point is below U+0800; after
      // ED it must be 80 to 9F, otherwise it lands in D800 to DFFF.
      const unsigned second = lead == 0xE0   ? Continuation(0xA0, 0xBF)
                              : lead == 0xED ? Continuation(0x80, 0x9F)
                                             : Continuation();
      cp = (lead & 0x0Fu) << 12 | second << 6;
      cp |= Continuation();
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      // F0 needs 90 to BF to reach U+10000, and F4 needs 80 to 8F to stay at or below U+10FFFF.
      const unsigned second = lead == 0xF0   ? Continuation(0x90, 0xBF)
                              : lead == 0xF4 ? Continuation(0x80, 0x8F)
                                             : Continuation();
      cp = (lead & 0x07u) << 18 | second << 12;
      cp |= Continuation() << 6;
      cp |= Continuation();
    } else {
      throw SyntaxError{};
    }
    AppendUtf16(cp, out);
  }

  const char* p_;
  const char* end_;
};

// ASCII text as a narrow string; anything else cannot be a name we know, and
// its UTF-8 form serves for the message that says so.
std::string Narrow(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x80) return ToUtf8(text);
  }
  return std::string(text.begin(), text.end());
}

// What a member of the top level held, for the checks made after reading.
enum class Member { kAbsent, kString, kOther };

}  // namespace

ParsedRequest ParseJsonRequest(std::string_view line) {
  ParsedRequest parsed;
  Request& request = parsed.request;
  JsonReader reader(line);
  Member op = Member::kAbsent, separator = Member::kAbsent, text = Member::kAbsent,
         bits = Member::kAbsent, fields = Member::kAbsent;
  std::u16string key, separator_text, value;
  std::string first_error;  // a duplicate key or a bad field, reported after the syntax
  // Keeps only the first message, so the error reported is the earliest problem met in reading
  // order.
  const auto note = [&first_error](std::string message) {
    if (first_error.empty()) first_error = std::move(message);
  };
  // Reads the member's value as a string into `into` if it is one.
  const auto string_member = [&](Member& seen, std::u16string& into) {
    // A duplicate is noted, not thrown, and its value replaces the earlier one; reading goes on so
    // that a later syntax error still takes precedence.
    if (seen != Member::kAbsent) note("duplicate key: " + Narrow(key));
    if (reader.Peek() == '"') {
      reader.String(into);
      seen = Member::kString;
    } else {
      reader.SkipValue();
      seen = Member::kOther;
    }
  };
  try {
    // A valid JSON text that is not an object gets its own message; SkipValue runs first, so an
    // unfinished text such as [1 is reported as malformed instead.
    if (reader.Peek() != '{') {
      reader.SkipValue();
      if (!reader.AtEnd()) throw SyntaxError{};
      parsed.error = "a request is a JSON object";
      return parsed;
    }
    reader.Expect('{');
    if (!reader.Consume('}')) {
      do {
        reader.String(key);
        reader.Expect(':');
        if (key == u"op") {
          string_member(op, value);
          request.op = Narrow(value);
        } else if (key == u"separator") {
          string_member(separator, separator_text);
        } else if (key == u"text") {
          string_member(text, request.text);
        } else if (key == u"bits") {
          string_member(bits, value);
          request.bits = Narrow(value);
        } else if (key == u"fields") {
          if (fields != Member::kAbsent) note("duplicate key: fields");
          if (reader.Peek() != '{') {
            reader.SkipValue();
            fields = Member::kOther;
            // In a do-while, continue jumps to the condition, so the comma after the skipped value
            // is still looked for.
            continue;
          }
          fields = Member::kString;
          reader.Expect('{');
          std::uint32_t named = 0;  // one bit per field already given
          if (reader.Consume('}')) continue;
          do {
            reader.String(key);
            reader.Expect(':');
            const std::string name = Narrow(key);
            const auto id = FieldByName(name);
            // The value is still read below, so its syntax is checked even though the name is
            // unknown.
            if (!id) note("unknown field name: " + name);
            if (reader.Peek() != '"') {
              reader.SkipValue();
              note("field texts must be strings");
              continue;
            }
            reader.String(value);
            // An unknown name is dropped once its value has been read.
            if (!id) continue;
            // Selector fields take bits from 12 up: number 3 gives bit 2 without a selector and
            // bit 14 with one.
            const std::uint32_t bit = 1u << ((id->selector ? 12 : 0) + id->number - 1);
            if (named & bit) note("duplicate field name: " + name);
            named |= bit;
            request.fields.emplace_back(name, value);
          } while (reader.Consume(','));
          reader.Expect('}');
        } else {
          reader.SkipValue();
        }
      } while (reader.Consume(','));
      reader.Expect('}');
    }
    // Anything but blanks after the closing brace makes the line malformed.
    if (!reader.AtEnd()) throw SyntaxError{};
  } catch (const SyntaxError&) {
    // JSON is UTF-8 by definition; a line that is not fails for that first.
    parsed.error =
        JsonReader::IsUtf8(line) ? "not a JSON object on one line" : "a request line is not UTF-8";
    return parsed;
  }

  // Only a duplicate key, fields included, ranks above the op and separator checks; unknown or
  // non-string field texts are reported last, and only for calculation ops.
  if (!first_error.empty() && first_error.starts_with("duplicate key")) {
    parsed.error = std::move(first_error);
  } else if (op != Member::kString) {
    parsed.error = "\"op\" must be a string";
  } else if (separator == Member::kOther) {
    parsed.error = "\"separator\" must be a string";
  } else if (separator == Member::kString && separator_text.size() != 1) {
    parsed.error = "\"separator\" must be one character";
  } else if (separator == Member::kString && IsRefusedSeparator(separator_text[0])) {
    parsed.error = kRefusedSeparatorMessage;
  } else if (request.op == "parse") {
    if (text != Member::kString) parsed.error = "\"text\" must be a string";
  } else if (request.op == "format") {
    if (bits != Member::kString) parsed.error = "\"bits\" must be a string";
  } else if (!TabByCalculation(request.op)) {
    // Answer refuses the unknown op itself.
  } else if (fields == Member::kOther) {
    parsed.error = "\"fields\" must be an object";
  } else if (!first_error.empty()) {
    parsed.error = std::move(first_error);
  }
  // Set whenever the text is one character, even when an error was chosen above.
  if (separator == Member::kString && separator_text.size() == 1) {
    request.separator = separator_text[0];
  }
  return parsed;
}

}  // namespace reactance::cli
