// The journal a commit keeps, and settling what an interrupted commit left: which pages get their
// old image back, which journals are dropped with the file untouched, what reading says, and a
// commit that cannot put its page back or cannot write its journal.
#include <gtest/gtest.h>

#include "jet/commit.h"
#include "jet/crc32.h"
#include "jet/database.h"
#include "platform/fake/fake_platform.h"
#include "support.h"

using jet::Bytes;
using Finding = jet::Settlement::Finding;

namespace {

const std::string kPath = "C:\\Program Files\\Tavimo06\\Variables.dor";
const std::string kJournal = kPath + "-journal";
const std::vector<jet::Change> kHandOff = {{"CDPath", "C:\\Program Files\\Tavimo06\\English\\"}, {"Practicetype", "En"},
                                           {"TermSelected", "0"}, {"LevelSelected", "5"},
                                           {"HDPath", "C:\\Program Files\\Tavimo06\\"}, {"WinSys", "C:\\WINDOWS\\system32"}};

void update(platform::FileSystem& files, const std::vector<jet::Change>& changes) {
    jet::WritableFile w = jet::openForWriting(files, kPath);
    jet::Database db(*w.file, kPath, "tv5q06", w.journal.get());
    auto t = db.table("Variables");
    db.update(t, *db.firstRow(t), changes);
}

// The first hand-off on a new file, its commit stopped at its page write with the disk failing
// from there on: the journal is complete, the file as it was.
struct Interrupted {
    fake::FakePlatform machine;
    Bytes before, after;
    std::size_t pageSize;
    const std::size_t page = 6;

    explicit Interrupted(jet::Version version) : pageSize(jet::layoutFor(version).pageSize) {
        before = jettest::settingsFile(version);
        after = jettest::edit(before, "Variables", kHandOff, "tv5q06");
        EXPECT_EQ(jettest::changedPages(before, after, pageSize), std::vector<std::uint32_t>{6});
        machine.addFile(kPath, before);
        machine.faults(kPath).stopFrom(1);
        EXPECT_THROW(update(machine, kHandOff), jet::CommitError);
        machine.faults(kPath).clear();
        EXPECT_TRUE(machine.exists(kJournal));
        EXPECT_EQ(machine.fileBytes(kPath), before);
    }
    Bytes pageOf(const Bytes& file) const {
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(page * pageSize), file.begin() + static_cast<std::ptrdiff_t>((page + 1) * pageSize));
    }
    // The file with page 6 as given.
    Bytes with(const Bytes& pageImage) const {
        Bytes file = before;
        std::copy(pageImage.begin(), pageImage.end(), file.begin() + static_cast<std::ptrdiff_t>(page * pageSize));
        return file;
    }
    // Page 6 with the 512-byte sectors `mask` names new, the others old.
    Bytes sectors(unsigned mask) const {
        Bytes p = pageOf(before), n = pageOf(after);
        for (std::size_t k = 0; k < pageSize / 512; ++k)
            if (mask & (1u << k)) std::copy_n(n.begin() + static_cast<std::ptrdiff_t>(512 * k), 512, p.begin() + static_cast<std::ptrdiff_t>(512 * k));
        return p;
    }
};

}  // namespace

