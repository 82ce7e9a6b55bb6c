// The machine's own files as a FileSystem, for the tools and the Win32 backend.
#include "platform/file.h"

namespace platform {
namespace {

class NativeFiles final : public FileSystem {
public:
    std::unique_ptr<RandomAccessFile> openFile(const std::string& path, FileAccess access) override {
        return openNativeFile(path, access);
    }
    std::unique_ptr<RandomAccessFile> openFileIfExists(const std::string& path, FileAccess access) override {
        return openNativeFileIfExists(path, access);
    }
    std::unique_ptr<RandomAccessFile> createFile(const std::string& path) override { return createNativeFile(path); }
    bool removeFile(const std::string& path) override { return removeNativeFile(path); }
    void flushFolder(const std::string& path) override { flushNativeFolder(path); }
};

}  // namespace

FileSystem& nativeFiles() {
    static NativeFiles files;
    return files;
}

}  // namespace platform
