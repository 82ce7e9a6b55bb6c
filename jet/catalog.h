#pragma once
// The catalog (MSysObjects): finding a user table's definition page by name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/pager.h"
#include "jet/scan.h"
#include "jet/tdef.h"

namespace jet {

// MSysObjects Type values (format notes §3).
inline constexpr std::int16_t kObjectTable = 1;
inline constexpr std::int16_t kObjectDatabase = 2;  // MSysDb
inline constexpr std::int16_t kObjectContainer = 3;

struct CatalogEntry {
    std::string name;
    std::uint32_t tdefPage = 0;
};

// User and system tables (Type 1, not linked) under the Tables container, in catalog order.
// `stray`, when given, receives the first page the catalog's page map names that is not one of its
// data pages (scanRows).
std::vector<CatalogEntry> listTables(Pager& pager, std::optional<StrayPage>* stray = nullptr);

// The catalog's tables as listTables gives them, with the stray page its scan met.
struct Catalog {
    std::vector<CatalogEntry> tables;
    std::optional<StrayPage> stray;
};
Catalog readCatalog(Pager& pager);

// Case-insensitive lookup; nullopt when there is no such table. A catalog whose page map names a
// page that is not one of its data pages may have lost the table with that page: then the file
// `fileName` is damaged (FormatError) rather than without the table.
std::optional<CatalogEntry> findTable(const Catalog& catalog, std::string_view name, const std::string& fileName);

}  // namespace jet
