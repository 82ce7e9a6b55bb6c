#pragma once
// Writing a table definition page for a new table (no indexes, one page).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/row_pointer.h"

namespace jet {

struct NewColumn {
    std::string name;
    ColumnType type = ColumnType::Text;
    std::uint16_t size = 0;  // Text(n): characters; Binary: bytes; ignored for fixed-size types
    std::uint8_t flags = kColUpdatable;
    bool compressible = false;  // Jet 4 unicode compression allowed
    std::uint8_t precision = 0;  // Decimal
    std::uint8_t scale = 0;
};

struct NewTable {
    std::uint8_t tableType = 'N';
    std::vector<NewColumn> columns;  // in column-number order
    std::uint32_t numRows = 0;
    std::uint32_t nextAutonumber = 0;
    RowPointer ownedMap;  // usage-map rows
    RowPointer freeMap;
    RowPointer longValueMap;  // map every MEMO/OLE column points to
};

// Fixed-area length of a row of this table.
std::size_t newTableFixedLength(const Layout& layout, const NewTable& table);
// Fixed-area offset of a fixed column (by position), or nullopt for a variable column.
std::optional<std::size_t> newColumnFixedOffset(const Layout& layout, const NewTable& table, std::size_t position);
// Var slot of a variable column (by position).
std::size_t newColumnVarIndex(const NewTable& table, std::size_t position);
bool newColumnIsFixed(const NewColumn& column);
// Bytes a fixed column of this type takes in the fixed area (0 for Yes/No).
std::size_t fixedSize(ColumnType type);

Bytes buildTdefPage(const Layout& layout, const NewTable& table);

}  // namespace jet
