#pragma once
// The one error type that crosses the platform boundary: what failed and on what.
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file is held open by another program in a way that forbids our access (a sharing violation,
// or a removal that waits for another program to let go of it). `path()` is the file's, so that a
// caller tells which of its files is held.
class FileInUse : public Error {
public:
    explicit FileInUse(const std::string& message, std::string path = {}) : Error(message), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Creating a file failed because something already has its name.
class FileExists : public Error {
public:
    using Error::Error;
};

// There is no file at the path (nor, it may be, its folder).
class FileNotFound : public Error {
public:
    using Error::Error;
};

// Thrown by a backend's endProcess where the process cannot really end (the fake backend),
// so that nothing after the call runs. Deliberately not a std::exception: error guards let it pass.
struct ProcessExit {
    int code;
};

// Quotes a path the way every message shows it.
inline std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace platform
