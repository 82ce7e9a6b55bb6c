#include "jet/scan.h"

#include <cstdio>

#include "jet/data_page.h"
#include "jet/row_pointer.h"
#include "jet/usage_map.h"

namespace jet {

namespace {
constexpr int kMaxRelocationHops = 8;
// A map may name a few pages that are not its table's data pages (format notes §5); one that names
// more than this is damaged, and walking it on would cost time in proportion to the whole file.
constexpr std::size_t kMaxStrayPages = 64;
}  // namespace

std::string strayDescription(const StrayPage& page) {
    char type[8];
    std::snprintf(type, sizeof type, "0x%02x", static_cast<unsigned>(page.type));
    return "page " + std::to_string(page.number) + ", which is not one of its data pages (" +
           (page.type == kPageData ? std::string("a data page of another table") : "its page type is " + std::string(type)) + ")";
}

LiveRow resolveRow(Pager& pager, const TableDef& table, const PageRef& page, const DataPage& parsed, std::size_t slot) {
    const Layout& layout = pager.layout();
    const std::string what = "table " + table.name;
    const std::uint32_t pageNo = parsed.number;
    LiveRow live{{pageNo, static_cast<std::uint16_t>(slot), pageNo, static_cast<std::uint16_t>(slot)}, page,
                 slotBytes(*page, parsed.slots.at(slot))};
    bool relocated = parsed.slots[slot].relocated();
    for (int hop = 0; relocated; ++hop) {
        if (hop == kMaxRelocationHops) corrupt(what + ": relocated row on " + pager.where(pageNo) + " loops");
        // The header slot's first bytes point to the data (format notes §6).
        RowPointer to = RowPointer::decode(View(live.bytes, what + " relocated row").u32(0));
        live.location.dataPage = to.page;
        live.location.dataSlot = to.row;
        PageRef target = pager.pageOfType(to.page, kPageData, "the data page holding a relocated row of " + what);
        DataPage t = parseDataPage(layout, *target, to.page, pager.where(to.page) + " (" + what + ")");
        if (to.row >= t.slots.size())
            corrupt(what + ": relocated row points to a missing row on " + pager.where(to.page));
        live.bytes = slotBytes(*target, t.slots[to.row]);
        relocated = t.slots[to.row].relocated();
        live.page = std::move(target);  // keeps the page `bytes` lies in
    }
    return live;
}

std::optional<StrayPage> scanRows(Pager& pager, const TableDef& table,
                                  const std::function<bool(const RowLocation&, ByteSpan)>& visit) {
    const Layout& layout = pager.layout();
    const std::string what = "table " + table.name;
    const std::string map = "the page map of " + what;
    std::size_t stray = 0;
    std::optional<StrayPage> first;
    forEachMappedPage(pager, table.ownedMap, map, [&](std::uint32_t pageNo) {
        PageRef page = pager.page(pageNo);
        if ((*page)[kPageType] != kPageData || View(*page, pager.where(pageNo)).u32(kDataPageTdef) != table.page) {
            if (!first) first = StrayPage{pageNo, (*page)[kPageType]};
            if (++stray > kMaxStrayPages)
                corrupt(platform::quoted(pager.name()) + " is damaged: " + map + " names more than " +
                        std::to_string(kMaxStrayPages) + " pages that are not its data pages");
            return true;
        }
        DataPage d = parseDataPage(layout, *page, pageNo, pager.where(pageNo) + " (" + what + ")");
        for (std::size_t s = 0; s < d.slots.size(); ++s) {
            if (d.slots[s].notARow()) continue;
            const LiveRow row = resolveRow(pager, table, page, d, s);
            if (!visit(row.location, row.bytes)) return false;
        }
        return true;
    });
    return first;
}

}  // namespace jet
