#include "jet/scan.h"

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

void scanRows(Pager& pager, const TableDef& table, const std::function<bool(const RowLocation&, ByteSpan)>& visit) {
    const Layout& layout = pager.layout();
    const std::string what = "table " + table.name;
    const std::string map = "the page map of " + what;
    std::size_t stray = 0;
    forEachMappedPage(pager, table.ownedMap, map, [&](std::uint32_t pageNo) {
        PageRef page = pager.page(pageNo);
        if ((*page)[kPageType] != kPageData || View(*page, pager.where(pageNo)).u32(kDataPageTdef) != table.page) {
            if (++stray > kMaxStrayPages)
                corrupt(platform::quoted(pager.name()) + " is damaged: " + map + " names more than " +
                        std::to_string(kMaxStrayPages) + " pages that are not its data pages");
            return true;
        }
        DataPage d = parseDataPage(layout, *page, pageNo, pager.where(pageNo) + " (" + what + ")");
        for (std::size_t s = 0; s < d.slots.size(); ++s) {
            if (d.slots[s].notARow()) continue;
            RowLocation loc{pageNo, static_cast<std::uint16_t>(s), pageNo, static_cast<std::uint16_t>(s)};
            PageRef holder = page;  // keeps the page `bytes` lies in
            ByteSpan bytes = slotBytes(*page, d.slots[s]);
            bool relocated = d.slots[s].relocated();
            for (int hop = 0; relocated; ++hop) {
                if (hop == kMaxRelocationHops) corrupt(what + ": relocated row on " + pager.where(pageNo) + " loops");
                // The header slot's first bytes point to the data (format notes §6).
                RowPointer to = RowPointer::decode(View(bytes, what + " relocated row").u32(0));
                loc.dataPage = to.page;
                loc.dataSlot = to.row;
                PageRef target =
                    pager.pageOfType(loc.dataPage, kPageData, "the data page holding a relocated row of " + what);
                DataPage t = parseDataPage(layout, *target, loc.dataPage, pager.where(loc.dataPage) + " (" + what + ")");
                if (loc.dataSlot >= t.slots.size())
                    corrupt(what + ": relocated row points to a missing row on " + pager.where(loc.dataPage));
                bytes = slotBytes(*target, t.slots[loc.dataSlot]);
                relocated = t.slots[loc.dataSlot].relocated();
                holder = std::move(target);
            }
            if (!visit(loc, bytes)) return false;
        }
        return true;
    });
}

}  // namespace jet
