#include "jet/database.h"

#include <algorithm>

#include "jet/catalog.h"
#include "jet/commit.h"
#include "jet/data_page.h"
#include "jet/page.h"
#include "jet/text.h"
#include "jet/values.h"

namespace jet {

namespace {

std::string columnWhere(const TableDef& t, const Column& c) { return "column " + c.name + " of table " + t.name; }

// Refuses changes we cannot make consistently; returns the bytes to store (nullopt = NULL).
std::optional<Bytes> prepare(const Layout& layout, std::uint16_t codePage, const TableDef& t, const Column& c,
                             const RowImage& row, const Change& change) {
    const std::string where = columnWhere(t, c);
    if (!c.is(ColumnType::Text) && !c.is(ColumnType::Memo))
        fail("Cannot set " + where + ": only Text and Memo columns can be changed");
    if (c.fixed()) fail("Cannot set " + where + ": fixed-length text columns are not supported");
    if (t.indexed(c.number))
        fail("Cannot set " + where + ": the column is part of an index, which would be left out of date");
    if (c.is(ColumnType::Memo)) {
        auto old = columnBytes(row, c);
        if (old && !old->empty() && !memoIsInline(*old))
            fail("Cannot set " + where + ": its current value is stored outside the row");
    }
    if (!change.value) return std::nullopt;
    return encodeText(layout, codePage, c, *change.value, where);
}

}  // namespace

Database::Database(platform::RandomAccessFile& file, std::string name, std::string_view password)
    : name_(std::move(name)) {
    std::uint64_t size = file.size();
    Bytes probe(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderProbeSize)));
    if (!probe.empty()) file.readAt(0, probe.data(), probe.size());
    header_ = readHeader(probe, size, name_);
    pager_ = std::make_unique<Pager>(file, name_, layoutFor(header_.version), size);
    checkPassword(header_, password, name_);
    // Undeclared page encoding or damage shows first on the catalog's definition page.
    PageRef catalogRef = pager_->page(kCatalogTdefPage);
    const Bytes& catalog = *catalogRef;
    const Offset signature = layout().tdef.signature;
    bool ok = isPageOfType(catalog, kPageTdef) &&
              (!signature || std::equal(kTdefSignature.begin(), kTdefSignature.end(),
                                        catalog.begin() + static_cast<std::ptrdiff_t>(*signature)));
    if (!ok)
        corrupt(platform::quoted(name_) + ": page 2 is not the catalog's table definition (the file is damaged or encoded)");
}

std::vector<std::string> Database::tableNames() {
    std::vector<std::string> names;
    for (auto& e : listTables(*pager_)) names.push_back(e.name);
    return names;
}

TableDef Database::table(std::string_view tableName) {
    auto entry = findTable(*pager_, tableName);
    if (!entry) fail("There is no table " + std::string(tableName) + " in " + platform::quoted(name_));
    return readTableDef(*pager_, entry->tdefPage, entry->name);
}

std::optional<FirstRow> Database::firstRow(const TableDef& table) {
    std::optional<FirstRow> first;
    try {
        scanRows(*pager_, table, [&](const RowLocation& loc, ByteSpan bytes) {
            std::string where = "row " + std::to_string(loc.dataSlot) + " of table " + table.name + " on " +
                                pager_->where(loc.dataPage);
            RowImage image = decodeRow(layout(), bytes, table.hasVarColumns(), where);
            // Every row carries at least one column and never more than its table ever had.
            if (image.ncols == 0 || image.ncols > table.maxCols)
                corrupt(where + ": the row carries " + std::to_string(image.ncols) + " columns, its table at most " +
                        std::to_string(table.maxCols));
            first = FirstRow{loc, Bytes(bytes.begin(), bytes.end()), std::move(image)};
            return false;
        });
    } catch (const FormatError& e) {
        // A row page that does not decode (one whose write was cut off, say) makes the file damaged.
        const std::string detail = e.what();
        if (detail.find(" is truncated or damaged: ") != std::string::npos || detail.find(" is damaged: ") != std::string::npos)
            throw;
        corrupt(platform::quoted(name_) + " is damaged: " + detail);
    }
    return first;
}

