#pragma once
// Whether a long-value row is held by more than one value. Before the rows of a value are freed,
// every other long value of the database is followed, so that rows a damaged chain leads into are
// never freed from under the value they belong to.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/pager.h"
#include "jet/row_pointer.h"
#include "jet/scan.h"

namespace jet {

// The first long value (MEMO or OLE, in any table) other than column `column` of the row at `row`
// of the table defined on `tablePage` whose chain of rows reaches one of `rows`, described as "row
// R of page P with the long value of column C of table T (row S of page Q)"; nullopt when none does.
// Throws FormatError when a table that has long-value columns cannot be read.
std::optional<std::string> otherValueHolding(Pager& pager, const std::vector<RowPointer>& rows, std::uint32_t tablePage,
                                             const RowLocation& row, std::uint16_t column);

}  // namespace jet
