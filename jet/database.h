#pragma once
// An open Jet 3 / Jet 4 database file: header and password, tables by name, the first live row of
// a table, and committing new values for the columns of that row in one page write.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/catalog.h"
#include "jet/header.h"
#include "jet/journal.h"
#include "jet/pager.h"
#include "jet/row.h"
#include "jet/scan.h"
#include "jet/tdef.h"
#include "platform/file.h"

namespace jet {

struct FirstRow {
    RowLocation location;
    Bytes bytes;  // the row as stored
    RowImage image;
};

struct Change {
    std::string column;
    std::optional<std::string> value;  // UTF-8; nullopt stores NULL
};

class Database {
public:
    // Reads and checks the header and the password: throws UnsupportedFileError for a file that is
    // no Jet 3 or Jet 4 database, or is encoded; PasswordError; FormatError for damage, as every
    // method does. `name` is the file as messages show it. Commits
    // record what undoes them in `journal` when given (a file open for writing through
    // openForWriting); without one, an interrupted commit cannot be recovered.
    Database(platform::RandomAccessFile& file, std::string name, std::string_view password, Journal* journal = nullptr,
             PasswordOrigin origin = PasswordOrigin::Typed);

    const Header& header() const { return header_; }
    const Layout& layout() const { return pager_->layout(); }
    Pager& pager() { return *pager_; }
    const std::string& name() const { return name_; }

    // Case-insensitive. Throws Error "no table ... in file" when missing.
    TableDef table(std::string_view tableName);
    std::vector<std::string> tableNames();
    // The first live row in physical order; nullopt for a table without rows.
    std::optional<FirstRow> firstRow(const TableDef& table);
    // A column's value as text; nullopt for NULL.
    std::optional<std::string> value(const TableDef& table, const FirstRow& row, const Column& column);

    // Checks and converts every change (text into the column's type), builds the row's page anew and
    // commits it (commitPage: one write, flush, read-back). Throws Error (ConversionError for a value
    // the type cannot take) with nothing written when a check fails, CommitError when the commit fails
    // (the old page put back, or the file in need of attention). A Memo value that lived outside the
    // row has its long-value rows deleted after the row's commit. Values the row holds already are
    // left alone; when that is all of them nothing is written. Returns the row as it now stands.
    FirstRow update(const TableDef& table, const FirstRow& row, const std::vector<Change>& changes);
    // What the last update left undone although the record was changed: "The record of table ... was
    // changed; its old long-value rows were not freed (harmless: ...): <why>". Rows nothing points to
    // harm no reader. A failure that may have damaged a long-value page throws CommitError instead.
    const std::optional<std::string>& leftUndone() const { return leftUndone_; }
    // The columns of the last update whose value the row held already, which it left alone; all of
    // them when it wrote nothing.
    const std::vector<std::string>& heldAlready() const { return heldAlready_; }

private:
    // Runs a read or an edit of the file. Damage it meets (FormatError) is reported as damage of the
    // file, naming what to run to see all of it (damageReport); so is a password that looks damaged.
    template <class Read>
    auto reading(Read&& read) -> decltype(read());
    FirstRow updateRow(const TableDef& table, const FirstRow& row, const std::vector<Change>& changes);
    struct Planned;
    Planned prepare(const TableDef& table, const Column& column, const FirstRow& row, const Change& change);
    void releaseLongValues(const TableDef& table, const std::vector<Planned>& planned);
    // The catalog, read at its first use.
    const Catalog& catalog();
    // "Record too large: ..." for a row `image` that does not fit: how many characters of each new
    // text would, as `fits` tells of a row.
    std::string tooLarge(const TableDef& table, const RowImage& image, const std::vector<Planned>& planned,
                         const std::function<bool(const RowImage&)>& fits);

    std::string name_;
    Header header_;
    std::unique_ptr<Pager> pager_;
    std::optional<std::string> leftUndone_;
    std::vector<std::string> heldAlready_;
    std::optional<Catalog> catalog_;
};

}  // namespace jet
