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
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <climits>
#include <cstring>

namespace canvas {

using platform::Error;
using platform::quoted;

platform::Picture decodePicture(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    if (bytes.empty()) throw Error("Cannot load picture " + quoted(path) + ": the file is empty");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("Cannot load picture " + quoted(path) + ": the file is too large");
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                            &channels, 4);
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        throw Error("Cannot load picture " + quoted(path) + ": not a picture (" + (why ? why : "unknown format") +
                    ")");
    }
    auto image = std::make_shared<platform::Image>();
    image->width = width;
    image->height = height;
    image->decoded.reset(pixels);
    return image;
}

}  // namespace canvas

// The decoder's buffers are freed where they were made.
void platform::FreeDecodedPixels::operator()(std::uint8_t* pixels) const { stbi_image_free(pixels); }
