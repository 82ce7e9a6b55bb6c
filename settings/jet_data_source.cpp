// The settings data source on our Jet engine. Refresh reads what it needs and closes the file;
// Update opens it for writing only for the one page write, so the file is never held open between
// calls and another program that holds it open makes Update fail instead of being written under.
// Both settle first what an interrupted commit left in the file's journal, so the launcher's first
// Refresh at its start does it before anything reads the file.
#include <map>
#include <optional>

#include "jet/check.h"
#include "jet/commit.h"
#include "jet/database.h"
#include "jet/text.h"
#include "platform/platform.h"
#include "settings/data_source.h"

namespace settings {

namespace {

// ";pwd=secret" (case-insensitive key, possibly after other segments); "Access" or "" mean none.
std::string passwordFrom(const std::string& connect) {
    for (std::size_t i = 0; i + 4 <= connect.size(); ++i) {
        if (i > 0 && connect[i - 1] != ';') continue;
        std::string key = connect.substr(i, 4);
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (key == "pwd=") return connect.substr(i + 4);  // the password runs to the end
    }
    return "";
}

// The settings database, opened with the settings password the launcher was built with. A password
// the file does not take says what was tried; one that looks damaged names the check already.
jet::Database openDatabase(platform::RandomAccessFile& file, const std::string& path, const std::string& password,
                           jet::Journal* journal = nullptr) {
    try {
        return jet::Database(file, path, password, journal, jet::PasswordOrigin::SettingsPassword);
    } catch (const jet::PasswordError& e) {
        if (e.likelyDamaged()) throw;
        throw jet::PasswordError(std::string(e.what()) +
                                 ": the launcher tried the settings password it was built with. The file may belong to "
                                 "another course or edition. " + jet::checkAdvice(path));
    }
}

class JetDataSource;

class JetField final : public Field {
public:
    JetField(JetDataSource& owner, std::string column) : owner_(owner), column_(std::move(column)) {}
    void SetValue(const std::string& value) override;

private:
    JetDataSource& owner_;
    std::string column_;
};

class JetDataSource final : public DataSource, public settings::Recordset {
public:
    explicit JetDataSource(platform::Platform& platform) : platform_(platform) {}

    void Refresh() override {
        // What it holds is replaced only once the new read succeeded: a file another program has
        // opened exclusively leaves the row read last, and the edit under way, as they were.
        Opened o{DatabaseName, passwordFrom(Connect), {}, {}, {}};
        if (jet::journalPending(platform_, o.path)) {
            try {
                jet::openForWriting(platform_, o.path);
            } catch (const jet::CommitError&) {
                throw;  // settling touched the file and could not finish: it needs attention
            } catch (const platform::Error&) {
                // The file cannot be opened for writing now (another program holds it): it is read
                // as it stands, and the next opening for writing that gets it settles the journal.
            }
        }
        auto file = platform_.openFile(o.path, platform::FileAccess::Read);
        jet::Database db = openDatabase(*file, o.path, o.password);
        o.table = db.table(RecordSource);
        o.row = db.firstRow(o.table);
        o.values = valuesOf(db, o.table, o.row);
        opened_ = std::move(o);
        editing_ = false;
        pending_.clear();
    }

    settings::Recordset& Recordset() override {
        if (!opened_) throw platform::Error("The settings data source has not been opened yet");
        return *this;
    }

    void Edit() override {
        const Opened& o = current();
        editing_ = false;
        pending_.clear();
        if (!o.row)
            throw platform::Error("No current record: table " + o.table.name + " of " + platform::quoted(o.path) +
                                  " has no rows");
        editing_ = true;
    }

    Field& Fields(const std::string& column) override {
        const jet::Column& c = column_(column);
        auto it = fields_.find(c.name);
        if (it == fields_.end()) it = fields_.emplace(c.name, std::make_unique<JetField>(*this, c.name)).first;
        return *it->second;
    }

    void Update() override {
        const Opened& o = current();
        if (!editing_) throw platform::Error("Update without Edit on table " + o.table.name + " of " + platform::quoted(o.path));
        std::vector<jet::Change> changes;
        for (auto& [name, value] : pending_) changes.push_back({name, value});
        jet::WritableFile file = jet::openForWriting(platform_, o.path);
        jet::Database db = openDatabase(*file.file, o.path, o.password, file.journal.get());
        jet::TableDef table = db.table(o.table.name);
        auto row = db.firstRow(table);
        if (!row || row->location != o.row->location)
            throw RecordMoved("The current record of table " + o.table.name + " in " + platform::quoted(o.path) +
                              " is no longer the first row; Refresh first");
        jet::FirstRow updated = [&] {
            try {
                return db.update(table, *row, changes);
            } catch (const jet::CommitError& e) {
                if (e.restored()) throw;
                throw jet::CommitError(std::string(e.what()) + ". " + jet::checkAdvice(o.path), false);
            }
        }();
        opened_->table = table;
        opened_->values = valuesOf(db, table, updated);
        opened_->row = std::move(updated);
        editing_ = false;
        pending_.clear();
    }

    std::string Value(const std::string& column) override {
        const jet::Column& c = column_(column);
        const Opened& o = current();
        auto it = o.values.find(c.name);
        return it == o.values.end() || !it->second ? std::string() : *it->second;
    }

    void set(const std::string& column, const std::string& value) {
        if (!editing_)
            throw platform::Error("Cannot set " + column + ": no edit is in progress (Edit first)");
        // Order is kept for the messages; a later value for the same column replaces the earlier.
        for (auto& p : pending_)
            if (p.first == column) {
                p.second = value;
                return;
            }
        pending_.emplace_back(column, value);
    }

private:
    struct Opened {
        std::string path, password;
        jet::TableDef table;
        std::optional<jet::FirstRow> row;
        std::map<std::string, std::optional<std::string>> values;
    };

    const Opened& current() const {
        if (!opened_) throw platform::Error("The settings data source has not been opened yet");
        return *opened_;
    }

    const jet::Column& column_(const std::string& name) const {
        const Opened& o = current();
        const jet::Column* c = o.table.find(name);
        if (!c)
            throw platform::Error("Item not found in this collection: there is no column " + name + " in table " +
                                  o.table.name + " of " + platform::quoted(o.path));
        return *c;
    }

    static std::map<std::string, std::optional<std::string>> valuesOf(jet::Database& db, const jet::TableDef& t,
                                                                      const std::optional<jet::FirstRow>& row) {
        std::map<std::string, std::optional<std::string>> values;
        if (!row) return values;
        for (const auto& c : t.columns) values[c.name] = db.value(t, *row, c);
        return values;
    }

    platform::Platform& platform_;
    std::optional<Opened> opened_;
    bool editing_ = false;
    std::vector<std::pair<std::string, std::string>> pending_;
    std::map<std::string, std::unique_ptr<JetField>> fields_;
};

void JetField::SetValue(const std::string& value) { owner_.set(column_, value); }

}  // namespace

std::unique_ptr<DataSource> createJetDataSource(platform::Platform& platform) {
    return std::make_unique<JetDataSource>(platform);
}

}  // namespace settings
