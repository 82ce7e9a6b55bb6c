#include "jet/database.h"

#include <algorithm>
#include <functional>
#include <map>

#include "jet/catalog.h"
#include "jet/check.h"
#include "jet/commit.h"
#include "jet/convert.h"
#include "jet/data_page.h"
#include "jet/long_value_owners.h"
#include "jet/page.h"
#include "jet/text.h"
#include "jet/values.h"

namespace jet {

namespace {

std::string columnWhere(const TableDef& t, const Column& c) { return "column " + c.name + " of table " + t.name; }

// The row holds the value already: NULL where it is NULL, the same bytes where it has a value.
bool holdsAlready(const RowImage& row, const Column& c, const StoredValue& value) {
    if (c.is(ColumnType::Boolean)) return row.present(c.number) == value.present;
    const auto old = columnBytes(row, c);
    if (!value.present) return !old;
    return old && std::equal(old->begin(), old->end(), value.bytes.begin(), value.bytes.end());
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
    return s;
}

}  // namespace

template <class Read>
auto Database::reading(Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const FormatError& e) {
        throw FormatError(damageReport(e.what(), name_));
    } catch (const PasswordError& e) {
        if (!e.likelyDamaged()) throw;
        throw PasswordError(std::string(e.what()) + ". " + checkAdvice(name_), true);
    }
}

Database::Database(platform::RandomAccessFile& file, std::string name, std::string_view password, Journal* journal,
                   PasswordOrigin origin)
    : name_(std::move(name)) {
    reading([&] {
        std::uint64_t size = file.size();
        Bytes probe(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderProbeSize)));
        if (!probe.empty()) file.readAt(0, probe.data(), probe.size());
        header_ = readHeader(probe, size, name_);
        pager_ = std::make_unique<Pager>(file, name_, layoutFor(header_.version), size, journal);
        // Undeclared page encoding or damage shows first on the catalog's definition page.
        PageRef catalog = pager_->page(kCatalogTdefPage);
        checkPageEncoding(header_, *catalog, name_);
        checkPassword(header_, password, name_, origin);
        if (!isCatalogDefinition(layout(), *catalog))
            corrupt(platform::quoted(name_) + ": page 2 is not the catalog's table definition (the file is damaged or encoded)");
    });
}

const Catalog& Database::catalog() {
    // Read once: no commit of ours writes the catalog's pages.
    if (!catalog_) catalog_ = readCatalog(*pager_);
    return *catalog_;
}

std::vector<std::string> Database::tableNames() {
    return reading([&] {
        std::vector<std::string> names;
        for (auto& e : catalog().tables) names.push_back(e.name);
        return names;
    });
}

TableDef Database::table(std::string_view tableName) {
    return reading([&] {
        auto entry = findTable(catalog(), tableName, name_);
        if (!entry) fail("There is no table " + std::string(tableName) + " in " + platform::quoted(name_));
        return readTableDef(*pager_, entry->tdefPage, entry->name);
    });
}

