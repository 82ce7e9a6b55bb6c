#include "jet/header.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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

std::array<std::uint8_t, kMaskLength> makeMask() {
    std::array<std::uint8_t, 256> s{};
    for (std::size_t i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    std::size_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = (j + s[i] + kMaskKey[i % kMaskKey.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::array<std::uint8_t, kMaskLength> out{};
    std::size_t a = 0, b = 0;
    for (auto& o : out) {
        a = (a + 1) & 0xFF;
        b = (b + s[a]) & 0xFF;
        std::swap(s[a], s[b]);
        o = s[(s[a] + s[b]) & 0xFF];
    }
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

Header readHeader(ByteSpan probe, std::uint64_t fileSize, const std::string& name) {
    const std::string file = platform::quoted(name);
    // A file that starts as a Jet file but ends too early is a database cut short, not some other file.
    const bool startsAsJet = probe.size() >= kHeaderEngineName + kEngineNameLength && probe[kPageType] == kPageHeader &&
                             std::string_view(reinterpret_cast<const char*>(probe.data()) + kHeaderEngineName,
                                              kEngineNameLength) == kJetEngine;
    if (probe.size() < kHeaderProbeSize) {
        if (startsAsJet)
            fail(file + " is truncated or damaged: it ends after " + std::to_string(fileSize) + " bytes, inside its header");
        fail(file + " is too small to be a database (" + std::to_string(fileSize) + " bytes)");
    }
    View v(probe, file + " header");
    auto engine = std::string_view(reinterpret_cast<const char*>(probe.data()) + kHeaderEngineName, kEngineNameLength);
    if (engine.substr(0, kMsisamEngine.size()) == kMsisamEngine)
        fail(file + " is an MSISAM database, which is always encoded: not supported");
    std::uint32_t versionByte = v.u32(kHeaderVersion);
    if (engine == kAceEngine || (engine == kJetEngine && versionByte >= kFirstAceVersion && versionByte <= kLastAceVersion))
        fail(file + " is an ACE database (.accdb format, version " + std::to_string(versionByte) +
             "): only Jet 3 and Jet 4 files are supported");
    if (!startsAsJet) fail(file + " is not a Jet database file");
    std::optional<Version> version = versionNumbered(versionByte);
    if (!version) fail(file + " has an unknown Jet format version " + std::to_string(versionByte));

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
    if (d.u32(kHeaderDbKey) != 0)
        fail(file + " is an encoded (encrypted) database: its pages cannot be read or written");
    h.codePage = d.u16(kHeaderCodePage);
    h.sortOrder = d.u16(layout.header.sortOrder);
    if (layout.header.creationDate) h.creationDate = readDouble(d, *layout.header.creationDate);
    ByteSpan pw = d.sub(kHeaderPassword, layout.header.passwordLength);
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
            for (std::size_t i = 0; i + 1 < pw.size(); i += 2) {
                auto c = static_cast<char16_t>((pw[i] ^ mask[i % 4]) | ((pw[i + 1] ^ mask[(i + 1) % 4]) << 8));
                if (c == 0) break;
                h.password.push_back(c);
            }
            break;
        }
    }
    return h;
}

void checkPassword(const Header& header, std::string_view suppliedUtf8, const std::string& name) {
    std::u16string supplied = toUtf16Checked(suppliedUtf8);
    bool storable = supplied.size() <= maxPasswordLength(header.version) &&
                    supplied.find(u'\0') == std::u16string::npos &&
                    encodeStoredText(layoutFor(header.version), supplied, false).has_value();
    // Jet ignores a well-formed password given for a file that has none, but refuses one it could
    // never have stored; a file with a password needs exactly that password (case-sensitive).
    bool ok = storable && (header.password.empty() || supplied == header.password);
    if (!ok) throw PasswordError("Not a valid password for " + platform::quoted(name));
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
