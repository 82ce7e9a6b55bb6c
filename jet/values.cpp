#include "jet/values.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "jet/data_page.h"
#include "jet/page.h"
#include "jet/tdef_writer.h"
#include "jet/text.h"
#include "jet/usage_map.h"
#include "platform/number_text.h"

namespace jet {

namespace {

std::string hex(ByteSpan b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (auto x : b) {
        s.push_back(kDigits[x >> 4]);
        s.push_back(kDigits[x & 15]);
    }
    return s;
}

std::uint64_t le(ByteSpan b) {
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i-- > 0;) v = (v << 8) | b[i];
    return v;
}

std::string formatDouble(double d, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    return buf;
}

// The shortest text that reads back as the same value.
template <typename Float>
std::string shortest(Float f) {
    return platform::shortestText(f);
}

// Sign byte, then four u32 words, most significant first; `scale` digits after the point.
std::string formatDecimal(ByteSpan b, unsigned scale) {
    std::array<std::uint32_t, 4> words{};  // most significant first
    for (std::size_t w = 0; w < 4; ++w) words[w] = static_cast<std::uint32_t>(le(b.subspan(1 + 4 * w, 4)));
    std::string digits;
    for (;;) {  // repeated division by 10
        std::uint64_t rest = 0;
        bool any = false;
        for (auto& w : words) {
            const std::uint64_t cur = (rest << 32) | w;
            w = static_cast<std::uint32_t>(cur / 10);
            rest = cur % 10;
            any = any || w != 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + rest));
        if (!any) break;
    }
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale) digits.insert(digits.size() - scale, ".");
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return ((b[0] & kDecimalNegative) && !zero ? "-" : "") + digits;
}

std::string formatDate(double d) {
    if (!std::isfinite(d) || std::fabs(d) > 3e6) return formatDouble(d, 17);
    // OLE automation date: days since 1899-12-30, fraction = time of day (sign applies to days only).
    double days = std::trunc(d);
    double frac = std::fabs(d - days);
    auto secs = static_cast<long long>(std::llround(frac * 86400.0));
    // Civil-from-days; OLE day 0 (1899-12-30) is 25569 days before 1970-01-01.
    long long z = static_cast<long long>(days) - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long dd = doy - (153 * mp + 2) / 5 + 1;
    long long mm = mp < 10 ? mp + 3 : mp - 9;
    if (mm <= 2) ++y;
    if (secs >= 86400) secs = 86399;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, mm, dd, secs / 3600, (secs / 60) % 60,
                  secs % 60);
    return buf;
}

std::string decodeText(const Layout& layout, ByteSpan b) {
    return utf16ToUtf8(decodeStoredText(layout, b));
}

Bytes readLongValue(Pager& pager, ByteSpan memo, const std::string& where) {
    View v(memo, where);
    std::uint32_t head = v.u32(0);
    std::size_t length = head & kLongValueLengthMask;
    if (head & kLongValueInline) {
        ByteSpan d = v.sub(kLongValueHeader, std::min(length, memo.size() - std::min(memo.size(), kLongValueHeader)));
        return Bytes(d.begin(), d.end());
    }
    RowPointer pointer = RowPointer::decode(v.u32(kLongValuePointer));
    if (head & kLongValueSingleRow) {
        StoredRow row = rowAtPointer(pager, pointer, "long value of " + where);
        ByteSpan d = row.bytes;
        return Bytes(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(std::min(length, d.size())));
    }
    Bytes out;
    std::set<RowPointer> seen;
    while (!pointer.isNull() && out.size() < length) {
        if (!seen.insert(pointer).second || seen.size() > kMaxLongValueRows)
            corrupt("long value of " + where + ": its chain of rows loops");
        StoredRow row = rowAtPointer(pager, pointer, "long value of " + where);
        ByteSpan d = row.bytes;
        View dv(d, "long value of " + where);
        pointer = RowPointer::decode(dv.u32(kLvalNextRow));
        out.insert(out.end(), d.begin() + kLvalData, d.end());
    }
    if (out.size() > length) out.resize(length);
    return out;
}

}  // namespace

