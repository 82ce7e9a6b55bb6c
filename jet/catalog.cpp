#include "jet/catalog.h"

#include "jet/row.h"
#include "jet/scan.h"
#include "jet/text.h"
#include "jet/values.h"

namespace jet {

namespace {

// Only Type's low seven bits name the kind of object (format notes §3).
constexpr std::int64_t kObjectTypeMask = 0x7F;

struct CatalogRow {
    std::string name;
    std::int64_t id = 0, parentId = -1, type = -1;
};

std::int64_t number(Pager& pager, const Column* c, const RowImage& row, const std::string& where) {
    if (!c) return -1;
    // The engine's own columns are whole numbers: read as such, not through their text.
    if (holdsIntegers(*c)) return integerValue(pager.layout(), *c, row, where).value_or(-1);
    auto v = displayValue(pager, 0, *c, row, where);
    if (!v) return -1;
    try {
        return std::stoll(*v);
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

std::vector<CatalogEntry> listTables(Pager& pager, std::optional<StrayPage>* stray) {
    TableDef catalog = readTableDef(pager, kCatalogTdefPage, "MSysObjects");
    const Column* id = catalog.find("Id");
    const Column* parent = catalog.find("ParentId");
    const Column* name = catalog.find("Name");
    const Column* type = catalog.find("Type");
    if (!id || !name || !type || name->fixed())
        corrupt(platform::quoted(pager.name()) + ": the catalog lacks its Id, Name or Type column");
    std::vector<CatalogRow> rows;
    const bool hasVar = catalog.hasVarColumns();
    // Named once per page: the catalog's rows are many, and the name is needed only for a fault.
    std::optional<std::uint32_t> wherePage;
    std::string where;
    const auto strayPage = scanRows(pager, catalog, [&](const RowLocation& loc, ByteSpan bytes) {
        if (wherePage != loc.dataPage) {
            wherePage = loc.dataPage;
            where = "catalog row on " + pager.where(loc.dataPage);
        }
        RowImage row = decodeRow(pager.layout(), bytes, hasVar, where);
        CatalogRow r;
        r.name = displayValue(pager, 0, *name, row, where).value_or("");
        r.id = number(pager, id, row, where);
        r.parentId = number(pager, parent, row, where);
        r.type = number(pager, type, row, where);
        rows.push_back(std::move(r));
        return true;
    });
    if (stray) *stray = strayPage;
    std::optional<std::int64_t> tablesId;
    for (const auto& r : rows)
        if ((r.type & kObjectTypeMask) == kObjectContainer && r.name == "Tables") tablesId = r.id;
    std::vector<CatalogEntry> out;
    for (const auto& r : rows) {
        if ((r.type & kObjectTypeMask) != kObjectTable) continue;
        if (parent && tablesId && r.parentId != *tablesId) continue;
        out.push_back({r.name, static_cast<std::uint32_t>(r.id) & kPageNumberMask});
    }
    return out;
}

Catalog readCatalog(Pager& pager) {
    Catalog c;
    c.tables = listTables(pager, &c.stray);
    return c;
}

std::optional<CatalogEntry> findTable(const Catalog& catalog, std::string_view name, const std::string& fileName) {
    for (const auto& e : catalog.tables)
        if (namesEqual(e.name, name)) return e;
    if (catalog.stray)
        corrupt(platform::quoted(fileName) + " is damaged: there is no table " + std::string(name) +
                " in its catalog, whose page map names " + strayDescription(*catalog.stray) +
                ": the table may have been listed there");
    return std::nullopt;
}

}  // namespace jet
