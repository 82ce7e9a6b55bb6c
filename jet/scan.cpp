#include "jet/scan.h"

#include "jet/data_page.h"
#include "jet/row_pointer.h"
#include "jet/usage_map.h"

namespace jet {

namespace {
constexpr int kMaxRelocationHops = 8;
}

void scanRows(Pager& pager, const TableDef& table, const std::function<bool(const RowLocation&, ByteSpan)>& visit) {
    const Layout& layout = pager.layout();
    const std::string what = "table " + table.name;
    for (std::uint32_t pageNo : readUsageMap(pager, table.ownedMap, "the page map of " + what)) {
        const Bytes& page = pager.page(pageNo);
        // Maps may name pages that are not this table's data pages; those are skipped.
        if (page[kPageType] != kPageData || View(page, pager.where(pageNo)).u32(kDataPageTdef) != table.page) continue;
        DataPage d = parseDataPage(layout, page, pageNo, pager.where(pageNo) + " (" + what + ")");
        for (std::size_t s = 0; s < d.slots.size(); ++s) {
            if (d.slots[s].notARow()) continue;
            RowLocation loc{pageNo, static_cast<std::uint16_t>(s), pageNo, static_cast<std::uint16_t>(s)};
            ByteSpan bytes = slotBytes(page, d.slots[s]);
            bool relocated = d.slots[s].relocated();
            for (int hop = 0; relocated; ++hop) {
                if (hop == kMaxRelocationHops) corrupt(what + ": relocated row on " + pager.where(pageNo) + " loops");
                // The header slot's first bytes point to the data (format notes §6).
                RowPointer to = RowPointer::decode(View(bytes, what + " relocated row").u32(0));
                loc.dataPage = to.page;
                loc.dataSlot = to.row;
                const Bytes& target =
                    pager.pageOfType(loc.dataPage, kPageData, "the data page holding a relocated row of " + what);
                DataPage t = parseDataPage(layout, target, loc.dataPage, pager.where(loc.dataPage) + " (" + what + ")");
                if (loc.dataSlot >= t.slots.size())
                    corrupt(what + ": relocated row points to a missing row on " + pager.where(loc.dataPage));
                bytes = slotBytes(target, t.slots[loc.dataSlot]);
                relocated = t.slots[loc.dataSlot].relocated();
            }
            if (!visit(loc, bytes)) return;
        }
    }
}

}  // namespace jet
