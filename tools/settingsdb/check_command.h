#pragma once
// settingsdb check: whether a database file is sound, one line per problem and a summary.
#include <string>

#include "text_sink.h"

namespace settingsdb {

// Exit status of check for a file it does not read: no Jet 3 or Jet 4 database, or an encoded one.
inline constexpr int kNotADatabase = 4;

// What was tried when a password does not fit: the one given with --password, or the settings
// password, with how to give another.
std::string passwordTried(bool passwordGiven);

// Exit status: 0 sound, 1 problems found (or the file could not be read at all), 2 a password the
// file does not take (nothing was checked), kNotADatabase. `passwordGiven`: the password was given
// with --password (else it is the settings password).
int checkFile(const std::string& path, const std::string& password, bool passwordGiven, TextSink& out,
              TextSink& err);

}  // namespace settingsdb
