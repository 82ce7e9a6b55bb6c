#pragma once
// Walking a table's live rows in physical order: owned pages ascending, slots ascending,
// relocated rows followed to where their data lives, deleted rows and relocation targets skipped.
#include <cstdint>
#include <functional>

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

// Calls `visit` for each live row until it returns false.
void scanRows(Pager& pager, const TableDef& table, const std::function<bool(const RowLocation&, ByteSpan)>& visit);

}  // namespace jet
