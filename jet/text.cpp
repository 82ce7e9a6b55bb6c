#include "jet/text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace jet {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t foldCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower as even/odd, except the 0x139..0x148 and 0x179..0x17E runs.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    std::u16string u16;
    try {
        u16 = utf8ToUtf16(utf8, "name");
    } catch (const Error&) {
        for (unsigned char ch : utf8) out.push_back(ch);  // compare raw bytes of malformed names
        return out;
    }
    for (char16_t c : u16) out.push_back(c);
    return out;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view s, const std::string& what) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    auto bad = [&]() -> void { fail(what + " is not valid UTF-8 text"); };
    while (i < s.size()) {
        auto b0 = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        std::size_t extra = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            extra = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            extra = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            extra = 3;
        } else {
            bad();
        }
        if (s.size() - i - 1 < extra) bad();
        for (std::size_t k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) bad();
            cp = (cp << 6) | (b & 0x3F);
        }
        constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) bad();
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool isWesternCodePage(std::uint16_t codePage) { return codePage == kCodePage1252 || codePage == 0; }

std::optional<std::uint8_t> toCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        // The five unassigned bytes read as the C1 controls of the same number, and go back as they came.
        char16_t read = kCp1252High[i] != 0 ? kCp1252High[i] : static_cast<char16_t>(0x80 + i);
        if (read == c) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

char16_t fromCp1252(std::uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) {
        char16_t c = kCp1252High[b - 0x80];
        return c != 0 ? c : static_cast<char16_t>(b);  // unassigned bytes map to C1 controls, as Windows does
    }
    return b;
}

std::optional<Bytes> encodeCp1252(std::u16string_view text) {
    Bytes out;
    out.reserve(text.size());
    for (char16_t c : text) {
        auto b = toCp1252(c);
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

std::u16string decodeCp1252(ByteSpan bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (auto b : bytes) out.push_back(fromCp1252(b));
    return out;
}

std::u16string decodeJet4Text(ByteSpan b) {
    std::u16string out;
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < b.size()) {
            if (b[i] == 0x00) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.push_back(b[i]);
                ++i;
            } else if (i + 1 < b.size()) {
                out.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
                i += 2;
            } else {
                break;  // a lone trailing byte is not a character
            }
        }
        return out;
    }
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    return out;
}

Bytes encodeJet4Text(std::u16string_view text, bool compressible) {
    bool compress = compressible && text.size() > 2 && text.size() <= 1024;
    for (char16_t c : text)
        if (c == 0 || c > 0xFF) compress = false;
    Bytes out;
    if (compress) {
        out.reserve(text.size() + 2);
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
    } else {
        out.reserve(text.size() * 2);
        for (char16_t c : text) append16(out, c);
    }
    return out;
}

std::string asciiLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool namesEqual(std::string_view a, std::string_view b) {
    // ASCII names, nearly all of them, are compared in place: a lookup compares many names that differ.
    auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    };
    if (ascii(a) && ascii(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i]))) return false;
        return true;
    }
    std::u32string ca = toCodePoints(a), cb = toCodePoints(b);
    if (ca.size() != cb.size()) return false;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (foldCase(ca[i]) != foldCase(cb[i])) return false;
    return true;
}

std::optional<Bytes> encodeStoredText(const Layout& layout, std::u16string_view text, bool compressible) {
    switch (layout.text.codec) {
        case TextCodec::CodePage1252: return encodeCp1252(text);
        case TextCodec::Ucs2: return encodeJet4Text(text, compressible);
    }
    return std::nullopt;
}

std::u16string decodeStoredText(const Layout& layout, ByteSpan bytes) {
    switch (layout.text.codec) {
        case TextCodec::CodePage1252: return decodeCp1252(bytes);
        case TextCodec::Ucs2: return decodeJet4Text(bytes);
    }
    return {};
}

}  // namespace jet
