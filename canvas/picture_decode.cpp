#include "canvas/picture_decode.h"

#include "canvas/gif_decode.h"
#include "platform/error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The decoder allocates through operator new, as the rest of the program does, so that what
// counts the program's memory counts decoded pictures too.
void* decoderAlloc(std::size_t size) { return ::operator new(size, std::nothrow); }
void decoderFree(void* block) { ::operator delete(block); }
// Its JPEG decoder grows no buffer, but the library asks for all three.
[[maybe_unused]] void* decoderRealloc(void* block, std::size_t oldSize, std::size_t newSize) {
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

// stb_image is compiled into this one translation unit, for JPEG alone (a GIF goes to
// canvas/gif_decode.cpp).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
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

#include <climits>
#include <vector>

namespace canvas {

using platform::Error;
using platform::quoted;

platform::Picture decodePicture(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    if (bytes.empty()) throw Error("Cannot load picture " + quoted(path) + ": the file is empty");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("Cannot load picture " + quoted(path) + ": the file is too large");
    if (isGif(bytes)) return decodeGif(bytes, path);
    // A JPEG has no transparency: its pixels are kept as RGB.
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        throw Error("Cannot load picture " + quoted(path) + ": not a picture (" + (why ? why : "unknown format") +
                    ")");
    }
    auto image = std::make_shared<platform::Image>();
    image->width = width;
    image->height = height;
    image->layout = platform::Image::Layout::Rgb;
    image->decoded.reset(pixels);
    return image;
}

}  // namespace canvas

// The decoder's buffers are freed where they were made.
void platform::FreeDecodedPixels::operator()(std::uint8_t* pixels) const { stbi_image_free(pixels); }
