#pragma once
// A top-down DIB section: pixels we compose ourselves, drawn with one BitBlt. 32 bits a pixel
// where pixels are composed; 24 where they are only copied, as for a window's scaled background.
#include <windows.h>

#include <cstdint>

#include "platform/canvas_layout.h"
#include "platform/image_scale.h"

namespace platform::win32 {

class Dib {
public:
    enum class Depth { Bits32, Bits24 };

    Dib() = default;
    Dib(int width, int height, Depth depth = Depth::Bits32);
    ~Dib();
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return bits_ == nullptr; }
    // Rows of a 32-bit surface.
    std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(rowBytes(y)); }
    const std::uint32_t* row(int y) const { return reinterpret_cast<const std::uint32_t*>(rowBytes(y)); }
    // Any surface's row: 4 or 3 bytes a pixel (blue, green, red[, unused]).
    std::uint8_t* rowBytes(int y) { return bytes_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    const std::uint8_t* rowBytes(int y) const { return bytes_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    // Sets one row of a 24-bit surface from packed 32-bit pixels.
    void setRow24(int y, const std::uint32_t* pixels);

    void fill(std::uint32_t pixel);
    // Copies the part of `source` (either depth) under `area` (source coordinates) to (0, 0) of
    // this 32-bit surface; outside is black.
    void copyFrom(const Dib& source, const PixelRect& area);
    void copyFrom(const PixelBuffer& source, int x, int y);
    void blendOver(const PixelBuffer& source, int x, int y);

    // A memory DC with this bitmap selected, for GDI text and for BitBlt.
    HDC dc();
    void drawTo(HDC target, int x, int y, int width, int height, int sourceX, int sourceY);

private:
    int width_ = 0, height_ = 0;
    int pixelBytes_ = 4;
    std::ptrdiff_t stride_ = 0;  // bytes from one row to the next
    HBITMAP bitmap_ = nullptr;
    std::uint8_t* bytes_ = nullptr;
    std::uint32_t* bits_ = nullptr;  // the same memory, for a 32-bit surface; null for 24
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace platform::win32
