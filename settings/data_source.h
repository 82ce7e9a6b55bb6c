#pragma once
// The settings data source: a database file, its connect string and a record source, opened by
// Refresh; the recordset edits the current row and commits it with Update.
#include <memory>
#include <string>

#include "platform/error.h"

namespace platform { class Platform; }

namespace settings {

// Update found the current row no longer the table's first (another program wrote the table since
// the last Refresh, and moved the row): nothing was written.
class RecordMoved : public platform::Error {
public:
    using platform::Error::Error;
};

class Field {
public:
    virtual ~Field() = default;
    virtual void SetValue(const std::string& value) = 0;
};

class Recordset {
public:
    virtual ~Recordset() = default;
    // Begins an edit of the current row; throws platform::Error when there is no current record.
    virtual void Edit() = 0;
    // The column of that name (case-insensitive); throws platform::Error naming it when missing.
    virtual Field& Fields(const std::string& column) = 0;
    // Commits every value set since Edit at once; throws platform::Error and writes nothing on
    // failure (RecordMoved when the row moved since it was read).
    virtual void Update() = 0;
    // The current row's value of a column, as the bound text boxes show it ("" for NULL).
    virtual std::string Value(const std::string& column) = 0;
};

class DataSource {
public:
    virtual ~DataSource() = default;

    // Properties take effect at the next Refresh.
    std::string DatabaseName;
    std::string Connect = "Access";
    std::string RecordSource;

    // (Re)opens the database and record source with the current properties and makes the first
    // row current. An edit not yet committed is discarded. Throws platform::Error, keeping the
    // rows and the edit it held.
    virtual void Refresh() = 0;
    // The rows opened by the last Refresh; throws platform::Error before the first one.
    virtual settings::Recordset& Recordset() = 0;
};

// The data source on our own Jet engine, reading and writing files through the platform.
std::unique_ptr<DataSource> createJetDataSource(platform::Platform& platform);

}  // namespace settings
