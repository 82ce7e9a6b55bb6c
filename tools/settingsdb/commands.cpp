#include "commands.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "build_constants.h"
#include "jet/builder.h"
#include "jet/database.h"
#include "platform/error.h"
#include "platform/file.h"

namespace settingsdb {

namespace {

constexpr const char* kUsage =
    "usage: settingsdb show FILE [--table T] [--password P]\n"
    "       settingsdb set FILE COLUMN=VALUE... [--table T] [--password P]\n"
    "       settingsdb create FILE [--jet3|--jet4] [--password P]\n"
    "show prints the first row of the table, one COLUMN=VALUE line per column (a NULL value prints\n"
    "the column name alone). The table defaults to Variables, the password to the settings password.\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string command, file, table = "Variables", password = build::kSettingsPassword;
    std::optional<jet::Version> version;
    std::vector<jet::Change> changes;
};

Options parse(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("no command given");
    Options o;
    o.command = args[0];
    if (o.command != "show" && o.command != "set" && o.command != "create")
        throw UsageError("unknown command \"" + o.command + "\"");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--table" && o.command != "create") {
            o.table = value();
        } else if (a == "--password") {
            o.password = value();
        } else if ((a == "--jet3" || a == "--jet4") && o.command == "create") {
            auto v = a == "--jet3" ? jet::Version::Jet3 : jet::Version::Jet4;
            if (o.version && *o.version != v) throw UsageError("--jet3 and --jet4 exclude each other");
            o.version = v;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            throw UsageError("unknown option " + a + " for " + o.command);
        } else if (o.file.empty()) {
            o.file = a;
        } else if (o.command == "set") {
            auto eq = a.find('=');
            if (eq == std::string::npos || eq == 0) throw UsageError("\"" + a + "\" is not COLUMN=VALUE");
            o.changes.push_back({a.substr(0, eq), a.substr(eq + 1)});
        } else {
            throw UsageError("unexpected argument \"" + a + "\"");
        }
    }
    if (o.file.empty()) throw UsageError("no FILE given");
    if (o.command == "set" && o.changes.empty()) throw UsageError("set needs at least one COLUMN=VALUE");
    return o;
}

std::filesystem::path nativePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

int show(const Options& o, std::ostream& out) {
    auto file = platform::openNativeFile(o.file, platform::FileAccess::Read);
    jet::Database db(*file, o.file, o.password);
    jet::TableDef table = db.table(o.table);
    auto row = db.firstRow(table);
    if (!row) throw jet::Error("Table " + table.name + " of " + platform::quoted(o.file) + " has no rows");
    std::vector<const jet::Column*> columns;
    for (const auto& c : table.columns) columns.push_back(&c);
    std::sort(columns.begin(), columns.end(), [](auto* a, auto* b) { return a->number < b->number; });
    std::string text;
    for (const jet::Column* c : columns) {
        auto v = db.value(table, *row, *c);
        text += c->name;
        if (v) text += "=" + *v;
        text += "\n";
    }
    out << text;
    return 0;
}

int set(const Options& o, std::ostream& out) {
    auto file = platform::openNativeFile(o.file, platform::FileAccess::ReadWrite);
    jet::Database db(*file, o.file, o.password);
    jet::TableDef table = db.table(o.table);
    auto row = db.firstRow(table);
    if (!row) throw jet::Error("No current record: table " + table.name + " of " + platform::quoted(o.file) + " has no rows");
    db.update(table, *row, o.changes);
    out << "Updated " << o.changes.size() << " column(s) of table " << table.name << "\n";
    return 0;
}

int create(const Options& o, std::ostream& out) {
    jet::SettingsDatabaseOptions options;
    options.version = o.version.value_or(jet::Version::Jet3);
    options.password = o.password;
    jet::Bytes bytes = jet::createSettingsDatabase(options);
    auto path = nativePath(o.file);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) throw platform::Error("Cannot create " + platform::quoted(o.file) + ": the file already exists");
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.flush();
        if (!f) {
            f.close();
            std::filesystem::remove(path, ec);
            throw platform::Error("Cannot write " + platform::quoted(o.file));
        }
    }
    // Durable before we say so.
    platform::openNativeFile(o.file, platform::FileAccess::ReadWrite)->flush();
    out << "Created " << (options.version == jet::Version::Jet3 ? "Jet 3" : "Jet 4") << " settings database "
        << platform::quoted(o.file) << "\n";
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        Options o = parse(args);
        if (o.command == "show") return show(o, out);
        if (o.command == "set") return set(o, out);
        return create(o, out);
    } catch (const UsageError& e) {
        err << "settingsdb: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "settingsdb: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace settingsdb
