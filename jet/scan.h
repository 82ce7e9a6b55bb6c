#pragma once
// Walking a table's live rows in physical order: owned pages ascending, slots ascending,
// relocated rows followed to where their data lives, deleted rows and relocation targets skipped.
#include <cstdint>
#include <functional>

#include "jet/data_page.h"
#include "jet/pager.h"
#include "jet/tdef.h"

namespace jet {

struct RowLocation {
    std::uint32_t headerPage = 0;  // where the row stands in the table's order
    std::uint16_t headerSlot = 0;
    std::uint32_t dataPage = 0;  // where its bytes are (differs for relocated rows)
    std::uint16_t dataSlot = 0;

    bool operator==(const RowLocation&) const = default;
};

// A live row's place and bytes, with the page the bytes lie in kept alive.
struct LiveRow {
    RowLocation location;
    PageRef page;
    ByteSpan bytes;
};

// The row whose header is slot `slot` of data page `parsed` (read as `page`), its relocation
// followed to where its data lives. The slot must not be notARow(). Throws FormatError when a
// relocation leads nowhere or loops.
LiveRow resolveRow(Pager& pager, const TableDef& table, const PageRef& page, const DataPage& parsed, std::size_t slot);

// Calls `visit` for each live row until it returns false.
void scanRows(Pager& pager, const TableDef& table, const std::function<bool(const RowLocation&, ByteSpan)>& visit);

}  // namespace jet
