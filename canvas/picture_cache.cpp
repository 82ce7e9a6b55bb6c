#include "canvas/picture_cache.h"

#include <algorithm>

namespace canvas {

platform::Picture PictureCache::decode(std::vector<std::uint8_t> bytes, const std::string& path) {
    // Pictures no longer held by anyone are forgotten, so the cache never keeps one alive.
    std::erase_if(entries_, [](const Entry& e) { return e.picture.expired(); });
    for (const Entry& e : entries_)
        if (e.bytes == bytes)
            if (platform::Picture live = e.picture.lock()) return live;
    platform::Picture picture = decodePicture(bytes, path);
    entries_.push_back({std::move(bytes), picture});
    return picture;
}

}  // namespace canvas
