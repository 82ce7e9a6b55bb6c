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

// A file the engine does not read: no Jet 3 or Jet 4 database (nothing of one, an ACE or MSISAM
// database), or one whose pages are encoded.
class UnsupportedFileError : public Error {
public:
    using Error::Error;
};

// The password given is not the file's. `likelyDamaged()`: the password stored in the header is so
// close to the one given (or cannot be one at all) that a damaged header is the likelier cause; the
// message says so.
class PasswordError : public Error {
public:
    explicit PasswordError(const std::string& message, bool likelyDamaged = false)
        : Error(message), likelyDamaged_(likelyDamaged) {}
    bool likelyDamaged() const { return likelyDamaged_; }

private:
    bool likelyDamaged_;
};

[[noreturn]] inline void fail(const std::string& message) { throw Error(message); }
[[noreturn]] inline void corrupt(const std::string& message) { throw FormatError(message); }

}  // namespace jet
