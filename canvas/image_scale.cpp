#include "canvas/image_scale.h"

#include <algorithm>
#include <cmath>

#include "canvas/scale_filter.h"
#include "canvas/scale_sse2.h"

namespace canvas {
namespace {

using namespace scaling;

// For each destination pixel from `from` to `to`, the source pixels it draws from and their
// weights (a tent filter). A pixel's taps depend on nothing but its place, so any part of a
// scale comes out exactly as in the whole.
std::vector<Taps> filterTaps(int source, int destination, int from, int to) {
    const double scale = static_cast<double>(destination) / source;
    const double radius = scale < 1.0 ? 1.0 / scale : 1.0;
    std::vector<Taps> taps(static_cast<std::size_t>(to - from));
    std::vector<double> raw;
    for (int i = from; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int lo = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
        int hi = std::min(source - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
        if (hi < lo) lo = hi = std::clamp(static_cast<int>(std::lround(centre)), 0, source - 1);
        raw.clear();
        double total = 0;
        for (int j = lo; j <= hi; ++j) {
            raw.push_back(std::max(0.0, 1.0 - std::abs(j - centre) / radius));
            total += raw.back();
        }
        Taps& t = taps[static_cast<std::size_t>(i - from)];
        t.first = lo;
        t.weights.assign(raw.size(), 0);
        if (total <= 0) {
            t.weights[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(centre)) - lo, 0, hi - lo))] =
                kWeightOne;
            continue;
        }
        std::int32_t sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            t.weights[k] = static_cast<std::int32_t>(std::lround(raw[k] / total * kWeightOne));
            sum += t.weights[k];
            if (t.weights[k] > t.weights[largest]) largest = k;
        }
        t.weights[largest] += kWeightOne - sum;  // rounding remainder
    }
    return taps;
}

// Straight RGBA as premultiplied BGRA.
Pixel premultiplied(const std::uint8_t* p) {
    const std::uint32_t a = p[3];
    if (a == 255) return {p[2], p[1], p[0], 255};  // the common case: opaque
    // c * a / 255, rounded, without a division.
    auto premultiply = [a](std::uint32_t c) {
        const std::uint32_t v = c * a + 128;
        return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
    };
    return {premultiply(p[2]), premultiply(p[1]), premultiply(p[0]), static_cast<std::uint8_t>(a)};
}

