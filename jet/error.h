#pragma once
// Errors of the Jet engine. They derive from platform::Error so callers of the data source catch
// one type; the message always says what failed and where (file, table, column or page).
#include <string>

#include "platform/error.h"

namespace jet {

class Error : public platform::Error {
public:
    using platform::Error::Error;
};

// The file's structure contradicts the format (truncated, out-of-range offset, wrong page type).
class FormatError : public Error {
public:
    using Error::Error;
};

class PasswordError : public Error {
public:
    using Error::Error;
};

[[noreturn]] inline void fail(const std::string& message) { throw Error(message); }
[[noreturn]] inline void corrupt(const std::string& message) { throw FormatError(message); }

}  // namespace jet