TEST(Journal, SettlingPutsBackOnlyPagesThatOurWriteTore) {
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        struct Case {
            const char* name;
            std::function<Bytes(const Interrupted&)> page;
            Finding finding;
            enum { Old, New, AsItWas } left;
        };
        const std::size_t middle = 1100;  // free space, the same in both images
        const std::vector<Case> cases = {
            {"the old page", [](const Interrupted& s) { return s.pageOf(s.before); }, Finding::NotBegun, Case::Old},
            {"the new page", [](const Interrupted& s) { return s.pageOf(s.after); }, Finding::Done, Case::New},
            {"first sector new", [](const Interrupted& s) { return s.sectors(1); }, Finding::Torn, Case::Old},
            {"last sector new", [](const Interrupted& s) { return s.sectors(1u << (s.pageSize / 512 - 1)); }, Finding::Torn, Case::Old},
            {"new up to a byte inside the row, old after it", [](const Interrupted& s) {
                 Bytes p = s.pageOf(s.before), n = s.pageOf(s.after);
                 std::copy_n(n.begin(), s.pageSize - 20, p.begin());
                 return p;
             }, Finding::Torn, Case::Old},
            {"old up to a byte inside the row, new after it", [](const Interrupted& s) {
                 Bytes p = s.pageOf(s.after), o = s.pageOf(s.before);
                 std::copy_n(o.begin(), s.pageSize - 20, p.begin());
                 return p;
             }, Finding::Torn, Case::Old},
            {"first sector new, last cut inside the row", [](const Interrupted& s) {
                 Bytes p = s.sectors(1), n = s.pageOf(s.after);
                 std::copy(n.end() - 512, n.end() - 20, p.end() - 512);
                 return p;
             }, Finding::Torn, Case::Old},
            {"two sectors cut inside", [](const Interrupted& s) {
                 Bytes p = s.pageOf(s.before), n = s.pageOf(s.after);
                 std::copy_n(n.begin(), 6, p.begin());  // the free space, not the row's offset
                 std::copy(n.end() - 512, n.end() - 20, p.end() - 512);
                 return p;
             }, Finding::Torn, Case::Old},
            {"a sector old, new, then old again (a write cut short, then its put-back cut short)", [](const Interrupted& s) {
                 Bytes p = s.pageOf(s.before), n = s.pageOf(s.after);
                 // Between the last sector's first and last byte that differ, the new image.
                 std::size_t first = s.pageSize, last = 0;
                 for (std::size_t i = s.pageSize - 512; i < s.pageSize; ++i)
                     if (p[i] != n[i]) first = std::min(first, i), last = i;
                 std::copy(n.begin() + static_cast<std::ptrdiff_t>(first + 1), n.begin() + static_cast<std::ptrdiff_t>(last),
                           p.begin() + static_cast<std::ptrdiff_t>(first + 1));
                 return p;
             }, Finding::Torn, Case::Old},
            {"the new page with a byte another program changed", [&](const Interrupted& s) {
                 Bytes p = s.pageOf(s.after);
                 p[middle] ^= 1;
                 return p;
             }, Finding::WrittenSince, Case::AsItWas},
            {"the old page with a byte another program changed", [&](const Interrupted& s) {
                 Bytes p = s.pageOf(s.before);
                 p[middle] ^= 1;
                 return p;
             }, Finding::WrittenSince, Case::AsItWas},
            {"first sector new and a byte changed", [&](const Interrupted& s) {
                 Bytes p = s.sectors(1);
                 p[middle] ^= 1;
                 return p;
             }, Finding::WrittenSince, Case::AsItWas},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Interrupted s(version);
            const Bytes found = s.with(c.page(s));
            s.machine.fileBytes(kPath) = found;
            const int flushes = s.machine.faults(kPath).flushes;
            jet::WritableFile w = jet::openForWriting(s.machine, kPath);
            EXPECT_EQ(w.settled.finding, c.finding);
            ASSERT_EQ(w.settled.pages.size(), 1u);
            EXPECT_EQ(w.settled.pages[0].first, 6u);
            EXPECT_FALSE(s.machine.exists(kJournal));
            EXPECT_FALSE(w.settled.notRemoved);
            const Bytes& now = s.machine.fileBytes(kPath);
            EXPECT_TRUE(now == (c.left == Case::Old ? s.before : c.left == Case::New ? s.after : found));
            EXPECT_EQ(s.machine.faults(kPath).flushes > flushes, c.left != Case::AsItWas);  // what settling leaves reaches the disk
        }
    }
}

