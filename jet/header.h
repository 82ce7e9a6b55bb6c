#pragma once
// The database header (page 0): format version, code page, sort order, the obscured region and
// the database password.
#include <cstdint>
#include <string>
#include <string_view>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jet {

// Bytes of page 0 that decide the format (more than the obscured region needs).
inline constexpr std::size_t kHeaderProbeSize = 0x100;

struct Header {
    Version version = Version::Jet3;
    std::uint16_t codePage = 0;
    std::uint16_t sortOrder = 0;
    double creationDate = 0;  // Jet 4 only
    std::u16string password;  // as stored, "" when the file has none
};

// The fixed keystream that obscures the header region (XOR, its own inverse).
ByteSpan headerMask();
void applyHeaderMask(Bytes& page0, Version version);

// Decides whether the file is a Jet 3 / Jet 4 database we can open. `probe` holds the first
// kHeaderProbeSize bytes (or fewer when the file is shorter). Throws Error naming the file.
Header readHeader(ByteSpan probe, std::uint64_t fileSize, const std::string& name);

// Checks a supplied password the way Jet does. Throws PasswordError "not a valid password".
void checkPassword(const Header& header, std::string_view suppliedUtf8, const std::string& name);

// A new header page for a new database, already obscured.
Bytes buildHeaderPage(Version version, std::u16string_view password, double creationDate);

// The longest password a file of this version stores, in characters.
std::size_t maxPasswordLength(Version version);

}  // namespace jet
