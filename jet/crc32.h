#pragma once
// CRC-32 (the IEEE polynomial, as zip and PNG use it): the journal's checksum and the fingerprint of
// a database file's header page.
#include <cstdint>

#include "jet/bytes.h"

namespace jet {

std::uint32_t crc32(ByteSpan bytes);

}  // namespace jet
