#include "jet/data_page.h"

#include <algorithm>

#include "jet/page.h"

namespace jet {

DataPage parseDataPage(const Layout& layout, const Bytes& page, std::uint32_t number, const std::string& where) {
    View v(page, where);
    DataPage d;
    d.number = number;
    d.freeSpace = v.u16(kDataPageFreeSpace);
    d.tdefPage = v.u32(kDataPageTdef);
    std::size_t count = v.u16(layout.data.rowCount);
    std::size_t tableEnd = layout.data.rowTable + 2 * count;
    if (count > kMaxRowsPerPage || tableEnd > page.size())
        corrupt(where + ": row table of " + std::to_string(count) + " entries does not fit the page");
    std::size_t previous = page.size();
    d.slots.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Slot s;
        s.raw = v.u16(layout.data.rowTable + 2 * i);
        s.start = static_cast<std::uint16_t>(s.raw & kRowOffsetMask);
        if (s.start < tableEnd || s.start > previous)
            corrupt(where + ": row " + std::to_string(i) + " starts at " + std::to_string(s.start) +
                    ", outside the space left for it");
        s.end = static_cast<std::uint16_t>(previous);
        previous = s.start;
        d.slots.push_back(s);
    }
    return d;
}

ByteSpan slotBytes(const Bytes& page, const Slot& slot) {
    return ByteSpan(page).subspan(slot.start, slot.length());
}

namespace {

// The page with every slot's bytes and flags as `slot(i)` gives them, rows packed from the end.
template <class SlotContent>
Bytes repack(const Layout& layout, const Bytes& page, const DataPage& parsed, SlotContent&& slot) {
    const std::size_t tableEnd = layout.data.rowTable + 2 * parsed.slots.size();
    std::size_t total = 0;
    for (std::size_t i = 0; i < parsed.slots.size(); ++i) total += slot(i).first.size();
    if (tableEnd + total > page.size()) return {};

    Bytes out(page.size(), 0);
    std::copy(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(layout.data.rowTable), out.begin());
    std::size_t next = page.size();
    for (std::size_t i = 0; i < parsed.slots.size(); ++i) {
        auto [bytes, flags] = slot(i);
        next -= bytes.size();
        putBytes(out, next, bytes);
        put16(out, layout.data.rowTable + 2 * i, static_cast<std::uint16_t>(flags | next));
    }
    put16(out, kDataPageFreeSpace, static_cast<std::uint16_t>(page.size() - tableEnd - total));
    return out;
}

std::uint16_t flagsOf(const Slot& s) { return static_cast<std::uint16_t>(s.raw & ~kRowOffsetMask); }

}  // namespace

Bytes rebuildDataPage(const Layout& layout, const Bytes& page, const DataPage& parsed, std::size_t index, ByteSpan row) {
    return repack(layout, page, parsed, [&](std::size_t i) {
        return std::pair{i == index ? row : slotBytes(page, parsed.slots[i]), flagsOf(parsed.slots[i])};
    });
}

Bytes releaseRows(const Layout& layout, const Bytes& page, const DataPage& parsed, const std::vector<std::size_t>& slots) {
    return repack(layout, page, parsed, [&](std::size_t i) {
        if (std::find(slots.begin(), slots.end(), i) != slots.end())
            return std::pair{ByteSpan{}, static_cast<std::uint16_t>(kRowDeletedFlag | kRowOverflowFlag)};
        return std::pair{slotBytes(page, parsed.slots[i]), flagsOf(parsed.slots[i])};
    });
}

Bytes buildDataPage(const Layout& layout, std::uint32_t tdefPage, const std::vector<Bytes>& rows) {
    Bytes out(layout.pageSize, 0);
    startPage(out, kPageData);
    put32(out, kDataPageTdef, tdefPage);
    put16(out, layout.data.rowCount, static_cast<std::uint16_t>(rows.size()));
    std::size_t next = out.size();
    std::size_t tableEnd = layout.data.rowTable + 2 * rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (next < tableEnd + rows[i].size()) fail("Internal error: rows do not fit a new data page");
        next -= rows[i].size();
        putBytes(out, next, rows[i]);
        put16(out, layout.data.rowTable + 2 * i, static_cast<std::uint16_t>(next));
    }
    put16(out, kDataPageFreeSpace, static_cast<std::uint16_t>(next - tableEnd));
    return out;
}

}  // namespace jet
