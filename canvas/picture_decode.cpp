#include "canvas/picture_decode.h"

#include "platform/error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The decoder allocates through operator new, as the rest of the program does, so that what
// counts the program's memory counts decoded pictures too.
void* decoderAlloc(std::size_t size) { return ::operator new(size, std::nothrow); }
void decoderFree(void* block) { ::operator delete(block); }
void* decoderRealloc(void* block, std::size_t oldSize, std::size_t newSize) {
    void* fresh = decoderAlloc(newSize);
    if (fresh == nullptr) return nullptr;  // the decoder keeps the old block and fails
    if (block != nullptr) std::memcpy(fresh, block, std::min(oldSize, newSize));
    decoderFree(block);
    return fresh;
}

}  // namespace

#define STBI_MALLOC(size) decoderAlloc(size)
#define STBI_FREE(block) decoderFree(block)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) decoderRealloc(block, oldSize, newSize)

// stb_image is compiled into this one translation unit; only the formats we accept.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Its SSE2 code (the JPEG's inverse transform and colour conversion) is off by default in a 32-bit
// MinGW build, for fear of a stack Windows aligns to only 4 bytes: this file is built to realign it
// where its code needs more (canvas/CMakeLists.txt). Its output is the same to the bit, and the
// background decodes in two thirds of the time.
#if defined(__MINGW32__) && defined(__SSE2__)
#define STBI_MINGW_ENABLE_SSE2
#endif
// Its folder is a system include folder (canvas/CMakeLists.txt): its own warnings stay quiet.
#include "stb_image.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace canvas {

using platform::Error;
using platform::quoted;

namespace {

// A picture of at most 256 colours as one byte per pixel and its palette; false, leaving `image`
// as it was, where it has more.
bool indexColours(platform::Image& image, const stbi_uc* rgba) {
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::vector<std::array<std::uint8_t, 4>> palette;
    std::vector<std::uint8_t> indices(count);
    // The colours met so far, by a hash of their value: a table four times the largest palette.
    constexpr std::size_t kSlots = 1024;
    std::array<std::uint32_t, kSlots> colourIn{};
    std::array<std::int16_t, kSlots> indexIn;
    indexIn.fill(-1);
    for (std::size_t i = 0; i < count; ++i) {
        const stbi_uc* p = rgba + i * 4;
        const std::uint32_t colour = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                     std::uint32_t{p[3]} << 24;
        std::size_t slot = (colour * 2654435761u) >> 22;
        while (indexIn[slot] >= 0 && colourIn[slot] != colour) slot = (slot + 1) % kSlots;
        if (indexIn[slot] < 0) {
            if (palette.size() == 256) return false;
            colourIn[slot] = colour;
            indexIn[slot] = static_cast<std::int16_t>(palette.size());
            palette.push_back({p[0], p[1], p[2], p[3]});
        }
        indices[i] = static_cast<std::uint8_t>(indexIn[slot]);
    }
    image.layout = platform::Image::Layout::Indexed;
    image.bytes = std::move(indices);
    image.palette = std::move(palette);
    return true;
}

}  // namespace

platform::Picture decodePicture(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    if (bytes.empty()) throw Error("Cannot load picture " + quoted(path) + ": the file is empty");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("Cannot load picture " + quoted(path) + ": the file is too large");
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // A JPEG has no transparency: its pixels are kept as RGB. Anything else (a GIF) is decoded as
    // RGBA and kept as palette entries where it has few enough colours, as every GIF has.
    const bool opaque = stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) != 0 && channels != 4 &&
                        channels != 2;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, opaque ? 3 : 4);
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        throw Error("Cannot load picture " + quoted(path) + ": not a picture (" + (why ? why : "unknown format") +
                    ")");
    }
    auto image = std::make_shared<platform::Image>();
    image->width = width;
    image->height = height;
    image->decoded.reset(pixels);
    if (opaque) {
        image->layout = platform::Image::Layout::Rgb;
    } else if (indexColours(*image, pixels)) {
        image->decoded.reset();
    }
    return image;
}

}  // namespace canvas

// The decoder's buffers are freed where they were made.
void platform::FreeDecodedPixels::operator()(std::uint8_t* pixels) const { stbi_image_free(pixels); }
