#pragma once
// The in-memory file of the fake machine and of the engine's tests. Faults are counted down the way
// a failing disk shows them: the Nth read, write or flush fails, a write stops part-way or stores
// other bytes than it was given, an opening meets another program's handle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fake {

using FileBytes = std::vector<std::uint8_t>;

// The faults armed on one file and what was done to it. A countdown counts the operations of its
// kind from the moment it is armed, across every opening of the file: failWrite(2) lets one write
// through and fails the next. Each fault fires once.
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
    // Another program keeps the file open for writing: the next `openings` openings for writing
    // fail with platform::FileInUse, or every one until letGo() when no number is given.
    FaultPlan& keepOpen(int openings = -1);
    FaultPlan& letGo();
    // Openings for writing refused because another program held the file.
    int refusedInUse = 0;

    int openings = 0;
    int reads = 0;
    int writes = 0;
    int flushes = 0;

private:
    friend class MemoryFile;
    // Counts one operation down; true when this one is the armed one.
    static bool due(int& countdown);

    int readFault_ = 0;
    int writeFault_ = 0;
    int tearFault_ = 0;
    std::optional<std::size_t> tearKeep_;
    int corruptFault_ = 0;
    int flushFault_ = 0;
    bool heldOpen_ = false;
    int keptOpen_ = 0;  // openings still to refuse; -1: until letGo()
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
