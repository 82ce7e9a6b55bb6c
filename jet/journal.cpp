#include "jet/journal.h"

#include <algorithm>

#include "jet/commit.h"
#include "jet/crc32.h"
#include "jet/pager.h"
#include "platform/error.h"

namespace jet {

namespace {

// No commit journals more than a few pages; anything longer is not one of ours.
constexpr std::uint64_t kLargestJournal = 16u << 20;

using Finding = Settlement::Finding;
using PageState = Settlement::Page;

FileIdentity identify(platform::RandomAccessFile& file, std::uint32_t pageSize, const std::string& path) {
    FileIdentity id;
    id.size = file.size();
    Bytes header(static_cast<std::size_t>(std::min<std::uint64_t>(id.size, pageSize)));
    if (!header.empty()) file.readAt(0, header.data(), header.size());
    id.headerChecksum = crc32(header);
    id.name = fileNameOf(path);
    return id;
}

// What our writes of the two images can leave: a power cut leaves each sector whole, old or new;
// a write the system cut short stops inside one; and a put-back cut short in its turn leaves the
// old image again up to some byte. However often that happens, each byte is the old image's or
// the new one's; a byte that is neither was written by another program.
PageState classify(const Bytes& now, const JournalPage& p) {
    if (now == p.newImage) return PageState::New;
    if (now == p.oldImage) return PageState::Old;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != p.oldImage[i] && now[i] != p.newImage[i]) return PageState::Other;
    return PageState::Torn;
}

Bytes readPage(platform::RandomAccessFile& file, std::uint32_t number, std::uint32_t pageSize) {
    Bytes b(pageSize);
    file.readAt(static_cast<std::uint64_t>(number) * pageSize, b.data(), b.size());
    return b;
}

struct Examined {
    Settlement settlement;
    std::optional<JournalContents> journal;
};

Examined examine(platform::FileSystem& files, const std::string& path, platform::RandomAccessFile& file) {
    Examined x;
    Settlement& s = x.settlement;
    s.databasePath = path;
    s.journalPath = journalPathFor(path);
    std::unique_ptr<platform::RandomAccessFile> j = files.openFileIfExists(s.journalPath, platform::FileAccess::Read);
    if (!j) return x;
    const std::uint64_t size = j->size();
    if (size > kLargestJournal) {
        s.finding = Finding::Incomplete;
        s.why = "it is " + std::to_string(size) + " bytes long, longer than any journal";
        return x;
    }
    Bytes bytes(static_cast<std::size_t>(size));
    if (!bytes.empty()) j->readAt(0, bytes.data(), bytes.size());
    x.journal = decodeJournal(bytes, s.why);
    if (!x.journal) {
        s.finding = Finding::Incomplete;
        return x;
    }
    if (auto difference = differenceBetween(x.journal->file, identify(file, x.journal->pageSize, path))) {
        s.finding = Finding::OtherFile;
        s.why = *difference;
        return x;
    }
    bool allNew = true, allOld = true, other = false;
    for (const JournalPage& p : x.journal->pages) {
        const PageState state = classify(readPage(file, p.number, x.journal->pageSize), p);
        s.pages.emplace_back(p.number, state);
        allNew = allNew && state == PageState::New;
        allOld = allOld && state == PageState::Old;
        other = other || state == PageState::Other;
    }
    s.finding = other ? Finding::WrittenSince : allNew ? Finding::Done : allOld ? Finding::NotBegun : Finding::Torn;
    return x;
}

std::string pageList(const std::vector<std::uint32_t>& pages) {
    std::string s = pages.size() == 1 ? "page " : "pages ";
    for (std::size_t i = 0; i < pages.size(); ++i)
        s += (i == 0 ? "" : i + 1 == pages.size() ? " and " : ", ") + std::to_string(pages[i]);
    return s;
}

const char* stateOf(PageState state) {
    switch (state) {
        case PageState::Old: return "holds its old image";
        case PageState::New: return "holds its new image";
        case PageState::Torn: return "holds part of its new image and part of its old one";
        case PageState::Other: return "holds neither its old nor its new image: another program has written it since";
    }
    return "";
}

}  // namespace

std::string journalPathFor(const std::string& path) { return path + "-journal"; }

Journal::Journal(platform::FileSystem& files, std::string databasePath)
    : files_(files), databasePath_(std::move(databasePath)), path_(journalPathFor(databasePath_)) {}

void Journal::record(Pager& pager, const std::vector<JournalPage>& pages) {
    const Bytes bytes = encodeJournal({pager.pageSize(), identify(pager.file(), pager.pageSize(), databasePath_), pages});
    std::unique_ptr<platform::RandomAccessFile> file;
    try {
        file = files_.createFile(path_);
    } catch (const platform::FileExists&) {
        nameTaken();
    }
    try {
        file->writeAt(0, bytes.data(), bytes.size());
        file->flush();
    } catch (const platform::Error&) {
        file.reset();
        try {
            files_.removeFile(path_);
        } catch (const platform::Error&) {
            // Left behind, it is incomplete or finds its pages old, and is dropped at the next opening.
        }
        throw;
    }
}

void Journal::nameTaken() {
    // Settling, just before, found no journal there or could not remove the one it found.
    try {
        files_.openFile(path_, platform::FileAccess::Read);
    } catch (const platform::FileInUse&) {
        throw;  // another program is looking at the last journal: it passes once that program lets go
    } catch (const platform::FileNotFound&) {
        throw platform::Error(platform::quoted(path_) + ", where the journal goes, is taken by something that is not a file "
                              "(a link that leads nowhere, say); it must be removed");
    }
    throw platform::Error("the journal " + platform::quoted(path_) + " of an earlier write is still there and cannot be removed");
}

