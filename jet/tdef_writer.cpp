#include "jet/tdef_writer.h"

#include "jet/page.h"
#include "jet/text.h"

namespace jet {

std::size_t fixedSize(ColumnType t) {
    switch (t) {
        case ColumnType::Byte: return 1;
        case ColumnType::Integer: return 2;
        case ColumnType::Long:
        case ColumnType::Single: return 4;
        case ColumnType::Currency:
        case ColumnType::Double:
        case ColumnType::DateTime: return 8;
        case ColumnType::Guid: return kGuidSize;
        case ColumnType::Numeric: return kDecimalSize;
        case ColumnType::Boolean: return 0;
        default: return 0;
    }
}

namespace {

std::uint16_t storedLength(const Layout& layout, const NewColumn& c) {
    if (c.type == ColumnType::Text) return static_cast<std::uint16_t>(c.size * layout.textBytesPerChar());
    if (c.type == ColumnType::Binary) return c.size;
    if (c.type == ColumnType::Boolean) return 1;
    return static_cast<std::uint16_t>(fixedSize(c.type));
}

bool isLongValue(ColumnType t) { return t == ColumnType::Memo || t == ColumnType::Ole; }

Bytes encodeName(const Layout& layout, const std::string& name) {
    auto bytes = encodeStoredText(layout, utf8ToUtf16(name, "Name " + name), false);
    // The name's byte count goes before it in one byte (Jet 3) or two (Jet 4).
    const std::size_t longest = layout.tdef.nameLengthSize == 1 ? 0xFF : 0xFFFF;
    if (!bytes || bytes->size() > longest)
        fail("Name " + name + " cannot be stored in a " + layout.name + " file");
    Bytes out;
    if (layout.tdef.nameLengthSize == 1)
        out.push_back(static_cast<std::uint8_t>(bytes->size()));
    else
        append16(out, static_cast<std::uint16_t>(bytes->size()));
    out.insert(out.end(), bytes->begin(), bytes->end());
    return out;
}

}  // namespace

bool newColumnIsFixed(const NewColumn& c) { return (c.flags & kColFixed) != 0; }

// Bytes of the fixed area a fixed column takes: Yes/No none, fixed-length text its whole width.
std::size_t fixedAreaBytes(const Layout& layout, const NewColumn& c) {
    return c.type == ColumnType::Boolean ? 0 : storedLength(layout, c);
}

std::optional<std::size_t> newColumnFixedOffset(const Layout& layout, const NewTable& table, std::size_t position) {
    if (!newColumnIsFixed(table.columns.at(position))) return std::nullopt;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < position; ++i)
        if (newColumnIsFixed(table.columns[i])) offset += fixedAreaBytes(layout, table.columns[i]);
    return offset;
}

std::size_t newColumnVarIndex(const NewTable& table, std::size_t position) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < position; ++i)
        if (!newColumnIsFixed(table.columns[i])) ++index;
    return index;
}

std::size_t newTableFixedLength(const Layout& layout, const NewTable& table) {
    std::size_t n = 0;
    for (const auto& c : table.columns)
        if (newColumnIsFixed(c)) n += fixedAreaBytes(layout, c);
    return n;
}

Bytes buildTdefPage(const Layout& L, const NewTable& t) {
    Bytes b(L.tdef.firstBlock, 0);
    startPage(b, kPageTdef);
    if (L.tdef.signature) putBytes(b, *L.tdef.signature, kTdefSignature);
    if (L.tdef.magic) put32(b, *L.tdef.magic, kMagic1625);
    if (L.tdef.autonumberFlag) put8(b, *L.tdef.autonumberFlag, kAutonumberFlag);
    std::uint16_t numVar = 0;
    for (const auto& c : t.columns)
        if (!newColumnIsFixed(c)) ++numVar;
    put32(b, L.tdef.numRows, t.numRows);
    put32(b, L.tdef.nextAutonumber, t.nextAutonumber);
    put8(b, L.tdef.tableType, t.tableType);
    put16(b, L.tdef.maxCols, static_cast<std::uint16_t>(t.columns.size()));
    put16(b, L.tdef.numVarCols, numVar);
    put16(b, L.tdef.numCols, static_cast<std::uint16_t>(t.columns.size()));
    put32(b, L.tdef.ownedMap, t.ownedMap.encode());
    put32(b, L.tdef.freeMap, t.freeMap.encode());

    const auto& desc = L.column;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const NewColumn& c = t.columns[i];
        Bytes d(desc.size, 0);
        auto number = static_cast<std::uint16_t>(i);
        bool fixed = newColumnIsFixed(c);
        put8(d, desc.type, static_cast<std::uint8_t>(c.type));
        if (desc.magic) put32(d, *desc.magic, kMagic1625);
        put16(d, desc.number, number);
        put16(d, desc.varIndex, fixed ? 0 : static_cast<std::uint16_t>(newColumnVarIndex(t, i)));
        put16(d, desc.numberAgain, number);
        if (desc.unknown) put16(d, *desc.unknown, kColUnknownValue);
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
            put16(d, desc.sortOrder, kSortGeneral);
            if (desc.codePage) put16(d, *desc.codePage, kCodePage1252);
        }
        if (c.type == ColumnType::Numeric) {
            if (!desc.precision || !desc.scale) fail("Decimal columns need a Jet 4 file");
            put8(d, *desc.precision, c.precision);
            put8(d, *desc.scale, c.scale);
        }
        put8(d, desc.flags, c.flags);
        if (desc.extFlags && c.compressible) put8(d, *desc.extFlags, kColExtCompressedUnicode);
        put16(d, desc.fixedOffset, static_cast<std::uint16_t>(newColumnFixedOffset(L, t, i).value_or(0)));
        put16(d, desc.length, storedLength(L, c));
        b.insert(b.end(), d.begin(), d.end());
    }
    for (const auto& c : t.columns) {
        Bytes n = encodeName(L, c.name);
        b.insert(b.end(), n.begin(), n.end());
    }
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (!isLongValue(t.columns[i].type)) continue;
        append16(b, static_cast<std::uint16_t>(i));
        append32(b, t.longValueMap.encode());
        append32(b, t.longValueMap.encode());
    }
    append16(b, kLongValueMapsEnd);
    if (b.size() > L.pageSize) fail("Internal error: a new table definition does not fit one page");
    put32(b, kTdefLength, static_cast<std::uint32_t>(b.size()));
    if (L.tdef.freeSpace) put16(b, *L.tdef.freeSpace, static_cast<std::uint16_t>(L.pageSize - b.size() - kTdefFreeSpaceSlack));
    b.resize(L.pageSize, 0);
    return b;
}

}  // namespace jet
