#include "commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
#include "quoting.h"

namespace settingsdb {

namespace {

constexpr const char* kUsage =
    "usage: settingsdb show FILE [--table T] [--password P] [--json]\n"
    "       settingsdb set FILE COLUMN=VALUE... [--null COLUMN]... [--table T] [--password P] [--system]\n"
    "       settingsdb create FILE [--jet3|--jet4] [--password P] [--column NAME:TYPE]...\n"
    "       settingsdb check FILE [--password P]\n"
    "       settingsdb [COMMAND] --help | --version\n"
    "show prints the first row of the table, one COLUMN=VALUE line per column (a NULL value prints\n"
    "the column name alone). A value that holds a control character (a line break, a tab, ...) or\n"
    "starts with a double quote is printed in double quotes, with \\\" \\\\ \\n \\r \\t and \\u00XX for\n"
    "the other control characters; any other value is printed as stored. --json prints the row as\n"
    "one JSON object instead (NULL as null).\n"
    "set changes the columns of the first row in one write: COLUMN=VALUE stores the text, --null\n"
    "COLUMN stores NULL, and each column may be named once. A value the row holds already is left\n"
    "alone; when all of them are, nothing is written and set says so. Values are written only inside\n"
    "the row, never on long-value pages: a row holds at most 2012 bytes (Jet 3) or 4060 (Jet 4) in\n"
    "all, and set refuses a longer value, saying how many characters fit. Tables named MSys...\n"
    "belong to the database engine: set changes them only with --system. A Memo value that lay\n"
    "outside the row has its old long-value rows freed after the row's write; where that fails, set\n"
    "says so and still exits with 0: the record was changed, and rows nothing points to do no harm.\n"
    "After its write set checks the whole file, and names settingsdb check where it has other problems.\n"
    "A write that was interrupted (a power cut, a crash) leaves its journal, FILE-journal, beside the\n"
    "file: set settles it first, putting back pages the write left half done; show says what it\n"
    "found and changes nothing.\n"
    "create makes a new file, a Jet 3 (Access 97) one unless --jet4 is given, never replacing one, and\n"
    "flushes it and its folder to the disk. Its table has the eight text columns of the settings\n"
    "record, or the columns --column names, in that order; TYPE is Text, Text(n), Char(n)\n"
    "(fixed-length text, padded with spaces), Memo, YesNo, Byte, Integer, Long, Single, Double,\n"
    "Currency, DateTime, Decimal(p,s) (Jet 4) or AutoNumber (in any letter case). Its one row is\n"
    "empty (NULL, No), the AutoNumber 1.\n"
    "set converts each text for its column's type: Yes/No takes True, Yes, On or a number other than\n"
    "0 for Yes and False, No, Off or 0 for No; numbers take \".\" as the decimal point and round\n"
    "halves to even; Date/Time takes YYYY-MM-DD or YYYY-MM-DD HH:MM:SS.\n"
    "check reads the whole file and says whether it is sound: its header, every page, every table's\n"
    "definition and page maps, every row and the long values rows point to. It prints one line per\n"
    "problem (page, table, what is wrong), then a summary. It changes nothing.\n"
    "The table defaults to Variables, the password to the settings password. -- ends the options:\n"
    "what follows it is FILE or COLUMN=VALUE, even when it starts with --.\n"
    "As every Windows program reads its command line, a backslash just before a closing quote makes\n"
    "the quote part of the value: write it twice (\"HDPath=C:\\Program Files\\Tavimo06\\\\\"). set\n"
    "refuses a value that ran on into the next COLUMN=VALUE that way.\n"
    "Exit status: 0 done; 1 failed, the file unchanged; 2 wrong usage; 3 failed, and the file may be\n"
    "damaged (the message says which). check: 0 sound; 1 problems found, or the file cannot be read;\n"
    "2 wrong usage, or a password the file does not take; 4 not a Jet 3 or Jet 4 database (empty,\n"
    "another kind of file, an ACE .accdb database), or an encoded one: nothing was checked.\n";

constexpr const char* kSeeHelp = "Run \"settingsdb --help\" for the usage.";

// Exit status of a failure that may have left the file damaged.
constexpr int kFileNeedsAttention = 3;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A usage error whose message says all there is to do.
struct QuotingSlip : UsageError {
    using UsageError::UsageError;
};

// A failure after which the file may be damaged; the message names it.
struct FileNeedsAttention : platform::Error {
    using platform::Error::Error;
};

struct Options {
    std::string command, file, table = "Variables", password = build::kSettingsPassword;
    bool tableGiven = false, passwordGiven = false;
    std::optional<jet::Version> version;
    std::vector<jet::Change> changes;
    std::vector<jet::SettingsColumn> columns;
    bool json = false, system = false;