std::optional<std::string> Journal::discard(bool* inUse) {
    try {
        files_.removeFile(path_);
        files_.flushFolder(path_);
    } catch (const platform::FileInUse& e) {
        if (inUse) *inUse = true;
        return std::string(e.what());
    } catch (const platform::Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

std::string Settlement::describe(bool done) const {
    if (!found()) return "";
    std::string s = "Found the journal " + platform::quoted(journalPath) + " of an interrupted write to " +
                    platform::quoted(databasePath) + ": ";
    std::vector<std::uint32_t> putBack;
    switch (finding) {
        case Finding::None: break;
        case Finding::Incomplete: s += "it is incomplete or damaged (" + why + "), so the write had not begun"; break;
        case Finding::OtherFile: s += "it belongs to another file (" + why + ")"; break;
        default:
            for (std::size_t i = 0; i < pages.size(); ++i) {
                s += (i ? ", " : "") + pageList({pages[i].first}) + " " + stateOf(pages[i].second);
                if (pages[i].second != PageState::Old) putBack.push_back(pages[i].first);
            }
    }
    s += "; ";
    if (done && notFlushed)
        s += "flushing the file failed (" + *notFlushed + "), so the journal stays, to be settled when the file is next opened for writing";
    else if (finding == Finding::Torn)
        s += done ? "its old image was put back and the journal removed"
                  : "opening the file for writing will put the old image of " + pageList(putBack) + " back and remove the journal";
    else if (finding == Finding::Done || finding == Finding::NotBegun)
        s += done ? "the journal was removed" : "opening the file for writing will remove the journal";
    else
        s += done ? "the journal was removed and the file left as it is"
                  : "opening the file for writing will remove the journal and leave the file as it is";
    if (done && notRemoved) s += ", but removing the journal failed: " + *notRemoved;
    return s;
}

bool journalPending(platform::FileSystem& files, const std::string& path) {
    try {
        return files.openFileIfExists(journalPathFor(path), platform::FileAccess::Read) != nullptr;
    } catch (const platform::Error&) {
        // There is something, which settling will name.
    }
    return true;
}

Settlement inspectJournal(platform::FileSystem& files, const std::string& path, platform::RandomAccessFile& file) {
    return examine(files, path, file).settlement;
}

Settlement settleJournal(platform::FileSystem& files, const std::string& path, platform::RandomAccessFile& file) {
    Examined x = examine(files, path, file);
    Settlement& s = x.settlement;
    if (!s.found()) return s;
    if (s.finding == Finding::Done || s.finding == Finding::NotBegun || s.finding == Finding::Torn) {
        // What the page holds may still be only in the system's cache: it reaches the disk before
        // the journal that could repair it goes.
        const std::uint32_t pageSize = x.journal->pageSize;
        std::vector<const JournalPage*> putBack;
        for (std::size_t i = 0; i < s.pages.size(); ++i)
            if (s.finding == Finding::Torn && s.pages[i].second != PageState::Old) putBack.push_back(&x.journal->pages[i]);
        std::optional<std::string> failure;
        try {
            for (const JournalPage* p : putBack)
                file.writeAt(static_cast<std::uint64_t>(p->number) * pageSize, p->oldImage.data(), p->oldImage.size());
            file.flush();
            for (const JournalPage* p : putBack)
                if (readPage(file, p->number, pageSize) != p->oldImage)
                    failure = "page " + std::to_string(p->number) + " read back is not its old image";
        } catch (const platform::Error& e) {
            failure = e.what();
        }
        if (failure && putBack.empty()) {
            // Nothing was put back, so nothing can have gone wrong with the file: it reads as it is,
            // and the journal stays for a later opening to settle once flushing works.
            s.notFlushed = failure;
            return s;
        }
        if (failure) {
            std::vector<std::uint32_t> numbers;
            for (const JournalPage* p : putBack) numbers.push_back(p->number);
            throw CommitError("Settling the journal " + platform::quoted(s.journalPath) + " failed, putting back the old image of " +
                                  pageList(numbers) + " of " + platform::quoted(path) + ": " + *failure +
                                  ": the file may be damaged, and needs attention; the journal stays, to be settled when the "
                                  "file is next opened for writing",
                              false);
        }
    }
    s.notRemoved = Journal(files, path).discard(&s.notRemovedInUse);
    return s;
}

WritableFile openForWriting(platform::FileSystem& files, const std::string& path) {
    WritableFile w;
    w.file = files.openFile(path, platform::FileAccess::ReadWrite);
    w.settled = settleJournal(files, path, *w.file);
    // A commit records its pages in a journal of its own: not while the last one stays.
    if (w.settled.notFlushed)
        throw Error("Cannot write " + platform::quoted(path) + ": " + w.settled.describe(true) + "; nothing was written");
    if (w.settled.notRemovedInUse)
        throw platform::FileInUse("Cannot write " + platform::quoted(path) + ": the journal " + platform::quoted(w.settled.journalPath) +
                                      " of the last write cannot be removed yet (" + *w.settled.notRemoved + "); nothing was written",
                                  w.settled.journalPath);
    w.journal = std::make_unique<Journal>(files, path);
    return w;
}

}  // namespace jet
