#pragma once
// The in-memory file of the fake machine and of the engine's tests. Faults are counted down the way
// a failing disk shows them: the Nth read, write or flush fails, a write stops part-way or stores
// other bytes than it was given, an opening meets another program's handle, every change from the
// Nth on fails (a disk gone, a process stopped).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fake {

using FileBytes = std::vector<std::uint8_t>;

// What changes a file or its place in its folder, in the order done.
struct FileChange {
    enum class Kind { Write, Flush, Create, Remove, FlushFolder };
    Kind kind;
    std::string path;
    std::uint64_t offset = 0;  // of a write
    std::size_t size = 0;      // of a write
    std::vector<std::uint8_t> bytes = {};  // what a write stored, where the plan records changes
};

// The faults armed on one file (or on several, sharing a plan as files on one disk do) and what
// was done to it. A countdown counts the operations of its kind from the moment it is armed, across
// every opening of the file: failWrite(2) lets one write through and fails the next. Each fault
// fires once, save stopFrom's, which stays.
class FaultPlan {
public:
    // The nth read from now fails.
    FaultPlan& failRead(int nth);
    // The nth write from now fails and stores nothing.
    FaultPlan& failWrite(int nth);
    // The nth write from now stores only its first `keep` bytes (half when not given), then fails
    // as a full disk does.
    FaultPlan& tearWrite(int nth, std::optional<std::size_t> keep = std::nullopt);
    // The nth write from now reports success but stores its last byte changed.
    FaultPlan& corruptWrite(int nth);
    // The nth flush from now fails; what was written stays written.
    FaultPlan& failFlush(int nth);
    // Another program holds the file open for writing until the next opening for writing, which
    // fails with platform::FileInUse. Readers share it, as they do on Windows.
    FaultPlan& holdOpen();
    // Another program keeps the file open for writing, sharing reading and writing but not its
    // removal: the next `openings` openings for writing fail with platform::FileInUse, or every one
    // until letGo() when no number is given, and so does removing the file meanwhile.
    FaultPlan& keepOpen(int openings = -1);
    // The same, but the other program shares nothing (it opened the file exclusively): openings
    // for reading fail as well, and so does removing the file.
    FaultPlan& keepOpenExclusively(int openings = -1);
    // Another program has the file open and lets it be removed: a removal takes its name only once
    // that program lets go (letGo()); until then opening the file, or creating one of its name,
    // fails with platform::FileInUse.
    FaultPlan& removalWaits();
    FaultPlan& letGo();
    // Openings refused because another program held the file.
    int refusedInUse = 0;
    // Runs at each opening of the file, before the holds above are looked at (a program that
    // takes the file at a given moment).
    std::function<void(platform::FileAccess)> onOpen;
    // A removal is waiting for the program that holds the file (removalWaits()).
    bool removalHeld() const { return removalWaits_; }
    // Another program has it open (keepOpen(), holdOpen()); it shares nothing (keepOpenExclusively()).
    // Either way removing the file fails.
    bool held() const { return heldOpen_ || keptOpen_ != 0; }
    bool heldExclusively() const { return exclusive_ && held(); }

    // The nth change from now and every one after it fail: a disk that has stopped taking writes,
    // or the process stopped there, since nothing after it reaches the disk. Changes are writes,
    // flushes, creating and removing the file and flushing its folder; reads still work. When the
    // nth is a write, its first `keep` bytes are stored (a cut at any byte).
    FaultPlan& stopFrom(int nth, std::size_t keep = 0);
    // Disarms every fault: the machine after a restart.
    FaultPlan& clear();
    // Keeps every change from now on in `changes`.
    FaultPlan& recordChanges();

    // Counts a change the machine makes to the file's place in its folder (Create, Remove,
    // FlushFolder); throws platform::Error when a stop is due.
    void folderChange(FileChange::Kind kind, const std::string& path);

    int openings = 0;
    int reads = 0;
    int writes = 0;
    int flushes = 0;
    int faultsFired = 0;
    int changeCount = 0;              // every change tried, those that failed too
    std::vector<FileChange> changes;  // the same, once recordChanges was called

private:
    friend class MemoryFile;
    // Counts one operation down; true when this one is the armed one.
    static bool due(int& countdown);
    // Records a change; true when it must fail because a stop is due (the first one: `first`).
    bool stops(FileChange change, bool& first);

    int readFault_ = 0;
    int writeFault_ = 0;
    int tearFault_ = 0;
    std::optional<std::size_t> tearKeep_;
    int corruptFault_ = 0;
    int flushFault_ = 0;
    bool heldOpen_ = false;
    int keptOpen_ = 0;  // openings still to refuse; -1: until letGo()
    bool exclusive_ = false;
    bool removalWaits_ = false;
    int stopFault_ = 0;
    std::size_t stopKeep_ = 0;
    bool stopped_ = false;
    bool recording_ = false;
};

class MemoryFile final : public platform::RandomAccessFile {
public:
    // A file of its own, opened for reading and writing.
    explicit MemoryFile(FileBytes bytes, std::string path = "memory file");
    // Opens bytes that the fake machine shares between openings, with the faults armed for that path.
    // Throws platform::FileInUse when the plan holds the file open against a writer.
    static std::unique_ptr<MemoryFile> open(std::shared_ptr<FileBytes> bytes, std::string path,
                                            platform::FileAccess access, std::shared_ptr<FaultPlan> faults);

    FileBytes& bytes() { return *bytes_; }
    FaultPlan& faults() { return *faults_; }
    // A write past the end aborts the process instead of extending the file: for the fuzz target,
    // where the engine writing outside its pages is a finding, not an error to report.
    void abortOnWritePastEnd() { abortPastEnd_ = true; }

    std::uint64_t size() override { return bytes_->size(); }
    void readAt(std::uint64_t offset, void* buffer, std::size_t n) override;
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override;
    void flush() override;

private:
    MemoryFile(std::shared_ptr<FileBytes> bytes, std::string path, bool writable, std::shared_ptr<FaultPlan> faults);
    void store(std::uint64_t offset, const std::uint8_t* in, std::size_t n);

    std::shared_ptr<FileBytes> bytes_;
    std::string path_;
    bool writable_;
    std::shared_ptr<FaultPlan> faults_;
    bool abortPastEnd_ = false;
};

}  // namespace fake
