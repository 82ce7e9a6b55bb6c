#pragma once
// settingsdb check: whether a database file is sound, one line per problem and a summary.
#include <ostream>
#include <string>

namespace settingsdb {

// Exit status: 0 sound, 1 problems found (or the file could not be read at all), 2 a password the
// file does not take (nothing was checked).
int checkFile(const std::string& path, const std::string& password, std::ostream& out, std::ostream& err);

}  // namespace settingsdb