std::vector<RowPointer> longValueRows(Pager& pager, ByteSpan memo, const std::string& where) {
    const std::string what = "the long value of " + where;
    const auto damaged = [&](const std::string& detail) {
        corrupt(platform::quoted(pager.name()) + " is damaged: " + what + ": " + detail);
    };
    View v(memo, what);
    const std::uint32_t head = v.u32(0);
    if (head & kLongValueInline) return {};
    const std::size_t length = head & kLongValueLengthMask;
    const bool oneRow = (head & kLongValueSingleRow) != 0;
    RowPointer pointer = RowPointer::decode(v.u32(kLongValuePointer));
    if (pointer.isNull()) damaged("it is stored outside the row but points nowhere");

    // Only rows this value provably holds may be freed once the row no longer points to them: the
    // chain must hold exactly the header's length, end in a null pointer, and meet no page twice (each
    // row of a chain fills a page of its own in every Access-made sample file). Anything else means the
    // pointers may lead into another value.
    std::vector<RowPointer> rows;
    std::set<std::uint32_t> pages;
    std::size_t held = 0;
    while (!pointer.isNull()) {
        const std::string row = rowName(pointer);
        if (!pages.insert(pointer.page).second) damaged("its chain of rows comes back to page " + std::to_string(pointer.page));
        if (pages.size() > kMaxLongValueRows) damaged("its chain runs over more than " + std::to_string(kMaxLongValueRows) + " pages");
        PageRef page = pager.page(pointer.page);
        if (!isPageOfType(*page, kPageData) || View(*page, what).u32(kDataPageTdef) != kLvalPageOwner)
            damaged("it points to " + row + ", which is not on a long-value page");
        DataPage d = parseDataPage(pager.layout(), *page, pointer.page, pager.where(pointer.page));
        if (pointer.row >= d.slots.size() || d.slots[pointer.row].raw & (kRowDeletedFlag | kRowOverflowFlag))
            damaged(row + " is not a live row");
        rows.push_back(pointer);
        const ByteSpan bytes = slotBytes(*page, d.slots[pointer.row]);
        if (oneRow) {
            if (bytes.size() != length)
                damaged("its one row (" + row + ") holds " + std::to_string(bytes.size()) + " bytes, its header says " +
                        std::to_string(length));
            return rows;
        }
        if (bytes.size() < kLvalData) damaged(row + " is too short for a row of a chain");
        held += bytes.size() - kLvalData;
        if (held > length)
            damaged("its chain holds more than the " + std::to_string(length) + " bytes its header gives, by " + row);
        pointer = RowPointer::decode(View(bytes, what).u32(kLvalNextRow));
        if (held == length && !pointer.isNull())
            damaged("its chain goes on past the " + std::to_string(length) + " bytes its header gives, after " + row);
    }
    if (held != length)
        damaged("its chain ends after " + std::to_string(held) + " of the " + std::to_string(length) + " bytes its header gives");
    return rows;
}

bool memoIsInline(ByteSpan memo) { return memo.size() >= 4 && (le(memo.first(4)) & kLongValueInline) != 0; }

std::optional<ByteSpan> columnBytes(const RowImage& row, const Column& c) {
    if (!row.present(c.number)) return std::nullopt;
    if (c.is(ColumnType::Boolean)) return ByteSpan{};
    if (c.fixed()) {
        if (static_cast<std::size_t>(c.fixedOffset) + c.length > row.fixed.size()) return std::nullopt;
        return ByteSpan(row.fixed).subspan(c.fixedOffset, c.length);
    }
    if (c.varIndex >= row.var.size()) return std::nullopt;
    return ByteSpan(row.var[c.varIndex]);
}

namespace {

// The bytes a value of a number or date type must have; nullopt for the other types.
std::optional<std::size_t> valueSize(const Layout& layout, const Column& c) {
    switch (static_cast<ColumnType>(c.type)) {
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::Single:
        case ColumnType::Currency:
        case ColumnType::Double:
        case ColumnType::DateTime: return fixedSize(static_cast<ColumnType>(c.type));
        case ColumnType::Numeric:
            if (layout.types.decimal) return kDecimalSize;
            return std::nullopt;  // no Decimal in Jet 3: shown as hex
        default: return std::nullopt;
    }
}

}  // namespace

bool holdsIntegers(const Column& c) {
    return c.is(ColumnType::Byte) || c.is(ColumnType::Integer) || c.is(ColumnType::Long);
}

std::optional<std::int64_t> integerValue(const Layout& layout, const Column& c, const RowImage& row,
                                         const std::string& where) {
    auto bytes = columnBytes(row, c);
    if (!bytes) return std::nullopt;
    const std::size_t n = valueSize(layout, c).value();
    if (bytes->size() < n) corrupt(where + ": value of " + c.name + " is shorter than its type");
    const ByteSpan b = bytes->first(n);
    if (c.is(ColumnType::Byte)) return b[0];
    if (c.is(ColumnType::Integer)) return static_cast<std::int16_t>(le(b));
    return static_cast<std::int32_t>(le(b));
}

