// Native files on Windows, for the settings database engine.
#include <windows.h>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

using win32::systemMessage;
using win32::widen;

std::string describe(const std::string& what, const std::string& path, DWORD code) {
    return what + " " + quoted(path) + ": " + systemMessage(code, win32::fileNameOf(path));
}

// A file whose removal waits for another program to close it (an antivirus or indexing service
// looking at it; older Windows, FAT and network shares keep its name until then) refuses every
// opening with "access denied": the NT status behind that error tells it from a real refusal.
// Looked up once, before any call whose failure it reads.
using LastNtStatus = LONG(WINAPI*)();
const LastNtStatus rtlGetLastNtStatus = reinterpret_cast<LastNtStatus>(
    reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetLastNtStatus")));
constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);

// `code`: the last error, read first.
bool removalPending(DWORD code) {
    return code == ERROR_ACCESS_DENIED && rtlGetLastNtStatus != nullptr && rtlGetLastNtStatus() == kStatusDeletePending;
}

constexpr const char* kRemovalPending = "the file is being removed, and another program still has it open";

class Win32File final : public RandomAccessFile {
public:
    Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~Win32File() override { CloseHandle(handle_); }
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    std::uint64_t size() override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size)) {
            const DWORD code = GetLastError();
            throw Error(describe("Cannot read the size of", path_, code));
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    void readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        auto* out = static_cast<char*>(buffer);
        while (n > 0) {
            DWORD chunk = n > kMaxChunk ? kMaxChunk : static_cast<DWORD>(n);
            OVERLAPPED at = positioned(offset);
            DWORD got = 0;
            if (!ReadFile(handle_, out, chunk, &got, &at)) {
                const DWORD code = GetLastError();
                if (code == ERROR_HANDLE_EOF) throw Error("Cannot read " + quoted(path_) + ": the file ends early");
                throw Error(describe("Cannot read", path_, code));
            }
            if (got == 0) throw Error("Cannot read " + quoted(path_) + ": the file ends early");
            out += got;
            offset += got;
            n -= got;
        }
    }

    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
        const auto* in = static_cast<const char*>(buffer);
        while (n > 0) {
            DWORD chunk = n > kMaxChunk ? kMaxChunk : static_cast<DWORD>(n);
            OVERLAPPED at = positioned(offset);
            DWORD put = 0;
            if (!WriteFile(handle_, in, chunk, &put, &at)) {
                const DWORD code = GetLastError();
                throw Error(describe("Cannot write", path_, code));
            }
            // A disk file takes less only when it cannot take more; going on would only learn the
            // reason after writing a further part.
            if (put < chunk)
                throw Error("Cannot write " + quoted(path_) + ": only " + std::to_string(put) + " of " +
                            std::to_string(chunk) + " bytes were written");
            in += put;
            offset += put;
            n -= put;
        }
    }

    void flush() override {
        if (!FlushFileBuffers(handle_)) {
            const DWORD code = GetLastError();
            throw Error(describe("Cannot flush", path_, code));
        }
    }

private:
    static constexpr DWORD kMaxChunk = 1u << 30;

    // A synchronous handle reads and writes at the OVERLAPPED offset, so no shared file pointer moves.
    static OVERLAPPED positioned(std::uint64_t offset) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }

    HANDLE handle_;
    std::string path_;
};

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

bool isFolder(DWORD attributes) { return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY); }

// What a technician can act on, where the system only says "Access is denied".
std::string readOnly(const std::string& path) {
    return "it is read-only (its read-only attribute is set). Clear the attribute (in the file's Properties, or with "
           "attrib -r " + quoted(path) + ") and try again";
}

// Null, with the system's code for what was missing (the file or its folder), when there is no such file.
std::unique_ptr<RandomAccessFile> openNativeFileOrSayMissing(const std::string& path, FileAccess access, DWORD& missing) {
    const bool write = access == FileAccess::ReadWrite;
    // Windows refuses to write a file whose read-only attribute is set, whoever asks; said at once,
    // and the same where a system lets its administrator through (Wine run as root).
    if (write) {
        const DWORD attributes = attributesOf(path);
        if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_READONLY) && !isFolder(attributes))
            throw Error("Cannot open " + quoted(path) + " for writing: " + readOnly(path));
    }
    // A writer lets others read but not write, so two writers never interleave; a reader
    // lets everyone in, since the subject programs may hold the file open for writing.
    const DWORD desired = write ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
    const DWORD share = write ? FILE_SHARE_READ : (FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE handle = CreateFileW(widen(path).c_str(), desired, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
            throw FileInUse("Cannot open " + quoted(path) + ": the file is in use by another program", path);
        if (removalPending(code)) throw FileInUse("Cannot open " + quoted(path) + ": " + kRemovalPending, path);
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            missing = code;
            return nullptr;
        }
        // A folder opened as a file is "access denied" too.
        if (code == ERROR_ACCESS_DENIED && isFolder(attributesOf(path)))
            throw Error("Cannot open " + quoted(path) + ": it is a folder, not a file");
        throw Error(describe("Cannot open", path, code));
    }
    // A pipe or a device (CON, COM1, ...) could make a read wait for ever.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        throw Error("Cannot open " + quoted(path) + ": it is a device or pipe, not a file");
    }
    return std::make_unique<Win32File>(handle, path);
}

}  // namespace

std::unique_ptr<RandomAccessFile> openNativeFile(const std::string& path, FileAccess access) {
    DWORD missing = 0;
    std::unique_ptr<RandomAccessFile> file = openNativeFileOrSayMissing(path, access, missing);
    if (!file) throw FileNotFound(describe("Cannot open", path, missing));
    return file;
}

std::unique_ptr<RandomAccessFile> openNativeFileIfExists(const std::string& path, FileAccess access) {
    DWORD missing = 0;
    return openNativeFileOrSayMissing(path, access, missing);
}

std::unique_ptr<RandomAccessFile> createNativeFile(const std::string& path) {
    // CREATE_NEW fails on an existing file. Windows documents no flush of a folder: the file's own
    // flush is all there is.
    HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Asked first: the pending removal is told by the status of the call that failed.
        if (removalPending(code))
            throw FileInUse("Cannot create " + quoted(path) + ": a file of that name is being removed, and another program still has it open", path);
        if (isFolder(attributesOf(path))) throw FileExists("Cannot create " + quoted(path) + ": it is a folder");
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            throw FileExists("Cannot create " + quoted(path) + ": a file of that name exists already, and is never replaced");
        throw Error(describe("Cannot create", path, code));
    }
    return std::make_unique<Win32File>(handle, path);
}

bool removeNativeFile(const std::string& path) {
    // Under virtualization this removes the file from the user's VirtualStore, where it was made.
    if (DeleteFileW(widen(path).c_str())) return true;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    if (removalPending(code)) return true;  // going already, once its last holder lets go
    if (code == ERROR_SHARING_VIOLATION)
        throw FileInUse("Cannot remove " + quoted(path) + ": the file is in use by another program", path);
    throw Error(describe("Cannot remove", path, code));
}

void flushNativeFolder(const std::string&) {
    // Windows has no flush of a folder. NTFS logs a name's creation and removal in its own journal:
    // FlushFileBuffers on a new file commits that log up to its creation; a removal not yet on the
    // disk at a power cut is undone, which leaves a journal behind that only finds its commit done.
}

}  // namespace platform
