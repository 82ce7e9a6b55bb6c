#pragma once
// The two bytes data, TDEF and usage bitmap pages start with: their type and kPageMarkValue
// (format notes §1).
#include <cstdint>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jet {

inline void startPage(Bytes& page, std::uint8_t type) {
    put8(page, kPageType, type);
    put8(page, kPageMark, kPageMarkValue);
}

inline bool isPageOfType(ByteSpan page, std::uint8_t type) {
    return page.size() > kPageMark && page[kPageType] == type && page[kPageMark] == kPageMarkValue;
}

}  // namespace jet
