#include "platform/win32/pictures_ahead.h"

#include <exception>

#include "canvas/picture_decode.h"

namespace platform::win32 {

PicturesAhead::~PicturesAhead() { finish(); }

void PicturesAhead::start(std::vector<std::string> paths, Reader read) {
    if (started_ || paths.empty()) return;
    started_ = true;
    for (std::string& path : paths) ahead_.push_back({std::move(path), {}, nullptr});
    read_ = read;
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (thread_ == nullptr) ahead_.clear();  // every load decodes its own, as without
}

DWORD WINAPI PicturesAhead::run(LPVOID self) {
    auto& me = *static_cast<PicturesAhead*>(self);
    for (Ahead& a : me.ahead_) {
        // A file that cannot be read or decoded is left to its load, which says why.
        try {
            a.bytes = me.read_(a.path);
            a.picture = canvas::decodePicture(a.bytes, a.path);
        } catch (const std::exception&) {
            a.picture = nullptr;
        }
    }
    return 0;
}

void PicturesAhead::finish() {
    if (thread_ == nullptr) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

Picture PicturesAhead::take(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (ahead_.empty()) return nullptr;
    finish();
    std::erase_if(ahead_, [](const Ahead& a) { return !a.picture; });
    for (auto a = ahead_.begin(); a != ahead_.end(); ++a) {
        if (a->path != path) continue;
        Picture picture = a->bytes == bytes ? std::move(a->picture) : nullptr;
        ahead_.erase(a);
        return picture;
    }
    return nullptr;
}

}  // namespace platform::win32