std::uint32_t pack(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a) {
    // Rounding must never leave a colour brighter than its coverage allows.
    return (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
}

// Where the rows of a scale go: where `rowAt` points for each row (y counted from the top of the
// whole), or without it into a row of the scale's own; then, if given, to `takeRow`.
struct Output {
    const std::function<std::uint32_t*(int y)>* rowAt = nullptr;
    const std::function<void(int y, const std::uint32_t* row)>* takeRow = nullptr;
};

// Every form in one: the part `part` of the scaled picture, its rows to `output`.
void scale(const platform::Image& image, int width, int height, PixelRect part, Output output, bool plain = false) {
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return;
    const int x0 = std::max(0, part.left), y0 = std::max(0, part.top);
    const int x1 = std::min(width, part.left + part.width), y1 = std::min(height, part.top + part.height);
    if (x1 <= x0 || y1 <= y0) return;
    const auto partLeft = static_cast<std::size_t>(x0);
    std::vector<std::uint32_t> ownRow(output.rowAt != nullptr ? 0 : static_cast<std::size_t>(x1 - x0));
    // Rows of the part, counted from its top: where each goes, and what is done when it is there.
    auto rowOut = [&](std::size_t y) {
        return output.rowAt != nullptr ? (*output.rowAt)(static_cast<int>(y) + y0) : ownRow.data();
    };
    auto rowDone = [&](std::size_t y, const std::uint32_t* row) {
        if (output.takeRow != nullptr) (*output.takeRow)(static_cast<int>(y) + y0, row);
    };
    const auto sw = static_cast<std::size_t>(image.width);
    const auto dw = static_cast<std::size_t>(x1 - x0), dh = static_cast<std::size_t>(y1 - y0);

    // Source rows are premultiplied one at a time, as the filter reaches them: a copy of the
    // whole picture would double the memory a full-screen scale needs.
    // One pixel more than the row: the vector code reads a tap's neighbour with it, at weight 0
    // past the row's end.
    std::vector<Pixel> sourceRow(sw + 1);
    // A palette's entries are premultiplied once.
    std::vector<Pixel> palette;
    for (const auto& entry : image.palette) palette.push_back(premultiplied(entry.data()));
    const std::size_t rowBytes = sw * static_cast<std::size_t>(platform::Image::bytesPerPixel(image.layout));
    auto premultipliedRow = [&](std::size_t y) -> const Pixel* {
        const std::uint8_t* p = image.pixels() + y * rowBytes;
        switch (image.layout) {
        case platform::Image::Layout::Rgba:
            for (std::size_t x = 0; x < sw; ++x, p += 4) sourceRow[x] = premultiplied(p);
            break;
        case platform::Image::Layout::Rgb:
            for (std::size_t x = 0; x < sw; ++x, p += 3) sourceRow[x] = {p[2], p[1], p[0], 255};
            break;
        case platform::Image::Layout::Indexed:
            for (std::size_t x = 0; x < sw; ++x) sourceRow[x] = palette[p[x]];
            break;
        }
        return sourceRow.data();
    };
    if (width == image.width && height == image.height) {  // nothing to resample
        for (std::size_t y = 0; y < dh; ++y) {
            std::uint32_t* out = rowOut(y);
            if (image.layout == platform::Image::Layout::Rgb) {
                // Opaque: each pixel as it is, straight to its packed form.
                const std::uint8_t* p = image.pixels() + (y + static_cast<std::size_t>(y0)) * rowBytes + partLeft * 3;
                for (std::size_t x = 0; x < dw; ++x, p += 3)
                    out[x] = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            } else {
                const Pixel* line = premultipliedRow(y + static_cast<std::size_t>(y0)) + partLeft;
                for (std::size_t x = 0; x < dw; ++x) out[x] = pack(line[x][0], line[x][1], line[x][2], line[x][3]);
            }
            rowDone(y, out);
        }
        return;
    }

    const std::vector<Taps> across = filterTaps(image.width, width, x0, x1);
    const std::vector<Taps> down = filterTaps(image.height, height, y0, y1);
    const std::size_t channels = dw * 4;
#if defined(__SSE2__)
    const bool vectors = !plain;
    const AcrossPairs pairs = vectors ? tapPairs(across) : AcrossPairs{};
    const std::size_t ringChannels = vectors ? paddedColumns(dw) * 4 : channels;
#else
    (void)plain;
    const std::size_t ringChannels = channels;
#endif

    // Source rows scaled across, kept only while the rows below still need them: a ring as deep
    // as the widest vertical filter, so memory does not grow with the picture's height.
    std::size_t depth = 1;
    for (const Taps& t : down) depth = std::max(depth, t.weights.size());
    std::vector<std::uint16_t> ring(depth * ringChannels);
    std::vector<long> ringRow(depth, -1);
    auto across_row = [&](std::size_t y) -> const std::uint16_t* {
        const std::size_t slot = y % depth;
        std::uint16_t* m = &ring[slot * ringChannels];
        if (ringRow[slot] == static_cast<long>(y)) return m;
        ringRow[slot] = static_cast<long>(y);
        const Pixel* line = premultipliedRow(y);
#if defined(__SSE2__)
        if (vectors) {
            acrossRowVectors(line, pairs, m, dw);
            return m;
        }
#endif
        for (std::size_t x = 0; x < dw; ++x) {
            const Taps& t = across[x];
            std::uint32_t sum[4] = {};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const Pixel& px = line[static_cast<std::size_t>(t.first) + k];
                const auto w = static_cast<std::uint32_t>(t.weights[k]);
                for (int c = 0; c < 4; ++c) sum[c] += px[c] * w;
            }
            for (int c = 0; c < 4; ++c)
                m[x * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint16_t>((sum[c] + (1u << (kMiddleShift - 1))) >> kMiddleShift);
        }
        return m;
    };

    std::vector<std::uint32_t> sum;  // the plain loops' sums, a row at a time
    std::vector<const std::uint16_t*> rows(depth);
    for (std::size_t y = 0; y < dh; ++y) {
        const Taps& t = down[y];
        std::uint32_t* line = rowOut(y);
        // Every row the filter reaches, scaled across first: they sit in distinct ring slots.
        for (std::size_t k = 0; k < t.weights.size(); ++k) rows[k] = across_row(static_cast<std::size_t>(t.first) + k);
#if defined(__SSE2__)
        if (vectors) {
            downRowVectors(rows.data(), t.weights.data(), t.weights.size(), dw, line);
            rowDone(y, line);
            continue;
        }
#endif
        // Channel by channel over the row.
        sum.assign(channels, 1u << (kFinalShift - 1));
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            const std::uint16_t* m = rows[k];
            const auto w = static_cast<std::uint32_t>(t.weights[k]);
            for (std::size_t i = 0; i < channels; ++i) sum[i] += m[i] * w;
        }
        for (std::size_t x = 0; x < dw; ++x) {
            const std::uint32_t* v = &sum[x * 4];
            line[x] = pack(std::min<std::uint32_t>(v[0] >> kFinalShift, 255), std::min<std::uint32_t>(v[1] >> kFinalShift, 255),
                           std::min<std::uint32_t>(v[2] >> kFinalShift, 255), std::min<std::uint32_t>(v[3] >> kFinalShift, 255));
        }
        rowDone(y, line);
    }
}

}  // namespace

