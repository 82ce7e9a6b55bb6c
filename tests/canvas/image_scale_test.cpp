/*
 * Tests the picture scaler on pixels held as 0xAARRGGBB values, premultiplied by alpha. scaleImage
 * makes a whole buffer; scaleImageRows and scaleImagePart hand rows to a callback; scaleImageInto
 * writes into a caller's buffer with wider rows; drawOver blends one buffer onto another. Most
 * tests compare one path against another (rows and parts against the whole, the vector code
 * against detail::scaleImagePartPlain, compact layouts against RGBA), so any path that drifts from
 * the others shows as a mismatch. The rest check behaviour directly: a uniform colour stays exact,
 * enlarging ramps, shrinking averages, and clear pixels lend no colour.
 */
#include "canvas/image_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <tuple>

namespace {

using platform::Image;
using canvas::PixelBuffer;

// A picture of w x h pixels given as 0xAARRGGBB values, row by row.
Image picture(int w, int h, std::initializer_list<std::uint32_t> argb) {
    // Each 0xAARRGGBB value is stored as four bytes R, G, B, A, so 0xFF2040C0 becomes 0x20, 0x40,
    // 0xC0, 0xFF.
    Image image{.width = w, .height = h};
    for (std::uint32_t p : argb) {
        image.bytes.push_back(static_cast<std::uint8_t>(p >> 16));
        image.bytes.push_back(static_cast<std::uint8_t>(p >> 8));
        image.bytes.push_back(static_cast<std::uint8_t>(p));
        image.bytes.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    return image;
}

// The shift picks the byte: 0 is blue, 8 green, 16 red and 24 alpha.
int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

TEST(ScaleImage, UniformColourStaysExactAtAnySize) {
    Image blue = picture(3, 2, {0xFF2040C0, 0xFF2040C0, 0xFF2040C0, 0xFF2040C0, 0xFF2040C0, 0xFF2040C0});
    // The sizes cover shrinking to one pixel, the picture's own size, enlarging, and very thin
    // results in either direction.
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {7, 5}, {640, 2}, {2, 480}}) {
        PixelBuffer out = canvas::scaleImage(blue, w, h);
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(w * h));
        for (std::uint32_t p : out.pixels) ASSERT_EQ(p, 0xFF2040C0u) << w << "x" << h;
    }
}

TEST(ScaleImage, EnlargingBlendsNeighboursSmoothly) {
    // Two pixels, black and white, stretched to eight must rise without going back down. At least
    // four of the eight must lie strictly between black and white, or the scaler only copies
    // neighbours.
    PixelBuffer out = canvas::scaleImage(picture(2, 1, {0xFF000000, 0xFFFFFFFF}), 8, 1);
    int previous = -1, between = 0;
    for (std::uint32_t p : out.pixels) {
        int grey = channel(p, 0);
        EXPECT_GE(grey, previous);
        if (grey > 0 && grey < 255) ++between;
        previous = grey;
    }
    EXPECT_GE(between, 4) << "steps instead of a ramp";
}

TEST(ScaleImage, ShrinkingAveragesEveryCoveredPixel) {
    // Black and white columns: nearest-pixel sampling would give pure black or white.
    PixelBuffer out = canvas::scaleImage(
        picture(4, 2, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000,
                       0xFFFFFFFF}),
        1, 1);
    // Four columns alternating black and white shrink to one pixel whose green lies within 40 of
    // the middle, 128.
    EXPECT_NEAR(channel(out.pixels[0], 8), 128, 40);
}

TEST(ScaleImage, TransparentPixelsLendNoColour) {
    // Transparent green next to opaque red, as a GIF's transparent index often is.
    PixelBuffer out = canvas::scaleImage(picture(2, 1, {0xFFFF0000, 0x0000FF00}), 6, 1);
    for (std::uint32_t p : out.pixels) {
        EXPECT_EQ(channel(p, 8), 0) << std::hex << p;                 // no green
        EXPECT_LE(channel(p, 16), channel(p, 24)) << std::hex << p;   // premultiplied
    }
    // The leftmost result pixel is fully opaque and the rightmost fully clear.
    EXPECT_EQ(channel(out.pixels[0], 24), 255);
    EXPECT_EQ(channel(out.pixels[5], 24), 0);
}

