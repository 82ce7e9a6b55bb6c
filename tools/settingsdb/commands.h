#pragma once
// The settingsdb commands, independent of how the arguments arrived (UTF-8 throughout).
#include <string>
#include <vector>

#include "text_sink.h"

namespace settingsdb {

// Runs one command line (without the program name). Returns the exit code; messages go to `err`.
int run(const std::vector<std::string>& args, TextSink& out, TextSink& err);

}  // namespace settingsdb
