#pragma once
// Walking a table's live rows in physical order: owned pages ascending, slots ascending,
// relocated rows followed to where their data lives, deleted rows and relocation targets skipped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// A page a table's page map names that is not one of the table's data pages.
struct StrayPage {
    std::uint32_t number;
    std::uint8_t type;  // its page type
};

// "page 6, which is not one of its data pages (its page type is 0xfe)"
std::string strayDescription(const StrayPage& page);

// Calls `visit` for each live row until it returns false. Returns the first page the map named,
// among those walked, that is not one of the table's data pages: a reader that found no row, or
// none before it, may have missed rows on a damaged page.
std::optional<StrayPage> scanRows(Pager& pager, const TableDef& table,
                                  const std::function<bool(const RowLocation&, ByteSpan)>& visit);

}  // namespace jet
