#include "jet/builder.h"

#include <cctype>
#include <chrono>
#include <cstring>

#include "jet/catalog.h"
#include "jet/convert.h"
#include "jet/data_page.h"
#include "jet/header.h"
#include "jet/row.h"
#include "jet/row_pointer.h"
#include "jet/tdef_writer.h"
#include "jet/text.h"
#include "jet/usage_map.h"
#include "jet/values.h"

namespace jet {

namespace {

// Page plan of a new file after the header, the global map and the catalog's definition (format notes §11).
constexpr std::uint32_t kMapsPage = 3;
constexpr std::uint32_t kCatalogDataPage = 4;
constexpr std::uint32_t kUserTdefPage = 5;
constexpr std::uint32_t kUserDataPage = 6;
constexpr std::uint32_t kLongValuePage = 7;  // only when a Memo column's first value is stored outside the row
constexpr std::size_t kInlineMapBytes = 64;

// Usage-map rows on kMapsPage, in this order.
constexpr RowPointer kCatalogOwned{kMapsPage, 0};
constexpr RowPointer kCatalogFree{kMapsPage, 1};
constexpr RowPointer kUserOwned{kMapsPage, 2};
constexpr RowPointer kUserFree{kMapsPage, 3};
constexpr RowPointer kEmptyMap{kMapsPage, 4};

// Catalog Ids and flags as Access numbers them (§3).
constexpr std::int32_t kRootId = 0x0F000000;
constexpr std::int32_t kTablesId = 0x0F000001;
constexpr std::int32_t kDatabasesId = 0x0F000002;
constexpr std::int32_t kRelationshipsId = 0x0F000003;
constexpr std::int32_t kMsysDbId = 0x10000000;
constexpr std::uint32_t kSystemObjectFlags = 0x80000000u;
constexpr std::int32_t kUserContainerIds = -2147483646;  // 0x80000002

double oleNow() {
    using namespace std::chrono;
    double unixDays = duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0;
    return unixDays + 25569.0;
}

NewTable catalogTable() {
    NewTable t;
    t.tableType = 'S';
    constexpr std::uint8_t kFlags = kColSystem | kColUpdatable;
    auto fixed = [](std::string n, ColumnType type) { return NewColumn{std::move(n), type, 0, kFlags | kColFixed, false}; };
    auto var = [](std::string n, ColumnType type, std::uint16_t size) { return NewColumn{std::move(n), type, size, kFlags, false}; };
    t.columns = {fixed("Id", ColumnType::Long),
                 fixed("ParentId", ColumnType::Long),
                 var("Name", ColumnType::Text, 255),
                 fixed("Type", ColumnType::Integer),
                 fixed("DateCreate", ColumnType::DateTime),
                 fixed("DateUpdate", ColumnType::DateTime),
                 var("Owner", ColumnType::Binary, 255),
                 fixed("Flags", ColumnType::Long),
                 var("Database", ColumnType::Memo, 0),
                 var("Connect", ColumnType::Memo, 0),
                 var("ForeignName", ColumnType::Text, 255),
                 var("RmtInfoShort", ColumnType::Binary, 255),
                 var("RmtInfoLong", ColumnType::Ole, 0),
                 var("Lv", ColumnType::Ole, 0),
                 var("LvProp", ColumnType::Ole, 0),
                 var("LvModule", ColumnType::Ole, 0),
                 var("LvExtra", ColumnType::Ole, 0)};
    t.ownedMap = kCatalogOwned;
    t.freeMap = kCatalogFree;
    t.longValueMap = kEmptyMap;
    return t;
}

struct CatalogObject {
    std::string name;
    std::int32_t id, parentId;
    std::int16_t type;
    std::uint32_t flags;
};

Bytes le(std::uint64_t v, std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

// A row of `t` from per-column bytes (nullopt = NULL).
Bytes buildRow(const Layout& L, const NewTable& t, const std::vector<std::optional<Bytes>>& values) {
    RowImage r;
    r.ncols = static_cast<std::uint16_t>(t.columns.size());
    r.nullMask.assign((r.ncols + 7u) / 8u, 0);
    r.fixed.assign(newTableFixedLength(L, t), 0);
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (!newColumnIsFixed(t.columns[i])) r.var.emplace_back();
    }
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        if (!values[i]) continue;
        r.setPresent(static_cast<std::uint16_t>(i), true);
        if (auto off = newColumnFixedOffset(L, t, i))
            std::copy(values[i]->begin(), values[i]->end(), r.fixed.begin() + static_cast<std::ptrdiff_t>(*off));
        else
            r.var[newColumnVarIndex(t, i)] = *values[i];
    }
    return encodeRow(L, r);
}

Bytes catalogRow(const Layout& L, const NewTable& t, const CatalogObject& o, double date) {
    std::uint64_t dateBits;
    std::memcpy(&dateBits, &date, sizeof dateBits);
    Bytes name = encodeStoredText(L, utf8ToUtf16(o.name, "Name " + o.name), false).value();
    std::vector<std::optional<Bytes>> v(t.columns.size());
    v[0] = le(static_cast<std::uint32_t>(o.id), 4);
    v[1] = le(static_cast<std::uint32_t>(o.parentId), 4);
    v[2] = name;
    v[3] = le(static_cast<std::uint16_t>(o.type), 2);
    v[4] = le(dateBits, 8);
    v[5] = le(dateBits, 8);
    v[7] = le(o.flags, 4);
    return buildRow(L, t, v);
}

// The column as the engine reads it back from the definition this builder writes.
Column asRead(const Layout& L, const NewColumn& n) {
    Column c;
    c.name = n.name;
    c.type = static_cast<std::uint8_t>(n.type);
    c.flags = n.flags;
    c.extFlags = n.compressible ? kColExtCompressedUnicode : 0;
    c.length = n.type == ColumnType::Text ? static_cast<std::uint16_t>(n.size * L.textBytesPerChar())
                                          : static_cast<std::uint16_t>(fixedSize(n.type));
    c.precision = n.precision;
    c.scale = n.scale;
    return c;
}

}  // namespace

