// Native files on POSIX systems (the host build and its tools).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/file.h"

namespace platform {
namespace {

std::string describe(const std::string& what, const std::string& path, int code) {
    return what + " " + platform::quoted(path) + ": " + std::strerror(code);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

class PosixFile final : public RandomAccessFile {
public:
    // `syncFolder`: the file is new, and its folder's entry for it must reach the disk on flush.
    PosixFile(int fd, std::string path, bool syncFolder) : fd_(fd), path_(std::move(path)), syncFolder_(syncFolder) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::uint64_t size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) throw Error(describe("Cannot read the size of", path_, errno));
        return static_cast<std::uint64_t>(st.st_size);
    }

    void readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        auto* out = static_cast<char*>(buffer);
        while (n > 0) {
            ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw Error(describe("Cannot read", path_, errno));
            if (got == 0) throw Error("Cannot read " + platform::quoted(path_) + ": the file ends early");
            out += got;
            offset += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
    }

    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
        ssize_t put;
        do {
            put = ::pwrite(fd_, buffer, n, static_cast<off_t>(offset));
        } while (put < 0 && errno == EINTR);
        if (put < 0) throw Error(describe("Cannot write", path_, errno));
        // A regular file takes less only when it cannot take more (full disk, size limit); going on
        // would only learn the reason after writing a further part.
        if (static_cast<std::size_t>(put) < n)
            throw Error("Cannot write " + platform::quoted(path_) + ": only " + std::to_string(put) + " of " + std::to_string(n) +
                        " bytes were written");
    }

    void flush() override {
        if (::fsync(fd_) != 0) throw Error(describe("Cannot flush", path_, errno));
        if (!syncFolder_) return;
        flushNativeFolder(path_);
        syncFolder_ = false;
    }

private:
    int fd_;
    std::string path_;
    bool syncFolder_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> openNativeFile(const std::string& path, FileAccess access) {
    auto file = openNativeFileIfExists(path, access);
    if (!file) throw FileNotFound(describe("Cannot open", path, ENOENT));
    return file;
}

std::unique_ptr<RandomAccessFile> openNativeFileIfExists(const std::string& path, FileAccess access) {
    // Non-blocking, so that opening a pipe or device cannot wait; a regular file is checked next.
    int fd = ::open(path.c_str(), (access == FileAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;  // read before anything else may set it
        if (error == ENOENT) return nullptr;
        if (error == EISDIR) throw Error("Cannot open " + platform::quoted(path) + ": it is a folder, not a file");
        // Not allowed to write what may be read: the file's permissions, which its owner can change.
        if (error == EACCES && access == FileAccess::ReadWrite && ::access(path.c_str(), R_OK) == 0)
            throw Error("Cannot open " + platform::quoted(path) + " for writing: it is read-only (its permissions do not let you "
                        "write to it). Give yourself write permission (chmod u+w " + platform::quoted(path) + ") and try again");
        if (error == EROFS)
            throw Error("Cannot open " + platform::quoted(path) + " for writing: it is on a read-only file system");
        throw Error(describe("Cannot open", path, error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int saved = errno;
        ::close(fd);
        throw Error(describe("Cannot open", path, saved));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error("Cannot open " + platform::quoted(path) + ": it is " + kindOf(st.st_mode) + ", not a file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A writer takes an exclusive advisory lock so that two writers never interleave;
    // it stands in for the sharing mode the Windows build opens with.
    if (access == FileAccess::ReadWrite && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK) throw FileInUse("Cannot open " + platform::quoted(path) + ": the database is in use by another program", path);
        throw Error(describe("Cannot lock", path, saved));
    }
    return std::make_unique<PosixFile>(fd, path, false);
}

std::unique_ptr<RandomAccessFile> createNativeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;  // read before anything else may set it
        struct stat st {};
        if (error == EISDIR || (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            throw FileExists("Cannot create " + platform::quoted(path) + ": it is a folder");
        if (error == EEXIST)
            throw FileExists("Cannot create " + platform::quoted(path) + ": a file of that name exists already, and is never replaced");
        throw Error(describe("Cannot create", path, error));
    }
    return std::make_unique<PosixFile>(fd, path, true);
}

bool removeNativeFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    throw Error(describe("Cannot remove", path, errno));
}

void flushNativeFolder(const std::string& path) {
    // The folder part of the path: "." for a bare name, "/" for a file at the root.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw Error(describe("Cannot flush the folder of", path, errno));
    int failed = ::fsync(dir) != 0 ? errno : 0;
    ::close(dir);
    if (failed) throw Error(describe("Cannot flush the folder of", path, failed));
}

}  // namespace platform
