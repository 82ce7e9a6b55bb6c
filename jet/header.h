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
    std::uint32_t dbKey = 0;  // non-zero: the pages are said to be encoded (see checkPageEncoding)
    std::u16string password;  // as stored, "" when the file has none
    Bytes passwordField;      // the whole field, unmasked: the password's bytes, then its padding
};

// The fixed keystream that obscures the header region (XOR, its own inverse).
ByteSpan headerMask();
void applyHeaderMask(Bytes& page0, Version version);

// Decides whether the file is a Jet 3 / Jet 4 database we can open. `probe` holds the first
// kHeaderProbeSize bytes (or fewer when the file is shorter). Throws, naming the file,
// UnsupportedFileError for what is no Jet 3 or Jet 4 database (nothing of one, an ACE or MSISAM
// database) and FormatError for a damaged or truncated one; an encoding key is only recorded.
Header readHeader(ByteSpan probe, std::uint64_t fileSize, const std::string& name);

// A page encoded with the database key (format notes §2.4), or decoded: the same XOR both ways.
void applyPageEncoding(Bytes& page, std::uint32_t dbKey, std::uint32_t pageNumber);

// Whether page 2 reads as the catalog's table definition, as it does in every database.
bool isCatalogDefinition(const Layout& layout, ByteSpan page);

// Tells encoded pages from a damaged header by page 2, which every file has: throws
// UnsupportedFileError when the header gives an encoding key and page 2 decodes with it,
// FormatError when the key is set over plain pages or page 2 reads neither way.
void checkPageEncoding(const Header& header, ByteSpan page2, const std::string& name);

// Where a password tried comes from: typed by someone, who may have slipped by one character, or
// the settings password built in, which no one types: stored one byte away from it, the header is
// more likely damaged than protected with another password.
enum class PasswordOrigin { Typed, SettingsPassword };

// Checks a supplied password the way Jet does. Throws PasswordError "Not a valid password for
// "<file>"", which says too when the password stored in the header looks damaged rather than
// another (likelyDamaged()).
void checkPassword(const Header& header, std::string_view suppliedUtf8, const std::string& name,
                   PasswordOrigin origin = PasswordOrigin::Typed);

// A new header page for a new database, already obscured.
Bytes buildHeaderPage(Version version, std::u16string_view password, double creationDate);

// The longest password a file of this version stores, in characters.
std::size_t maxPasswordLength(Version version);

}  // namespace jet
