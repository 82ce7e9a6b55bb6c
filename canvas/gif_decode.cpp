#include "canvas/gif_decode.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <exception>
#include <cstring>
#include <memory>
#include <new>

#include "platform/error.h"

// Its folder is a system include folder (canvas/CMakeLists.txt): its own warnings stay quiet.
#include "canvas/wuffs_modules.h"
#include "wuffs-v0.3.c"

namespace canvas {

using platform::Error;
using platform::quoted;

namespace {

constexpr std::size_t kPaletteBytes = WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH;

// 64 times a full-HD screen. A GIF's screen may be 65535 pixels square, and a damaged frame's place
// can widen it so: that would be gigabytes, for a picture no screen shows.
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 27;

struct FreeDecoder {
    void operator()(wuffs_gif__decoder* decoder) const { ::operator delete(decoder); }
};

[[noreturn]] void fail(const std::string& path, const std::string& why) {
    throw Error("Cannot load picture " + quoted(path) + ": " + why);
}

// Wuffs names a status with a sigil first ("#gif: bad header").
[[noreturn]] void failWith(const std::string& path, const char* status) {
    if (status == wuffs_base__suspension__short_read || status == wuffs_base__note__end_of_data)
        fail(path, "not a picture (the file ends before its picture)");
    std::string why = status != nullptr ? status : "unknown error";
    if (!why.empty() && (why[0] == '#' || why[0] == '$' || why[0] == '@')) why.erase(0, 1);
    fail(path, "not a picture (" + why + ")");
}

// The frame's data ended before its last pixel. Such a GIF shows what it has, as it always did.
bool endsEarly(const char* status) {
    return status == wuffs_gif__error__truncated_input || status == wuffs_lzw__error__truncated_input ||
           status == wuffs_base__suspension__short_read;
}

bool sameRect(const wuffs_base__rect_ie_u32& a, const wuffs_base__rect_ie_u32& b) {
    return a.min_incl_x == b.min_incl_x && a.min_incl_y == b.min_incl_y && a.max_excl_x == b.max_excl_x &&
           a.max_excl_y == b.max_excl_y;
}

struct FirstFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices;
    std::array<std::uint8_t, kPaletteBytes> bgra{};  // 256 entries, blue green red alpha
    bool whole = false;  // every pixel of the screen written
};

// The first frame decoded over a screen of `fill`.
FirstFrame decodeFirstFrame(const std::vector<std::uint8_t>& bytes, const std::string& path, std::uint8_t fill) {
    const std::size_t size = sizeof__wuffs_gif__decoder();
    std::unique_ptr<wuffs_gif__decoder, FreeDecoder> decoder(
        static_cast<wuffs_gif__decoder*>(::operator new(size, std::nothrow)));
    if (!decoder) fail(path, "not enough memory");
    wuffs_base__status status =
        wuffs_gif__decoder__initialize(decoder.get(), size, WUFFS_VERSION, WUFFS_INITIALIZE__DEFAULT_OPTIONS);
    if (status.repr != nullptr) failWith(path, status.repr);
    // Data beyond the frame's last pixel is left unread, as it always was.
    wuffs_gif__decoder__set_quirk_enabled(decoder.get(), WUFFS_GIF__QUIRK_IGNORE_TOO_MUCH_PIXEL_DATA, true);

    // The decoder only reads through the buffer; its type has no const.
    wuffs_base__io_buffer source =
        wuffs_base__ptr_u8__reader(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), true);
    wuffs_base__image_config config{};
    status = wuffs_gif__decoder__decode_image_config(decoder.get(), &config, &source);
    if (status.repr != nullptr) failWith(path, status.repr);

