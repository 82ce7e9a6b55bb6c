#pragma once
// Pictures read and decoded on a thread of their own while the window thread does other work (the
// launcher window's, while the splash shows). What was decoded ahead serves only a load of the same
// bytes from the same path, so that a file changed or gone meanwhile shows as it would have, and
// each load still reads its file and fails there as it always did.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace platform::win32 {

class PicturesAhead {
public:
    using Reader = std::vector<std::uint8_t> (*)(const std::string& path);

    PicturesAhead() = default;
    ~PicturesAhead();  // waits for the thread
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // Reads each file with `read` and decodes it, on a thread of its own. Once only; nothing
    // happens where no thread can be had.
    void start(std::vector<std::string> paths, Reader read);
    // What was decoded ahead from `bytes` read from `path`, once the thread is done; null where
    // nothing was (not asked for, unreadable, no picture, other bytes). Each is handed out once.
    Picture take(const std::string& path, const std::vector<std::uint8_t>& bytes);

private:
    struct Ahead {
        std::string path;
        std::vector<std::uint8_t> bytes;
        Picture picture;
    };
    static DWORD WINAPI run(LPVOID self);
    void finish();

    std::vector<Ahead> ahead_;  // the thread's until it ends
    Reader read_ = nullptr;
    HANDLE thread_ = nullptr;
    bool started_ = false;
};

}  // namespace platform::win32
