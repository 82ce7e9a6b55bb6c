// Decoded pictures are held compactly (RGB, palette indices) and must give exactly the pixels of a
// plain RGBA decode by another decoder, and scale exactly as those would.
#include "canvas/picture_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/error.h"

#include "canvas/image_scale.h"

// A decoder and an encoder of our own, private to this file, as the reference.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image.h"
#include "stb_image_write.h"

namespace {

using platform::Image;

// A JPEG of a colour gradient with some noise (many colours), or of grey levels alone.
std::vector<std::uint8_t> jpeg(int width, int height, int channels) {
    // Values from x, y and the channel give a JPEG of many colours; with one channel it is grey.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13 + c * 50 + (x * y) % 17) & 0xFF));
    std::vector<std::uint8_t> file;
    // The writer hands the encoded file back in chunks, which the callback appends to file; 90 is
    // the JPEG quality.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &file, width, height, channels, pixels.data(), 90);
    return file;
}

constexpr std::array<std::uint8_t, 5> kSmallGifData{0x44, 0x34, 0x23, 0x01, 0x05};

// A GIF of a 4x2 frame, palette entries 0 1 2 3 / 3 2 1 0, on a screen of its own size unless
// told otherwise.
struct SmallGif {
    // The screen is the GIF's whole area; the frame lies at left, top within it and may be
    // smaller, or reach past it.
    int screenWidth = 4, screenHeight = 2;
    int left = 0, top = 0, width = 4, height = 2;
    bool transparent = true;  // entry 1
    bool localPalette = false;
    // codeSize and data are written as they stand, so tests can give out-of-range code sizes and
    // codes.
    int codeSize = 2;
    std::vector<std::uint8_t> data{kSmallGifData.begin(), kSmallGifData.end()};
};

// Writes the signature, the screen size as two little-endian bytes each, then the global palette
// unless the frame has its own, the transparency block if asked, the frame's place and size, its
// own palette if any, the code size, the data prefixed by its length, and then a zero and the ';'
// that ends the file.
std::vector<std::uint8_t> gif(const SmallGif& g) {
    const std::vector<std::uint8_t> palette{0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x20, 0x40, 0xC0, 0xFF, 0xFF, 0xFF};
    auto u16 = [](std::vector<std::uint8_t>& out, int v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    u16(out, g.screenWidth);
    u16(out, g.screenHeight);
    out.insert(out.end(), {static_cast<std::uint8_t>(g.localPalette ? 0x00 : 0xF1), 0, 0});
    if (!g.localPalette) out.insert(out.end(), palette.begin(), palette.end());
    if (g.transparent) out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00});
    out.push_back(',');
    for (int v : {g.left, g.top, g.width, g.height}) u16(out, v);
    out.push_back(g.localPalette ? 0x81 : 0x00);
    if (g.localPalette) out.insert(out.end(), palette.begin(), palette.end());
    out.push_back(static_cast<std::uint8_t>(g.codeSize));
    out.push_back(static_cast<std::uint8_t>(g.data.size()));
    out.insert(out.end(), g.data.begin(), g.data.end());
    out.insert(out.end(), {0x00, ';'});
    return out;
}

std::vector<std::uint8_t> smallGif() { return gif({}); }

