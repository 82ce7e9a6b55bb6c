#pragma once
// Table definitions: columns, usage-map pointers and the columns every index covers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/format.h"
#include "jet/pager.h"
#include "jet/row_pointer.h"

namespace jet {

struct Column {
    std::string name;  // UTF-8
    std::uint8_t type = 0;
    std::uint16_t number = 0;    // null-mask bit and index reference
    std::uint16_t varIndex = 0;  // var slot (variable columns only)
    std::uint8_t flags = 0;
    std::uint8_t extFlags = 0;
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0;
    std::uint16_t codePage = 0;
    std::uint8_t precision = 0;  // Decimal only
    std::uint8_t scale = 0;

    bool fixed() const { return (flags & kColFixed) != 0; }
    // Numbered by the engine: a Long with kColAutoLong, a Replication ID with kColAutoGuid. The same
    // bits mean nothing known on other types (Access 97 sets 0x40 on ordinary Text, Integer and
    // Date/Time columns), so each counts only on its own type.
    bool autoNumber() const {
        return (is(ColumnType::Long) && (flags & kColAutoLong)) || (is(ColumnType::Guid) && (flags & kColAutoGuid));
    }
    bool is(ColumnType t) const { return type == static_cast<std::uint8_t>(t); }
};

struct TableDef {
    std::string name;
    std::uint32_t page = 0;
    std::vector<std::uint32_t> definitionPages;  // `page`, then its continuation pages in order
    std::uint8_t tableType = 0;
    std::uint32_t numRows = 0;
    std::uint16_t maxCols = 0;
    std::uint16_t numVarCols = 0;
    std::vector<Column> columns;
    std::vector<std::vector<std::uint16_t>> indexColumns;  // per physical index: column numbers
    std::vector<std::vector<std::string>> indexNames;      // per physical index: the indexes that use it
    RowPointer ownedMap;  // usage-map rows
    RowPointer freeMap;

    // Case-insensitive, as Jet looks up columns. Null when there is none.
    const Column* find(std::string_view name) const;
    bool indexed(std::uint16_t columnNumber) const;
    // Names of the indexes that cover the column, each once, in definition order.
    std::vector<std::string> indexesOf(std::uint16_t columnNumber) const;
    bool hasVarColumns() const;
    // Bytes of the fixed area of a row carrying every column.
    std::size_t fixedLength() const;
};

// Reads the definition at `page` (with its continuation pages). `name` is for messages.
TableDef readTableDef(Pager& pager, std::uint32_t page, const std::string& name);

}  // namespace jet
