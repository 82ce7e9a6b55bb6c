#include "canvas/backdrop.h"

#include <algorithm>

#include "canvas/image_scale.h"

namespace canvas {
namespace {

// Opaque: what is drawn over black is what shows.
std::uint32_t overBlack(std::uint32_t premultiplied) { return 0xFF000000u | (premultiplied & 0xFFFFFFu); }

}  // namespace

void scaleBackdrop(const platform::Image& picture, int canvasWidth, int canvasHeight, const PixelRect& area,
                   const std::function<std::uint32_t*(int y)>& rowAt, const std::function<void(int y)>& rowDone) {
    // The columns of `area` off the canvas's left edge, and those on the canvas.
    const int skip = std::max(0, -area.left);
    const int count = std::min(area.width, canvasWidth - area.left) - skip;
    // A picture without transparency scales to opaque pixels: they are written where they go as
    // they are. Any other is laid over black there.
    const bool opaque = picture.layout == platform::Image::Layout::Rgb;
    std::uint32_t* out = nullptr;
    scaleImagePartInto(
        picture, canvasWidth, canvasHeight, area,
        [&](int y) {
            out = rowAt(y) + skip;
            return out;
        },
        [&](int y, const std::uint32_t*) {
            if (!opaque)
                for (int x = 0; x < count; ++x) out[x] = overBlack(out[x]);
            if (rowDone) rowDone(y);
        });
}

}  // namespace canvas
