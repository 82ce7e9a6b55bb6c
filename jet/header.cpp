#include "jet/header.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "jet/page.h"
#include "jet/text.h"

namespace jet {

namespace {

// Engine names at kHeaderEngineName and the versions ACE files give (format notes §1).
constexpr std::size_t kEngineNameLength = 16;
constexpr std::string_view kJetEngine{"Standard Jet DB\0", kEngineNameLength};
constexpr std::string_view kAceEngine{"Standard ACE DB\0", kEngineNameLength};
constexpr std::string_view kMsisamEngine{"MSISAM Database", 15};
constexpr std::uint32_t kFirstAceVersion = 2;
constexpr std::uint32_t kLastAceVersion = 6;

// RC4 key of the obscured region and the keystream length its longer, Jet 4 form needs (§2.1).
constexpr std::array<std::uint8_t, 4> kMaskKey = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kMaskLength = 128;

// What Access-made files carry at the start of the obscured region and, in Jet 4, just past it
// (§2.1; every sample file).
constexpr std::uint8_t kRegionStart[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                         0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
constexpr std::uint8_t kJet4Trailer[] = {0x54, 0x06, 0x00, 0x00, '4', '.', '0', 0x00};
constexpr std::uint16_t kHeaderUnknownValue = 1;

// RC4's keystream for `key`, `length` bytes of it.
Bytes rc4Keystream(ByteSpan key, std::size_t length) {
    std::array<std::uint8_t, 256> s{};
    for (std::size_t i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    std::size_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    Bytes out(length);
    std::size_t a = 0, b = 0;
    for (auto& o : out) {
        a = (a + 1) & 0xFF;
        b = (b + s[a]) & 0xFF;
        std::swap(s[a], s[b]);
        o = s[(s[a] + s[b]) & 0xFF];
    }
    return out;
}

std::array<std::uint8_t, kMaskLength> makeMask() {
    const Bytes stream = rc4Keystream(kMaskKey, kMaskLength);
    std::array<std::uint8_t, kMaskLength> out{};
    std::copy(stream.begin(), stream.end(), out.begin());
    return out;
}

const std::array<std::uint8_t, kMaskLength> kMask = makeMask();

double readDouble(const View& v, std::size_t offset) {
    std::uint64_t bits = static_cast<std::uint64_t>(v.u32(offset)) | (static_cast<std::uint64_t>(v.u32(offset + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The Jet 4 password is additionally XORed with the creation date's whole days.
std::array<std::uint8_t, 4> dateMask(double date) {
    std::int32_t days = 0;
    if (std::isfinite(date) && date > std::numeric_limits<std::int32_t>::min() &&
        date < std::numeric_limits<std::int32_t>::max())
        days = static_cast<std::int32_t>(date);
    auto u = static_cast<std::uint32_t>(days);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

std::u16string toUtf16Checked(std::string_view s) {
    try {
        return utf8ToUtf16(s, "password");
    } catch (const Error&) {
        return u"\xFFFF";  // cannot equal a stored password and is refused by the length/encoding rules
    }
}

}  // namespace

ByteSpan headerMask() { return ByteSpan(kMask.data(), kMask.size()); }

std::size_t maxPasswordLength(Version version) {
    const Layout& layout = layoutFor(version);
    return layout.header.passwordLength / layout.text.bytesPerChar;
}

void applyHeaderMask(Bytes& page0, Version version) {
    std::size_t n = layoutFor(version).header.maskedLength;
    if (page0.size() < kHeaderMaskStart + n) corrupt("header page too short");
    for (std::size_t i = 0; i < n; ++i) page0[kHeaderMaskStart + i] ^= kMask[i];
}

namespace {

std::string byteCount(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string hex(std::uint64_t value, int digits) {
    char s[24];
    std::snprintf(s, sizeof s, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return s;
}

// The bytes every database header starts with: its magic number and the engine's name.
Bytes jetHeaderStart() {
    Bytes b(kHeaderEngineName + kEngineNameLength, 0);
    put32(b, kHeaderMagic, kHeaderMagicValue);
    std::copy(kJetEngine.begin(), kJetEngine.end(), b.begin() + kHeaderEngineName);
    return b;
}

std::string codePoint(char16_t c) {
    char s[12];
    std::snprintf(s, sizeof s, "U+%04X", static_cast<unsigned>(c));
    return s;
}

}  // namespace

Header readHeader(ByteSpan probe, std::uint64_t fileSize, const std::string& name) {
    const std::string file = platform::quoted(name);
    auto notJet = [&](const std::string& why) -> void {
        throw UnsupportedFileError(file + " is not a Jet 3 or Jet 4 database: " + why);
    };
    if (fileSize == 0) notJet("it is empty");
    if (probe.size() >= kHeaderEngineName + kEngineNameLength) {
        const auto engine = std::string_view(reinterpret_cast<const char*>(probe.data()) + kHeaderEngineName, kEngineNameLength);
        const std::uint32_t versionByte = probe.size() >= kHeaderVersion + 4 ? View(probe, file).u32(kHeaderVersion) : 0;
        if (engine.substr(0, kMsisamEngine.size()) == kMsisamEngine)
            throw UnsupportedFileError(file + " is an MSISAM database, not a Jet 3 or Jet 4 database: it is always encoded, "
                                              "and cannot be read");
        if (engine == kAceEngine || (engine == kJetEngine && versionByte >= kFirstAceVersion && versionByte <= kLastAceVersion))
            throw UnsupportedFileError(file + " is an ACE database (.accdb format, version " + std::to_string(versionByte) +
                                       "), not a Jet 3 or Jet 4 database: it cannot be read");
    }
    // A file that starts as a Jet file is a database, cut short or damaged where it is not whole;
    // one byte off in those first 20 bytes is damage too, where a file of another kind differs in many.
    const Bytes expected = jetHeaderStart();
    std::size_t differing = 0, firstDifference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i >= probe.size() || probe[i] != expected[i]) {
            if (!differing++) firstDifference = i;
        }
    if (differing > 1 || probe.size() < expected.size()) {
        if (probe.size() < kHeaderProbeSize)
            notJet("it is " + byteCount(fileSize) + " long, shorter than a database's header");
        notJet("it does not start as a database does");
    }
    if (probe.size() < kHeaderProbeSize)
        fail(file + " is truncated or damaged: it ends after " + byteCount(fileSize) + ", inside its header");
    if (differing == 1)
        corrupt(file + " is damaged: byte " + hex(firstDifference, 2) + " of its header reads " + hex(probe[firstDifference], 2) +
                " where every Jet database has " + hex(expected[firstDifference], 2));
    View v(probe, file + " header");
    const std::uint32_t versionByte = v.u32(kHeaderVersion);
    std::optional<Version> version = versionNumbered(versionByte);
    if (!version)
        corrupt(file + " is damaged: its header gives the format version " + std::to_string(versionByte) +
                ", where Jet 3 files have 0 and Jet 4 files 1");

    Header h;
    h.version = *version;
    const Layout& layout = layoutFor(h.version);
    const std::string pages = std::to_string(layout.pageSize) + "-byte pages";
    if (fileSize < static_cast<std::uint64_t>(layout.pageSize) * kMinPages)
        fail(file + " is truncated or damaged: " + std::to_string(fileSize) + " bytes, fewer than the " +
             std::to_string(kMinPages) + " " + pages + " of the smallest database");
    if (fileSize % layout.pageSize != 0)
        fail(file + " is truncated or damaged: its size (" + std::to_string(fileSize) +
             " bytes) is not a whole number of " + pages);
    if (fileSize > layout.maxFileSize)
        fail(file + " is larger than a database of its format can be: " + std::to_string(fileSize) +
             " bytes, more than " + std::to_string(layout.maxFileSize >> 30) + " GB");

    Bytes decoded(probe.begin(), probe.end());
    applyHeaderMask(decoded, h.version);
    View d(decoded, file + " header");
    h.dbKey = d.u32(kHeaderDbKey);
    h.codePage = d.u16(kHeaderCodePage);
    h.sortOrder = d.u16(layout.header.sortOrder);
    if (layout.header.creationDate) h.creationDate = readDouble(d, *layout.header.creationDate);
    ByteSpan pw = d.sub(kHeaderPassword, layout.header.passwordLength);
    h.passwordField.assign(pw.begin(), pw.end());
    switch (layout.text.codec) {
        case TextCodec::CodePage1252: {
            std::size_t len = 0;
            while (len < pw.size() && pw[len] != 0) ++len;
            h.password = decodeCp1252(pw.first(len));
            break;
        }
        case TextCodec::Ucs2: {
            // Each character is masked by the creation date's whole days (§2.3).
            auto mask = dateMask(h.creationDate);
            for (std::size_t i = 0; i < h.passwordField.size(); ++i) h.passwordField[i] ^= mask[i % 4];
            for (std::size_t i = 0; i + 1 < pw.size(); i += 2) {
                auto c = static_cast<char16_t>(h.passwordField[i] | (h.passwordField[i + 1] << 8));
                if (c == 0) break;
                h.password.push_back(c);
            }
            break;
        }
    }
    return h;
}

bool isCatalogDefinition(const Layout& layout, ByteSpan page) {
    const Offset signature = layout.tdef.signature;
    return isPageOfType(page, kPageTdef) &&
           (!signature || (page.size() >= *signature + kTdefSignature.size() &&
                           std::equal(kTdefSignature.begin(), kTdefSignature.end(), page.begin() + static_cast<std::ptrdiff_t>(*signature))));
}

void applyPageEncoding(Bytes& page, std::uint32_t dbKey, std::uint32_t pageNumber) {
    // Each page n is RC4-encoded as a whole with the key XOR n, as four little-endian bytes.
    const std::uint32_t key = dbKey ^ pageNumber;
    const std::array<std::uint8_t, 4> keyBytes = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                                  static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
    const Bytes stream = rc4Keystream(keyBytes, page.size());
    for (std::size_t i = 0; i < page.size(); ++i) page[i] ^= stream[i];
}

void checkPageEncoding(const Header& header, ByteSpan page2, const std::string& name) {
    if (header.dbKey == 0) return;
    const std::string file = platform::quoted(name);
    const Layout& layout = layoutFor(header.version);
    if (isCatalogDefinition(layout, page2))
        corrupt(file + " is damaged: its header says that its pages are encoded (key " + hex(header.dbKey, 8) +
                "), but they are not");
    Bytes decoded(page2.begin(), page2.end());
    applyPageEncoding(decoded, header.dbKey, kCatalogTdefPage);
    if (isCatalogDefinition(layout, decoded))
        throw UnsupportedFileError(file + " is an encoded (encrypted) database: its pages cannot be read or written");
    corrupt(file + " is damaged: its header says that its pages are encoded, but page 2 reads as the catalog's table "
                   "definition neither as it is nor decoded");
}

namespace {

// Why a password that does not fit looks like damage to the header rather than another password;
// nullopt when it looks like another password. `expected` is the field as `supplied` would be stored.
std::optional<std::string> damageBehind(const Header& header, const Bytes& expected, PasswordOrigin origin) {
    const Bytes& stored = header.passwordField;
    std::size_t differing = 0, at = 0;
    for (std::size_t i = 0; i < stored.size() && i < expected.size(); ++i)
        if (stored[i] != expected[i] && !differing++) at = i;
    if (differing == 1 && origin == PasswordOrigin::SettingsPassword)
        return "the password stored in its header differs from the settings password in one byte only (byte " +
               hex(kHeaderPassword + at, 2) + " of the header): the header is likely damaged";
    // Jet 4 masks the password with the creation date's days: a damaged date unmasks it wrong, which
    // turns the zero padding at the field's end into one four-byte pattern repeated.
    if (header.version == Version::Jet4 && stored.size() >= 8) {
        const std::size_t tail = stored.size() - 4;
        bool pattern = std::any_of(stored.begin() + static_cast<std::ptrdiff_t>(tail), stored.end(), [](auto b) { return b != 0; });
        bool same = pattern;
        for (std::size_t i = 0; same && i < stored.size(); ++i) same = (stored[i] ^ stored[tail + i % 4]) == expected[i];
        if (same)
            return std::string("the password stored in its header is the one tried, but masked with another creation date "
                               "than the one the header gives: the header is damaged");
    }
    // No password holds control characters or non-characters: no one could have typed them.
    const std::u16string& p = header.password;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < p.size() && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            ++i;  // a character beyond the first plane
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c >= 0xFFFE || (c >= 0xD800 && c <= 0xDFFF))
            return "the password stored in its header holds the character " + codePoint(c) +
                   ", which no password holds: the header is damaged";
    }
    return std::nullopt;
}

}  // namespace

void checkPassword(const Header& header, std::string_view suppliedUtf8, const std::string& name, PasswordOrigin origin) {
    std::u16string supplied = toUtf16Checked(suppliedUtf8);
    const Layout& layout = layoutFor(header.version);
    const auto encoded = supplied.find(u'\0') == std::u16string::npos ? encodeStoredText(layout, supplied, false) : std::nullopt;
    const bool storable = supplied.size() <= maxPasswordLength(header.version) && encoded.has_value();
    // Jet ignores a well-formed password given for a file that has none, but refuses one it could
    // never have stored; a file with a password needs exactly that password (case-sensitive).
    if (storable && (header.password.empty() || supplied == header.password)) return;
    const std::string message = "Not a valid password for " + platform::quoted(name);
    if (storable && !header.password.empty()) {
        Bytes expected = *encoded;
        expected.resize(layout.header.passwordLength, 0);
        if (auto why = damageBehind(header, expected, origin)) throw PasswordError(message + ": " + *why, true);
    }
    throw PasswordError(message);
}

Bytes buildHeaderPage(Version version, std::u16string_view password, double creationDate) {
    const Layout& layout = layoutFor(version);
    if (password.size() > maxPasswordLength(version))
        fail("The database password is longer than " + std::to_string(maxPasswordLength(version)) + " characters");
    Bytes p(layout.pageSize, 0);
    put32(p, kHeaderMagic, kHeaderMagicValue);
    putBytes(p, kHeaderEngineName, ByteSpan(reinterpret_cast<const std::uint8_t*>(kJetEngine.data()), kJetEngine.size()));
    put32(p, kHeaderVersion, layout.formatVersion);
    putBytes(p, kHeaderMaskStart, kRegionStart);
    put16(p, kHeaderCodePage, kCodePage1252);
    put32(p, kHeaderDbKey, 0);
    put16(p, layout.header.sortOrder, kSortGeneral);
    if (layout.header.unknown) put16(p, *layout.header.unknown, kHeaderUnknownValue);
    if (layout.header.creationDate) {
        std::uint64_t bits;
        std::memcpy(&bits, &creationDate, sizeof bits);
        put32(p, *layout.header.creationDate, static_cast<std::uint32_t>(bits));
        put32(p, *layout.header.creationDate + 4, static_cast<std::uint32_t>(bits >> 32));
    }
    if (layout.header.trailer) putBytes(p, *layout.header.trailer, kJet4Trailer);
    switch (layout.text.codec) {
        case TextCodec::CodePage1252: {
            auto bytes = encodeCp1252(password);
            if (!bytes) fail("The database password has characters that code page 1252 cannot hold");
            putBytes(p, kHeaderPassword, *bytes);
            break;
        }
        case TextCodec::Ucs2: {
            auto mask = dateMask(creationDate);
            for (std::size_t i = 0; i < layout.header.passwordLength; i += 2) {
                char16_t c = i / 2 < password.size() ? password[i / 2] : 0;
                p[kHeaderPassword + i] = static_cast<std::uint8_t>(c) ^ mask[i % 4];
                p[kHeaderPassword + i + 1] = static_cast<std::uint8_t>(c >> 8) ^ mask[(i + 1) % 4];
            }
            break;
        }
    }
    applyHeaderMask(p, version);
    return p;
}

}  // namespace jet
