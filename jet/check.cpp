#include "jet/check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "jet/catalog.h"
#include "jet/data_page.h"
#include "jet/header.h"
#include "jet/page.h"
#include "jet/pager.h"
#include "jet/row.h"
#include "jet/scan.h"
#include "jet/tdef.h"
#include "jet/usage_map.h"
#include "jet/values.h"

namespace jet {

namespace {

constexpr RowPointer kGlobalMap{1, 0};

std::string hexByte(unsigned b) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02x", b & 0xFFu);
    return s;
}


// Ends the check once the report holds kMaxCheckProblems problems.
struct TooManyProblems {};

class Checker {
public:
    Checker(platform::RandomAccessFile& file, const std::string& name) : file_(file), name_(name) {}

    CheckReport run(std::string_view password, PasswordOrigin origin) {
        try {
            if (open(password, origin)) {
                globalMap();
                tables();
                survey();
                for (const TableDef& t : tables_) rows(t);
                if (catalogFailure_ && std::none_of(report_.problems.begin(), report_.problems.end(),
                                                    [](const CheckProblem& p) { return p.table == "MSysObjects"; }))
                    problem(std::nullopt, "MSysObjects", "the catalog cannot be read: " + *catalogFailure_);
                unmapped();
            }
        } catch (const TooManyProblems&) {
            report_.complete = false;
        } catch (const PasswordError&) {
            throw;
        } catch (const UnsupportedFileError&) {
            throw;
        } catch (const platform::Error& e) {
            // A page the system cannot read: what lies beyond it stays unchecked.
            report_.problems.push_back({std::nullopt, "", std::string(e.what()) + "; the check stopped there"});
            report_.complete = false;
        }
        report_.tables = tables_.size();
        return std::move(report_);
    }

private:
    // --- reporting ---------------------------------------------------------------------------

    void problem(std::optional<std::uint32_t> page, const std::string& table, const std::string& what) {
        if (report_.problems.size() >= kMaxCheckProblems) throw TooManyProblems{};
        report_.problems.push_back({page, table, what});
    }

    // An engine message without the file's name, which every line would repeat: as the subject it
    // starts with, and where it follows a page or table. A system's message keeps it ("Cannot read "...": ...").
    std::string tidy(std::string message) const {
        const std::string file = platform::quoted(name_);
        for (const std::string& start : {file + " is truncated or damaged: ", file + " is damaged: ", file + ": "}) {
            if (message.rfind(start, 0) == 0) {
                message.erase(0, start.size());
                break;
            }
        }
        for (const std::string& part : {" of " + file, " in " + file})
            for (std::size_t at; (at = message.find(part)) != std::string::npos;) message.erase(at, part.size());
        return message;
    }

    // `message` without `prefix`, which the line's page and table say already.
    static std::string without(const std::string& prefix, std::string message) {
        if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
        return message;
    }

    // --- the header, the password and the pages every file has -------------------------------

