#pragma once
// Decoded pictures (canvas/picture_decode.h makes them), shared by every backend. A null Picture is
// the empty picture.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Frees pixels held in the decoder's own buffer.
struct FreeDecodedPixels {
    void operator()(std::uint8_t* pixels) const;
};

struct Image {
    int width = 0;
    int height = 0;
    // Straight (not premultiplied) RGBA, 4 bytes per pixel, rows top to bottom.
    // GIF transparency arrives as alpha 0.
    std::vector<std::uint8_t> rgba;
    // The same pixels where the decoder made them, in place of `rgba`: a large picture is then
    // never held twice, not even for a moment.
    std::unique_ptr<std::uint8_t, FreeDecodedPixels> decoded;

    const std::uint8_t* pixels() const { return decoded ? decoded.get() : rgba.data(); }
};

using Picture = std::shared_ptr<const Image>;

}  // namespace platform