// The directory comes from CANVAS_TEST_GIFS. A file that cannot be opened gives no bytes, which
// the test then catches as an empty file.
std::vector<std::uint8_t> gifFile(const std::string& name) {
    std::ifstream in(std::string(CANVAS_TEST_GIFS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same pixels as a plain RGBA picture.
Image asRgba(const Image& image) {
    // Copies each pixel through at(), so whatever the layout the result is plain four-byte RGBA,
    // the reference for scaling.
    Image plain;
    plain.width = image.width;
    plain.height = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (std::uint8_t c : image.at(x, y)) plain.bytes.push_back(c);
    return plain;
}

TEST(PictureDecode, CompactLayoutsGiveThePixelsOfAnRgbaDecodeAndScaleTheSame) {
    // `clear`: some of its pixels are transparent, which the test then sees.
    struct Case { const char* what; std::vector<std::uint8_t> file; Image::Layout layout; bool clear = false; };
    SmallGif inPart;  // a frame within a larger screen, its palette its own, no transparency
    inPart.screenWidth = 7, inPart.screenHeight = 5, inPart.left = 2, inPart.top = 1;
    inPart.transparent = false, inPart.localPalette = true;
    // Each case names the layout the decoder must choose. The GIF with every palette entry in use
    // and a clear screen around its frame is expected as full RGBA.
    for (const Case& c : {Case{"colour JPEG", jpeg(37, 23, 3), Image::Layout::Rgb},
                          Case{"grey JPEG", jpeg(16, 9, 1), Image::Layout::Rgb},
                          Case{"GIF with transparency", smallGif(), Image::Layout::Indexed, true},
                          Case{"GIF frame within its screen", gif(inPart), Image::Layout::Indexed, true},
                          Case{"GIF of 200 colours", gifFile("plain.gif"), Image::Layout::Indexed},
                          Case{"interlaced GIF", gifFile("interlaced.gif"), Image::Layout::Indexed},
                          Case{"animated GIF: its first frame", gifFile("animated.gif"), Image::Layout::Indexed},
                          // All 256 entries shown, and the screen around the frame clear.
                          Case{"GIF frame of 256 colours within its screen", gifFile("all-colours-in-part.gif"),
                               Image::Layout::Rgba, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        platform::Picture picture = canvas::decodePicture(c.file, "x");
        EXPECT_EQ(picture->layout, c.layout);

        int width = 0, height = 0, channels = 0;
        // The reference decoder is asked for four channels, so every pixel compares as RGBA
        // whatever the file holds.
        stbi_uc* reference = stbi_load_from_memory(c.file.data(), static_cast<int>(c.file.size()), &width, &height,
                                                   &channels, 4);
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(picture->width, width);
        ASSERT_EQ(picture->height, height);
        int transparent = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const stbi_uc* p = reference + (y * width + x) * 4;
                const auto got = picture->at(x, y);
                ASSERT_EQ(got, (std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]})) << x << "," << y;
                transparent += p[3] == 0;
            }
        stbi_image_free(reference);
        // Only cases marked clear must show some fully transparent pixels, so those tests do
        // exercise transparency.
        if (c.clear) {
            EXPECT_GT(transparent, 0) << "the test's GIF shows its transparency";
        }

        const Image plain = asRgba(*picture);
        // The picture's own size, a shrink (the + 1 keeps it from reaching zero) and an
        // enlargement.
        for (auto [w, h] : {std::pair{width, height}, {width / 2 + 1, height / 3 + 1}, {width * 3, height * 2 + 1}}) {
            EXPECT_EQ(canvas::scaleImage(*picture, w, h).pixels, canvas::scaleImage(plain, w, h).pixels) << w << "x" << h;
            std::vector<std::uint32_t> compact, rgba;
            // The plain loops are checked too, so a compact layout must match plain RGBA with and
            // without the vector code.
            canvas::detail::scaleImagePartPlain(*picture, w, h, {0, 0, w, h},
                                                [&](int, const std::uint32_t* row) { compact.insert(compact.end(), row, row + w); });
            canvas::detail::scaleImagePartPlain(plain, w, h, {0, 0, w, h},
                                                [&](int, const std::uint32_t* row) { rgba.insert(rgba.end(), row, row + w); });
            EXPECT_EQ(compact, rgba) << w << "x" << h << " without vector code";
        }
    }
}

// Where a frame's data ends before its last pixel, what it has shows and the rest is clear.
TEST(PictureDecode, AGifWhoseDataEndsEarlyShowsWhatItHasAndTheRestClear) {
    const std::vector<std::uint8_t> whole = gifFile("plain.gif");
    // The file must be large enough that a cut at three fifths lies within its pixel data.
    ASSERT_GT(whole.size(), 1000u);
    const platform::Picture full = canvas::decodePicture(whole, "plain.gif");
    // Cut within the pixels' data, and after it (no end of blocks, no trailer).
    for (auto [keep, partial] : {std::pair{whole.size() * 3 / 5, true}, {whole.size() - 2, false}}) {
        SCOPED_TRACE(keep);
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        const platform::Picture part = canvas::decodePicture(cut, "cut.gif");
        ASSERT_EQ(part->width, full->width);
        ASSERT_EQ(part->height, full->height);
        int shown = 0, clear = 0;
        for (int y = 0; y < full->height; ++y)
            for (int x = 0; x < full->width; ++x) {
                // Pixels run row by row: once one is clear, every later one must be clear, so a
                // decoded prefix then a clear rest.
                if (clear == 0 && part->at(x, y) == full->at(x, y)) {
                    ++shown;
                } else {
                    ASSERT_EQ(part->at(x, y), (std::array<std::uint8_t, 4>{})) << x << "," << y;
                    ++clear;
                }
            }
        // More than one row's worth must show, so the early part really decoded.
        EXPECT_GT(shown, full->width);
        EXPECT_EQ(clear > 0, partial) << clear << " pixels clear";
    }
}

// A frame beyond its screen widens the screen, as other programs show it.
TEST(PictureDecode, AGifFrameBeyondItsScreenWidensIt) {
    SmallGif beyond;
    // A 2x1 screen holding the default 4x2 frame at 0,0 must grow to 4x2 and show the same pixels
    // as the frame on its own screen.
    beyond.screenWidth = 2, beyond.screenHeight = 1;
    const platform::Picture wide = canvas::decodePicture(gif(beyond), "x.gif");
    const platform::Picture plain = canvas::decodePicture(smallGif(), "x.gif");
    ASSERT_EQ(wide->width, 4);
    ASSERT_EQ(wide->height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(wide->at(x, y), plain->at(x, y)) << x << "," << y;
}

TEST(PictureDecode, WhatIsNoPictureIsRefusedNamingTheFile) {
    SmallGif badCodeSize, badCode, noPixels, far;
    badCodeSize.codeSize = 12;
    badCode.data = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // codes not yet defined
    noPixels.screenWidth = noPixels.screenHeight = noPixels.width = noPixels.height = 0;
    // The frame at 60000,60000 widens the screen to 60000 + 4 by 60000 + 2 pixels, which the
    // message must name.
    far.left = far.top = 60000;  // a damaged place, widening the screen to gigabytes
    std::vector<std::uint8_t> noFrame = smallGif();
    // 13 bytes are the signature, the screen size and the three bytes written after it, and 12 the
    // palette, so the file keeps its screen and palette and then ends at once with ';'.
    noFrame.resize(13 + 12);
    noFrame.push_back(';');
    std::vector<std::uint8_t> header = smallGif();
    // Only the signature is left.
    header.resize(6);
    struct Case { const char* what; std::vector<std::uint8_t> file; const char* says; };
    for (const Case& c : {Case{"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, "not a picture ("},
                          Case{"a GIF's first six bytes", header, "not a picture ("},
                          Case{"a GIF without a frame", noFrame, "not a picture ("},
                          Case{"a GIF's code size beyond 8 bits", gif(badCodeSize), "not a picture ("},
                          Case{"a GIF naming codes not yet defined", gif(badCode), "not a picture (lzw: bad code)"},
                          Case{"a GIF of no pixels", gif(noPixels), "not a picture ("},
                          Case{"a GIF frame far beyond its screen", gif(far), "too large (60004 x 60002 pixels)"},
                          Case{"an empty file", {}, "the file is empty"}}) {
        SCOPED_TRACE(c.what);
        try {
            // Every failure must throw platform::Error whose message starts with the file's name
            // as given, backslash and all.
            canvas::decodePicture(c.file, "Graphics\\x.gif");
            ADD_FAILURE() << "decoded";
        } catch (const platform::Error& e) {
            const std::string message = e.what();
            // rfind with position 0 finds only a match at the very start, so this checks that the
            // message starts with the prefix.
            EXPECT_EQ(message.rfind("Cannot load picture \"Graphics\\x.gif\": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

}  // namespace
