#pragma once
// Rows: column count, fixed area, variable data with its offset table (and the Jet 3 jump table),
// and the null mask. Decoding keeps raw bytes so an encoded row differs only where it was changed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jet {

struct RowImage {
    std::uint16_t ncols = 0;
    Bytes fixed;
    std::vector<Bytes> var;  // one entry per var slot the row carries
    Bytes nullMask;          // (ncols + 7) / 8 bytes; bit set = value present
    bool hasVarSection = true;  // false for tables without variable columns

    bool present(std::uint16_t columnNumber) const;
    void setPresent(std::uint16_t columnNumber, bool present);
    // Grows the row to carry `ncols` columns, `nvar` var slots and `fixedLength` fixed bytes.
    void widen(std::uint16_t ncols, std::uint16_t nvar, std::size_t fixedLength);
};

// `where` names the row in messages. Throws FormatError when the row's structure is inconsistent.
RowImage decodeRow(const Layout& layout, ByteSpan row, bool tableHasVarColumns, const std::string& where);
// Throws Error when the row cannot be represented (too many columns, offsets past what Jet 3 can express).
Bytes encodeRow(const Layout& layout, const RowImage& row);

}  // namespace jet
