#pragma once
// Smooth resampling of decoded pictures to screen sizes, and compositing with transparency.
#include <cstdint>
#include <functional>
#include <vector>

#include "canvas/canvas_layout.h"
#include "platform/picture.h"

namespace canvas {

// Premultiplied pixels packed as 0xAARRGGBB, rows top to bottom: the layout of a 32-bit
// top-down DIB on little-endian machines.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The picture resampled to width x height with a tent filter (bilinear when enlarging, an
// average over the covered pixels when shrinking). Transparent pixels do not bleed colour.
PixelBuffer scaleImage(const platform::Image& image, int width, int height);
// The same, written straight into `target`, whose rows are `stride` pixels apart.
void scaleImageInto(const platform::Image& image, int width, int height, std::uint32_t* target, std::size_t stride);
// The same, handed over one row at a time (y from 0 down), for targets of another pixel format.
void scaleImageRows(const platform::Image& image, int width, int height,
                    const std::function<void(int y, const std::uint32_t* row)>& takeRow);
// Only the part `part` (clipped to width x height) of the same, row by row: y counts from the
// top of the whole, each row is the part's width. Exactly the pixels of the whole scale, at the
// cost of the part alone, so a picture can be drawn at any size without keeping it at that size.
void scaleImagePart(const platform::Image& image, int width, int height, const PixelRect& part,
                    const std::function<void(int y, const std::uint32_t* row)>& takeRow);
// The same, each row written where `rowAt(y)` points (the pixel at the part's left, clipped to the
// picture), then handed to `rowDone`, if given.
void scaleImagePartInto(const platform::Image& image, int width, int height, const PixelRect& part,
                        const std::function<std::uint32_t*(int y)>& rowAt,
                        const std::function<void(int y, const std::uint32_t* row)>& rowDone = nullptr);

namespace detail {
// scaleImagePart through plain loops alone, whatever the machine offers: what its vector code
// must match pixel for pixel.
void scaleImagePartPlain(const platform::Image& image, int width, int height, const PixelRect& part,
                         const std::function<void(int y, const std::uint32_t* row)>& takeRow);
}  // namespace detail

// Source-over composition of `source` at (x, y) of `target`; parts outside the target are cut off.
void drawOver(PixelBuffer& target, const PixelBuffer& source, int x, int y);
// The same for one row of `count` packed pixels.
void drawRowOver(std::uint32_t* target, const std::uint32_t* source, int count);

}  // namespace canvas