SettingsColumn parseSettingsColumn(const std::string& definition) {
    const auto colon = definition.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == definition.size())
        fail("\"" + definition + "\" is not NAME:TYPE");
    SettingsColumn c;
    c.name = definition.substr(0, colon);
    const std::string type = asciiLower(definition.substr(colon + 1));
    auto bad = [&]() -> SettingsColumn {
        fail("Column " + c.name + ": unknown type \"" + definition.substr(colon + 1) +
             "\" (Text, Text(n), Char(n), Memo, YesNo, Byte, Integer, Long, Single, Double, Currency, DateTime, "
             "Decimal(p,s), AutoNumber)");
    };
    // "name(a)" or "name(a,b)": the numbers in brackets.
    auto args = [&](const std::string& head) -> std::optional<std::vector<int>> {
        if (type.rfind(head + "(", 0) != 0 || type.back() != ')') return std::nullopt;
        std::vector<int> out;
        std::string inner = type.substr(head.size() + 1, type.size() - head.size() - 2);
        std::size_t pos = 0;
        while (pos <= inner.size()) {
            std::size_t comma = inner.find(',', pos);
            std::string part = inner.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
            out.push_back(std::stoi(part));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        return out;
    };
    static const std::pair<const char*, ColumnType> kPlain[] = {
        {"text", ColumnType::Text},         {"memo", ColumnType::Memo},       {"yesno", ColumnType::Boolean},
        {"yes/no", ColumnType::Boolean},    {"byte", ColumnType::Byte},       {"integer", ColumnType::Integer},
        {"long", ColumnType::Long},         {"single", ColumnType::Single},   {"double", ColumnType::Double},
        {"currency", ColumnType::Currency}, {"datetime", ColumnType::DateTime}, {"date/time", ColumnType::DateTime},
        {"decimal", ColumnType::Numeric}};
    for (const auto& [name, t] : kPlain)
        if (type == name) {
            c.type = t;
            return c;
        }
    if (type == "autonumber") {
        c.type = ColumnType::Long;
        c.autoNumber = true;
        return c;
    }
    for (const char* text : {"text", "char"})
        if (auto n = args(text); n && n->size() == 1) {
            if ((*n)[0] < 1 || (*n)[0] > 255) fail("Column " + c.name + ": a text column holds 1 to 255 characters");
            c.size = static_cast<std::uint16_t>((*n)[0]);
            c.fixedText = std::string(text) == "char";
            return c;
        }
    if (auto n = args("decimal"); n && n->size() == 2) {
        if ((*n)[0] < 1 || (*n)[0] > 28 || (*n)[1] > (*n)[0])
            fail("Column " + c.name + ": a Decimal has a precision of 1 to 28 and a scale of at most its precision");
        c.type = ColumnType::Numeric;
        c.precision = static_cast<std::uint8_t>((*n)[0]);
        c.scale = static_cast<std::uint8_t>((*n)[1]);
        return c;
    }
    return bad();
}

