#pragma once
// The settings record the subject programs read: the first row of the table "Variables" in
// "Variables.dor" in the install folder. One open sequence and one write sequence.
#include <string>
#include <utility>
#include <vector>

#include "settings/data_source.h"

namespace settings {

inline constexpr const char* kDatabaseFile = "Variables.dor";
inline constexpr const char* kTable = "Variables";

using ColumnValues = std::vector<std::pair<std::string, std::string>>;

enum class Writer {
    CdDetection,  // refreshes before its edit
    HandOff,      // refreshes after its update
};

// Binds the data source to the install folder's database with the settings password and opens it.
void openSettings(DataSource& source, const std::string& installDir, const std::string& password);

// Edits the current row: sets the columns in the given order and commits them with one Update.
// `password` is what the caller took from the launch settings just before. `readAgain`: the record
// is read again before the edit whatever the writer, as the file may have changed since it was
// read (another program held it). Once the Update has committed, the write has succeeded: the
// hand-off's read after it may fail (another program took the file meanwhile), and the data
// source then keeps the row as the Update left it.
void writeSettings(DataSource& source, Writer writer, const std::string& installDir, const std::string& password,
                   const ColumnValues& columns, bool readAgain = false);

}  // namespace settings
