#pragma once
// Creates a new settings database: header with the database password, a small system catalog,
// the settings table with its columns (text, or typed as a support copy of a course's table may
// be), and one row.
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
    std::optional<std::string> value;  // initial value as text, converted for the type; nullopt = NULL
    ColumnType type = ColumnType::Text;
    bool autoNumber = false;           // Long only: numbered by the engine, the row gets 1
    std::uint8_t precision = 18;       // Decimal only
    std::uint8_t scale = 0;
    bool storedOutside = false;        // Memo only: the initial value goes to a long-value page
    bool fixedText = false;            // Text only: fixed-length, padded with spaces
};

// NAME:TYPE as `settingsdb create --column` takes it. TYPE, in any letter case: Text, Text(n),
// Char(n) (fixed-length text), Memo, YesNo, Byte, Integer, Long, Single, Double, Currency, DateTime, Decimal(p,s) (Jet 4),
// AutoNumber. Throws Error naming what is wrong.
SettingsColumn parseSettingsColumn(const std::string& definition);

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
