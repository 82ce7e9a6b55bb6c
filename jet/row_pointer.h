#pragma once
// A page/row pointer: 4 bytes, the row number in byte 0 and the page in bytes 1..3, so read as one
// little-endian u32 it is (page << 8) | row (format notes, Conventions).
#include <compare>
#include <cstdint>
#include <string>

#include "jet/format.h"

namespace jet {

struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;

    static constexpr RowPointer decode(std::uint32_t raw) {
        return {raw >> 8, static_cast<std::uint8_t>(raw & 0xFF)};
    }
    constexpr std::uint32_t encode() const { return ((page & kPageNumberMask) << 8) | row; }
    // All zero ends a chain: page 0 is the header and holds no rows.
    constexpr bool isNull() const { return page == 0 && row == 0; }

    auto operator<=>(const RowPointer&) const = default;
};

// "row R of page P", as the engine's messages name a row.
inline std::string rowName(RowPointer r) { return "row " + std::to_string(r.row) + " of page " + std::to_string(r.page); }

}  // namespace jet
