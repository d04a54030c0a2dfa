// The exception classes of the system. Every failure is raised as one of
// these with a message text; the console program prints the class name too.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const noexcept { return "Exception"; }
};

#define QUARNEL_EXCEPTION_CLASS(Name, Base)                                  \
  class Name : public Base {                                                 \
   public:                                                                   \
    explicit Name(const std::string& message) : Base(message) {}            \
    const char* ClassName() const noexcept override { return #Name; }        \
  };

QUARNEL_EXCEPTION_CLASS(EStreamError, Exception)
QUARNEL_EXCEPTION_CLASS(EReadError, EStreamError)
QUARNEL_EXCEPTION_CLASS(EWriteError, EStreamError)
QUARNEL_EXCEPTION_CLASS(EFileStreamError, EStreamError)
QUARNEL_EXCEPTION_CLASS(EFOpenError, EFileStreamError)
QUARNEL_EXCEPTION_CLASS(EFCreateError, EFileStreamError)
QUARNEL_EXCEPTION_CLASS(EInOutError, Exception)
QUARNEL_EXCEPTION_CLASS(EConvertError, Exception)
QUARNEL_EXCEPTION_CLASS(ERegistryException, Exception)
QUARNEL_EXCEPTION_CLASS(EListError, Exception)
