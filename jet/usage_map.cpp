#include "jet/usage_map.h"

#include <algorithm>

#include "jet/data_page.h"

namespace jet {

namespace {

void addBits(std::vector<std::uint32_t>& out, ByteSpan bitmap, std::uint64_t firstPage, std::uint32_t pageCount) {
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        if (bitmap[i] == 0) continue;
        for (unsigned b = 0; b < 8; ++b) {
            if (!((bitmap[i] >> b) & 1u)) continue;
            std::uint64_t page = firstPage + 8 * i + b;
            if (page < pageCount) out.push_back(static_cast<std::uint32_t>(page));
        }
    }
}

}  // namespace

ByteSpan rowAtPointer(Pager& pager, RowPointer pointer, const std::string& what) {
    const std::uint32_t pageNo = pointer.page;
    const std::size_t slot = pointer.row;
    const Bytes& page = pager.pageOfType(pageNo, kPageData, "a data page holding " + what);
    DataPage d = parseDataPage(pager.layout(), page, pageNo, pager.where(pageNo));
    if (slot >= d.slots.size())
        corrupt(what + ": row " + std::to_string(slot) + " does not exist on " + pager.where(pageNo));
    return slotBytes(page, d.slots[slot]);
}

std::vector<std::uint32_t> readUsageMap(Pager& pager, RowPointer pointer, const std::string& what) {
    ByteSpan row = rowAtPointer(pager, pointer, what);
    View v(row, what);
    std::vector<std::uint32_t> pages;
    std::uint8_t type = v.u8(kMapType);
    if (type == kMapInline) {
        std::uint32_t start = v.u32(kInlineMapStartPage);
        addBits(pages, v.sub(kInlineMapBitmap, row.size() - std::min(row.size(), kInlineMapBitmap)), start,
                pager.pageCount());
    } else if (type == kMapReference) {
        const std::size_t perPage = (pager.pageSize() - kBitmapPageHeader) * 8;
        for (std::size_t k = 0; kReferenceMapPages + 4 * k + 4 <= row.size(); ++k) {
            std::uint32_t mapPage = v.u32(kReferenceMapPages + 4 * k);
            if (mapPage == 0) continue;
            const Bytes& p = pager.pageOfType(mapPage, kPageUsageBitmap, "a usage bitmap of " + what);
            addBits(pages, ByteSpan(p).subspan(kBitmapPageHeader), static_cast<std::uint64_t>(k) * perPage,
                    pager.pageCount());
        }
    } else {
        corrupt(what + ": unknown usage map type " + std::to_string(type));
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

Bytes buildInlineMap(const std::vector<std::uint32_t>& pages, std::size_t bitmapBytes) {
    Bytes row(kInlineMapBitmap + bitmapBytes, 0);
    row[kMapType] = kMapInline;
    for (std::uint32_t p : pages) {
        if (p / 8 >= bitmapBytes) fail("Internal error: page beyond an inline usage map");
        row[kInlineMapBitmap + p / 8] |= static_cast<std::uint8_t>(1u << (p % 8));
    }
    return row;
}

}  // namespace jet
