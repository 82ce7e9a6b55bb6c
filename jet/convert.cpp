#include "jet/convert.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "jet/text.h"
#include "jet/values.h"

namespace jet {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An exact decimal: digits (no leading or trailing zeros, "" for zero) times 10^exponent.
struct Number {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// Beyond this an exponent only says "far too large" or "far too small".
constexpr long kExponentCap = 100000;

// [+-] digits [. digits] [e|E [+-] digits], at least one mantissa digit; "." separates decimals
// whatever the machine's locale says.
std::optional<Number> parseNumber(std::string_view s) {
    Number n;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
    bool anyDigit = false, point = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            anyDigit = true;
            n.digits.push_back(s[i]);
            if (point) --n.exponent;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        if (i == s.size() || !isDigit(s[i])) return std::nullopt;
        long e = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) e = std::min(kExponentCap, e * 10 + (s[i] - '0'));
        n.exponent += negativeExponent ? -e : e;
    }
    if (i != s.size()) return std::nullopt;
    const std::size_t first = n.digits.find_first_not_of('0');
    n.digits.erase(0, first == std::string::npos ? n.digits.size() : first);
    while (!n.digits.empty() && n.digits.back() == '0') {
        n.digits.pop_back();
        ++n.exponent;
    }
    if (n.digits.empty()) n.negative = false;
    return n;
}

// More digits than any column type holds.
constexpr std::size_t kTooManyDigits = 40;