std::optional<FirstRow> Database::firstRow(const TableDef& table) {
    return reading([&] {
        std::optional<FirstRow> first;
        const auto stray = scanRows(*pager_, table, [&](const RowLocation& loc, ByteSpan bytes) {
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
        // A page the map names that is no data page of the table was met before any row: the first
        // row may have been there, and any row found after it would be the wrong one.
        if (stray)
            corrupt(platform::quoted(name_) + " is damaged: the page map of table " + table.name + " names " +
                    strayDescription(*stray) + (first ? ", before the row found" : ", and no row was found"));
        return first;
    });
}

std::optional<std::string> Database::value(const TableDef& table, const FirstRow& row, const Column& column) {
    return reading([&] {
        return displayValue(*pager_, header_.codePage, column, row.image,
                            "table " + table.name + " on " + pager_->where(row.location.dataPage));
    });
}

// A change checked and converted, ready to be placed in the row.
struct Database::Planned {
    const Column* column = nullptr;
    StoredValue value;
    std::vector<RowPointer> release;  // long-value rows the old value held, freed once the row no longer points there
    std::optional<std::string> text;  // as given
};

Database::Planned Database::prepare(const TableDef& t, const Column& c, const FirstRow& row, const Change& change) {
    const Layout& L = layout();
    const std::string typed =
        "column " + c.name + " (" + typeName(L, c) + ") of table " + t.name + " in " + platform::quoted(name_);
    if (c.autoNumber())
        fail("Cannot set " + typed + ": the database engine assigns its values");
    if (!convertible(L, c))
        fail("Cannot set " + typed + ": text can be stored only in Text, Memo, Yes/No, number and Date/Time columns");
    const auto indexes = t.indexesOf(c.number);
    if (!indexes.empty())
        fail("Cannot set " + typed + ": the column is part of " + (indexes.size() == 1 ? "index " : "indexes ") +
             joined(indexes) + ", which would be left out of date");

    Planned p;
    p.column = &c;
    if (c.is(ColumnType::Memo)) {
        auto old = columnBytes(row.image, c);
        if (old && !old->empty()) p.release = longValueRows(*pager_, *old, columnWhere(t, c));
        // A row another value reaches too is not provably this value's: freeing it would cut that value short.
        if (!p.release.empty())
            if (auto other = otherValueHolding(*pager_, p.release, t.page, row.location, c.number))
                corrupt(platform::quoted(name_) + " is damaged: the long value of " + columnWhere(t, c) + " shares " + *other);
    }
    if (!change.value) {
        if (c.is(ColumnType::Boolean)) fail("Cannot set " + typed + " to NULL: a Yes/No column holds Yes or No");
        p.value = {false, Bytes(c.fixed() ? c.length : 0, 0)};  // NULL fixed values keep zero bytes, as Access writes them
        return p;
    }
    p.value = convertText(L, header_.codePage, c, *change.value,
                          c.is(ColumnType::Text) || c.is(ColumnType::Memo) ? columnWhere(t, c) + " in " + platform::quoted(name_) : typed);
    return p;
}

FirstRow Database::update(const TableDef& table, const FirstRow& row, const std::vector<Change>& changes) {
    return reading([&] { return updateRow(table, row, changes); });
}

FirstRow Database::updateRow(const TableDef& table, const FirstRow& row, const std::vector<Change>& changes) {
    leftUndone_.reset();
    heldAlready_.clear();
    const Layout& L = layout();
    const std::uint32_t pageNo = row.location.dataPage;
    const std::string pageWhere = pager_->where(pageNo);

    // Every change is checked and converted before anything is placed: one refusal and nothing is written.
    std::vector<Planned> planned;
    for (const Change& change : changes) {
        const Column* c = table.find(change.column);
        if (!c) fail("There is no column " + change.column + " in table " + table.name + " of " + platform::quoted(name_));
        Planned p = prepare(table, *c, row, change);
        p.text = change.value;
        auto same = std::find_if(planned.begin(), planned.end(), [&](auto& q) { return q.column == c; });
        if (same != planned.end())
            *same = std::move(p);  // the last value given for a column wins
        else
            planned.push_back(std::move(p));
    }
    // A value the row holds already changes nothing: it neither widens the row nor rewrites its page.
    std::erase_if(planned, [&](const Planned& p) {
        if (!holdsAlready(row.image, *p.column, p.value)) return false;
        heldAlready_.push_back(p.column->name);
        return true;
    });
    if (planned.empty()) return row;

    RowImage image = row.image;
    for (const Planned& p : planned) {
        const Column& c = *p.column;
        const bool fixedValue = c.fixed() && !c.is(ColumnType::Boolean);
        if (c.number >= image.ncols || (!c.fixed() && c.varIndex >= image.var.size()) ||
            (fixedValue && c.fixedOffset + c.length > image.fixed.size())) {
            const std::size_t oldFixed = image.fixed.size();
            image.widen(table.maxCols, table.numVarCols, std::max(table.fixedLength(), oldFixed));
            // Fixed values that lay past the old fixed area were NULL; zero bytes must not revive them.
            for (const Column& f : table.columns)
                if (f.fixed() && !f.is(ColumnType::Boolean) && f.fixedOffset + f.length > oldFixed && image.present(f.number))
                    image.setPresent(f.number, false);
        }
        if (fixedValue) {
            if (p.value.bytes.size() != c.length) fail("Internal error: a value of the wrong size for " + columnWhere(table, c));
            std::copy(p.value.bytes.begin(), p.value.bytes.end(), image.fixed.begin() + c.fixedOffset);
        } else if (!c.fixed()) {
            image.var[c.varIndex] = p.value.bytes;
        }
        image.setPresent(c.number, p.value.present);
    }
    PageRef pageRef = pager_->page(pageNo);
    const Bytes& page = *pageRef;
    DataPage parsed = parseDataPage(L, page, pageNo, pageWhere);
    if (row.location.dataSlot >= parsed.slots.size() ||
        !std::equal(row.bytes.begin(), row.bytes.end(), slotBytes(page, parsed.slots[row.location.dataSlot]).begin(),
                    slotBytes(page, parsed.slots[row.location.dataSlot]).end()))
        fail("The row of table " + table.name + " on " + pageWhere + " changed since it was read");
    // The page with the row as `candidate` has it; empty when the row is larger than a row may be or
    // no longer fits the page beside its other rows.
    auto placed = [&](const RowImage& candidate) {
        Bytes encoded;
        try {
            encoded = encodeRow(L, candidate);
        } catch (const Error&) {
            return Bytes();  // beyond what the row format can lay out at all
        }
        if (encoded.size() > L.row.maxSize) return Bytes();
        return rebuildDataPage(L, page, parsed, row.location.dataSlot, encoded);
    };
    Bytes image2 = placed(image);
    if (image2.empty()) fail(tooLarge(table, image, planned, [&](const RowImage& r) { return !placed(r).empty(); }));
    // Decode what we are about to write, so a fault in our own encoding never reaches the file.
    auto confirm = [&](const Bytes& pageImage, const char* stage) {
        DataPage p = parseDataPage(L, pageImage, pageNo, pageWhere);
        ByteSpan stored = slotBytes(pageImage, p.slots.at(row.location.dataSlot));
        RowImage back = decodeRow(L, stored, table.hasVarColumns(), pageWhere);
        for (const Planned& q : planned) {
            const Column& c = *q.column;
            auto got = columnBytes(back, c);
            bool same = back.present(c.number) == q.value.present;
            if (same && q.value.present && !c.is(ColumnType::Boolean))
                same = got && std::equal(got->begin(), got->end(), q.value.bytes.begin(), q.value.bytes.end());
            if (!same) fail(std::string("Update of table ") + table.name + " on " + pageWhere + " failed: " + stage);
        }
        return FirstRow{row.location, Bytes(stored.begin(), stored.end()), std::move(back)};
    };
    FirstRow updated = confirm(image2, "the new row does not decode to the new values; nothing was written");
    commitPage(*pager_, pageNo, image2, "the row of table " + table.name);
    releaseLongValues(table, planned);
    return updated;
}

std::string Database::tooLarge(const TableDef& table, const RowImage& image, const std::vector<Planned>& planned,
                               const std::function<bool(const RowImage&)>& fits) {
    // For each new text, the most characters of it the row takes, the other new values as given; a
    // column the row has no room for even empty is named only when no other has room.
    std::string values;
    std::vector<std::string> rooms, none;
    for (const Planned& p : planned) {
        const Column& c = *p.column;
        values += std::string(values.empty() ? "" : ", ") + c.name;
        if (!p.text || !(c.is(ColumnType::Text) || c.is(ColumnType::Memo))) continue;
        std::vector<std::size_t> ends;  // where each character of the text ends, in bytes
        for (std::size_t i = 1; i <= p.text->size(); ++i)
            if (i == p.text->size() || (static_cast<unsigned char>((*p.text)[i]) & 0xC0) != 0x80) ends.push_back(i);
        values += " (" + std::to_string(ends.size()) + (ends.size() == 1 ? " character)" : " characters)");
        auto fitsWith = [&](std::size_t characters) {
            RowImage candidate = image;
            const std::string prefix = p.text->substr(0, characters ? ends[characters - 1] : 0);
            candidate.var[c.varIndex] = convertText(layout(), header_.codePage, c, prefix, columnWhere(table, c)).bytes;
            return fits(candidate);
        };
        std::size_t lo = 0, hi = ends.size();  // fitsWith(lo) unless lo is 0; hi does not fit
        if (!fitsWith(0)) {
            none.push_back("none in " + c.name + ", even empty");
            continue;
        }
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (fitsWith(mid) ? lo : hi) = mid;
        }
        rooms.push_back("at most " + std::to_string(lo) + (lo == 1 ? " character" : " characters") + " in " + c.name);
    }
    std::string room;
    for (const std::string& r : rooms.empty() ? none : rooms) room += (room.empty() ? "" : "; ") + r;
    return "Record too large: the row of table " + table.name + " in " + platform::quoted(name_) + " cannot hold the new " +
           (planned.size() == 1 ? "value of column " : "values of columns ") + values +
           (room.empty() ? std::string() : ": with the row's other values it has room for " + room) +
           ". Values are written only inside the row, never on long-value pages, and a row holds at most " +
           std::to_string(layout().row.maxSize) + " bytes";
}

void Database::releaseLongValues(const TableDef& table, const std::vector<Planned>& planned) {
    // Only now that the row no longer points at them: a crash before this leaves rows nothing points to,
    // which readers never reach and compacting drops, never a pointer to a freed row. For the same
    // reason a failure from here on is no failure of the edit: the record holds its new values.
    std::map<std::uint32_t, std::vector<std::size_t>> byPage;
    std::size_t total = 0;
    for (const Planned& p : planned)
        for (const RowPointer& r : p.release) {
            byPage[r.page].push_back(r.row);
            ++total;
        }
    const std::string record = "The record of table " + table.name + " in " + platform::quoted(name_) + " was changed";
    const std::string what = "the long-value page of table " + table.name;
    std::size_t notFreed = 0;
    std::string firstFailure;
    for (const auto& [pageNo, slots] : byPage) {
        try {
            PageRef ref = pager_->page(pageNo);
            DataPage parsed = parseDataPage(layout(), *ref, pageNo, pager_->where(pageNo));
            for (std::size_t slot : slots)
                if (slot >= parsed.slots.size() || parsed.slots[slot].raw & (kRowDeletedFlag | kRowOverflowFlag))
                    corrupt(pager_->where(pageNo) + " changed since its rows were read");
            commitPage(*pager_, pageNo, releaseRows(layout(), *ref, parsed, slots), what);
        } catch (const CommitError& e) {
            // A page that may be damaged holds other values' rows too: that needs attention.
            if (!e.restored()) throw CommitError(record + ", but freeing its old long-value rows failed: " + e.what(), false);
            notFreed += slots.size();
            if (firstFailure.empty()) firstFailure = e.what();
        } catch (const std::exception& e) {
            notFreed += slots.size();
            if (firstFailure.empty()) firstFailure = e.what();
        }
    }
    if (notFreed)
        leftUndone_ = record + "; " +
                      (notFreed == total ? std::string("its old long-value rows were")
                                         : std::to_string(notFreed) + " of its " + std::to_string(total) + " old long-value rows " +
                                               (notFreed == 1 ? "was" : "were")) +
                      " not freed (harmless: nothing points to them): " + firstFailure;
}

}  // namespace jet
