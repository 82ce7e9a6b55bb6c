#pragma once
// Decoding a GIF's first frame to palette indices.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace canvas {

bool isGif(const std::vector<std::uint8_t>& bytes);

// The first frame at the size of the GIF's screen, as a byte per pixel and a palette of 256
// entries; where the frame does not reach, and where its data ends early, it is transparent. A
// frame with transparent pixels that uses every one of the 256 entries comes back as RGBA.
// `path` only names the source in the error. Throws platform::Error.
platform::Picture decodeGif(const std::vector<std::uint8_t>& bytes, const std::string& path);

}  // namespace canvas