// At its own size a picture is copied, whatever its layout, in whole or in part.
TEST(ScaleImage, AtItsOwnSizeEachPixelIsAsItIs) {
    // Rgb holds three bytes per pixel and no alpha. Indexed holds one palette index per pixel,
    // each palette entry four bytes. Both must scale as opaque pixels of the same colours.
    Image rgb{.width = 3, .height = 2, .layout = Image::Layout::Rgb};
    rgb.bytes = {0x20, 0x40, 0xC0, 0xFF, 0x00, 0x01, 0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x81};
    Image indexed{.width = 3, .height = 2, .layout = Image::Layout::Indexed};
    indexed.palette = {{0x20, 0x40, 0xC0, 0xFF}, {0xFF, 0x00, 0x01, 0xFF}, {0x10, 0x20, 0x30, 0xFF},
                       {0x00, 0x00, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x7F, 0x80, 0x81, 0xFF}};
    indexed.bytes = {0, 1, 2, 3, 4, 5};
    for (const Image* image : {&rgb, &indexed}) {
        for (const canvas::PixelRect part : {canvas::PixelRect{0, 0, 3, 2}, canvas::PixelRect{1, 1, 2, 1},
                                             canvas::PixelRect{-1, -1, 3, 3}}) {
            int rows = 0;
            // The row pointer starts at the first column on the picture, x0, not at part.left.
            canvas::scaleImagePart(*image, 3, 2, part, [&](int y, const std::uint32_t* row) {
                ++rows;
                const int x0 = std::max(0, part.left), x1 = std::min(3, part.left + part.width);
                for (int x = x0; x < x1; ++x) {
                    const auto want = image->at(x, y);
                    EXPECT_EQ(row[x - x0], 0xFF000000u | std::uint32_t{want[0]} << 16 | std::uint32_t{want[1]} << 8 | want[2])
                        << (image == &rgb ? "RGB" : "indexed") << " pixel " << x << "," << y << " of the part at "
                        << part.left << "," << part.top;
                }
            });
            // Rows counted against the part clipped to the picture: for {-1, -1, 3, 3} that is
            // min(2, 2) - max(0, -1) = 2.
            EXPECT_EQ(rows, std::min(2, part.top + part.height) - std::max(0, part.top));
        }
    }
}

TEST(ScaleImage, EmptySizesGiveAnEmptyBuffer) {
    Image one = picture(1, 1, {0xFFFFFFFF});
    // A zero width, and a picture with no pixels, both give no pixels at all.
    EXPECT_TRUE(canvas::scaleImage(one, 0, 5).pixels.empty());
    EXPECT_TRUE(canvas::scaleImage(Image{}, 5, 5).pixels.empty());
}

TEST(DrawOver, BlendsByCoverageAndClipsAtTheEdges) {
    // Blue under a clear, a half-covered and an opaque red pixel. The half red is premultiplied:
    // red 0x80 at alpha 0x80.
    PixelBuffer target{3, 1, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF}};  // blue
    PixelBuffer source{3, 1, {0x00000000, 0x80800000, 0xFFFF0000}};  // clear, half red, red
    canvas::drawOver(target, source, 0, 0);
    EXPECT_EQ(target.pixels[0], 0xFF0000FFu);
    // Half coverage leaves red at about 128 and blue at 255 * (1 - 128 / 255), about 127.
    EXPECT_NEAR(channel(target.pixels[1], 16), 128, 1);
    EXPECT_NEAR(channel(target.pixels[1], 0), 127, 1);
    EXPECT_EQ(target.pixels[2], 0xFFFF0000u);

    PixelBuffer clipped{2, 2, {0, 0, 0, 0}};
    PixelBuffer red{2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}};
    // Drawn at (1, -1), the source's top row falls off the top and its right column off the right;
    // only source (0, 1) lands, at target (1, 0).
    canvas::drawOver(clipped, red, 1, -1);  // only the bottom-left source pixel lands, at (1, 0)
    EXPECT_EQ(clipped.pixels, (std::vector<std::uint32_t>{0, 0xFFFF0000, 0, 0}));
    canvas::drawOver(clipped, red, 5, 5);   // wholly outside: nothing
    // A source placed wholly outside, right and below or left, changes nothing.
    canvas::drawOver(clipped, red, -5, 0);
    EXPECT_EQ(clipped.pixels, (std::vector<std::uint32_t>{0, 0xFFFF0000, 0, 0}));
}

}  // namespace

