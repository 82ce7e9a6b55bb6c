#pragma once
// Copies of database files changed the way a test needs them: a column descriptor's flags set to
// what some Access versions write, a table's rows given Memo values stored on long-value pages.
#include <cstddef>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jettest {

// Where the flags byte of the column's descriptor lies in `file` (a table definition may continue
// on further pages). Throws jet::Error when there is no such table or column.
std::size_t columnFlagsAt(const jet::Bytes& file, const std::string& table, const std::string& column,
                          const std::string& password = "");

}  // namespace jettest