std::optional<std::string> Database::value(const TableDef& table, const FirstRow& row, const Column& column) {
    return displayValue(*pager_, header_.codePage, column, row.image,
                        "table " + table.name + " on " + pager_->where(row.location.dataPage));
}

FirstRow Database::update(const TableDef& table, const FirstRow& row, const std::vector<Change>& changes) {
    const Layout& L = layout();
    const std::uint32_t pageNo = row.location.dataPage;
    const std::string pageWhere = pager_->where(pageNo);

    RowImage image = row.image;
    std::vector<std::pair<const Column*, std::optional<Bytes>>> planned;
    for (const Change& change : changes) {
        const Column* c = table.find(change.column);
        if (!c) fail("There is no column " + change.column + " in table " + table.name + " of " + platform::quoted(name_));
        auto bytes = prepare(L, header_.codePage, table, *c, image, change);
        auto same = std::find_if(planned.begin(), planned.end(), [&](auto& p) { return p.first == c; });
        if (same != planned.end())
            same->second = std::move(bytes);  // the last value given for a column wins
        else
            planned.emplace_back(c, std::move(bytes));
    }
    for (auto& [c, bytes] : planned) {
        if (c->number >= image.ncols || c->varIndex >= image.var.size()) {
            const std::size_t oldFixed = image.fixed.size();
            image.widen(table.maxCols, table.numVarCols, std::max(table.fixedLength(), oldFixed));
            // Fixed values that lay past the old fixed area were NULL; zero bytes must not revive them.
            for (const Column& f : table.columns)
                if (f.fixed() && !f.is(ColumnType::Boolean) && f.fixedOffset + f.length > oldFixed && image.present(f.number))
                    image.setPresent(f.number, false);
        }
        image.var[c->varIndex] = bytes.value_or(Bytes{});
        image.setPresent(c->number, bytes.has_value());
    }
    // "Record too large: with the new value(s) of column(s) ..., the row of table ..."
    auto tooLarge = [&] {
        std::string s = planned.size() == 1 ? "Record too large: with the new value of column "
                                            : "Record too large: with the new values of columns ";
        for (std::size_t i = 0; i < planned.size(); ++i) s += (i ? ", " : "") + planned[i].first->name;
        return s + ", the row of table " + table.name;
    };
    Bytes newRow = encodeRow(L, image);
    if (newRow.size() > L.row.maxSize)
        fail(tooLarge() + " on " + pageWhere + " would be " + std::to_string(newRow.size()) + " bytes, more than " +
             std::to_string(L.row.maxSize));

    PageRef pageRef = pager_->page(pageNo);
    const Bytes& page = *pageRef;
    DataPage parsed = parseDataPage(L, page, pageNo, pageWhere);
    if (row.location.dataSlot >= parsed.slots.size() ||
        !std::equal(row.bytes.begin(), row.bytes.end(), slotBytes(page, parsed.slots[row.location.dataSlot]).begin(),
                    slotBytes(page, parsed.slots[row.location.dataSlot]).end()))
        fail("The row of table " + table.name + " on " + pageWhere + " changed since it was read");
    Bytes image2 = rebuildDataPage(L, page, parsed, row.location.dataSlot, newRow);
    if (image2.empty())
        fail(tooLarge() + " no longer fits " + pageWhere);

    // Decode what we are about to write, so a fault in our own encoding never reaches the file.
    auto confirm = [&](const Bytes& pageImage, const char* stage) {
        DataPage p = parseDataPage(L, pageImage, pageNo, pageWhere);
        ByteSpan stored = slotBytes(pageImage, p.slots.at(row.location.dataSlot));
        RowImage back = decodeRow(L, stored, table.hasVarColumns(), pageWhere);
        for (auto& [c, bytes] : planned) {
            auto got = columnBytes(back, *c);
            bool same = bytes ? (got && std::equal(got->begin(), got->end(), bytes->begin(), bytes->end())) : !got;
            if (!same) fail(std::string("Update of table ") + table.name + " on " + pageWhere + " failed: " + stage);
        }
        return FirstRow{row.location, Bytes(stored.begin(), stored.end()), std::move(back)};
    };
    FirstRow updated = confirm(image2, "the new row does not decode to the new values; nothing was written");
    commitPage(*pager_, pageNo, image2, "the row of table " + table.name);
    return updated;
}

}  // namespace jet