TEST(ScaleImage, IntoATargetWithWiderRowsLeavesTheRestAlone) {
    Image picture2 = picture(2, 2, {0xFFFF0000, 0xFF00FF00, 0x800000FF, 0x00000000});
    const PixelBuffer expected = canvas::scaleImage(picture2, 5, 3);
    // A stride of 8 for a 5-wide scale: columns 5 to 7 of each row must keep their fill.
    std::vector<std::uint32_t> target(8 * 3, 0xDEADBEEF);
    canvas::scaleImageInto(picture2, 5, 3, target.data(), 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t got = target[static_cast<std::size_t>(y * 8 + x)];
            if (x < 5)
                EXPECT_EQ(got, expected.pixels[static_cast<std::size_t>(y * 5 + x)]) << x << "," << y;
            else
                EXPECT_EQ(got, 0xDEADBEEFu) << "outside the picture at " << x << "," << y;
        }
}

TEST(ScaleImage, ShrinkingByALargeFactorKeepsTheAverage) {
    // 64 rows alternating black and white, down to 2: every output row averages 32 source rows.
    Image stripes{.width = 1, .height = 64};
    for (int y = 0; y < 64; ++y) {
        const std::uint8_t v = y % 2 ? 255 : 0;
        stripes.bytes.insert(stripes.bytes.end(), {v, v, v, 255});
    }
    PixelBuffer out = canvas::scaleImage(stripes, 1, 2);
    // Each result row averages 32 source rows and must lie within 3 of the middle, 128.
    for (std::uint32_t p : out.pixels) EXPECT_NEAR(channel(p, 8), 128, 3);
}

