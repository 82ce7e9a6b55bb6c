#pragma once
// Data pages: the row offset table with its flags, row extents, and rebuilding a page with one
// row replaced (same slots and flags, rows packed from the page end).
#include <cstdint>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jet {

struct Slot {
    std::uint16_t raw = 0;  // offset | flags as stored
    std::uint16_t start = 0;
    std::uint16_t end = 0;  // start of the previous slot (or the page end)

    bool notARow() const { return (raw & kRowDeletedFlag) != 0; }  // deleted, or relocated data
    bool relocated() const { return !notARow() && (raw & kRowOverflowFlag) != 0; }
    std::size_t length() const { return end - start; }
};

struct DataPage {
    std::uint32_t number = 0;
    std::uint32_t tdefPage = 0;
    std::uint16_t freeSpace = 0;
    std::vector<Slot> slots;
};

// `where` names the page in messages. Throws FormatError when the row table is inconsistent.
DataPage parseDataPage(const Layout& layout, const Bytes& page, std::uint32_t number, const std::string& where);

ByteSpan slotBytes(const Bytes& page, const Slot& slot);

// The page with slot `index` holding `row` instead of its old bytes; every other slot keeps its bytes
// and flags. Returns an empty vector when the rows no longer fit the page.
Bytes rebuildDataPage(const Layout& layout, const Bytes& page, const DataPage& parsed, std::size_t index, ByteSpan row);

// The page with the rows in `slots` deleted as Access deletes them: no bytes, both flags set.
// Every other slot keeps its bytes and flags.
Bytes releaseRows(const Layout& layout, const Bytes& page, const DataPage& parsed, const std::vector<std::size_t>& slots);

// A new data page owned by `tdefPage` holding `rows` in slot order.
Bytes buildDataPage(const Layout& layout, std::uint32_t tdefPage, const std::vector<Bytes>& rows);

}  // namespace jet
