#pragma once
// The exceptions the readers and checks throw. Each carries one fixed English message that the
// window which started the action shows or logs as it is.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A text that does not convert to the number, date or time it should hold.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// A file or text whose content is not of the expected form.
class EFormatError : public Exception {
 public:
  using Exception::Exception;
};
