#pragma once
// Text conversions: UTF-8 (our side), Windows-1252 (Jet 3), UCS-2 with Jet's compression (Jet 4),
// and the case-insensitive name comparison Jet uses for tables and columns.
#include <optional>
#include <string>
#include <string_view>

#include "jet/bytes.h"
#include "jet/format.h"

namespace jet {

// Throws Error naming `what` when the input is not valid UTF-8.
std::u16string utf8ToUtf16(std::string_view utf8, const std::string& what);
std::string utf16ToUtf8(std::u16string_view utf16);

// Code pages whose text we can read and write (1252, and 0 which old files use for the same).
bool isWesternCodePage(std::uint16_t codePage);
std::optional<std::uint8_t> toCp1252(char16_t c);
char16_t fromCp1252(std::uint8_t b);

// Empty optional when a character has no place in the code page.
std::optional<Bytes> encodeCp1252(std::u16string_view text);
std::u16string decodeCp1252(ByteSpan bytes);

// Jet 4: plain UCS-2LE, or FF FE followed by 1-byte runs toggled by 0x00 with 2-byte runs.
std::u16string decodeJet4Text(ByteSpan bytes);
// Compresses only where the column allows it and every reader decodes it the same way.
Bytes encodeJet4Text(std::u16string_view text, bool compressible);

// Text as a version stores it (its layout's codec): empty optional when a character has no place
// in Jet 3's code page; `compressible` as encodeJet4Text, where the codec compresses.
std::optional<Bytes> encodeStoredText(const Layout& layout, std::u16string_view text, bool compressible);
std::u16string decodeStoredText(const Layout& layout, ByteSpan bytes);

// ASCII letters in lower case, every other byte as it is.
std::string asciiLower(std::string s);

// Case-insensitive equality of names as Jet compares them (simple case folding of Latin,
// Greek and Cyrillic letters).
bool namesEqual(std::string_view a, std::string_view b);

}  // namespace jet
