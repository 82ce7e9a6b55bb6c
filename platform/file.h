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

// The files of one machine, as the settings database engine needs them: the database file, and
// the journal its commits keep beside it. The core's Platform is one; nativeFiles() the tools'.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Throws FileNotFound when there is no such file, FileInUse on a sharing violation or while the
    // file's removal waits for another program to let go of it, else Error.
    virtual std::unique_ptr<RandomAccessFile> openFile(const std::string& path, FileAccess access) = 0;
    // The same, but null when there is no such file: for asking whether there is one (a journal left
    // behind), where "no" is the usual answer and must cost no exception.
    virtual std::unique_ptr<RandomAccessFile> openFileIfExists(const std::string& path, FileAccess access) = 0;
    // A new file for reading and writing; never replaces one (as createNativeFile): FileExists when
    // something has the name, FileInUse while a file of that name waits to be removed.
    virtual std::unique_ptr<RandomAccessFile> createFile(const std::string& path) = 0;
    // Removes a file; false when there was none. A file another program holds open and lets be
    // removed goes once that program lets go. Throws FileInUse when another program's handle
    // forbids the removal, else Error naming it.
    virtual bool removeFile(const std::string& path) = 0;
    // Makes the files created and removed in the folder of the file `path` durable, where the system
    // leaves that to the program (POSIX: fsync of the folder). Throws Error.
    virtual void flushFolder(const std::string& path) = 0;
};

// Opens a file on the real file system of the machine the program runs on
// (POSIX on Linux, Win32 on Windows). A path that is not a regular file (a folder, pipe or device)
// is refused at once, before anything could wait on it. Throws FileNotFound / FileInUse / Error.
std::unique_ptr<RandomAccessFile> openNativeFile(const std::string& path, FileAccess access);
// The same, but null when there is no such file (nor, it may be, its folder).
std::unique_ptr<RandomAccessFile> openNativeFileIfExists(const std::string& path, FileAccess access);

// Creates a new file there, for reading and writing. Never replaces a file: a path that exists
// fails with FileExists, any other failure with the system's reason. Its flush also makes the new entry in
// its folder durable where the system leaves that to the program (POSIX).
std::unique_ptr<RandomAccessFile> createNativeFile(const std::string& path);

// Removes a file there; false when there was none.
bool removeNativeFile(const std::string& path);

// Makes creations and removals in the folder of the file `path` durable: fsync of the folder on
// POSIX. Windows has no call for this (a folder cannot be flushed like a file): there it does nothing.
void flushNativeFolder(const std::string& path);

// The machine's own files through the functions above.
FileSystem& nativeFiles();

}  // namespace platform
