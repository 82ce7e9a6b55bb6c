#pragma once
// Usage maps: the sets of pages a table owns (inline bitmaps or references to bitmap pages).
#include <cstdint>
#include <string>
#include <vector>

#include "jet/pager.h"
#include "jet/row_pointer.h"

namespace jet {

// Bytes of the row `pointer` names (its page must be a data page). `what` is for messages.
ByteSpan rowAtPointer(Pager& pager, RowPointer pointer, const std::string& what);

// Pages in the map at `pointer`, ascending, limited to pages inside the file.
std::vector<std::uint32_t> readUsageMap(Pager& pager, RowPointer pointer, const std::string& what);

// An inline map row (type 0, start page 0) holding `pages`, `bitmapBytes` long.
Bytes buildInlineMap(const std::vector<std::uint32_t>& pages, std::size_t bitmapBytes);

}  // namespace jet
