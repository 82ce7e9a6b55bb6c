#pragma once
// Creates a new settings database: header with the database password, a small system catalog,
// the settings table with its text columns, and one row.
#include <optional>
#include <string>
#include <vector>

#include "jet/bytes.h"
#include "jet/format.h"
#include "platform/file.h"

namespace jet {

struct SettingsColumn {
    std::string name;
    std::uint16_t size = 50;           // Text(n)
    std::optional<std::string> value;  // initial value; nullopt = NULL
};

struct SettingsDatabaseOptions {
    Version version = Version::Jet3;
    std::string password;  // UTF-8; "" for none
    std::string table = "Variables";
    std::vector<SettingsColumn> columns = defaultSettingsColumns();
    // Creation date as an OLE automation date (days since 1899-12-30); nullopt = now.
    std::optional<double> creationDate;

    static std::vector<SettingsColumn> defaultSettingsColumns();
};

Bytes createSettingsDatabase(const SettingsDatabaseOptions& options);
// Writes the new database at the start of `file` and flushes it.
void createSettingsDatabase(platform::RandomAccessFile& file, const SettingsDatabaseOptions& options);

}  // namespace jet
