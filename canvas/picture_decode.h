#pragma once
// Decoding the picture files the course ships.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace canvas {

// Decodes JPEG or GIF (first frame, transparency kept) bytes: the formats the course ships.
// `path` only names the source in the error. Throws platform::Error.
platform::Picture decodePicture(const std::vector<std::uint8_t>& bytes, const std::string& path);

}  // namespace canvas
