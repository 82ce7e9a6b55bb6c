#pragma once
// How show writes values: as stored where that is unambiguous, else quoted with escapes; or JSON.
// And how every command writes a count.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace settingsdb {

// `text` in double quotes, with \" \\ \n \r \t and \u00XX for the other control characters
// (C0, DEL and C1). Also a valid JSON string.
std::string escaped(const std::string& text);

// `text` as stored, unless it holds a control character, starts with a double quote or, when
// `isName`, holds '=': then escaped().
std::string shown(const std::string& text, bool isName);

// One line per column: NAME=VALUE, or NAME alone for NULL.
std::string asLines(const std::vector<std::pair<std::string, std::optional<std::string>>>& row);
// One JSON object, columns in order, NULL as null.
std::string asJson(const std::vector<std::pair<std::string, std::optional<std::string>>>& row);

// `n` and its noun: "1 page", "2 pages".
std::string counted(std::size_t n, const char* one, const char* many);

}  // namespace settingsdb
