#include "commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "build_constants.h"
#include "check_command.h"
#include "jet/builder.h"
#include "jet/check.h"
#include "jet/commit.h"
#include "jet/database.h"
#include "jet/text.h"
#include "output.h"
#include "platform/error.h"
#include "platform/file.h"

namespace settingsdb {

namespace {

constexpr const char* kUsage =
    "usage: settingsdb show FILE [--table T] [--password P] [--json]\n"
    "       settingsdb set FILE COLUMN=VALUE... [--null COLUMN]... [--table T] [--password P] [--system]\n"
    "       settingsdb create FILE [--jet3|--jet4] [--password P] [--column NAME:TYPE]...\n"
    "       settingsdb check FILE [--password P]\n"
    "       settingsdb --help | --version\n"
    "show prints the first row of the table, one COLUMN=VALUE line per column (a NULL value prints\n"
    "the column name alone). A value that holds a control character (a line break, a tab, ...) or\n"
    "starts with a double quote is printed in double quotes, with \\\" \\\\ \\n \\r \\t and \\u00XX for\n"
    "the other control characters; any other value is printed as stored. --json prints the row as\n"
    "one JSON object instead (NULL as null).\n"
    "set changes the columns of the first row in one write: COLUMN=VALUE stores the text, --null\n"
    "COLUMN stores NULL, and each column may be named once. Tables named MSys... belong to the\n"
    "database engine: set changes them only with --system. A Memo value that lay outside the row has\n"
    "its old long-value rows freed after the row's write; where that fails, set says so and still\n"
    "exits with 0: the record was changed, and rows nothing points to do no harm.\n"
    "A write that was interrupted (a power cut, a crash) leaves its journal, FILE-journal, beside the\n"
    "file: set settles it first, putting back pages the write left half done; show says what it\n"
    "found and changes nothing.\n"
    "create makes a new file, never replacing one, and flushes it and its folder to the disk. Its\n"
    "table has the eight text columns of the settings record, or the columns --column names, in that\n"
    "order; TYPE is Text, Text(n), Char(n) (fixed-length text, padded with spaces), Memo, YesNo,\n"
    "Byte, Integer, Long, Single, Double, Currency, DateTime, Decimal(p,s) (Jet 4) or AutoNumber\n"
    "(in any letter case). Its one row is empty (NULL, No), the AutoNumber 1.\n"
    "set converts each text for its column's type: Yes/No takes True, Yes, On or a number other than\n"
    "0 for Yes and False, No, Off or 0 for No; numbers take \".\" as the decimal point and round\n"
    "halves to even; Date/Time takes YYYY-MM-DD or YYYY-MM-DD HH:MM:SS.\n"
    "check reads the whole file and says whether it is sound: its header, every page, every table's\n"
    "definition and page maps, every row and the long values rows point to. It prints one line per\n"
    "problem (page, table, what is wrong), then a summary. It changes nothing.\n"
    "The table defaults to Variables, the password to the settings password.\n"
    "Exit status: 0 done; 1 failed, the file unchanged; 2 wrong usage; 3 failed, and the file may be\n"
    "damaged (the message says which). check: 0 sound; 1 problems found, or the file cannot be read;\n"
    "2 wrong usage, or a password the file does not take.\n";

// Exit status of a failure that may have left the file damaged.
constexpr int kFileNeedsAttention = 3;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failure after which the file may be damaged; the message names it.
struct FileNeedsAttention : platform::Error {
    using platform::Error::Error;
};

struct Options {
    std::string command, file, table = "Variables", password = build::kSettingsPassword;
    std::optional<jet::Version> version;
    std::vector<jet::Change> changes;
    std::vector<jet::SettingsColumn> columns;
    bool json = false, system = false;
};

std::string describe(const jet::Change& c) { return c.value ? c.column + "=" + *c.value : "--null " + c.column; }

Options parse(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("no command given");
    Options o;
    o.command = args[0];
    if (o.command != "show" && o.command != "set" && o.command != "create" && o.command != "check")
        throw UsageError("unknown command \"" + o.command + "\"");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--table" && (o.command == "show" || o.command == "set")) {
            o.table = value();
        } else if (a == "--password") {
            o.password = value();
        } else if ((a == "--jet3" || a == "--jet4") && o.command == "create") {
            auto v = a == "--jet3" ? jet::Version::Jet3 : jet::Version::Jet4;
            if (o.version && *o.version != v) throw UsageError("--jet3 and --jet4 exclude each other");
            o.version = v;
        } else if (a == "--json" && o.command == "show") {
            o.json = true;
        } else if (a == "--system" && o.command == "set") {
            o.system = true;
        } else if (a == "--column" && o.command == "create") {
            try {
                o.columns.push_back(jet::parseSettingsColumn(value()));
            } catch (const jet::Error& e) {
                throw UsageError(std::string("--column: ") + e.what());
            }
        } else if (a == "--null" && o.command == "set") {
            o.changes.push_back({value(), std::nullopt});
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            throw UsageError("unknown option " + a + " for " + o.command);
        } else if (o.file.empty()) {
            o.file = a;
        } else if (o.command == "set") {
            auto eq = a.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("\"" + a + "\" is not COLUMN=VALUE (--null COLUMN stores NULL)");
            o.changes.push_back({a.substr(0, eq), a.substr(eq + 1)});
        } else {
            throw UsageError("unexpected argument \"" + a + "\"");
        }
    }
    if (o.file.empty()) throw UsageError("no FILE given");
    if (o.command == "set" && o.changes.empty()) throw UsageError("set needs at least one COLUMN=VALUE or --null COLUMN");
    // Jet matches column names without case, so CDDrive and cddrive are one column.
    for (std::size_t i = 0; i < o.changes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (jet::namesEqual(o.changes[i].column, o.changes[j].column))
                throw UsageError("column " + o.changes[j].column + " is given twice (" + describe(o.changes[j]) + ", " +
                                 describe(o.changes[i]) + "): give each column once");
    return o;
}

std::filesystem::path nativePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

int show(const Options& o, std::ostream& out, std::ostream& err) {
    auto file = platform::openNativeFile(o.file, platform::FileAccess::Read);
    try {
        const jet::Settlement pending = jet::inspectJournal(platform::nativeFiles(), o.file, *file);
        if (pending.found()) err << "settingsdb: " << pending.describe(false) << "\n";
    } catch (const platform::Error& e) {
        err << "settingsdb: " << e.what() << "\n";  // the journal beside it cannot be read; the file still can
    }
    jet::Database db(*file, o.file, o.password);
    jet::TableDef table = db.table(o.table);
    auto row = db.firstRow(table);
    if (!row) throw jet::Error("Table " + table.name + " of " + platform::quoted(o.file) + " has no rows");
    std::vector<const jet::Column*> columns;
    for (const auto& c : table.columns) columns.push_back(&c);
    std::sort(columns.begin(), columns.end(), [](auto* a, auto* b) { return a->number < b->number; });
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    for (const jet::Column* c : columns) values.emplace_back(c->name, db.value(table, *row, *c));
    out << (o.json ? asJson(values) : asLines(values));
    errno = 0;
    out.flush();
    if (!out) {
        const int code = errno;
        throw platform::Error(std::string("Cannot write the values of table ") + table.name + " to the output" +
                              (code ? std::string(": ") + std::strerror(code) : std::string()));
    }
    return 0;
}

int set(const Options& o, std::ostream& out, std::ostream& err) {
    jet::WritableFile file = jet::openForWriting(platform::nativeFiles(), o.file);
    if (file.settled.found()) err << "settingsdb: " << file.settled.describe(true) << "\n";
    jet::Database db(*file.file, o.file, o.password, file.journal.get());
    jet::TableDef table = db.table(o.table);
    if (!o.system && table.name.size() >= 4 && jet::namesEqual(table.name.substr(0, 4), "MSys"))
        throw jet::Error("Refusing to change table " + table.name + " of " + platform::quoted(o.file) +
                         ": it belongs to the database engine (give --system to change it all the same)");
    auto row = db.firstRow(table);
    if (!row) throw jet::Error("No current record: table " + table.name + " of " + platform::quoted(o.file) + " has no rows");
    try {
        db.update(table, *row, o.changes);
    } catch (const jet::CommitError& e) {
        if (e.restored()) throw;
        throw jet::CommitError(std::string(e.what()) + ". " + jet::checkAdvice(o.file), false);
    }
    out << "Updated " << o.changes.size() << " column(s) of table " << table.name << "\n";
    if (db.leftUndone()) err << "settingsdb: " << *db.leftUndone() << "\n";
    return 0;
}

int create(const Options& o, std::ostream& out) {
    jet::SettingsDatabaseOptions options;
    options.version = o.version.value_or(jet::Version::Jet3);
    options.password = o.password;
    if (!o.columns.empty()) options.columns = o.columns;
    const jet::Bytes bytes = jet::createSettingsDatabase(options);  // refusals come before any file exists
    auto file = platform::createNativeFile(o.file);
    try {
        file->writeAt(0, bytes.data(), bytes.size());
        file->flush();
    } catch (const platform::Error& e) {
        // The file is ours (it did not exist), so an unfinished one goes.
        file.reset();
        std::error_code ec;
        std::filesystem::remove(nativePath(o.file), ec);
        if (ec)
            throw FileNeedsAttention(std::string(e.what()) + "; the unfinished file " + platform::quoted(o.file) +
                                     " could not be removed: " + ec.message());
        throw platform::Error(std::string(e.what()) + "; the unfinished file was removed");
    }
    out << "Created " << (options.version == jet::Version::Jet3 ? "Jet 3" : "Jet 4") << " settings database "
        << platform::quoted(o.file) << "\n";
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << kUsage;
        return 0;
    }
    try {
        Options o = parse(args);
        if (o.command == "show") return show(o, out, err);
        if (o.command == "set") return set(o, out, err);
        if (o.command == "check") return checkFile(o.file, o.password, out, err);
        return create(o, out);
    } catch (const UsageError& e) {
        err << "settingsdb: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const jet::CommitError& e) {
        err << "settingsdb: " << e.what() << "\n";
        return e.restored() ? 1 : kFileNeedsAttention;
    } catch (const FileNeedsAttention& e) {
        err << "settingsdb: " << e.what() << "\n";
        return kFileNeedsAttention;
    } catch (const std::exception& e) {
        err << "settingsdb: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace settingsdb
