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

std::string describe(const std::string& what, const std::string& path) {
    return what + " " + quoted(path) + ": " + std::strerror(errno);
}

class PosixFile final : public RandomAccessFile {
public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override { ::close(fd_); }

    std::uint64_t size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) throw Error(describe("Cannot read the size of", path_));
        return static_cast<std::uint64_t>(st.st_size);
    }

    void readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        auto* out = static_cast<char*>(buffer);
        while (n > 0) {
            ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw Error(describe("Cannot read", path_));
            if (got == 0) throw Error("Cannot read " + quoted(path_) + ": the file ends early");
            out += got;
            offset += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
    }

    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
        const auto* in = static_cast<const char*>(buffer);
        while (n > 0) {
            ssize_t put = ::pwrite(fd_, in, n, static_cast<off_t>(offset));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) throw Error(describe("Cannot write", path_));
            in += put;
            offset += static_cast<std::uint64_t>(put);
            n -= static_cast<std::size_t>(put);
        }
    }

    void flush() override {
        if (::fsync(fd_) != 0) throw Error(describe("Cannot flush", path_));
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> openNativeFile(const std::string& path, FileAccess access) {
    int fd = ::open(path.c_str(), (access == FileAccess::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) throw Error(describe("Cannot open", path));
    // A writer takes an exclusive advisory lock so that two writers never interleave;
    // it stands in for the sharing mode the Windows build opens with.
    if (access == FileAccess::ReadWrite && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK) throw FileInUse("Cannot open " + quoted(path) + ": the database is in use by another program");
        errno = saved;
        throw Error(describe("Cannot lock", path));
    }
    return std::make_unique<PosixFile>(fd, path);
}

}  // namespace platform
