#pragma once
// Random access to one file, as the settings database engine needs it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;
    virtual std::uint64_t size() = 0;
    // Reads exactly n bytes at offset; throws Error naming the file on a short read.
    virtual void readAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
    // Writes exactly n bytes at offset; throws Error naming the file on failure. A write the system
    // takes only part of is a failure at once (some of its bytes may have been stored).
    virtual void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) = 0;
    // Makes earlier writes durable (FlushFileBuffers / fsync).
    virtual void flush() = 0;
};

enum class FileAccess {
    Read,       // shared reading
    ReadWrite,  // reading and writing; others may read but not write. A file that another
                // program holds open for writing fails with FileInUse.
};

// Opens a file on the real file system of the machine the program runs on
// (POSIX on Linux, Win32 on Windows). A path that is not a regular file (a folder, pipe or device)
// is refused at once, before anything could wait on it. Throws Error / FileInUse.
std::unique_ptr<RandomAccessFile> openNativeFile(const std::string& path, FileAccess access);

// Creates a new file there, for reading and writing. Never replaces a file: a path that exists
// fails, with the system's reason, as does any other failure. Its flush also makes the new entry in
// its folder durable where the system leaves that to the program (POSIX).
std::unique_ptr<RandomAccessFile> createNativeFile(const std::string& path);

}  // namespace platform
