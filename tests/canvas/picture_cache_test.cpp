/*
 * Tests PictureCache.decode. While a decoded picture is still held anywhere, decoding the same
 * bytes hands back that shared picture whatever the file name; once every holder lets it go, the
 * bytes are decoded afresh, since the cache keeps no picture alive itself. Bytes that are no
 * picture throw platform::Error.
 */
#include "canvas/picture_cache.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace {

// A 1x1 GIF of the given grey level.
std::vector<std::uint8_t> gif(std::uint8_t grey) {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, grey, grey, grey, 0, 0, 0,
            ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
}

TEST(PictureCache, SameBytesGiveTheLivePictureOtherBytesTheirOwn) {
    canvas::PictureCache cache;
    platform::Picture a = cache.decode(gif(0x40), "a.gif");
    platform::Picture again = cache.decode(gif(0x40), "again.gif");
    platform::Picture b = cache.decode(gif(0xC0), "b.gif");
    // The pictures are shared pointers, so equality means the very same decoded picture.
    EXPECT_EQ(a, again) << "a picture still in use is not decoded twice";
    ASSERT_NE(a, b);
    EXPECT_EQ(a->at(0, 0)[0], 0x40);
    EXPECT_EQ(b->at(0, 0)[0], 0xC0);

    // Once nobody holds it, the same bytes are decoded afresh.
    a.reset();
    again.reset();
    platform::Picture fresh = cache.decode(gif(0x40), "a.gif");
    EXPECT_EQ(fresh->at(0, 0)[0], 0x40);
    // use_count 1 means this handle is the only holder.
    EXPECT_EQ(fresh.use_count(), 1) << "the cache itself holds no picture";
}

TEST(PictureCache, BytesThatAreNoPictureFailEveryTime) {
    canvas::PictureCache cache;
    // Two rounds: a failed decode is refused again, not answered from the cache.
    for (int i = 0; i < 2; ++i) EXPECT_THROW(cache.decode({'n', 'o', 'p', 'e'}, "x.gif"), platform::Error);
}

}  // namespace
