/*
 * Checks CanvasLayout, which fits a background picture's size into a window at one uniform scale,
 * centres the resulting canvas and maps design coordinates in twips onto it. The parameterised
 * cases each give picture and window sizes with the expected canvas and scale. The other tests
 * check the twip mapping and font sizes, that edges which meet in the design meet on screen, and
 * the one-pixel font floor.
 */
#include "canvas/canvas_layout.h"

#include <gtest/gtest.h>

namespace {

using canvas::CanvasLayout;
using canvas::PixelRect;

// One expectation of the fit: picture size, window size, then the canvas rectangle and scale the
// layout must give.
struct FitCase {
    int backgroundWidth, backgroundHeight, windowWidth, windowHeight;
    PixelRect canvas;
    double scale;
};

class CanvasFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CanvasFit, ScalesUniformlyToFitAndCentres) {
    const FitCase& c = GetParam();
    CanvasLayout layout(c.backgroundWidth, c.backgroundHeight, c.windowWidth, c.windowHeight);
    EXPECT_DOUBLE_EQ(layout.scale(), c.scale);
    EXPECT_EQ(layout.canvas(), c.canvas);
}

// The scale is the smaller of the two ratios. For 800x600 in 1920x1080 that is min(2.4, 1.8) =
// 1.8, so the canvas is 1440 wide and (1920 - 1440) / 2 = 240 is left on each side.
INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasFit,
    ::testing::Values(
        FitCase{800, 600, 800, 600, {0, 0, 800, 600}, 1.0},          // same size
        FitCase{800, 600, 1024, 768, {0, 0, 1024, 768}, 1.28},       // same aspect, larger
        FitCase{800, 600, 1920, 1080, {240, 0, 1440, 1080}, 1.8},    // wide screen: bars left and right
        FitCase{1024, 768, 1280, 1024, {0, 32, 1280, 960}, 1.25},    // 5:4 screen: bars above and below
        FitCase{800, 600, 640, 480, {0, 0, 640, 480}, 0.8},          // smaller than the picture
        FitCase{0, 0, 1600, 1200, {0, 0, 1600, 1200}, 2.0},          // no picture: 800x600 canvas
        FitCase{640, 480, 0, 0, {0, 0, 0, 0}, 0.0},                  // window not sized yet
        FitCase{3, 1000, 1366, 768, {682, 0, 2, 768}, 0.768}));      // odd sizes stay inside the window

TEST(CanvasLayout, MapsTwipsAtFifteenPerCanvasPixel) {
    CanvasLayout same(800, 600, 800, 600);
    // At scale 1 a rectangle is its twips over fifteen: 9120 / 15 = 608, 960 / 15 = 64, 2295 / 15
    // = 153, 2535 / 15 = 169. Font sizes of 9 and 12 give 12 and 16 pixels.
    EXPECT_EQ(same.rect(9120, 960, 2295, 2535), (PixelRect{608, 64, 153, 169}));
    EXPECT_EQ(same.fontPixels(9), 12);
    EXPECT_EQ(same.fontPixels(12), 16);

    CanvasLayout wide(800, 600, 1920, 1080);  // scale 1.8, canvas at x 240
    EXPECT_EQ(wide.x(9120), 240 + 1094);      // 608 * 1.8 = 1094.4
    EXPECT_EQ(wide.y(4650), 558);             // 310 * 1.8
    // 8880 / 15 = 592, times 1.8 gives 1065.6, rounded to 1066. The width is 153 * 1.8 = 275.4,
    // rounded to 275, and the height is 169 * 1.8 = 304.2, rounded to 304.
    EXPECT_EQ(wide.rect(8880, 4650, 2295, 2535), (PixelRect{240 + 1066, 558, 275, 304}));
    EXPECT_EQ(wide.fontPixels(9), 22);        // 12 * 1.8 = 21.6
}

TEST(CanvasLayout, NeighboursThatTouchInTheDesignTouchOnScreen) {
    CanvasLayout odd(800, 600, 1366, 768);  // scale 1.28, a fraction for most edges
    // Steps of 137 twips at scale 1.28 land on fractions of a pixel. A width rounded apart from
    // the left edge could leave a gap or an overlap of one pixel, which this loop catches.
    for (double left = 0; left < 12000; left += 137) {
        PixelRect a = odd.rect(left, 100, 137, 50);
        PixelRect b = odd.rect(left + 137, 100, 137, 50);
        ASSERT_EQ(a.left + a.width, b.left) << "at " << left;
    }
}

TEST(CanvasLayout, TinyWindowStillGivesAFontOfOnePixel) {
    // The scale here is 10 / 800 = 0.0125, and 12 * 0.0125 = 0.15 would round to zero; the layout
    // must still give one pixel.
    EXPECT_EQ(CanvasLayout(800, 600, 10, 10).fontPixels(9), 1);
}

}  // namespace