    FirstFrame frame;
    frame.width = wuffs_base__pixel_config__width(&config.pixcfg);
    frame.height = wuffs_base__pixel_config__height(&config.pixcfg);
    if (frame.width == 0 || frame.height == 0) fail(path, "not a picture (it has no pixels)");
    if (std::uint64_t{frame.width} * frame.height > kMostPixels)
        fail(path, "the picture is too large (" + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                       " pixels)");
    try {
        frame.indices.assign(static_cast<std::size_t>(frame.width) * frame.height, fill);
    } catch (const std::exception&) {  // std::bad_alloc, or std::length_error beyond what a vector can hold
        fail(path, "not enough memory for its " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                       " pixels");
    }
    wuffs_base__pixel_buffer buffer{};
    status = wuffs_base__pixel_buffer__set_interleaved(
        &buffer, &config.pixcfg, wuffs_base__make_table_u8(frame.indices.data(), frame.width, frame.height, frame.width),
        wuffs_base__make_slice_u8(frame.bgra.data(), frame.bgra.size()));
    if (status.repr != nullptr) failWith(path, status.repr);

    wuffs_base__frame_config frameConfig{};
    status = wuffs_gif__decoder__decode_frame_config(decoder.get(), &frameConfig, &source);
    if (status.repr != nullptr) failWith(path, status.repr);
    status = wuffs_gif__decoder__decode_frame(decoder.get(), &buffer, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                              wuffs_base__empty_slice_u8(), nullptr);
    if (status.repr != nullptr && !endsEarly(status.repr)) failWith(path, status.repr);

    const wuffs_base__rect_ie_u32 screen = wuffs_base__make_rect_ie_u32(0, 0, frame.width, frame.height);
    const wuffs_base__rect_ie_u32 bounds = wuffs_base__frame_config__bounds(&frameConfig);
    frame.whole = status.repr == nullptr && sameRect(bounds, screen) &&
                  sameRect(wuffs_gif__decoder__frame_dirty_rect(decoder.get()), screen);
    return frame;
}

}  // namespace

bool isGif(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9') &&
           bytes[5] == 'a';
}

platform::Picture decodeGif(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    FirstFrame frame = decodeFirstFrame(bytes, path, 0);
    const std::size_t count = frame.indices.size();

    std::array<std::array<std::uint8_t, 4>, 256> palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint8_t* p = frame.bgra.data() + 4 * i;
        // The transparent entry is all zeros, as a straight RGBA decode gives it.
        palette[i] = p[3] == 0 ? std::array<std::uint8_t, 4>{} : std::array<std::uint8_t, 4>{p[2], p[1], p[0], p[3]};
    }

    auto image = std::make_shared<platform::Image>();
    image->width = static_cast<int>(frame.width);
    image->height = static_cast<int>(frame.height);
    if (!frame.whole) {
        // Some pixels were never written: outside the frame, or past where its data ended. A pixel
        // written holds the same entry whatever the screen was filled with; those left differ.
        const FirstFrame other = decodeFirstFrame(bytes, path, 0xFF);
        std::bitset<256> used;
        for (std::size_t i = 0; i < count; ++i)
            if (frame.indices[i] == other.indices[i]) used.set(frame.indices[i]);
        int clear = -1;
        for (int i = 0; i < 256 && clear < 0; ++i)
            if (palette[static_cast<std::size_t>(i)][3] == 0) clear = i;
        for (int i = 0; i < 256 && clear < 0; ++i)
            if (!used.test(static_cast<std::size_t>(i))) clear = i;
        if (clear < 0) {
            // All 256 entries shown: no entry is left for the transparency.
            image->bytes.resize(count * 4);
            for (std::size_t i = 0; i < count; ++i)
                if (frame.indices[i] == other.indices[i])
                    std::memcpy(&image->bytes[i * 4], palette[frame.indices[i]].data(), 4);
            return image;
        }
        palette[static_cast<std::size_t>(clear)] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < count; ++i)
            if (frame.indices[i] != other.indices[i]) frame.indices[i] = static_cast<std::uint8_t>(clear);
    }
    // Only the entries the pixels name are kept.
    std::uint8_t last = 0;
    for (std::uint8_t index : frame.indices) last = std::max(last, index);
    image->layout = platform::Image::Layout::Indexed;
    image->bytes = std::move(frame.indices);
    image->palette.assign(palette.begin(), palette.begin() + last + 1);
    return image;
}

}  // namespace canvas
