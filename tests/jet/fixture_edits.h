#pragma once
// Copies of database files changed the way a test needs them: a column descriptor's flags set to
// what some Access versions write, a table's rows given Memo values stored on long-value pages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jettest {

// Where the flags byte of the column's descriptor lies in `file` (a table definition may continue
// on further pages). Throws jet::Error when there is no such table or column.
std::size_t columnFlagsAt(const jet::Bytes& file, const std::string& table, const std::string& column,
                          const std::string& password = "");

// A new database (no password) whose table Variables (Name Text(20), Notes Memo) has one row per
// entry of `memos`: Name "row N", Notes the text on long-value pages as a chain of rows, one row
// filling each page, as Access stores long values. `chains` lists each row's pages in chain order.
struct MemoChains {
    jet::Bytes file;
    std::vector<std::vector<std::uint32_t>> chains;
};
MemoChains fileWithMemoChains(jet::Version version, const std::vector<std::string>& memos);

// A new settings database (no password) whose table Variables (Name Text(20) "kept", Notes Memo)
// holds a Notes value of 304 characters in one long-value row, on page 7.
jet::Bytes fileWithLongMemo(jet::Version version);

// Text that differs along its length, so that a row out of place shows in what reads back.
std::string memoText(std::size_t length, int seed);

// Sets a u32 of the header page's masked part, as it reads once the mask is taken off.
void setDecodedHeader(jet::Bytes& file, jet::Version version, std::size_t offset, std::uint32_t value);

}  // namespace jettest
