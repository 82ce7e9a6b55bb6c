#pragma once
// Decoded pictures (canvas/picture_decode.h makes them), shared by every backend. A null Picture is
// the empty picture.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Frees pixels held in the decoder's own buffer.
struct FreeDecodedPixels {
    void operator()(std::uint8_t* pixels) const;
};

struct Image {
    // How the pixels are held, rows top to bottom. Straight (not premultiplied) RGBA, 4 bytes per
    // pixel, as anyone may build one; a picture without transparency as RGB, 3 bytes; one of at
    // most 256 colours (every GIF) as a byte per pixel naming an entry of `palette`. GIF
    // transparency arrives as alpha 0.
    enum class Layout : std::uint8_t { Rgba, Rgb, Indexed };

    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgba;
    // The pixels in `layout`.
    std::vector<std::uint8_t> bytes{};
    // The same where the decoder made them, in place of `bytes`: a large picture is then never
    // held twice, not even for a moment.
    std::unique_ptr<std::uint8_t, FreeDecodedPixels> decoded{};
    std::vector<std::array<std::uint8_t, 4>> palette{};  // Indexed: straight RGBA of each entry

    const std::uint8_t* pixels() const { return decoded ? decoded.get() : bytes.data(); }
    static constexpr int bytesPerPixel(Layout layout) { return layout == Layout::Rgba ? 4 : layout == Layout::Rgb ? 3 : 1; }
    // The straight RGBA of the pixel at (x, y), whatever the layout.
    std::array<std::uint8_t, 4> at(int x, int y) const {
        const std::uint8_t* p = pixels() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(x)) *
                                               static_cast<std::size_t>(bytesPerPixel(layout));
        if (layout == Layout::Indexed) return palette[*p];
        if (layout == Layout::Rgb) return {p[0], p[1], p[2], 255};
        return {p[0], p[1], p[2], p[3]};
    }
};

using Picture = std::shared_ptr<const Image>;

}  // namespace platform
