#pragma once
// A check of a whole database file: the header and its password, every page, every table's
// definition and page map, every data page's row table and every live row decoded against its
// table, long values followed to their rows. Each inconsistency is reported where it lies; none
// ends the check, except that what cannot be read leaves what depends on it unchecked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/header.h"
#include "platform/error.h"
#include "platform/file.h"

namespace jet {

struct CheckProblem {
    std::optional<std::uint32_t> page;  // nullopt: the file as a whole, or a table as a whole
    std::string table;                  // "" when no table is concerned
    std::string what;
};

struct CheckReport {
    std::uint32_t pages = 0;     // pages the file has
    std::size_t tables = 0;      // tables whose definition could be read
    std::size_t rows = 0;        // live rows decoded
    std::size_t longValues = 0;  // values stored outside their rows, followed to the last row
    std::vector<CheckProblem> problems;
    bool complete = true;  // false when the check stopped after kMaxCheckProblems problems

    bool sound() const { return problems.empty(); }
};

// A file this damaged needs replacing; listing more would only bury the first lines.
inline constexpr std::size_t kMaxCheckProblems = 200;

// Reads the whole file. Throws UnsupportedFileError when it is no Jet 3 or Jet 4 database or is
// encoded, PasswordError when `password` is not the file's (nothing is checked then), unless the
// header looks damaged: that is a problem of the report, as every other failure to read is.
// `name` is the file as messages show it.
CheckReport checkDatabase(platform::RandomAccessFile& file, const std::string& name, std::string_view password,
                          PasswordOrigin origin = PasswordOrigin::Typed);

// What a technician runs to check the file at `path`, for messages that say it needs attention:
// "To see what is wrong with it, run: settingsdb check "<path>"". Here, so that the launcher, which
// only names the check, does not carry the check's code.
inline std::string checkAdvice(const std::string& path) {
    return "To see what is wrong with it, run: settingsdb check " + platform::quoted(path);
}

// What a reader of the file at `path` says of damage it met: `message` as "<file> is damaged: ..."
// (as it says already, or with that put before it), then checkAdvice. Kept as it is when it names
// the check already.
std::string damageReport(const std::string& message, const std::string& path);

// One line: "page 6, table Variables: row 0: ...", "table T: ...", "page 1: ...", or the message alone.
std::string describe(const CheckProblem& problem);

}  // namespace jet
