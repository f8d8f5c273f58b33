// The calculator's error family. Every failure the user can see is one of these
// exceptions; the application frame is the only place that catches them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace reactance {

// An error of the family as data: its class name and message. A caller that
// takes no exceptions gets this instead of the throw (CalcXcReturningError...).
struct CalculationFailure {
  std::string_view kind;  // the class name, a literal of the program's own
  std::u16string message;
  friend bool operator==(const CalculationFailure&, const CalculationFailure&) = default;
};

// Root of the family. The message is UTF-16 because a conversion error quotes
// the field text exactly as given, whatever characters it holds.
class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message) : message_(std::move(message)) {}

  // The class name, as the error box and the driver print it.
  virtual std::string_view Kind() const noexcept { return "Exception"; }
  const std::u16string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return Kind().data(); }
  CalculationFailure Describe() const { return {Kind(), message_}; }

  // Where the error was raised, for the start-up failure report. Filled in by
  // whoever knows it (the user interface captures a code address); null if unknown.
  const void* Address() const noexcept { return address_; }
  void SetAddress(const void* address) noexcept { address_ = address; }

 private:
  std::u16string message_;
  const void* address_ = nullptr;
};

// A text that is not a number.
class EConvertError : public Exception {
 public:
  // Builds the standard message around the offending text.
  static EConvertError ForText(std::u16string_view text);
  using Exception::Exception;
  std::string_view Kind() const noexcept override { return "EConvertError"; }
};

class EExternal : public Exception {
 public:
  using Exception::Exception;
  std::string_view Kind() const noexcept override { return "EExternal"; }
};

class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
  std::string_view Kind() const noexcept override { return "EMathError"; }
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError(u"Invalid floating point operation") {}
  std::string_view Kind() const noexcept override { return "EInvalidOp"; }
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError(u"Floating point division by zero") {}
  std::string_view Kind() const noexcept override { return "EZeroDivide"; }
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError(u"Floating point overflow") {}
  std::string_view Kind() const noexcept override { return "EOverflow"; }
};

// Part of the family for completeness; underflow is silent, so nothing raises it.
class EUnderflow : public EMathError {
 public:
  EUnderflow() : EMathError(u"Floating point underflow") {}
  std::string_view Kind() const noexcept override { return "EUnderflow"; }
};

// A desktop resource the program needs was refused (the notification icon).
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
  std::string_view Kind() const noexcept override { return "EOutOfResources"; }
};

}  // namespace reactance
