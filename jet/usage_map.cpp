#include "jet/usage_map.h"

#include <bit>
#include <optional>

#include "jet/data_page.h"

namespace jet {

namespace {

using Visit = std::function<bool(std::uint32_t)>;

// Bit b of byte i (LSB first) stands for page firstPage + 8i + b. False when `visit` stopped.
bool visitBits(ByteSpan bitmap, std::uint64_t firstPage, const ClaimVisit& visit) {
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        for (unsigned bits = bitmap[i]; bits != 0; bits &= bits - 1) {
            if (!visit(firstPage + 8 * i + static_cast<unsigned>(std::countr_zero(bits)))) return false;
        }
    }
    return true;
}

std::optional<std::uint64_t> lastBit(ByteSpan bitmap, std::uint64_t firstPage) {
    for (std::size_t i = bitmap.size(); i-- > 0;)
        if (bitmap[i] != 0) return firstPage + 8 * i + static_cast<unsigned>(std::bit_width(unsigned{bitmap[i]})) - 1;
    return std::nullopt;
}

// The two kinds of map (format notes §5), walked twice: once to find the highest page, once to visit.
class MapWalk {
public:
    MapWalk(Pager& pager, RowPointer pointer, const std::string& what)
        : pager_(pager), what_(what), row_(rowAtPointer(pager, pointer, what)), view_(row_.bytes, what),
          type_(view_.u8(kMapType)) {
        if (type_ != kMapInline && type_ != kMapReference)
            corrupt(what + ": unknown usage map type " + std::to_string(type_));
    }

    // Calls `part` with each bitmap and the page its first bit stands for, until it returns false.
    template <class Part>
    void parts(Part&& part) {
        if (type_ == kMapInline) {
            const std::size_t size = row_.bytes.size();
            part(view_.sub(kInlineMapBitmap, size - std::min(size, kInlineMapBitmap)), view_.u32(kInlineMapStartPage));
            return;
        }
        const std::uint64_t perPage = static_cast<std::uint64_t>(pager_.pageSize() - kBitmapPageHeader) * 8;
        for (std::size_t k = 0; kReferenceMapPages + 4 * k + 4 <= row_.bytes.size(); ++k) {
            std::uint32_t mapPage = view_.u32(kReferenceMapPages + 4 * k);
            if (mapPage == 0) continue;
            PageRef p = pager_.pageOfType(mapPage, kPageUsageBitmap, "a usage bitmap of " + what_);
            if (!part(ByteSpan(*p).subspan(kBitmapPageHeader), k * perPage)) return;
        }
    }

private:
    Pager& pager_;
    const std::string& what_;
    StoredRow row_;
    View view_;
    std::uint8_t type_;
};

}  // namespace

StoredRow rowAtPointer(Pager& pager, RowPointer pointer, const std::string& what) {
    const std::uint32_t pageNo = pointer.page;
    const std::size_t slot = pointer.row;
    PageRef page = pager.pageOfType(pageNo, kPageData, "a data page holding " + what);
    DataPage d = parseDataPage(pager.layout(), *page, pageNo, pager.where(pageNo));
    if (slot >= d.slots.size())
        corrupt(what + ": row " + std::to_string(slot) + " does not exist on " + pager.where(pageNo));
    ByteSpan bytes = slotBytes(*page, d.slots[slot]);
    return {std::move(page), bytes};
}

void forEachMappedPage(Pager& pager, RowPointer pointer, const std::string& what, const Visit& visit) {
    MapWalk walk(pager, pointer, what);
    std::optional<std::uint64_t> last;
    walk.parts([&](ByteSpan bitmap, std::uint64_t first) {
        if (auto l = lastBit(bitmap, first)) last = std::max(last.value_or(0), *l);
        return true;
    });
    if (last && *last >= pager.pageCount())
        pager.truncated(what + " names page " + std::to_string(*last) + ", " + pager.beyondTheEnd());
    walk.parts([&](ByteSpan bitmap, std::uint64_t first) {
        return visitBits(bitmap, first, [&](std::uint64_t page) { return visit(static_cast<std::uint32_t>(page)); });
    });
}

void forEachClaimedPage(Pager& pager, RowPointer pointer, const std::string& what, const ClaimVisit& visit) {
    MapWalk walk(pager, pointer, what);
    walk.parts([&](ByteSpan bitmap, std::uint64_t first) { return visitBits(bitmap, first, visit); });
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