    jet::PasswordOrigin origin() const {
        return passwordGiven ? jet::PasswordOrigin::Typed : jet::PasswordOrigin::SettingsPassword;
    }
};

std::string describe(const jet::Change& c) { return c.value ? c.column + "=" + *c.value : "--null " + c.column; }

bool isHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// --help or -h among the options (before any --), or "help" alone.
bool wantsHelp(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "help") return true;
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (isHelp(a)) return true;
    }
    return false;
}

Options parse(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("no command given");
    Options o;
    o.command = args[0];
    if (o.command != "show" && o.command != "set" && o.command != "create" && o.command != "check")
        throw UsageError("unknown command \"" + o.command + "\"");
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        // An option given twice would leave one of its values unused without a word.
        auto once = [&](bool& given) {
            if (given) throw UsageError(a + " is given twice: give it once");
            given = true;
        };
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--table" && (o.command == "show" || o.command == "set")) {
            once(o.tableGiven);
            o.table = value();
        } else if (options && a == "--password") {
            once(o.passwordGiven);
            o.password = value();
        } else if (options && (a == "--jet3" || a == "--jet4") && o.command == "create") {
            auto v = a == "--jet3" ? jet::Version::Jet3 : jet::Version::Jet4;
            if (o.version && *o.version != v) throw UsageError("--jet3 and --jet4 exclude each other");
            o.version = v;
        } else if (options && a == "--json" && o.command == "show") {
            o.json = true;
        } else if (options && a == "--system" && o.command == "set") {
            o.system = true;
        } else if (options && a == "--column" && o.command == "create") {
            try {
                o.columns.push_back(jet::parseSettingsColumn(value()));
            } catch (const jet::Error& e) {
                throw UsageError(std::string("--column: ") + e.what());
            }
            for (std::size_t j = 0; j + 1 < o.columns.size(); ++j)
                if (jet::namesEqual(o.columns[j].name, o.columns.back().name))
                    throw UsageError("--column: column " + o.columns.back().name + " is named twice (as " + o.columns[j].name +
                                     " before): give each column once");
        } else if (options && a == "--null" && o.command == "set") {
            const std::string& column = value();
            if (column.empty()) throw UsageError("--null needs a column name");
            o.changes.push_back({column, std::nullopt});
        } else if (options && a.size() > 2 && a.compare(0, 2, "--") == 0) {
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

// A password the file does not take, and what was tried.
std::string passwordRefused(const jet::PasswordError& e, const Options& o) {
    if (e.likelyDamaged()) return e.what();
    return std::string(e.what()) + ": " + passwordTried(o.passwordGiven);
}

int show(const Options& o, TextSink& out, TextSink& err) {
    auto file = platform::openNativeFile(o.file, platform::FileAccess::Read);
    try {
        const jet::Settlement pending = jet::inspectJournal(platform::nativeFiles(), o.file, *file);
        if (pending.found()) err << "settingsdb: " << pending.describe(false) << "\n";
    } catch (const platform::Error& e) {
        err << "settingsdb: " << e.what() << "\n";  // the journal beside it cannot be read; the file still can
    }
    jet::Database db(*file, o.file, o.password, nullptr, o.origin());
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
    if (!out.flush()) {
        const int code = errno;
        throw platform::Error(std::string("Cannot write the values of table ") + table.name + " to the output" +
                              (code ? std::string(": ") + std::strerror(code) : std::string()));
    }
    return 0;
}

int set(const Options& o, TextSink& out, TextSink& err) {
    jet::WritableFile file = jet::openForWriting(platform::nativeFiles(), o.file);
    if (file.settled.found()) err << "settingsdb: " << file.settled.describe(true) << "\n";
    jet::Database db(*file.file, o.file, o.password, file.journal.get(), o.origin());
    jet::TableDef table = db.table(o.table);
    if (!o.system && table.name.size() >= 4 && jet::namesEqual(table.name.substr(0, 4), "MSys"))
        throw jet::Error("Refusing to change table " + table.name + " of " + platform::quoted(o.file) +
                         ": it belongs to the database engine (give --system to change it all the same)");
    std::vector<std::string> columnNames;
    for (const jet::Column& c : table.columns) columnNames.push_back(c.name);
    if (auto slip = quotingSlip(o.changes, columnNames)) throw QuotingSlip(*slip);
    auto row = db.firstRow(table);
    if (!row) throw jet::Error("No current record: table " + table.name + " of " + platform::quoted(o.file) + " has no rows");
    try {
        db.update(table, *row, o.changes);
    } catch (const jet::CommitError& e) {
        if (e.restored()) throw;
        throw jet::CommitError(std::string(e.what()) + ". " + jet::checkAdvice(o.file), false);
    }
    const std::vector<std::string>& held = db.heldAlready();
    const std::size_t changed = o.changes.size() - held.size();
    if (changed == 0) {
        out << "Nothing changed: the record of table " << table.name << " holds "
            << (held.size() == 1 ? "that value" : "those values") << " already\n";
    } else {
        out << "Updated " << counted(changed, "column", "columns") << " of table " << table.name;
        if (!held.empty()) {
            out << " (";
            for (std::size_t i = 0; i < held.size(); ++i) out << (i ? ", " : "") << held[i];
            out << (held.size() == 1 ? " held its value" : " held their values") << " already)";
        }
        out << "\n";
    }
    if (db.leftUndone()) err << "settingsdb: " << *db.leftUndone() << "\n";
    for (const std::string& note : trailingQuoteNotes(o.changes)) err << "settingsdb: " << note << "\n";
    // Damage elsewhere in the file is not this edit's to refuse (it touched only its own page), but
    // the file needs looking at before anything else writes to it.
    const jet::CheckReport report = jet::checkDatabase(*file.file, o.file, o.password, o.origin());
    if (!report.sound())
        err << "settingsdb: " << platform::quoted(o.file) << " has other problems, which this edit did not touch ("
            << (report.complete ? "" : "at least ") << counted(report.problems.size(), "problem", "problems") << "). "
            << jet::checkAdvice(o.file) << "\n";
    return 0;
}

int create(const Options& o, TextSink& out) {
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
        try {
            platform::removeNativeFile(o.file);
        } catch (const platform::Error& removal) {
            throw FileNeedsAttention(std::string(e.what()) + "; the unfinished file could not be removed (" +
                                     removal.what() + ")");
        }
        throw platform::Error(std::string(e.what()) + "; the unfinished file was removed");
    }
    out << "Created " << (options.version == jet::Version::Jet3 ? "Jet 3" : "Jet 4") << " settings database "
        << platform::quoted(o.file) << "\n";
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, TextSink& out, TextSink& err) {
    if (wantsHelp(args)) {
        out << kUsage;
        return 0;
    }
    std::optional<Options> o;
    try {
        o = parse(args);
        if (o->command == "show") return show(*o, out, err);
        if (o->command == "set") return set(*o, out, err);
        if (o->command == "check") return checkFile(o->file, o->password, o->passwordGiven, out, err);
        return create(*o, out);
    } catch (const QuotingSlip& e) {
        err << "settingsdb: " << e.what() << "\n";
        return 2;
    } catch (const UsageError& e) {
        // The one line that matters, where a console shows it: the usage is a command away.
        err << "settingsdb: " << e.what() << "\n" << kSeeHelp << "\n";
        return 2;
    } catch (const jet::CommitError& e) {
        err << "settingsdb: " << e.what() << "\n";
        return e.restored() ? 1 : kFileNeedsAttention;
    } catch (const FileNeedsAttention& e) {
        err << "settingsdb: " << e.what() << "\n";
        return kFileNeedsAttention;
    } catch (const jet::PasswordError& e) {
        err << "settingsdb: " << passwordRefused(e, *o) << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "settingsdb: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace settingsdb
