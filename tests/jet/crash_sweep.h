#pragma once
// Commits interrupted at every point in turn, as a power cut or a crash interrupts them, then the
// file opened again for writing (which settles the journal) and read: the record must be exactly
// the old one or exactly the new one. The machine is the fake one, its changes recorded; the disk
// a stop leaves is replayed from them: what was flushed stays, and of what was written since, each
// 512-byte sector is kept or lost, and each creation or removal since the folder's last flush kept
// or lost (a power cut; a crashed process keeps all of them). Every such state is tried where
// there are few; where there are many, none, all, and a sample drawn with a fixed seed.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "jet/database.h"
#include "platform/fake/memory_file.h"

namespace crashsweep {

// The database file and its journal as a stop left them.
struct Disk {
    jet::Bytes file;
    std::optional<jet::Bytes> journal;  // nullopt: none
};

// One kind of commit on a new settings file.
struct Commit {
    std::string kind;  // "Text page, row grows", ...
    jet::Version version;
    jet::Bytes before;
    std::vector<jet::Change> changes;
};

// Text columns (the first hand-off, whose row grows; a later one with values of the same lengths,
// whose torn mixes form valid rows), typed columns, and a Memo brought back into the row from its
// long-value page (a second commit frees its old rows); each on Jet 3 and Jet 4.
std::vector<Commit> commits();

// The states a commit may leave: the file before, after its first commit and after its second.
struct Expected {
    std::vector<jet::Bytes> files;
    std::map<std::string, std::string> oldRecord, newRecord;
};
Expected expectedOf(const Commit& commit);

// One interruption. `change` and `what` name the row of the table it counts in: the change the
// stop came before (the changes are those of the uninterrupted run, 1-based; one past the last:
// the commit had ended), or the page write a second fault followed.
struct Point {
    int change = 0;
    std::string what;      // "write page 6", "flush the journal (and its folder)", ...
    std::string how;       // "power cut: kept ...", "cut at byte 700", ...
    int settleStop = 0;    // > 0: settling was stopped too, before its nth change, then done again
    std::string settleHow;
};

struct Outcome {
    Point point;
    Disk crashed;                      // what the stop left
    jet::Settlement::Finding finding;  // what settling found
    int fileState = -1;                // index into Expected::files of what settling left; -1 none of them
    std::map<std::string, std::string> record;  // as our engine reads it after settling ("<NULL>" for NULL)
    bool journalGone = false;
    std::string error;                 // opening or reading failed
    jet::Bytes settled;                // the file after settling
};

// The changes the commit makes when nothing stops it, in order.
std::vector<fake::FileChange> changesOf(const Commit& commit);
// "write page 6", "flush the journal (and its folder)", ...
std::string describe(const fake::FileChange& change, std::size_t pageSize);

// What a power cut leaves of the first `done` of `changes`, made on `start`: what was flushed, and
// of the rest (pending) each item kept or lost: a 512-byte sector written, a creation, a removal.
// A file's flush makes its own sectors and its creation durable; a flush of the folder, every
// creation and removal in it.
class PowerCut {
public:
    PowerCut(const Disk& start, const std::vector<fake::FileChange>& changes, std::size_t done, std::size_t pageSize);
    std::size_t pending() const { return items_.size(); }
    // The disk with the pending items `kept` names (one flag per item, in order).
    Disk keeping(const std::vector<bool>& kept) const;
    // "power cut: kept page 6 sectors 0,2; remove the journal", "power cut: nothing pending", ...
    std::string describe(const std::vector<bool>& kept) const;

private:
    struct Item {
        fake::FileChange::Kind kind;
        bool journal;
        std::size_t at = 0;  // a sector's offset in its file
        jet::Bytes bytes;    // and what it holds
    };
    struct Files {
        jet::Bytes file;
        std::optional<jet::Bytes> journal;
    };
    static void apply(Files& files, const Item& item);

    std::size_t pageSize_;
    Files durable_;
    std::vector<Item> items_;
};

// Every point: at each stop (before each change, and after the last) the disks a power cut may
// leave; each write cut short by the system inside a sector, the process stopped there; each page
// write cut short by the system and then its put-back cut short too, at every pair of sector
// boundaries and bytes inside sectors, or interrupted by a power cut; and where settling puts a
// torn page back, a power cut before each of settling's changes in turn.
void sweep(const Commit& commit, const std::function<void(const Outcome&)>& seen);

// Exactly one of the states the commit may leave, its record read as that state's, the journal gone.
bool right(const Expected& expected, const Outcome& outcome);

// The points tried and what they left: a table per kind of commit, a row per change (or per page
// write with a second fault), a column per version, each cell counting the points whose record
// came out old and new (and wrong).
class Table {
public:
    void add(const Commit& commit, const Expected& expected, const Outcome& outcome);
    void print(std::ostream& out) const;

private:
    struct Cell {
        int old = 0, fresh = 0, wrong = 0, putBack = 0;
        int settleStops = 0, settleOld = 0, settleNew = 0, settleWrong = 0;
    };
    struct Row {
        int change;
        std::string what;
        std::map<std::string, Cell> cells;  // by version
    };
    std::vector<std::string> kinds_;
    std::map<std::string, std::vector<Row>> rows_;
};

}  // namespace crashsweep
