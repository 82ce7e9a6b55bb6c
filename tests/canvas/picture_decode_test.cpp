// Decoded pictures are held compactly (RGB, palette indices) and must give exactly the pixels of a
// plain RGBA decode, and scale exactly as those would.
#include "canvas/picture_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13 + c * 50 + (x * y) % 17) & 0xFF));
    std::vector<std::uint8_t> file;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &file, width, height, channels, pixels.data(), 90);
    return file;
}

// A GIF of 4x2 pixels, palette entries 0 1 2 3 / 3 2 1 0, entry 1 transparent.
std::vector<std::uint8_t> smallGif() {
    return {'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0xF1, 0, 0,
            // global colour table, 4 entries
            0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x20, 0x40, 0xC0, 0xFF, 0xFF, 0xFF,
            // graphic control: transparent index 1
            0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00,
            // image descriptor, LZW minimum code size 2, the data, end
            ',', 0, 0, 0, 0, 4, 0, 2, 0, 0, 2, 0x05, 0x44, 0x34, 0x23, 0x01, 0x05, 0x00, ';'};
}

// The same pixels as a plain RGBA picture.
Image asRgba(const Image& image) {
    Image plain;
    plain.width = image.width;
    plain.height = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (std::uint8_t c : image.at(x, y)) plain.bytes.push_back(c);
    return plain;
}

TEST(PictureDecode, CompactLayoutsGiveThePixelsOfAnRgbaDecodeAndScaleTheSame) {
    struct Case { const char* what; std::vector<std::uint8_t> file; Image::Layout layout; };
    for (const Case& c : {Case{"colour JPEG", jpeg(37, 23, 3), Image::Layout::Rgb},
                          Case{"grey JPEG", jpeg(16, 9, 1), Image::Layout::Rgb},
                          Case{"GIF with transparency", smallGif(), Image::Layout::Indexed}}) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        platform::Picture picture = canvas::decodePicture(c.file, "x");
        EXPECT_EQ(picture->layout, c.layout);

        int width = 0, height = 0, channels = 0;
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
        if (c.layout == Image::Layout::Indexed) {
            EXPECT_GT(transparent, 0) << "the test's GIF shows its transparency";
        }

        const Image plain = asRgba(*picture);
        for (auto [w, h] : {std::pair{width, height}, {width / 2 + 1, height / 3 + 1}, {width * 3, height * 2 + 1}}) {
            EXPECT_EQ(canvas::scaleImage(*picture, w, h).pixels, canvas::scaleImage(plain, w, h).pixels) << w << "x" << h;
            std::vector<std::uint32_t> compact, rgba;
            canvas::detail::scaleImagePartPlain(*picture, w, h, {0, 0, w, h},
                                                [&](int, const std::uint32_t* row) { compact.insert(compact.end(), row, row + w); });
            canvas::detail::scaleImagePartPlain(plain, w, h, {0, 0, w, h},
                                                [&](int, const std::uint32_t* row) { rgba.insert(rgba.end(), row, row + w); });
            EXPECT_EQ(compact, rgba) << w << "x" << h << " without vector code";
        }
    }
}

}  // namespace