std::optional<std::string> displayValue(Pager& pager, std::uint16_t codePage, const Column& c, const RowImage& row,
                                        const std::string& where) {
    (void)codePage;  // Jet 3 text is read as Windows-1252, the only Western code page in use
    const Layout& layout = pager.layout();
    if (c.is(ColumnType::Boolean)) return row.present(c.number) ? "1" : "0";
    auto bytes = columnBytes(row, c);
    if (!bytes) return std::nullopt;
    ByteSpan b = *bytes;
    auto fixedSize = [&] {
        const std::size_t n = valueSize(layout, c).value();
        if (b.size() < n) corrupt(where + ": value of " + c.name + " is shorter than its type");
        return b.first(n);
    };
    switch (static_cast<ColumnType>(c.type)) {
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long: return std::to_string(*integerValue(layout, c, row, where));
        case ColumnType::Currency: {
            auto v = static_cast<std::int64_t>(le(fixedSize()));
            std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v < 0 ? "-" : "", static_cast<unsigned long long>(mag / 10000),
                          static_cast<unsigned long long>(mag % 10000));
            return std::string(buf);
        }
        case ColumnType::Single: {
            auto bits = static_cast<std::uint32_t>(le(fixedSize()));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return shortest(f);
        }
        case ColumnType::Double:
        case ColumnType::DateTime: {
            std::uint64_t bits = le(fixedSize());
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return c.is(ColumnType::Double) ? shortest(d) : formatDate(d);
        }
        case ColumnType::Numeric:
            if (!layout.types.decimal) return hex(b);  // no Decimal in Jet 3: its scale is nowhere to be read
            return formatDecimal(fixedSize(), c.scale);
        case ColumnType::Text: return decodeText(layout, b);
        case ColumnType::Memo: return decodeText(layout, readLongValue(pager, b, where + ", column " + c.name));
        case ColumnType::Ole: return hex(readLongValue(pager, b, where + ", column " + c.name));
        default: return hex(b);
    }
}

void checkValue(Pager& pager, std::uint16_t codePage, const Column& c, const RowImage& row, const std::string& where) {
    (void)codePage;
    // What displayValue can fail on, and nothing of what it formats: a number or date shorter than its
    // type, a long value that cannot be read.
    const auto bytes = c.is(ColumnType::Boolean) ? std::nullopt : columnBytes(row, c);
    if (!bytes) return;
    if (const auto n = valueSize(pager.layout(), c); n && bytes->size() < *n)
        corrupt(where + ": value of " + c.name + " is shorter than its type");
    if (c.is(ColumnType::Memo) || c.is(ColumnType::Ole)) (void)readLongValue(pager, *bytes, where + ", column " + c.name);
}

Bytes encodeText(const Layout& layout, std::uint16_t codePage, const Column& c, std::string_view utf8,
                 const std::string& where) {
    std::u16string text = utf8ToUtf16(utf8, "The value for " + where);
    switch (layout.text.codec) {
        case TextCodec::Ucs2:
            // FF FE at its start is how a compressed value begins.
            if (!text.empty() && text[0] == 0xFEFF)
                fail("The value for " + where + " starts with U+FEFF, which the file format cannot store");
            break;
        case TextCodec::CodePage1252:
            if (!isWesternCodePage(codePage))
                fail("Cannot write " + where + ": text in code page " + std::to_string(codePage) + " is not supported");
            break;
    }
    std::optional<Bytes> encoded = encodeStoredText(layout, text, (c.extFlags & kColExtCompressedUnicode) != 0);
    if (!encoded) {
        // Name the first character that has no place, as the user typed it and by its code point.
        std::size_t at = 0;
        while (at < text.size() && toCp1252(text[at])) ++at;
        std::size_t length = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF ? 2 : 1;
        const std::u16string bad = text.substr(at, length);
        char32_t code = length == 2 ? 0x10000 + ((bad[0] - 0xD800) << 10) + (bad[1] - 0xDC00) : bad[0];
        char number[16];
        std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
        fail("The value for " + where + " has the character \"" + utf16ToUtf8(bad) + "\" (" + number +
             "), which code page 1252 of the database cannot hold: an Access 97 (Jet 3) file stores no other text");
    }
    // Every character either codec holds is one UTF-16 unit.
    const std::size_t holds = c.length / layout.text.bytesPerChar;
    if (c.is(ColumnType::Text) && text.size() > holds)
        fail("Field too small for the value of " + where + ": " + std::to_string(text.size()) +
             " characters, the column holds " + std::to_string(holds));
    Bytes data = std::move(*encoded);
    if (!c.is(ColumnType::Memo)) return data;
    Bytes memo;
    memo.reserve(kLongValueHeader + data.size());
    append32(memo, static_cast<std::uint32_t>(data.size()) | kLongValueInline);
    memo.resize(kLongValueHeader, 0);
    memo.insert(memo.end(), data.begin(), data.end());
    return memo;
}

}  // namespace jet