void scaleImageInto(const platform::Image& image, int width, int height, std::uint32_t* target, std::size_t stride) {
    if (target == nullptr) return;
    const std::function<std::uint32_t*(int y)> rowAt = [&](int y) { return target + static_cast<std::size_t>(y) * stride; };
    scale(image, width, height, PixelRect{0, 0, width, height}, {.rowAt = &rowAt});
}

void scaleImageRows(const platform::Image& image, int width, int height,
                    const std::function<void(int y, const std::uint32_t* row)>& takeRow) {
    scale(image, width, height, PixelRect{0, 0, width, height}, {.takeRow = &takeRow});
}

void scaleImagePart(const platform::Image& image, int width, int height, const PixelRect& part,
                    const std::function<void(int y, const std::uint32_t* row)>& takeRow) {
    scale(image, width, height, part, {.takeRow = &takeRow});
}

void scaleImagePartInto(const platform::Image& image, int width, int height, const PixelRect& part,
                        const std::function<std::uint32_t*(int y)>& rowAt,
                        const std::function<void(int y, const std::uint32_t* row)>& rowDone) {
    scale(image, width, height, part, {.rowAt = &rowAt, .takeRow = rowDone ? &rowDone : nullptr});
}

namespace detail {

void scaleImagePartPlain(const platform::Image& image, int width, int height, const PixelRect& part,
                         const std::function<void(int y, const std::uint32_t* row)>& takeRow) {
    scale(image, width, height, part, {.takeRow = &takeRow}, true);
}

}  // namespace detail

PixelBuffer scaleImage(const platform::Image& image, int width, int height) {
    PixelBuffer out;
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    scaleImageInto(image, width, height, out.pixels.data(), static_cast<std::size_t>(width));
    return out;
}

void drawRowOver(std::uint32_t* target, const std::uint32_t* source, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = source[i];
        if (s == 0) continue;  // clear: what is beneath shows unchanged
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

}  // namespace canvas
