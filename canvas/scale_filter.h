#pragma once
// What the two passes of picture scaling share: the fixed-point weights of each destination
// pixel's taps and the premultiplied pixels they weigh.
#include <array>
#include <cstdint>
#include <vector>

namespace canvas::scaling {

// Weights are fixed-point with kWeightBits fractional bits and sum to exactly 1 per pixel, so a
// uniform colour stays exact; integer arithmetic keeps a full-screen scale fast on old CPUs.
constexpr int kWeightBits = 14;
constexpr std::int32_t kWeightOne = 1 << kWeightBits;
// The pass between the two directions keeps 8 more bits than a channel.
constexpr int kMiddleShift = kWeightBits - 8;

struct Taps {
    int first = 0;
    std::vector<std::int32_t> weights;
};

// The second pass ends at 8 bits a channel again.
constexpr int kFinalShift = kWeightBits + 8;

// Premultiplied B, G, R, A bytes of one pixel.
using Pixel = std::array<std::uint8_t, 4>;

}  // namespace canvas::scaling