// The digits of |n| * 10^scale rounded to a whole number, halves to even; "" for zero. A result
// of kTooManyDigits digits or more stands for any larger one.
std::string roundedDigits(const Number& n, int scale) {
    if (n.digits.empty()) return "";
    const long shift = n.exponent + scale;
    if (shift >= 0) {
        if (n.digits.size() + static_cast<std::size_t>(std::min<long>(shift, kTooManyDigits)) >= kTooManyDigits)
            return std::string(kTooManyDigits, '9');
        return n.digits + std::string(static_cast<std::size_t>(shift), '0');
    }
    const std::size_t cut = static_cast<std::size_t>(-shift);
    if (cut > n.digits.size()) return "";  // below one half
    std::string kept = n.digits.substr(0, n.digits.size() - cut);
    const std::string dropped = n.digits.substr(n.digits.size() - cut);
    bool up = false;
    if (dropped[0] > '5') {
        up = true;
    } else if (dropped[0] == '5') {
        // Digits carry no trailing zeros, so anything after the 5 makes it more than a half.
        const bool exactHalf = dropped.size() == 1;
        up = !exactHalf || (!kept.empty() && (kept.back() - '0') % 2 == 1);
    }
    if (up) {
        std::size_t k = kept.size();
        while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
        if (k == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[k - 1];
    }
    const std::size_t first = kept.find_first_not_of('0');
    return first == std::string::npos ? "" : kept.substr(first);
}

bool atMost(const std::string& digits, std::string_view limit) {
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

std::uint64_t toU64(const std::string& digits) {
    std::uint64_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    return v;
}

Bytes littleEndian(std::uint64_t v, std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

// A whole number of the column's range: its two's-complement bytes; nullopt when out of range.
std::optional<Bytes> wholeNumber(const Number& n, int scale, std::string_view maxPositive, std::string_view maxNegative,
                                 std::size_t size) {
    const std::string digits = roundedDigits(n, scale);
    if (!atMost(digits, n.negative ? maxNegative : maxPositive)) return std::nullopt;
    const std::uint64_t magnitude = toU64(digits);
    return littleEndian(n.negative ? 0 - magnitude : magnitude, size);
}

std::optional<Bytes> decimal(const Number& n, const Column& c) {
    const std::string digits = roundedDigits(n, c.scale);
    if (digits.size() > c.precision || digits.size() >= kTooManyDigits) return std::nullopt;
    std::array<std::uint32_t, 4> limbs{};  // least significant first
    for (char ch : digits) {
        std::uint64_t carry = static_cast<std::uint64_t>(ch - '0');
        for (auto& limb : limbs) {
            const std::uint64_t v = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry) return std::nullopt;
    }
    Bytes b(kDecimalSize, 0);
    b[0] = n.negative && !digits.empty() ? kDecimalNegative : 0;
    for (std::size_t w = 0; w < 4; ++w) put32(b, 1 + 4 * w, limbs[3 - w]);
    return b;
}

// IEEE bytes of the nearest Single or Double; nullopt beyond the type's range. What lies below the
// smallest value the type holds becomes 0.
template <typename Float>
std::optional<Bytes> floating(const Number& n) {
    Float value = 0;
    if (!n.digits.empty()) {
        const std::string text = (n.negative ? "-" : "") + n.digits + "e" + std::to_string(n.exponent);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc::result_out_of_range) {
            const long magnitude = static_cast<long>(n.digits.size()) + n.exponent;  // decimal digits before the point
            if (magnitude > 0) return std::nullopt;
            value = 0;
        } else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
    }
    Bytes b(sizeof(Float));
    std::memcpy(b.data(), &value, sizeof(Float));
    return b;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool digitsAt(std::string_view s, std::size_t pos, std::size_t n, unsigned& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (!isDigit(s[i])) return false;
        out = out * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

// Jet's dates run from the year 100 to 9999.
constexpr unsigned kFirstYear = 100, kLastYear = 9999;
constexpr long long kDaysFromOleEpochTo1970 = 25569;  // the OLE epoch is 1899-12-30

}  // namespace

bool parseIsoDate(std::string_view s, double& oleDate) {
    unsigned y, mo, d, h = 0, mi = 0, sec = 0;
    if (s.size() != 10 && s.size() != 19) return false;
    if (!digitsAt(s, 0, 4, y) || s[4] != '-' || !digitsAt(s, 5, 2, mo) || s[7] != '-' || !digitsAt(s, 8, 2, d))
        return false;
    if (s.size() == 19 && (s[10] != ' ' || !digitsAt(s, 11, 2, h) || s[13] != ':' || !digitsAt(s, 14, 2, mi) ||
                           s[16] != ':' || !digitsAt(s, 17, 2, sec)))
        return false;
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap)) return false;
    if (h > 23 || mi > 59 || sec > 59) return false;
    const auto days = static_cast<double>(daysFromCivil(y, mo, d) + kDaysFromOleEpochTo1970);
    const double fraction = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
    // Before the epoch the day counts down but the time of day still counts up: -1.25 is 1899-12-29 06:00.
    oleDate = days < 0 ? days - fraction : days + fraction;
    return true;
}

std::string typeName(const Layout& layout, const Column& c) {
    switch (static_cast<ColumnType>(c.type)) {
        case ColumnType::Boolean: return "Yes/No";
        case ColumnType::Byte: return "Byte";
        case ColumnType::Integer: return "Integer";
        case ColumnType::Long: return c.autoNumber() ? "AutoNumber" : "Long Integer";
        case ColumnType::Currency: return "Currency";
        case ColumnType::Single: return "Single";
        case ColumnType::Double: return "Double";
        case ColumnType::DateTime: return "Date/Time";
        case ColumnType::Binary: return "Binary";
        case ColumnType::Text:
            return std::string(c.fixed() ? "fixed-length Text(" : "Text(") +
                   std::to_string(c.length / layout.textBytesPerChar()) + ")";
        case ColumnType::Ole: return "OLE Object";
        case ColumnType::Memo: return "Memo";
        case ColumnType::Guid: return "Replication ID";
        case ColumnType::Numeric:
            if (!layout.types.decimal) break;  // Jet 3 has no Decimal type: named by its type number below
            return "Decimal(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "type 0x%02X", c.type);
    return buf;
}

bool convertible(const Layout& layout, const Column& c) {
    switch (static_cast<ColumnType>(c.type)) {
        case ColumnType::Numeric: return layout.types.decimal;
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::Currency:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::DateTime:
        case ColumnType::Text:
        case ColumnType::Memo: return true;
        default: return false;
    }
}

StoredValue convertText(const Layout& layout, std::uint16_t codePage, const Column& c, std::string_view text,
                        const std::string& where) {
    if (c.is(ColumnType::Text) && c.fixed()) {
        // Stored plain (never compressed) and padded with spaces to the column's whole width.
        Column plain = c;
        plain.extFlags = static_cast<std::uint8_t>(plain.extFlags & ~kColExtCompressedUnicode);
        Bytes b = encodeText(layout, codePage, plain, text, where);
        const Bytes space = encodeStoredText(layout, u" ", false).value();
        while (b.size() < c.length) b.insert(b.end(), space.begin(), space.end());
        return {true, std::move(b)};
    }
    if (c.is(ColumnType::Text) || c.is(ColumnType::Memo))
        return {true, encodeText(layout, codePage, c, text, where)};

    auto fault = [&](ConversionFault f) -> ConversionError {
        const std::string value = "\"" + std::string(text) + "\"";
        // A date has few forms, where a number or a flag has many: they are listed.
        const char* forms = c.is(ColumnType::DateTime) ? ": a date is written YYYY-MM-DD or YYYY-MM-DD HH:MM:SS, years 100 to 9999" : "";
        return f == ConversionFault::TypeMismatch
                   ? ConversionError("Type mismatch: " + value + " cannot be stored in " + where + forms, f)
                   : ConversionError("Overflow: " + value + " is outside the range of " + where, f);
    };
    const std::string_view t = trim(text);
    if (t.empty()) throw fault(ConversionFault::TypeMismatch);  // an empty string is no number, no date, no flag

    if (c.is(ColumnType::DateTime)) {
        double ole;
        if (!parseIsoDate(t, ole)) throw fault(ConversionFault::TypeMismatch);
        Bytes b(8);
        std::memcpy(b.data(), &ole, sizeof ole);
        return {true, std::move(b)};
    }
    if (c.is(ColumnType::Boolean)) {
        for (const char* yes : {"true", "yes", "on"})
            if (equalsIgnoringCase(t, yes)) return {true, {}};
        for (const char* no : {"false", "no", "off"})
            if (equalsIgnoringCase(t, no)) return {false, {}};
    }
    const auto n = parseNumber(t);
    if (!n) throw fault(ConversionFault::TypeMismatch);
    std::optional<Bytes> bytes;
    switch (static_cast<ColumnType>(c.type)) {
        case ColumnType::Boolean: return {!n->digits.empty(), {}};
        case ColumnType::Byte: {
            const std::string digits = roundedDigits(*n, 0);
            if (!(n->negative && !digits.empty()) && atMost(digits, "255")) bytes = littleEndian(toU64(digits), 1);
            break;
        }
        case ColumnType::Integer: bytes = wholeNumber(*n, 0, "32767", "32768", 2); break;
        case ColumnType::Long: bytes = wholeNumber(*n, 0, "2147483647", "2147483648", 4); break;
        case ColumnType::Currency: bytes = wholeNumber(*n, 4, "9223372036854775807", "9223372036854775808", 8); break;
        case ColumnType::Single: bytes = floating<float>(*n); break;
        case ColumnType::Double: bytes = floating<double>(*n); break;
        case ColumnType::Numeric: bytes = decimal(*n, c); break;
        default: fail("Internal error: no conversion into " + where);
    }
    if (!bytes) throw fault(ConversionFault::Overflow);
    return {true, std::move(*bytes)};
}

}  // namespace jet
