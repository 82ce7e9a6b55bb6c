#pragma once
// Decoding a file whose bytes match a picture still in use gives that picture again: a button's
// normal and alternate pictures come from one file, and every CD detection pass loads the same
// fifteen files anew. The file is still read every time, so a missing or changed file shows
// exactly as it would without the cache.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/picture_decode.h"

namespace canvas {

class PictureCache {
public:
    // decodePicture(bytes, path), or the live picture decoded from the same bytes.
    platform::Picture decode(std::vector<std::uint8_t> bytes, const std::string& path);

private:
    struct Entry {
        std::vector<std::uint8_t> bytes;
        std::weak_ptr<const platform::Image> picture;
    };
    std::vector<Entry> entries_;
};

}  // namespace canvas
