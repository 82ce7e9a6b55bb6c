#pragma once
// Recovery of interrupted commits. Before its first page write a commit records in a journal
// beside the database file ("Variables.dor-journal" beside "Variables.dor", so that Windows
// redirects it wherever it redirects the file) each page's old and new image; the journal is
// flushed before the file is touched and removed once the commit is confirmed or undone.
//
// A journal still there was left by a commit that did not end. Settling it, before anything reads
// the file, looks at each page it names:
//   - the new image, or the old one: left as it is;
//   - the old and the new image mixed, each byte the one or the other: what a power cut or a crash
//     leaves (each 512-byte sector old or new), a write the system cut short, and a put-back of the
//     old image cut short in its turn. Torn by our writes, it gets its old image back;
//   - a byte that is neither: another program (a subject program, through its own engine) has
//     written the page since, and it is never overwritten.
// A journal that does not belong to the file (another name, size or header page), that is
// incomplete (cut off before its own flush, so before the commit wrote anything), or that finds a
// page written by another program is dropped without touching the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/journal_format.h"
#include "platform/file.h"

namespace jet {

class Pager;

// "<path>-journal".
std::string journalPathFor(const std::string& path);

// The journal of one database file's commits.
class Journal {
public:
    Journal(platform::FileSystem& files, std::string databasePath);
    const std::string& path() const { return path_; }

    // Records the pages' old and new images with what identifies the file, in one write, and
    // flushes it (with its entry in the folder, where the system leaves that to the program).
    // Throws platform::Error with the database file untouched (FileInUse while another program
    // holds the last journal, or its removal waits for one); a journal it could not finish is
    // removed again.
    void record(Pager& pager, const std::vector<JournalPage>& pages);
    // Removes the journal and flushes the folder, once the commit is confirmed or undone. Returns
    // what failed: a journal left behind finds its commit done or undone and is dropped later.
    // `inUse`: set when another program holding the journal refused the removal.
    std::optional<std::string> discard(bool* inUse = nullptr);

private:
    // Something has the journal's name: throws what it is.
    [[noreturn]] void nameTaken();

    platform::FileSystem& files_;
    std::string databasePath_;
    std::string path_;
};

// What a journal found beside a file holds, and what settling it does.
struct Settlement {
    enum class Finding {
        None,          // no journal
        Incomplete,    // cut off before the commit began: dropped
        OtherFile,     // written for another file: dropped
        WrittenSince,  // a page another program has written since: dropped, nothing put back
        Done,          // every page holds its new image: dropped
        NotBegun,      // every page holds its old image: dropped
        Torn,          // pages hold a mix of their images (or some new, some old): old images put back
    };
    enum class Page { Old, New, Torn, Other };

    std::string databasePath;
    std::string journalPath;
    Finding finding = Finding::None;
    std::string why;  // Incomplete, OtherFile: what is wrong with the journal
    std::vector<std::pair<std::uint32_t, Page>> pages;
    std::optional<std::string> notRemoved;  // settled, but removing the journal failed: why
    bool notRemovedInUse = false;           // ... because another program holds it
    // Nothing to put back, but the file could not be flushed: the journal stays, and why.
    std::optional<std::string> notFlushed;

    bool found() const { return finding != Finding::None; }
    // For a person: what was found, and what settling does (`done`: did).
    std::string describe(bool done) const;
};

// Whether a journal lies beside the file at `path`.
bool journalPending(platform::FileSystem& files, const std::string& path);

// What the journal beside `path` (open as `file`) holds and what settling it would do; changes
// nothing. Throws platform::Error when the journal cannot be read.
Settlement inspectJournal(platform::FileSystem& files, const std::string& path, platform::RandomAccessFile& file);

// Settles the journal beside `path`, which `file` holds open for writing: puts back the old images
// of torn pages and flushes the file, then removes the journal. Throws CommitError (not restored)
// when putting back fails, keeping the journal for the next try; platform::Error when the journal
// cannot be read (FileInUse while another program holds it). A flush that fails where nothing was
// put back keeps the journal too, and is no failure: the file reads as it is (notFlushed).
Settlement settleJournal(platform::FileSystem& files, const std::string& path, platform::RandomAccessFile& file);

// A database file open for writing with the journal its commits keep; opening settled what an
// interrupted commit had left (`settled`), and throws Error when a journal it could not settle
// stays.
struct WritableFile {
    std::unique_ptr<platform::RandomAccessFile> file;
    std::unique_ptr<Journal> journal;
    Settlement settled;
};
WritableFile openForWriting(platform::FileSystem& files, const std::string& path);

}  // namespace jet