namespace {

TEST(ScaleImage, RowByRowGivesTheSameRowsAsTheWholeBuffer) {
    Image image = picture(3, 2, {0xFF2040C0, 0x80FF0000, 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0x40102030});
    // The callback must see rows 0 to h - 1 in order, each equal to the same row of the whole
    // buffer.
    for (auto [w, h] : {std::pair{3, 2}, {7, 5}, {2, 1}}) {
        PixelBuffer whole = canvas::scaleImage(image, w, h);
        int rows = 0;
        canvas::scaleImageRows(image, w, h, [&](int y, const std::uint32_t* row) {
            EXPECT_EQ(y, rows++);
            for (int x = 0; x < w; ++x) EXPECT_EQ(row[x], whole.pixels[static_cast<std::size_t>(y * w + x)]) << w << "x" << h;
        });
        EXPECT_EQ(rows, h);
    }
}

// Windows draw their background part by part, scaled afresh for each part: every part must be
// exactly what the whole scale has there, or seams would show.
TEST(ScaleImage, AnyPartGivesExactlyThePixelsOfTheWhole) {
    Image image = picture(4, 3, {0xFF2040C0, 0x80FF0000, 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0x40102030,
                                 0xFF0000FF, 0xFF808080, 0x20FFFFFF, 0xFF123456, 0xFF654321, 0x00FF00FF});
    struct Case {
        int w, h;
        canvas::PixelRect part;
    };
    const Case cases[] = {
        {11, 7, {3, 2, 5, 4}},     // enlarged, inside
        {11, 7, {-2, -3, 6, 5}},   // enlarged, reaching out past the top left
        {11, 7, {9, 5, 10, 10}},   // enlarged, reaching out past the bottom right
        {3, 2, {1, 1, 2, 1}},      // shrunk
        {4, 3, {1, 0, 2, 3}},      // the picture's own size
        {40, 30, {17, 11, 1, 1}},  // one pixel
    };
    for (const Case& c : cases) {
        PixelBuffer whole = canvas::scaleImage(image, c.w, c.h);
        // The part clipped to the scaled size; the row pointer passed to the callback starts at
        // x0.
        const int x0 = std::max(0, c.part.left), x1 = std::min(c.w, c.part.left + c.part.width);
        const int y0 = std::max(0, c.part.top), y1 = std::min(c.h, c.part.top + c.part.height);
        int next = y0;
        canvas::scaleImagePart(image, c.w, c.h, c.part, [&](int y, const std::uint32_t* row) {
            EXPECT_EQ(y, next++);
            for (int x = x0; x < x1; ++x)
                EXPECT_EQ(row[x - x0], whole.pixels[static_cast<std::size_t>(y * c.w + x)])
                    << c.w << "x" << c.h << " at " << x << "," << y;
        });
        // next ends at y1 only if every clipped row came, in order, and no other.
        EXPECT_EQ(next, y1) << c.w << "x" << c.h;
    }
    int calls = 0;
    // A part starting at x 20 of an 11-wide scale lies wholly outside and must call back no rows.
    canvas::scaleImagePart(image, 11, 7, {20, 0, 5, 5}, [&](int, const std::uint32_t*) { ++calls; });
    EXPECT_EQ(calls, 0) << "a part wholly outside gives no rows";
}

// The vector code must give the plain loops' pixels exactly, at every size, shrinking and
// enlarging, with transparency, and for parts that start anywhere.
TEST(ScaleImage, VectorCodeGivesExactlyThePlainLoopsPixels) {
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run tests the same pixels.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    // The last is white and opaque all over: the largest sums the arithmetic must hold.
    const std::tuple<int, int, bool> sources[] = {{7, 5, false}, {33, 17, false}, {1, 1, false}, {64, 3, false}, {90, 80, true}};
    const std::pair<int, int> sizes[] = {{13, 9}, {4, 2}, {100, 61}, {31, 70}, {1, 1}, {63, 1}};
    for (auto [sw, sh, white] : sources) {
        Image image{.width = sw, .height = sh};
        for (int i = 0; i < sw * sh; ++i) {
            const std::uint32_t v = white ? 0xFFFFFFFFu : next();
            // A mix of opaque, clear and part-covered pixels.
            const std::uint8_t a = white ? 255 : (v & 3) == 0 ? 0 : (v & 3) == 1 ? static_cast<std::uint8_t>(v >> 24) : 255;
            image.bytes.insert(image.bytes.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                                                 static_cast<std::uint8_t>(v >> 4), a});
        }
        for (auto [w, h] : sizes) {
            // The second part starts inside and reaches past the right and bottom edges: for w =
            // 13 it spans 4 to 15.
            for (const canvas::PixelRect part : {canvas::PixelRect{0, 0, w, h}, canvas::PixelRect{w / 3, h / 4, w / 2 + 5, h}}) {
                std::vector<std::uint32_t> fast, plain;
                canvas::scaleImagePart(image, w, h, part, [&](int, const std::uint32_t* row) {
                    // Each row is as long as the clipped part, min(w, part.left + part.width) -
                    // part.left; part.left is never negative here.
                    fast.insert(fast.end(), row, row + std::min(w, part.left + part.width) - part.left);
                });
                canvas::detail::scaleImagePartPlain(image, w, h, part, [&](int, const std::uint32_t* row) {
                    plain.insert(plain.end(), row, row + std::min(w, part.left + part.width) - part.left);
                });
                // Guards against a pass where neither path gave any rows.
                ASSERT_FALSE(plain.empty());
                EXPECT_EQ(fast, plain) << sw << "x" << sh << " to " << w << "x" << h << " from " << part.left << ","
                                       << part.top;
            }
        }
    }
}

}  // namespace
