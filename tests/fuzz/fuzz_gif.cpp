// libFuzzer target: decodes a mutated GIF. A refusal must be an error that names the file; a picture
// must have pixels, each naming an entry of its palette (or four bytes each where it is RGBA).
// A crash, a hang, a read outside the input or a picture that breaks these is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/gif_decode.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!canvas::isGif(bytes)) return 0;
    platform::Picture picture;
    try {
        picture = canvas::decodeGif(bytes, "fuzzed.gif");
    } catch (const platform::Error& e) {
        if (std::string(e.what()).find("\"fuzzed.gif\"") == std::string::npos) std::abort();
        return 0;
    }
    if (picture->width <= 0 || picture->height <= 0) std::abort();
    const std::size_t count = static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height);
    if (picture->layout == platform::Image::Layout::Indexed) {
        if (picture->bytes.size() != count || picture->palette.empty() || picture->palette.size() > 256) std::abort();
        for (std::uint8_t index : picture->bytes)
            if (index >= picture->palette.size()) std::abort();
    } else if (picture->layout != platform::Image::Layout::Rgba || picture->bytes.size() != count * 4) {
        std::abort();
    }
    return 0;
}
