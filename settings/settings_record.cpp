#include "settings/settings_record.h"

namespace settings {

namespace {
std::string connectString(const std::string& password) { return ";pwd=" + password; }
}  // namespace

void openSettings(DataSource& source, const std::string& installDir, const std::string& password) {
    source.DatabaseName = installDir + kDatabaseFile;
    source.Connect = connectString(password);
    source.Refresh();
}

void writeSettings(DataSource& source, Writer writer, const std::string& installDir, const std::string& password,
                   const ColumnValues& columns, bool readAgain) {
    source.DatabaseName = installDir + kDatabaseFile;
    source.Connect = connectString(password);
    source.RecordSource = kTable;
    if (writer == Writer::CdDetection || readAgain) source.Refresh();
    Recordset& rows = source.Recordset();
    rows.Edit();
    for (const auto& [column, value] : columns) rows.Fields(column).SetValue(value);
    rows.Update();
    if (writer != Writer::HandOff) return;
    try {
        source.Refresh();
    } catch (const platform::Error&) {
        // Written: the subject programs read the file, not this copy of the row.
    }
}

}  // namespace settings
