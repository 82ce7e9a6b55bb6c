#pragma once
// The settingsdb commands, independent of how the arguments arrived (UTF-8 throughout).
#include <ostream>
#include <string>
#include <vector>

namespace settingsdb {

// Runs one command line (without the program name). Returns the exit code; messages go to `err`.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace settingsdb
