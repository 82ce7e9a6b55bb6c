#include "jet/long_value_owners.h"

#include <set>

#include "jet/catalog.h"
#include "jet/data_page.h"
#include "jet/page.h"
#include "jet/row.h"
#include "jet/tdef.h"
#include "jet/values.h"

namespace jet {

namespace {

// Follows the value's pointers as far as they lead to live rows of long-value pages; the first of
// `rows` met, or nullopt. A chain that breaks off leads no further than where it breaks.
std::optional<RowPointer> reaches(Pager& pager, ByteSpan memo, const std::set<RowPointer>& rows) {
    if (memo.size() < kLongValueHeader) return std::nullopt;
    const View v(memo, "long value");
    const std::uint32_t head = v.u32(0);
    if (head & kLongValueInline) return std::nullopt;
    RowPointer pointer = RowPointer::decode(v.u32(kLongValuePointer));
    std::set<RowPointer> seen;
    while (!pointer.isNull() && seen.insert(pointer).second && seen.size() <= kMaxLongValueRows) {
        if (rows.count(pointer)) return pointer;
        if (pointer.page >= pager.pageCount() || (head & kLongValueSingleRow)) break;
        PageRef page = pager.page(pointer.page);
        if (!isPageOfType(*page, kPageData) || View(*page, "page").u32(kDataPageTdef) != kLvalPageOwner) break;
        std::optional<DataPage> d;
        try {
            d = parseDataPage(pager.layout(), *page, pointer.page, pager.where(pointer.page));
        } catch (const FormatError&) {
            break;
        }
        if (pointer.row >= d->slots.size() || d->slots[pointer.row].raw & (kRowDeletedFlag | kRowOverflowFlag)) break;
        const ByteSpan bytes = slotBytes(*page, d->slots[pointer.row]);
        if (bytes.size() < kLvalData) break;
        pointer = RowPointer::decode(View(bytes, "long value").u32(kLvalNextRow));
    }
    return std::nullopt;
}


}  // namespace

std::optional<std::string> otherValueHolding(Pager& pager, const std::vector<RowPointer>& rows, std::uint32_t tablePage,
                                             const RowLocation& row, std::uint16_t column) {
    const std::set<RowPointer> ours(rows.begin(), rows.end());
    for (const CatalogEntry& entry : listTables(pager)) {
        const TableDef t = readTableDef(pager, entry.tdefPage, entry.name);
        std::vector<const Column*> longValues;
        for (const Column& c : t.columns)
            if (c.is(ColumnType::Memo) || c.is(ColumnType::Ole)) longValues.push_back(&c);
        if (longValues.empty()) continue;
        std::optional<std::string> found;
        scanRows(pager, t, [&](const RowLocation& loc, ByteSpan bytes) {
            const std::string where = "row " + std::to_string(loc.dataSlot) + " of table " + t.name + " on " + pager.where(loc.dataPage);
            const RowImage image = decodeRow(pager.layout(), bytes, t.hasVarColumns(), where);
            for (const Column* c : longValues) {
                if (t.page == tablePage && loc == row && c->number == column) continue;
                const auto value = columnBytes(image, *c);
                if (!value) continue;
                if (auto hit = reaches(pager, *value, ours)) {
                    found = rowName(*hit) + " with the long value of column " + c->name + " of table " + t.name + " (" +
                            rowName(RowPointer{loc.dataPage, static_cast<std::uint8_t>(loc.dataSlot)}) + ")";
                    return false;
                }
            }
            return true;
        });
        if (found) return found;
    }
    return std::nullopt;
}

}  // namespace jet
