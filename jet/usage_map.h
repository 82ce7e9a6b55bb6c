#pragma once
// Usage maps: the sets of pages a table owns (inline bitmaps or references to bitmap pages).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jet/pager.h"
#include "jet/row_pointer.h"

namespace jet {

// The bytes of a row and the page that holds them, kept alive together.
struct StoredRow {
    PageRef page;
    ByteSpan bytes;
};

// The row `pointer` names (its page must be a data page). `what` is for messages.
StoredRow rowAtPointer(Pager& pager, RowPointer pointer, const std::string& what);

// Calls `visit` for each page of the map at `pointer`, ascending, until it returns false. Pages are
// produced one at a time, since a damaged map may claim millions. Throws FormatError (truncated or
// damaged) before the first call when the map names a page beyond the end of the file.
void forEachMappedPage(Pager& pager, RowPointer pointer, const std::string& what,
                       const std::function<bool(std::uint32_t)>& visit);

// Calls `visit` for each page the map at `pointer` claims, ascending, whether or not the file has it,
// until it returns false: for a check that reports what a map claims rather than refusing the file.
// Throws FormatError when the map row or one of its bitmap pages cannot be read.
using ClaimVisit = std::function<bool(std::uint64_t)>;
void forEachClaimedPage(Pager& pager, RowPointer pointer, const std::string& what, const ClaimVisit& visit);

// An inline map row (type 0, start page 0) holding `pages`, `bitmapBytes` long.
Bytes buildInlineMap(const std::vector<std::uint32_t>& pages, std::size_t bitmapBytes);

}  // namespace jet
