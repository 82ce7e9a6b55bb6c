#pragma once
// Commits interrupted at every point in turn, as a crash or a power cut interrupts them, then the
// file opened again for writing (which settles the journal) and read: the record must be exactly
// the old one or exactly the new one. The machine is the fake one; a stop is its fault plan's
// stopFrom, after which no change reaches the disk.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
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

// One interruption: the stop at the nth change of the commit (the changes are those of the
// uninterrupted run, `changes` in sweep's order), and how much of a write reached the disk.
struct Point {
    int change = 0;        // 1-based; 0: no stop, the commit ran to its end
    std::string what;      // the change: "write page 6", "flush the journal (and its folder)", ...
    std::string how;       // "stopped before it", "cut at byte 512", "power cut: sectors 0,2 new", ...
    int settleStop = 0;    // > 0: settling was stopped too, at its nth change, then done again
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

// Every point: a stop before each change; for each write a cut at every sector boundary and at a
// byte inside a sector; for each page write of the file every mix of old and new sectors (a power
// cut); and where settling puts a torn page back, a stop at each of settling's changes in turn.
void sweep(const Commit& commit, const std::function<void(const Outcome&)>& seen);

// Exactly one of the states the commit may leave, its record read as that state's, the journal gone.
bool right(const Expected& expected, const Outcome& outcome);

// The points tried and what they left: a table per kind of commit, a row per change, a column per
// version, each cell counting the points whose record came out old and new (and wrong).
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