    bool open(std::string_view password, PasswordOrigin origin) {
        const std::uint64_t size = file_.size();
        Bytes probe(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderProbeSize)));
        Header header;
        try {
            if (!probe.empty()) file_.readAt(0, probe.data(), probe.size());
            header = readHeader(probe, size, name_);
        } catch (const UnsupportedFileError&) {
            throw;
        } catch (const platform::Error& e) {
            problem(std::nullopt, "", e.what());  // the message names the file, and nothing more can be read
            return false;
        }
        codePage_ = header.codePage;
        pager_ = std::make_unique<Pager>(file_, name_, layoutFor(header.version), size);
        report_.pages = pager_->pageCount();
        // Pages that are plain under a header that says they are encoded: the header is damaged, and
        // the pages are read as they are.
        try {
            checkPageEncoding(header, *pager_->page(kCatalogTdefPage), name_);
        } catch (const FormatError& e) {
            problem(0, "", tidy(e.what()));
            if (!isCatalogDefinition(pager_->layout(), *pager_->page(kCatalogTdefPage))) return false;
        }
        // A password that does not fit only because the header is damaged: the rest is checked all the
        // same, since the password protects nothing of what is read.
        try {
            checkPassword(header, password, name_, origin);
        } catch (const PasswordError& e) {
            if (!e.likelyDamaged()) throw;
            problem(0, "", without("Not a valid password for " + platform::quoted(name_) + ": ", e.what()));
        }
        return true;
    }

    void globalMap() {
        try {
            PageRef page = pager_->pageOfType(kGlobalMap.page, kPageData, "the global usage map");
            if (View(*page, "page").u32(kDataPageTdef) != kGlobalMapOwner)
                problem(kGlobalMap.page, "", "the page of the global usage map is not marked as such (its owner field is not 1)");
            const std::uint32_t count = pager_->pageCount();
            // Pages past the end of the file are free in every Access-made file; they are not ours to check.
            forEachClaimedPage(*pager_, kGlobalMap, "the global usage map", [&](std::uint64_t p) {
                if (p >= count) return false;
                free_.insert(static_cast<std::uint32_t>(p));
                return true;
            });
        } catch (const platform::Error& e) {
            problem(kGlobalMap.page, "", tidy(e.what()));
            return;
        }
        for (std::uint32_t p : {0u, kGlobalMap.page, kCatalogTdefPage})
            if (free_.count(p)) problem(p, "", "the global usage map marks this page free, but every database uses it");
    }

    // --- table definitions ---------------------------------------------------------------------

    // Reads a definition; nullopt (and a problem) when it cannot be read.
    std::optional<TableDef> definition(const std::string& name, std::uint32_t page) {
        try {
            TableDef t = readTableDef(*pager_, page, name);
            std::set<std::uint16_t> numbers, slots;
            for (const Column& c : t.columns) {
                if (!numbers.insert(c.number).second)
                    problem(page, name, "column " + c.name + " has the number " + std::to_string(c.number) + " of another column");
                if (!c.fixed() && !slots.insert(c.varIndex).second)
                    problem(page, name, "column " + c.name + " has the variable slot " + std::to_string(c.varIndex) +
                                            " of another column");
            }
            for (std::uint32_t p : t.definitionPages) {
                claim(p, name, "the definition of table " + name);
                if (free_.count(p)) problem(p, name, "part of the table's definition, but the global usage map marks it free");
            }
            return t;
        } catch (const platform::Error& e) {
            problem(page, name, without("table " + name + " (definition on page " + std::to_string(page) + "): ", tidy(e.what())));
            return std::nullopt;
        }
    }

    void tables() {
        PageRef catalogPage = pager_->page(kCatalogTdefPage);
        const Offset signature = pager_->layout().tdef.signature;
        if (!isPageOfType(*catalogPage, kPageTdef) ||
            (signature && !std::equal(kTdefSignature.begin(), kTdefSignature.end(),
                                      catalogPage->begin() + static_cast<std::ptrdiff_t>(*signature)))) {
            problem(kCatalogTdefPage, "MSysObjects", "not the catalog's table definition (the file is damaged or encoded)");
            return;
        }
        auto catalog = definition("MSysObjects", kCatalogTdefPage);
        if (!catalog) return;
        tables_.push_back(std::move(*catalog));
        tableAt_[kCatalogTdefPage] = "MSysObjects";
        std::vector<CatalogEntry> entries;
        try {
            entries = listTables(*pager_);
        } catch (const platform::Error& e) {
            catalogFailure_ = tidy(e.what());  // reported with the catalog's rows, unless they show why
            return;
        }
        std::map<std::uint32_t, std::string> seen;
        for (const CatalogEntry& entry : entries) {
            if (entry.tdefPage == kCatalogTdefPage) continue;
            if (auto [it, added] = seen.emplace(entry.tdefPage, entry.name); !added) {
                problem(entry.tdefPage, entry.name, "the catalog gives this definition to table " + it->second + " too");
                continue;
            }
            if (entry.tdefPage >= pager_->pageCount()) {
                problem(std::nullopt, entry.name, "the catalog places its definition on page " + std::to_string(entry.tdefPage) +
                                                      ", " + pager_->beyondTheEnd());
                continue;
            }
            if (auto t = definition(entry.name, entry.tdefPage)) {
                tableAt_[entry.tdefPage] = entry.name;
                tables_.push_back(std::move(*t));
            }
        }
    }

    void claim(std::uint32_t page, const std::string& table, const std::string& role) {
        auto [it, added] = claims_.emplace(page, role);
        if (!added && it->second != role) problem(page, table, "used as " + it->second + " and as " + role);
    }

    // --- every page ----------------------------------------------------------------------------

    // The page's row table, parsed once; null (and a problem) when it does not hold together.
    const DataPage* dataPage(std::uint32_t number, const std::string& table) {
        if (auto it = dataPages_.find(number); it != dataPages_.end()) return it->second ? &*it->second : nullptr;
        std::optional<DataPage>& slot = dataPages_[number];
        try {
            const Layout& L = pager_->layout();
            PageRef page = pager_->page(number);
            DataPage d = parseDataPage(L, *page, number, "its row table");
            // Rows lie packed from the page's end; what lies between them and the row table is free.
            const std::size_t lowest = d.slots.empty() ? page->size() : d.slots.back().start;
            const std::size_t left = lowest - (L.data.rowTable + 2 * d.slots.size());
            if (d.freeSpace != left)
                problem(number, table, "it records " + std::to_string(d.freeSpace) + " bytes of free space, its rows leave " +
                                           std::to_string(left));
            slot = std::move(d);
        } catch (const platform::Error& e) {
            problem(number, table, tidy(e.what()));
        }
        return slot ? &*slot : nullptr;
    }

    // Every page in use has a known type; every data page's row table holds together and names an owner.
    void survey() {
        for (std::uint32_t p = 1; p < pager_->pageCount(); ++p) {
            if (free_.count(p)) continue;  // what a free page holds is nobody's
            PageRef page;
            try {
                page = pager_->page(p);
            } catch (const platform::Error& e) {
                problem(p, "", tidy(e.what()));
                continue;
            }
            const std::uint8_t type = (*page)[kPageType];
            switch (type) {
                case kPageHeader: continue;  // never written
                case kPageData:
                case kPageTdef:
                case kPageIndexNode:
                case kPageIndexLeaf:
                case kPageUsageBitmap:
                case kPageUnknown8:
                case kPageUnknown9:
                    if ((*page)[kPageMark] != kPageMarkValue)
                        problem(p, "", "page type " + hexByte(type) + " is not followed by " + hexByte(kPageMarkValue));
                    break;
                default: problem(p, "", "unknown page type " + hexByte(type)); continue;
            }
            if (type != kPageData) continue;
            const std::uint32_t owner = View(*page, "page").u32(kDataPageTdef);
            const auto table = tableAt_.find(owner);
            dataPage(p, table == tableAt_.end() ? "" : table->second);
            if (owner == kLvalPageOwner || owner == kUsageMapsOwner || (owner == kGlobalMapOwner && p == kGlobalMap.page))
                continue;
            if (table != tableAt_.end())
                pagesOwnedBy_[owner].insert(p);
            else if (owner >= pager_->pageCount() || (*pager_->page(owner))[kPageType] != kPageTdef)
                problem(p, "", "a data page of the table defined on page " + std::to_string(owner) +
                                   ", which holds no table definition");
        }
    }

    // --- rows ------------------------------------------------------------------------------------

    // The pages a map of the table names, with a problem for each it names wrongly; nullopt when
    // the map cannot be read. Pages of its page map (`owned`) are claimed as the table's.
    std::optional<std::set<std::uint32_t>> mappedPages(const TableDef& t, RowPointer map, const std::string& which,
                                                       bool owned) {
        std::set<std::uint32_t> pages;
        std::optional<std::uint64_t> beyond;
        try {
            (void)rowAtPointer(*pager_, map, which);
            if (free_.count(map.page)) problem(map.page, t.name, "holds " + which + ", but the global usage map marks it free");
            const std::uint32_t count = pager_->pageCount();
            forEachClaimedPage(*pager_, map, which, [&](std::uint64_t p) {
                if (p >= count) {
                    beyond = p;
                    return false;
                }
                pages.insert(static_cast<std::uint32_t>(p));
                return true;
            });
        } catch (const platform::Error& e) {
            problem(map.page, t.name, tidy(e.what()));
            return std::nullopt;
        }
        if (beyond)
            problem(std::nullopt, t.name, which + " names page " + std::to_string(*beyond) + ", " + pager_->beyondTheEnd());
        for (std::uint32_t p : pages) {
            PageRef page = pager_->page(p);
            if (!isPageOfType(*page, kPageData) || View(*page, "page").u32(kDataPageTdef) != t.page) {
                problem(p, t.name, which + " names this page, which is not one of the table's data pages");
                continue;
            }
            if (!owned) continue;
            claim(p, t.name, "a data page of table " + t.name);
            if (free_.count(p)) problem(p, t.name, "a data page of the table, but the global usage map marks it free");
        }
        return pages;
    }

    void rows(const TableDef& t) {
        const auto owned = mappedPages(t, t.ownedMap, "its page map", true);
        ownedBy_[t.page] = owned;
        if (!owned) return;
        if (const auto free = mappedPages(t, t.freeMap, "its free-space map", false))
            for (std::uint32_t p : *free)
                if (!owned->count(p)) problem(p, t.name, "its free-space map names this page, which its page map does not");
        for (std::uint32_t p : *owned) {
            PageRef page = pager_->page(p);
            if (!isPageOfType(*page, kPageData) || View(*page, "page").u32(kDataPageTdef) != t.page) continue;
            const DataPage* d = dataPage(p, t.name);
            if (!d) continue;
            for (std::size_t s = 0; s < d->slots.size(); ++s) {
                if (d->slots[s].notARow()) continue;
                LiveRow live;
                try {
                    live = resolveRow(*pager_, t, page, *d, s);
                } catch (const platform::Error& e) {
                    problem(p, t.name, "row " + std::to_string(s) + ": " + without("table " + t.name + ": ", tidy(e.what())));
                    continue;
                }
                try {
                    row(t, live);
                } catch (const platform::Error& e) {
                    problem(p, t.name, tidy(e.what()));  // names the row
                }
            }
        }
    }

    void row(const TableDef& t, const LiveRow& live) {
        const Layout& L = pager_->layout();
        const RowLocation& at = live.location;
        const std::uint32_t page = at.headerPage;
        std::string where = "row " + std::to_string(at.headerSlot);
        if (at.dataPage != at.headerPage || at.dataSlot != at.headerSlot) {
            where += " (its data on " + rowName({at.dataPage, static_cast<std::uint8_t>(at.dataSlot)}) + ")";
            // The data of a relocated row is the table's, and flagged so that no scan reads it twice.
            const Bytes& target = *live.page;
            if (View(target, "page").u32(kDataPageTdef) != t.page)
                problem(page, t.name, where + ": its data lies on a page that is not the table's");
            const DataPage* d = dataPage(at.dataPage, t.name);
            if (d && !d->slots.at(at.dataSlot).notARow())
                problem(page, t.name, where + ": its data is not flagged as a relocated row's, so scans read it twice");
        }
        ++report_.rows;
        const RowImage image = decodeRow(L, live.bytes, t.hasVarColumns(), where);
        if (image.ncols == 0 || image.ncols > t.maxCols) {
            problem(page, t.name, where + ": the row carries " + std::to_string(image.ncols) + " columns, its table at most " +
                                      std::to_string(t.maxCols));
            return;
        }
        for (const Column& c : t.columns) {
            // Made only for a problem: a file holds many values, and most are sound.
            auto column = [&] { return where + ", column " + c.name; };
            // A value the null mask says is present has its bytes in the row.
            if (c.number < image.ncols && image.present(c.number) && !c.is(ColumnType::Boolean) &&
                !columnBytes(image, c))
                problem(page, t.name, column() + ": present in the null mask, but the row holds no bytes for it");
            try {
                checkValue(*pager_, codePage_, c, image, where);
                if (c.is(ColumnType::Memo) || c.is(ColumnType::Ole)) longValue(t, c, at, image);
            } catch (const platform::Error& e) {
                // Every message names the row; most name the column as well.
                const std::string message = tidy(e.what());
                problem(page, t.name, message.find(where) != std::string::npos ? message : column() + ": " + message);
            }
        }
    }

    // The rows of a value stored outside its row: exactly the value's, live, on pages in use, and no
    // other value's.
    void longValue(const TableDef& t, const Column& c, const RowLocation& at, const RowImage& image) {
        const auto bytes = columnBytes(image, c);
        if (!bytes || bytes->empty() || memoIsInline(*bytes)) return;
        const std::string holder = "column " + c.name + " of table " + t.name + " (" +
                                   rowName({at.headerPage, static_cast<std::uint8_t>(at.headerSlot)}) + ")";
        const std::vector<RowPointer> chain = longValueRows(*pager_, *bytes, "row " + std::to_string(at.headerSlot) + ", column " + c.name);
        ++report_.longValues;
        for (RowPointer r : chain) {
            if (auto [it, added] = longValueRows_.emplace(r, holder); !added)
                problem(at.headerPage, t.name, "row " + std::to_string(at.headerSlot) + ", column " + c.name +
                                                   ": its long value shares " + rowName(r) + " with " + it->second);
            if (free_.count(r.page))
                problem(r.page, t.name, "holds the long value of " + holder + ", but the global usage map marks it free");
        }
    }

    // Data pages of a table that its page map leaves out: no reader sees their rows.
    void unmapped() {
        for (const auto& [owner, pages] : pagesOwnedBy_) {
            const auto& owned = ownedBy_[owner];
            if (!owned) continue;
            for (std::uint32_t p : pages)
                if (!owned->count(p))
                    problem(p, tableAt_[owner], "a data page of the table that its page map does not name: no reader sees its rows");
        }
    }

    platform::RandomAccessFile& file_;
    const std::string& name_;
    std::uint16_t codePage_ = 0;
    std::unique_ptr<Pager> pager_;
    CheckReport report_;
    std::set<std::uint32_t> free_;                   // pages the global usage map marks free
    std::vector<TableDef> tables_;                   // the catalog first
    std::map<std::uint32_t, std::string> tableAt_;  // definition page -> table name
    std::optional<std::string> catalogFailure_;
    std::map<std::uint32_t, std::string> claims_;  // page -> what uses it
    std::map<std::uint32_t, std::optional<DataPage>> dataPages_;
    std::map<std::uint32_t, std::set<std::uint32_t>> pagesOwnedBy_;  // definition page -> data pages naming it
    std::map<std::uint32_t, std::optional<std::set<std::uint32_t>>> ownedBy_;  // definition page -> its page map
    std::map<RowPointer, std::string> longValueRows_;  // long-value row -> the value holding it
};

}  // namespace

CheckReport checkDatabase(platform::RandomAccessFile& file, const std::string& name, std::string_view password,
                          PasswordOrigin origin) {
    return Checker(file, name).run(password, origin);
}

std::string damageReport(const std::string& message, const std::string& path) {
    const std::string advice = checkAdvice(path);
    if (message.find(advice) != std::string::npos) return message;
    const std::string file = platform::quoted(path);
    std::string m = message;
    if (m.find(file + " is damaged") == std::string::npos && m.find(file + " is truncated or damaged") == std::string::npos) {
        if (m.rfind(file + ": ", 0) == 0) m.erase(0, file.size() + 2);
        m = file + " is damaged: " + m;
    }
    return m + ". " + advice;
}

std::string describe(const CheckProblem& p) {
    std::string where;
    if (p.page) where = "page " + std::to_string(*p.page);
    if (!p.table.empty()) where += (where.empty() ? "table " : ", table ") + p.table;
    return where.empty() ? p.what : where + ": " + p.what;
}

}  // namespace jet