TEST(Journal, AJournalOfAnotherFileOrCutShortIsDroppedWithTheFileUntouched) {
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        struct Case {
            const char* name;
            std::function<void(Interrupted&)> change;
            Finding finding;
            const char* why;
        };
        const std::vector<Case> cases = {
            {"cut to nothing", [](Interrupted& s) { s.machine.fileBytes(kJournal).clear(); }, Finding::Incomplete, "it is empty"},
            {"cut after its first half", [](Interrupted& s) {
                 auto& j = s.machine.fileBytes(kJournal);
                 j.resize(j.size() / 2);
             }, Finding::Incomplete, "it holds "},
            {"a byte of the old image that did not reach the disk", [](Interrupted& s) { s.machine.fileBytes(kJournal)[60] ^= 1; },
             Finding::Incomplete, "its checksum does not match its contents"},
            {"the file one page longer", [](Interrupted& s) { s.machine.fileBytes(kPath).resize(s.before.size() + s.pageSize); },
             Finding::OtherFile, "it was written for a file of "},
            {"another header page", [](Interrupted& s) { s.machine.fileBytes(kPath)[0x20] ^= 1; }, Finding::OtherFile,
             "the file's header page is not the one it was written for"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Interrupted s(version);
            s.machine.fileBytes(kPath) = s.with(s.sectors(1));  // what a journal of this file would put back
            c.change(s);
            const Bytes found = s.machine.fileBytes(kPath);
            const int writes = s.machine.faults(kPath).writes;
            jet::WritableFile w = jet::openForWriting(s.machine, kPath);
            EXPECT_EQ(w.settled.finding, c.finding);
            EXPECT_NE(w.settled.why.find(c.why), std::string::npos) << w.settled.why;
            EXPECT_TRUE(s.machine.fileBytes(kPath) == found);
            EXPECT_EQ(s.machine.faults(kPath).writes, writes);
            EXPECT_FALSE(s.machine.exists(kJournal));
        }

        // The journal beside a file of another name is not that file's.
        Interrupted s(version);
        const std::string other = "C:\\Program Files\\Tavimo06\\Other.dor";
        s.machine.addFile(other, s.with(s.sectors(1)));
        s.machine.addFile(other + "-journal", s.machine.fileBytes(kJournal));
        auto file = s.machine.openFile(other, platform::FileAccess::ReadWrite);
        jet::Settlement settled = jet::settleJournal(s.machine, other, *file);
        EXPECT_EQ(settled.finding, Finding::OtherFile);
        EXPECT_EQ(settled.why, "it was written for \"Variables.dor\"");
        EXPECT_TRUE(s.machine.fileBytes(other) == s.with(s.sectors(1)));
        EXPECT_FALSE(s.machine.exists(other + "-journal"));

        // A journal cut anywhere reads as incomplete, never as a shorter journal.
        const Bytes journal = s.machine.fileBytes(kJournal);
        for (std::size_t n = 0; n < journal.size(); ++n) {
            std::string why;
            EXPECT_FALSE(jet::decodeJournal(jet::ByteSpan(journal.data(), n), why)) << n;
        }
        std::string why;
        EXPECT_TRUE(jet::decodeJournal(journal, why)) << why;
    }
}

TEST(Journal, ReadingSaysWhatSettlingWouldDoAndChangesNothing) {
    Interrupted s(jet::Version::Jet4);
    s.machine.fileBytes(kPath) = s.with(s.sectors(1));
    const Bytes file = s.machine.fileBytes(kPath), journal = s.machine.fileBytes(kJournal);
    const int changes = s.machine.faults(kPath).changeCount + s.machine.faults(kJournal).changeCount;
    auto reading = s.machine.openFile(kPath, platform::FileAccess::Read);
    const jet::Settlement pending = jet::inspectJournal(s.machine, kPath, *reading);
    EXPECT_EQ(pending.finding, Finding::Torn);
    EXPECT_EQ(pending.describe(false),
              "Found the journal \"" + kJournal + "\" of an interrupted write to \"" + kPath +
                  "\": page 6 holds part of its new image and part of its old one; opening the file for writing will put "
                  "the old image of page 6 back and remove the journal");
    EXPECT_TRUE(s.machine.fileBytes(kPath) == file);
    EXPECT_TRUE(s.machine.fileBytes(kJournal) == journal);
    EXPECT_EQ(s.machine.faults(kPath).changeCount + s.machine.faults(kJournal).changeCount, changes);

    const jet::Settlement settled = jet::openForWriting(s.machine, kPath).settled;
    EXPECT_EQ(settled.describe(true),
              "Found the journal \"" + kJournal + "\" of an interrupted write to \"" + kPath +
                  "\": page 6 holds part of its new image and part of its old one; its old image was put back and the "
                  "journal removed");
    EXPECT_TRUE(s.machine.fileBytes(kPath) == s.before);
    EXPECT_FALSE(jet::inspectJournal(s.machine, kPath, *reading).found());
}

