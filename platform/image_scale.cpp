#include "platform/image_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {
namespace {

struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// For each destination pixel, the source pixels it draws from and their normalized weights.
std::vector<Taps> filterTaps(int source, int destination) {
    const double scale = static_cast<double>(destination) / source;
    const double radius = scale < 1.0 ? 1.0 / scale : 1.0;
    std::vector<Taps> taps(static_cast<std::size_t>(destination));
    for (int i = 0; i < destination; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int lo = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
        int hi = std::min(source - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
        if (hi < lo) lo = hi = std::clamp(static_cast<int>(std::lround(centre)), 0, source - 1);
        Taps& t = taps[static_cast<std::size_t>(i)];
        t.first = lo;
        double total = 0;
        for (int j = lo; j <= hi; ++j) {
            double w = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
            t.weights.push_back(static_cast<float>(w));
            total += w;
        }
        if (total <= 0) {
            t.weights.assign(t.weights.size(), 0.0f);
            t.weights[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(centre)) - lo, 0,
                                                          hi - lo))] = 1.0f;
        } else {
            for (float& w : t.weights) w = static_cast<float>(w / total);
        }
    }
    return taps;
}

using Pixel = std::array<float, 4>;  // premultiplied B, G, R, A in 0..255

std::uint32_t pack(const Pixel& p) {
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    std::uint32_t a = channel(p[3]);
    // Rounding must never leave a colour brighter than its coverage allows.
    std::uint32_t r = std::min(channel(p[2]), a), g = std::min(channel(p[1]), a), b = std::min(channel(p[0]), a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

PixelBuffer scaleImage(const Image& image, int width, int height) {
    PixelBuffer out;
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return out;
    const auto sw = static_cast<std::size_t>(image.width), sh = static_cast<std::size_t>(image.height);
    const auto dw = static_cast<std::size_t>(width), dh = static_cast<std::size_t>(height);

    std::vector<Pixel> source(sw * sh);
    for (std::size_t i = 0; i < sw * sh; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        float a = p[3];
        source[i] = {p[2] * a / 255.0f, p[1] * a / 255.0f, p[0] * a / 255.0f, a};
    }

    const std::vector<Taps> across = filterTaps(image.width, width);
    std::vector<Pixel> rows(dw * sh);
    for (std::size_t y = 0; y < sh; ++y) {
        for (std::size_t x = 0; x < dw; ++x) {
            const Taps& t = across[x];
            Pixel sum{};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel& s = source[y * sw + static_cast<std::size_t>(t.first) + k];
                for (int c = 0; c < 4; ++c) sum[c] += s[c] * t.weights[k];
            }
            rows[y * dw + x] = sum;
        }
    }

    const std::vector<Taps> down = filterTaps(image.height, height);
    out.width = width;
    out.height = height;
    out.pixels.resize(dw * dh);
    for (std::size_t y = 0; y < dh; ++y) {
        const Taps& t = down[y];
        for (std::size_t x = 0; x < dw; ++x) {
            Pixel sum{};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel& s = rows[(static_cast<std::size_t>(t.first) + k) * dw + x];
                for (int c = 0; c < 4; ++c) sum[c] += s[c] * t.weights[k];
            }
            out.pixels[y * dw + x] = pack(sum);
        }
    }
    return out;
}

void drawRowOver(std::uint32_t* target, const std::uint32_t* source, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = source[i];
        const std::uint32_t keep = 255 - (s >> 24);
        if (keep == 0) {
            target[i] = s;
            continue;
        }
        const std::uint32_t d = target[i];
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            std::uint32_t channel = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
            result |= std::min(channel, 255u) << shift;
        }
        target[i] = result;
    }
}

void drawOver(PixelBuffer& target, const PixelBuffer& source, int x, int y) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.width, x + source.width), y1 = std::min(target.height, y + source.height);
    if (x1 <= x0) return;
    for (int ty = y0; ty < y1; ++ty) {
        drawRowOver(&target.pixels[static_cast<std::size_t>(ty * target.width + x0)],
                    &source.pixels[static_cast<std::size_t>((ty - y) * source.width + (x0 - x))], x1 - x0);
    }
}

}  // namespace platform