std::vector<SettingsColumn> SettingsDatabaseOptions::defaultSettingsColumns() {
    return {{"CDPath", 255, std::nullopt},      {"Practicetype", 50, std::nullopt}, {"TermSelected", 50, std::nullopt},
            {"LevelSelected", 50, std::nullopt}, {"HDPath", 255, std::nullopt},       {"WinSys", 255, std::nullopt},
            {"CDDrive", 50, std::nullopt},       {"CDDriveSpecified", 50, std::nullopt}};
}

Bytes createSettingsDatabase(const SettingsDatabaseOptions& o) {
    const Layout& L = layoutFor(o.version);
    const double date = o.creationDate.value_or(oleNow());
    if (o.columns.empty() || o.columns.size() > 255) fail("A settings table needs between 1 and 255 columns");
    for (const auto& c : o.columns) {
        if (c.type == ColumnType::Text && (c.size == 0 || c.size > 255))
            fail("Column " + c.name + ": a text column holds 1 to 255 characters");
        if (c.type == ColumnType::Numeric && !L.types.decimal)
            fail("Column " + c.name + ": Decimal columns need a Jet 4 file");
        if (c.type != ColumnType::Text && c.type != ColumnType::Memo && c.type != ColumnType::Boolean &&
            fixedSize(c.type) == 0)
            fail("Column " + c.name + ": a settings table cannot have a column of that type");
        for (const auto& d : o.columns)
            if (&d != &c && namesEqual(d.name, c.name)) fail("Column " + c.name + " is named twice");
    }

    NewTable user;
    user.tableType = 'N';
    for (const auto& c : o.columns) {
        const bool variable = (c.type == ColumnType::Text && !c.fixedText) || c.type == ColumnType::Memo;
        std::uint8_t flags = kColUpdatable | (variable ? 0 : kColFixed) | (c.autoNumber ? kColAutoLong : 0);
        NewColumn n{c.name, c.type, c.type == ColumnType::Text ? c.size : std::uint16_t{0}, flags, variable};
        if (c.fixedText) n.compressible = false;  // fixed-length text is always stored plain
        n.precision = c.precision;
        n.scale = c.scale;
        user.columns.push_back(n);
        if (c.autoNumber) user.nextAutonumber = 1;
    }
    user.numRows = 1;
    user.ownedMap = kUserOwned;
    user.freeMap = kUserFree;
    user.longValueMap = kEmptyMap;

    // The initial row, encoded exactly as an edit would store it; an AutoNumber column numbers it 1.
    std::vector<std::optional<Bytes>> values;
    std::vector<Bytes> longValueRows;
    for (std::size_t i = 0; i < o.columns.size(); ++i) {
        const SettingsColumn& c = o.columns[i];
        if (c.autoNumber) {
            values.push_back(Bytes{1, 0, 0, 0});
            continue;
        }
        if (!c.value) {
            values.emplace_back();
            continue;
        }
        const Column col = asRead(L, user.columns[i]);
        StoredValue v = convertText(L, kCodePage1252, col, *c.value,
                                    "column " + c.name + " (" + typeName(L, col) + ") of table " + o.table);
        if (c.storedOutside && c.type == ColumnType::Memo) {
            // One long-value row holds the text; the row keeps its length and a pointer to it.
            Bytes data(v.bytes.begin() + static_cast<std::ptrdiff_t>(kLongValueHeader), v.bytes.end());
            Bytes header;
            append32(header, static_cast<std::uint32_t>(data.size()) | kLongValueSingleRow);
            append32(header, RowPointer{kLongValuePage, static_cast<std::uint8_t>(longValueRows.size())}.encode());
            header.resize(kLongValueHeader, 0);
            longValueRows.push_back(std::move(data));
            v.bytes = std::move(header);
        }
        values.push_back(v.present ? std::optional<Bytes>(std::move(v.bytes)) : std::nullopt);
    }
    const std::uint32_t pageCount = longValueRows.empty() ? kLongValuePage : kLongValuePage + 1;

    NewTable catalog = catalogTable();
    const std::vector<CatalogObject> objects = {
        {"Tables", kTablesId, kRootId, kObjectContainer, kSystemObjectFlags},
        {"Databases", kDatabasesId, kRootId, kObjectContainer, kSystemObjectFlags},
        {"Relationships", kRelationshipsId, kRootId, kObjectContainer, kSystemObjectFlags},
        {"MSysDb", kMsysDbId, kDatabasesId, kObjectDatabase, kSystemObjectFlags},
        {"MSysObjects", static_cast<std::int32_t>(kCatalogTdefPage), kTablesId, kObjectTable, kSystemObjectFlags},
        {"Forms", kUserContainerIds + 0, kRootId, kObjectContainer, 0},
        {"Reports", kUserContainerIds + 1, kRootId, kObjectContainer, 0},
        {"Scripts", kUserContainerIds + 2, kRootId, kObjectContainer, 0},
        {"Modules", kUserContainerIds + 3, kRootId, kObjectContainer, 0},
        {o.table, static_cast<std::int32_t>(kUserTdefPage), kTablesId, kObjectTable, 0},
    };
    catalog.numRows = static_cast<std::uint32_t>(objects.size());
    std::vector<Bytes> catalogRows;
    for (const auto& obj : objects) catalogRows.push_back(catalogRow(L, catalog, obj, date));

    std::u16string password = utf8ToUtf16(o.password, "The database password");

    Bytes file;
    file.reserve(static_cast<std::size_t>(pageCount) * L.pageSize);
    auto add = [&](const Bytes& page) {
        if (page.size() != L.pageSize) fail("Internal error: page of the wrong size");
        file.insert(file.end(), page.begin(), page.end());
    };
    add(buildHeaderPage(o.version, password, date));
    std::vector<std::uint32_t> freePages;
    for (std::uint32_t p = pageCount; p < kInlineMapBytes * 8; ++p) freePages.push_back(p);
    add(buildDataPage(L, kGlobalMapOwner, {buildInlineMap(freePages, kInlineMapBytes)}));
    add(buildTdefPage(L, catalog));
    add(buildDataPage(L, kUsageMapsOwner,
                      {buildInlineMap({kCatalogDataPage}, kInlineMapBytes), buildInlineMap({kCatalogDataPage}, kInlineMapBytes),
                       buildInlineMap({kUserDataPage}, kInlineMapBytes), buildInlineMap({kUserDataPage}, kInlineMapBytes),
                       buildInlineMap({}, kInlineMapBytes)}));
    add(buildDataPage(L, kCatalogTdefPage, catalogRows));
    add(buildTdefPage(L, user));
    add(buildDataPage(L, kUserTdefPage, {buildRow(L, user, values)}));
    if (!longValueRows.empty()) add(buildDataPage(L, kLvalPageOwner, longValueRows));
    return file;
}

void createSettingsDatabase(platform::RandomAccessFile& file, const SettingsDatabaseOptions& options) {
    Bytes bytes = createSettingsDatabase(options);
    file.writeAt(0, bytes.data(), bytes.size());
    file.flush();
}

}  // namespace jet
