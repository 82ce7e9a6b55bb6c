#include "fixture_edits.h"

#include <algorithm>

#include "jet/builder.h"
#include "jet/convert.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/header.h"
#include "jet/row_pointer.h"
#include "jet/values.h"
#include "platform/fake/memory_file.h"

namespace jettest {

std::size_t columnFlagsAt(const jet::Bytes& file, const std::string& tableName, const std::string& columnName,
                          const std::string& password) {
    fake::MemoryFile copy(file);
    jet::Database db(copy, "copy", password);
    const jet::Layout& L = db.layout();
    const jet::TableDef t = db.table(tableName);
    const jet::Column* column = t.find(columnName);
    if (!column) throw jet::Error("no column " + columnName + " in table " + tableName);
    const std::size_t index = static_cast<std::size_t>(column - t.columns.data());  // descriptors are read in order

    const std::size_t pageSize = L.pageSize;
    const std::size_t first = t.page * pageSize;
    const std::size_t numRealIdx = jet::View(file, "definition").u32(first + L.tdef.numRealIdx);
    std::size_t logical = L.tdef.firstBlock + numRealIdx * L.tdef.realIdxEntry + index * L.column.size + L.column.flags;
    // The definition is the first page whole, then each continuation page past its header.
    std::size_t page = t.page;
    std::size_t span = pageSize;
    std::size_t skip = 0;
    while (logical >= span) {
        logical -= span;
        page = jet::View(file, "definition").u32(page * pageSize + jet::kTdefNextPage);
        if (page == 0) throw jet::Error("the definition of " + tableName + " ends before column " + columnName);
        span = pageSize - jet::kTdefContinuationHeader;
        skip = jet::kTdefContinuationHeader;
    }
    return page * pageSize + skip + logical;
}

MemoChains fileWithMemoChains(jet::Version version, const std::vector<std::string>& memos) {
    const jet::Layout& L = jet::layoutFor(version);
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.columns = {jet::parseSettingsColumn("Name:Text(20)"), jet::parseSettingsColumn("Notes:Memo")};
    MemoChains out{jet::createSettingsDatabase(options), {}};
    jet::Bytes& file = out.file;

    fake::MemoryFile copy(file);
    jet::Database db(copy, "copy", "");
    const jet::TableDef t = db.table("Variables");
    const jet::FirstRow first = *db.firstRow(t);
    const jet::Column& name = *t.find("Name");
    const jet::Column& notes = *t.find("Notes");

    // One row per page: the page's header, one slot, the pointer to the next row.
    const std::size_t chunk = L.pageSize - L.data.rowTable - 2 - jet::kLvalData;
    std::vector<jet::Bytes> rows;
    for (std::size_t i = 0; i < memos.size(); ++i) {
        const jet::Bytes inline_ = jet::encodeText(L, jet::kCodePage1252, notes, memos[i], "Notes");
        const jet::Bytes data(inline_.begin() + jet::kLongValueHeader, inline_.end());
        std::vector<std::uint32_t> pages;
        const auto firstPage = static_cast<std::uint32_t>(file.size() / L.pageSize);
        for (std::size_t at = 0; at < data.size() || pages.empty(); at += chunk) {
            const auto page = static_cast<std::uint32_t>(firstPage + pages.size());
            const bool last = at + chunk >= data.size();
            jet::Bytes row;
            jet::append32(row, last ? 0 : jet::RowPointer{page + 1, 0}.encode());
            row.insert(row.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + chunk)));
            const jet::Bytes p = jet::buildDataPage(L, jet::kLvalPageOwner, {row});
            file.insert(file.end(), p.begin(), p.end());
            pages.push_back(page);
        }
        jet::Bytes header;
        jet::append32(header, static_cast<std::uint32_t>(data.size()));  // neither inline nor one row: a chain
        jet::append32(header, jet::RowPointer{pages.front(), 0}.encode());
        header.resize(jet::kLongValueHeader, 0);

        jet::RowImage image = first.image;
        image.var[notes.varIndex] = header;
        image.var[name.varIndex] = jet::convertText(L, jet::kCodePage1252, name, "row " + std::to_string(i), "Name").bytes;
        image.setPresent(notes.number, true);
        image.setPresent(name.number, true);
        rows.push_back(jet::encodeRow(L, image));
        out.chains.push_back(std::move(pages));
    }
    const std::uint32_t rowPage = first.location.dataPage;
    const jet::Bytes page = jet::buildDataPage(L, t.page, rows);
    std::copy(page.begin(), page.end(), file.begin() + static_cast<std::ptrdiff_t>(rowPage * L.pageSize));
    jet::put32(file, t.page * L.pageSize + L.tdef.numRows, static_cast<std::uint32_t>(rows.size()));
    // The global usage map (an inline map from page 0, row 0 of page 1) marks the new pages in use.
    const std::size_t mapRow = 1 * L.pageSize + (jet::View(file, "global map").u16(1 * L.pageSize + L.data.rowTable) & jet::kRowOffsetMask);
    const std::size_t bitmapEnd = 2 * L.pageSize;
    for (const auto& chain : out.chains)
        for (std::uint32_t p : chain)
            if (mapRow + jet::kInlineMapBitmap + p / 8 < bitmapEnd)
                file[mapRow + jet::kInlineMapBitmap + p / 8] &= static_cast<std::uint8_t>(~(1u << (p % 8)));
    return out;
}

jet::Bytes fileWithLongMemo(jet::Version version) {
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.columns = {jet::parseSettingsColumn("Name:Text(20)"), jet::parseSettingsColumn("Notes:Memo")};
    options.columns[0].value = "kept";
    options.columns[1].value = std::string(300, 'm') + " end";
    options.columns[1].storedOutside = true;
    return jet::createSettingsDatabase(options);
}

std::string memoText(std::size_t length, int seed) {
    std::string s(length, ' ');
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
    return s;
}

void setDecodedHeader(jet::Bytes& file, jet::Version version, std::size_t offset, std::uint32_t value) {
    jet::Bytes page0(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(jet::layoutFor(version).pageSize));
    jet::applyHeaderMask(page0, version);
    jet::put32(page0, offset, value);
    jet::applyHeaderMask(page0, version);
    std::copy(page0.begin(), page0.end(), file.begin());
}

}  // namespace jettest
