#include "jet/tdef.h"

#include <algorithm>
#include <set>

#include "jet/text.h"

namespace jet {

namespace {

// Upper bound on continuation pages; real definitions need a handful.
constexpr std::size_t kMaxTdefPages = 64;

Bytes assemble(Pager& pager, std::uint32_t first, const std::string& what, std::vector<std::uint32_t>& pages) {
    Bytes buffer;
    std::set<std::uint32_t> seen;
    std::uint32_t page = first;
    while (page != 0) {
        if (!seen.insert(page).second || seen.size() > kMaxTdefPages)
            corrupt(what + ": its definition pages form a loop");
        PageRef ref = pager.pageOfType(page, kPageTdef, "part of the definition of " + what);
        pages.push_back(page);
        const Bytes& p = *ref;
        if (buffer.empty())
            buffer = p;
        else
            buffer.insert(buffer.end(), p.begin() + kTdefContinuationHeader, p.end());
        page = View(p, what).u32(kTdefNextPage);
    }
    return buffer;
}

}  // namespace

const Column* TableDef::find(std::string_view n) const {
    for (const Column& c : columns)
        if (namesEqual(c.name, n)) return &c;
    return nullptr;
}

bool TableDef::indexed(std::uint16_t number) const {
    for (const auto& idx : indexColumns)
        for (auto c : idx)
            if (c == number) return true;
    return false;
}

std::vector<std::string> TableDef::indexesOf(std::uint16_t number) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < indexColumns.size(); ++i) {
        if (std::find(indexColumns[i].begin(), indexColumns[i].end(), number) == indexColumns[i].end()) continue;
        for (const std::string& n : indexNames[i])
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    return names;
}

bool TableDef::hasVarColumns() const {
    for (const Column& c : columns)
        if (!c.fixed()) return true;
    return numVarCols > 0;
}

std::size_t TableDef::fixedLength() const {
    std::size_t n = 0;
    for (const Column& c : columns)
        if (c.fixed() && !c.is(ColumnType::Boolean)) n = std::max<std::size_t>(n, c.fixedOffset + c.length);
    return n;
}

TableDef readTableDef(Pager& pager, std::uint32_t page, const std::string& name) {
    const Layout& L = pager.layout();
    const std::string what = "table " + name + " (definition on " + pager.where(page) + ")";
    TableDef t;
    Bytes buffer = assemble(pager, page, what, t.definitionPages);
    View v(buffer, what);

    t.name = name;
    t.page = page;
    t.numRows = v.u32(L.tdef.numRows);
    t.tableType = v.u8(L.tdef.tableType);
    t.maxCols = v.u16(L.tdef.maxCols);
    t.numVarCols = v.u16(L.tdef.numVarCols);
    const std::size_t numCols = v.u16(L.tdef.numCols);
    const std::size_t numIdx = v.u32(L.tdef.numIdx);
    const std::size_t numRealIdx = v.u32(L.tdef.numRealIdx);
    t.ownedMap = RowPointer::decode(v.u32(L.tdef.ownedMap));
    t.freeMap = RowPointer::decode(v.u32(L.tdef.freeMap));
    if (numIdx > 1000 || numRealIdx > 1000) corrupt(what + ": implausible index count");

    const auto& desc = L.column;
    std::size_t pos = L.tdef.firstBlock + numRealIdx * L.tdef.realIdxEntry;
    t.columns.resize(numCols);
    for (Column& c : t.columns) {
        v.need(pos, desc.size);
        c.type = v.u8(pos + desc.type);
        c.number = v.u16(pos + desc.number);
        c.varIndex = v.u16(pos + desc.varIndex);
        c.flags = v.u8(pos + desc.flags);
        c.extFlags = desc.extFlags ? v.u8(pos + *desc.extFlags) : 0;
        c.fixedOffset = v.u16(pos + desc.fixedOffset);
        c.length = v.u16(pos + desc.length);
        c.codePage = desc.codePage ? v.u16(pos + *desc.codePage) : 0;
        if (c.is(ColumnType::Numeric) && desc.precision && desc.scale) {
            c.precision = v.u8(pos + *desc.precision);
            c.scale = v.u8(pos + *desc.scale);
        }
        pos += desc.size;
    }
    auto readName = [&]() {
        std::size_t len = L.tdef.nameLengthSize == 1 ? v.u8(pos) : v.u16(pos);
        pos += L.tdef.nameLengthSize;
        ByteSpan raw = v.sub(pos, len);
        pos += len;
        return utf16ToUtf8(decodeStoredText(L, raw));
    };
    for (Column& c : t.columns) c.name = readName();

    for (std::size_t i = 0; i < numRealIdx; ++i) {
        std::vector<std::uint16_t> cols;
        for (std::size_t k = 0; k < kIndexColumnSlots; ++k) {
            std::uint16_t number = v.u16(pos + L.tdef.physIdxColumns + kIndexColumnSlotSize * k);
            if (number != kIndexColumnUnused) cols.push_back(number);
        }
        v.need(pos, L.tdef.physIdxEntry);
        t.indexColumns.push_back(std::move(cols));
        pos += L.tdef.physIdxEntry;
    }
    // Logical indexes name the physical ones; an unnamed physical index keeps a number for messages.
    t.indexNames.resize(numRealIdx);
    std::vector<std::uint32_t> physicalOf(numIdx);
    for (std::size_t i = 0; i < numIdx; ++i) {
        v.need(pos, L.tdef.logIdxEntry);
        physicalOf[i] = v.u32(pos + L.tdef.logIdxPhysical);
        pos += L.tdef.logIdxEntry;
    }
    for (std::size_t i = 0; i < numIdx; ++i) {
        std::string indexName = readName();
        if (physicalOf[i] < numRealIdx) t.indexNames[physicalOf[i]].push_back(std::move(indexName));
    }
    for (std::size_t i = 0; i < numRealIdx; ++i)
        if (t.indexNames[i].empty()) t.indexNames[i].push_back("number " + std::to_string(i));
    for (const Column& c : t.columns) {
        if (c.number >= t.maxCols) corrupt(what + ": column " + c.name + " has a number beyond the column count");
        if (!c.fixed() && c.varIndex >= t.numVarCols)
            corrupt(what + ": column " + c.name + " has a variable slot beyond the slot count");
    }
    return t;
}

}  // namespace jet