// A page write that stops part-way, on a disk that then fails every write: the commit cannot put
// its page back. The journal stays, settling fails while the disk does, and the first opening for
// writing after it works again puts the old page back.
TEST(Journal, ACommitThatCannotPutItsPageBackLeavesTheJournalToTheNextOpening) {
    for (jet::Version version : {jet::Version::Jet3, jet::Version::Jet4}) {
        SCOPED_TRACE(version == jet::Version::Jet3 ? "Jet 3" : "Jet 4");
        fake::FakePlatform machine;
        const Bytes before = jettest::settingsFile(version);
        machine.addFile(kPath, before);
        machine.faults(kPath).tearWrite(1, 1000).stopFrom(2);
        std::string error;
        try {
            update(machine, kHandOff);
        } catch (const jet::CommitError& e) {
            EXPECT_FALSE(e.restored());
            error = e.what();
        }
        EXPECT_NE(error.find("may be damaged, and the file needs attention; the journal \"" + kJournal +
                             "\" keeps the old page, to be put back when the file is next opened for writing"),
                  std::string::npos)
            << error;
        EXPECT_NE(machine.fileBytes(kPath), before);
        EXPECT_TRUE(machine.exists(kJournal));

        try {
            jet::openForWriting(machine, kPath);
            ADD_FAILURE() << "settling on a failed disk succeeded";
        } catch (const jet::CommitError& e) {
            EXPECT_FALSE(e.restored());
            EXPECT_EQ(std::string(e.what()).rfind("Settling the journal \"" + kJournal + "\" failed, putting back the old image of page 6 of \"" +
                                                  kPath + "\": Cannot write ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("; the journal stays, to be settled when the file is next opened for writing"),
                      std::string::npos);
        }
        EXPECT_TRUE(machine.exists(kJournal));

        machine.faults(kPath).clear();
        EXPECT_EQ(jet::openForWriting(machine, kPath).settled.finding, Finding::Torn);
        EXPECT_TRUE(machine.fileBytes(kPath) == before);
        EXPECT_FALSE(machine.exists(kJournal));
        update(machine, kHandOff);
        EXPECT_EQ(jettest::firstRowValues(machine.fileBytes(kPath), "Variables", "tv5q06")["Practicetype"], "En");
    }
}

TEST(Journal, ACommitWhoseJournalCannotBeWrittenWritesNothing) {
    struct Case {
        const char* name;
        void (*arm)(fake::FaultPlan&);
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"it cannot be created", [](fake::FaultPlan& f) { f.stopFrom(1); }, "Cannot create \"" },
        {"its write fails", [](fake::FaultPlan& f) { f.failWrite(1); }, "Cannot write \""},
        {"its flush fails", [](fake::FaultPlan& f) { f.failFlush(1); }, "Cannot flush \""},
        {"its write stops part-way and the disk stays failed", [](fake::FaultPlan& f) { f.stopFrom(2, 100); }, "Cannot write \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakePlatform machine;
        const Bytes before = jettest::settingsFile(jet::Version::Jet3);
        machine.addFile(kPath, before);
        c.arm(machine.faults(kJournal));
        std::string error;
        try {
            update(machine, kHandOff);
        } catch (const jet::CommitError& e) {
            ADD_FAILURE() << "a commit error: " << e.what();
        } catch (const jet::Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error.rfind("Cannot write the row of table Variables: recording it in the journal failed (" + std::string(c.reason) + kJournal, 0), 0u)
            << error;
        EXPECT_NE(error.find("); nothing was written"), std::string::npos) << error;
        EXPECT_EQ(machine.faults(kPath).writes, 0);
        EXPECT_TRUE(machine.fileBytes(kPath) == before);
        // What the failing disk kept of the journal is dropped at the next opening.
        machine.faults(kJournal).clear();
        jet::openForWriting(machine, kPath);
        EXPECT_FALSE(machine.exists(kJournal));
        EXPECT_TRUE(machine.fileBytes(kPath) == before);
    }
}

// Something that is not a file has the journal's name (a link that leads nowhere): every commit
// refuses, naming it and writing nothing, rather than saying that a file exists.
TEST(Journal, WhatIsNotAFileUnderTheJournalsNameIsNamed) {
    fake::FakePlatform machine;
    const Bytes before = jettest::settingsFile(jet::Version::Jet4);
    machine.addFile(kPath, before);
    fake::FileAttributes link;
    link.link = true;
    machine.addFile(kJournal, {}, link);
    std::string error;
    try {
        update(machine, kHandOff);
    } catch (const platform::Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot write the row of table Variables: recording it in the journal failed (\"" + kJournal +
                         "\", where the journal goes, is taken by something that is not a file (a link that leads nowhere, "
                         "say); it must be removed); nothing was written");
    EXPECT_TRUE(machine.fileBytes(kPath) == before);
}

// A journal of several pages settles them as one: a commit that reached some of its pages and not
// others is undone on all of them, and a page another program wrote leaves every page alone.
TEST(Journal, APageOfSeveralThatAnotherProgramWroteLeavesThemAll) {
    const Bytes before = jettest::settingsFile(jet::Version::Jet3);
    const std::size_t P = 2048;
    auto page = [&](const Bytes& f, std::size_t n) { return Bytes(f.begin() + static_cast<std::ptrdiff_t>(n * P), f.begin() + static_cast<std::ptrdiff_t>((n + 1) * P)); };
    jet::JournalContents contents{static_cast<std::uint32_t>(P), {before.size(), jet::crc32(page(before, 0)), "Variables.dor"}, {}};
    for (std::uint32_t n : {5u, 6u}) {
        Bytes changed = page(before, n);
        changed[P - 1] ^= 0x5A;
        contents.pages.push_back({n, page(before, n), changed});
    }
    auto withPages = [&](const Bytes& five, const Bytes& six) {
        Bytes f = before;
        std::copy(five.begin(), five.end(), f.begin() + 5 * P);
        std::copy(six.begin(), six.end(), f.begin() + 6 * P);
        return f;
    };
    Bytes foreign = contents.pages[1].newImage;
    foreign[100] ^= 1;
    struct Case {
        const char* name;
        Bytes found;
        Finding finding;
        Bytes left;
    };
    const std::vector<Case> cases = {
        {"both new", withPages(contents.pages[0].newImage, contents.pages[1].newImage), Finding::Done,
         withPages(contents.pages[0].newImage, contents.pages[1].newImage)},
        {"the first new, the second old", withPages(contents.pages[0].newImage, contents.pages[1].oldImage), Finding::Torn, before},
        {"the first new, the second written by another program", withPages(contents.pages[0].newImage, foreign),
         Finding::WrittenSince, withPages(contents.pages[0].newImage, foreign)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::FakePlatform machine;
        machine.addFile(kPath, c.found);
        machine.addFile(kJournal, jet::encodeJournal(contents));
        EXPECT_EQ(jet::openForWriting(machine, kPath).settled.finding, c.finding);
        EXPECT_TRUE(machine.fileBytes(kPath) == c.left);
        EXPECT_FALSE(machine.exists(kJournal));
    }
}
