#include "canvas/backdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "canvas/image_scale.h"

namespace {

void expectPartsOfTheWhole(const platform::Image& image) {
    constexpr int kWidth = 11, kHeight = 7;
    const canvas::PixelBuffer whole = canvas::scaleImage(image, kWidth, kHeight);
    constexpr std::uint32_t kUntouched = 0x12345678;
    for (const canvas::PixelRect area : {canvas::PixelRect{3, 2, 5, 4}, canvas::PixelRect{-3, -2, 6, 5},
                                         canvas::PixelRect{8, 5, 6, 5}, canvas::PixelRect{-1, 0, 13, 7},
                                         canvas::PixelRect{20, 0, 5, 5}}) {
        std::vector<std::uint32_t> target(static_cast<std::size_t>(area.width * area.height), kUntouched);
        std::vector<int> done;
        canvas::scaleBackdrop(
            image, kWidth, kHeight, area,
            [&](int y) { return target.data() + static_cast<std::ptrdiff_t>(y - area.top) * area.width; },
            [&](int y) { done.push_back(y); });
        std::vector<int> onCanvas;
        for (int y = std::max(0, area.top); y < std::min(kHeight, area.top + area.height); ++y)
            if (area.left < kWidth && area.left + area.width > 0) onCanvas.push_back(y);
        EXPECT_EQ(done, onCanvas) << "rows of the area at " << area.left << "," << area.top;
        for (int y = area.top; y < area.top + area.height; ++y) {
            for (int x = area.left; x < area.left + area.width; ++x) {
                const std::uint32_t got = target[static_cast<std::size_t>((y - area.top) * area.width + x - area.left)];
                const bool on = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
                const std::uint32_t want =
                    on ? 0xFF000000u | (whole.pixels[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFFu) : kUntouched;
                ASSERT_EQ(got, want) << "pixel " << x << "," << y << " of the area at " << area.left << "," << area.top;
            }
        }
    }
}

// A window's background behind a control that reaches past the canvas, and the window's own
// paint, both come through scaleBackdrop: each must write exactly the whole scale's pixels, made
// opaque, where the part lies on the canvas, and nothing where it does not.
TEST(Backdrop, WritesThePartOnTheCanvasOpaqueAndLeavesTheRestAlone) {
    platform::Image withAlpha{.width = 3, .height = 2};
    // Opaque, half transparent and clear pixels: the backdrop is opaque whatever the picture holds.
    withAlpha.bytes = {32, 64, 192, 255, 255, 0, 0, 128, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 255, 255, 16, 32, 48, 64};
    // A picture without transparency (a JPEG) is written as it scales.
    platform::Image opaque{.width = 3, .height = 2, .layout = platform::Image::Layout::Rgb};
    opaque.bytes = {32, 64, 192, 255, 0, 0, 7, 9, 11, 0, 255, 0, 255, 255, 255, 16, 32, 48};
    for (const platform::Image* picture : {&withAlpha, &opaque}) {
        SCOPED_TRACE(picture == &opaque ? "opaque picture" : "picture with transparency");
        expectPartsOfTheWhole(*picture);
    }
}

}  // namespace
