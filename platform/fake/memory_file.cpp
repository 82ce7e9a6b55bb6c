#include "platform/fake/memory_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/error.h"

namespace fake {

namespace {

// The texts Windows gives for these failures, so messages read as the native files' do.
constexpr const char* kDeviceError = "The request could not be performed because of an I/O device error";
constexpr const char* kDiskFull = "There is not enough space on the disk";

int countdown(int nth) {
    if (nth < 1) throw std::invalid_argument("a fault counts operations from 1");
    return nth;
}

}  // namespace

FaultPlan& FaultPlan::failRead(int nth) {
    readFault_ = countdown(nth);
    return *this;
}

FaultPlan& FaultPlan::failWrite(int nth) {
    writeFault_ = countdown(nth);
    return *this;
}

FaultPlan& FaultPlan::tearWrite(int nth, std::optional<std::size_t> keep) {
    tearFault_ = countdown(nth);
    tearKeep_ = keep;
    return *this;
}

FaultPlan& FaultPlan::corruptWrite(int nth) {
    corruptFault_ = countdown(nth);
    return *this;
}

FaultPlan& FaultPlan::failFlush(int nth) {
    flushFault_ = countdown(nth);
    return *this;
}

FaultPlan& FaultPlan::holdOpen() {
    heldOpen_ = true;
    return *this;
}

FaultPlan& FaultPlan::keepOpen(int openings) {
    keptOpen_ = openings < 0 ? -1 : openings;
    return *this;
}

FaultPlan& FaultPlan::keepOpenExclusively(int openings) {
    keepOpen(openings);
    exclusive_ = true;
    return *this;
}

FaultPlan& FaultPlan::removalWaits() {
    removalWaits_ = true;
    return *this;
}

FaultPlan& FaultPlan::letGo() {
    keptOpen_ = 0;
    heldOpen_ = exclusive_ = removalWaits_ = false;
    return *this;
}

FaultPlan& FaultPlan::stopFrom(int nth, std::size_t keep) {
    stopFault_ = countdown(nth);
    stopKeep_ = keep;
    stopped_ = false;
    return *this;
}

FaultPlan& FaultPlan::clear() {
    readFault_ = writeFault_ = tearFault_ = corruptFault_ = flushFault_ = stopFault_ = 0;
    keptOpen_ = 0;
    heldOpen_ = stopped_ = exclusive_ = removalWaits_ = false;
    return *this;
}

bool FaultPlan::due(int& countdown) { return countdown > 0 && --countdown == 0; }

FaultPlan& FaultPlan::recordChanges() {
    recording_ = true;
    return *this;
}

bool FaultPlan::stops(FileChange change, bool& first) {
    ++changeCount;
    if (recording_) changes.push_back(std::move(change));
    first = !stopped_ && due(stopFault_);
    if (first) stopped_ = true;
    if (stopped_) ++faultsFired;
    return stopped_;
}

void FaultPlan::folderChange(FileChange::Kind kind, const std::string& path) {
    bool first = false;
    if (!stops({kind, path}, first)) return;
    const char* what = kind == FileChange::Kind::Create ? "Cannot create " : kind == FileChange::Kind::Remove ? "Cannot remove " : "Cannot flush the folder of ";
    throw platform::Error(what + platform::quoted(path) + ": " + kDeviceError);
}

MemoryFile::MemoryFile(FileBytes bytes, std::string path)
    : MemoryFile(std::make_shared<FileBytes>(std::move(bytes)), std::move(path), true, std::make_shared<FaultPlan>()) {}

MemoryFile::MemoryFile(std::shared_ptr<FileBytes> bytes, std::string path, bool writable, std::shared_ptr<FaultPlan> faults)
    : bytes_(std::move(bytes)), path_(std::move(path)), writable_(writable), faults_(std::move(faults)) {}

std::unique_ptr<MemoryFile> MemoryFile::open(std::shared_ptr<FileBytes> bytes, std::string path,
                                             platform::FileAccess access, std::shared_ptr<FaultPlan> faults) {
    ++faults->openings;
    if (faults->onOpen) faults->onOpen(access);
    const bool writable = access == platform::FileAccess::ReadWrite;
    const bool held = faults->heldOpen_ || faults->keptOpen_ != 0;
    if (held && (writable || faults->exclusive_)) {
        faults->heldOpen_ = false;
        if (faults->keptOpen_ > 0 && --faults->keptOpen_ == 0) faults->exclusive_ = false;
        ++faults->refusedInUse;
        ++faults->faultsFired;
        throw platform::FileInUse("Cannot open " + platform::quoted(path) + ": the file is in use by another program", path);
    }
    return std::unique_ptr<MemoryFile>(new MemoryFile(std::move(bytes), std::move(path), writable, std::move(faults)));
}

void MemoryFile::readAt(std::uint64_t offset, void* buffer, std::size_t n) {
    ++faults_->reads;
    if (FaultPlan::due(faults_->readFault_)) {
        ++faults_->faultsFired;
        throw platform::Error("Cannot read " + platform::quoted(path_) + ": " + kDeviceError);
    }
    if (offset > bytes_->size() || n > bytes_->size() - offset)
        throw platform::Error("Cannot read " + platform::quoted(path_) + ": the file ends early");
    if (n > 0) std::memcpy(buffer, bytes_->data() + offset, n);
}

void MemoryFile::writeAt(std::uint64_t offset, const void* buffer, std::size_t n) {
    ++faults_->writes;
    // Every countdown sees every write, so faults armed together keep their own counts.
    const bool fail = FaultPlan::due(faults_->writeFault_);
    const bool tear = FaultPlan::due(faults_->tearFault_);
    const bool corrupt = FaultPlan::due(faults_->corruptFault_);
    bool firstStopped = false;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const bool stopped = faults_->stops({FileChange::Kind::Write, path_, offset, n, {}}, firstStopped);
    // What the write stored, as the recorded change keeps it.
    const auto stored = [&](std::size_t kept) {
        if (faults_->recording_) faults_->changes.back().bytes.assign(in, in + kept);
        store(offset, in, kept);
    };
    if (!writable_) throw platform::Error("Cannot write " + platform::quoted(path_) + ": Access is denied");
    if (stopped) {
        if (firstStopped) stored(std::min(n, faults_->stopKeep_));
        throw platform::Error("Cannot write " + platform::quoted(path_) + ": " + kDeviceError);
    }
    if (fail || tear || corrupt) ++faults_->faultsFired;
    if (fail) throw platform::Error("Cannot write " + platform::quoted(path_) + ": " + kDeviceError);
    if (tear) {
        stored(std::min(n, faults_->tearKeep_.value_or(n / 2)));
        throw platform::Error("Cannot write " + platform::quoted(path_) + ": " + kDiskFull);
    }
    stored(n);
    if (corrupt && n > 0) {
        (*bytes_)[offset + n - 1] ^= 0xFF;
        if (faults_->recording_) faults_->changes.back().bytes.back() ^= 0xFF;
    }
}

void MemoryFile::store(std::uint64_t offset, const std::uint8_t* in, std::size_t n) {
    if (offset > bytes_->size() || n > bytes_->size() - offset) {
        if (abortPastEnd_) std::abort();
        bytes_->resize(offset + n);  // a native file grows, with zeros in any gap
    }
    if (n > 0) std::memcpy(bytes_->data() + offset, in, n);
}

void MemoryFile::flush() {
    ++faults_->flushes;
    bool first = false;
    const bool due = FaultPlan::due(faults_->flushFault_);
    if (faults_->stops({FileChange::Kind::Flush, path_}, first) || due) {
        if (due) ++faults_->faultsFired;
        throw platform::Error("Cannot flush " + platform::quoted(path_) + ": " + kDeviceError);
    }
}

}  // namespace fake
