#pragma once
// A top-down 32-bit DIB section: pixels we compose ourselves, drawn with one BitBlt.
#include <windows.h>

#include <cstdint>

#include "canvas/canvas_layout.h"
#include "canvas/image_scale.h"

namespace platform::win32 {

class Dib {
public:
    Dib() = default;
    Dib(int width, int height);
    ~Dib();
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return bits_ == nullptr; }
    // Packed pixels (0xAARRGGBB), a row at a time.
    std::uint32_t* row(int y) { return bits_ + static_cast<std::ptrdiff_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * width_; }

    void fill(std::uint32_t pixel);

    // A memory DC with this bitmap selected, for GDI text and for BitBlt.
    HDC dc();
    void drawTo(HDC target, int x, int y, int width, int height, int sourceX, int sourceY);

private:
    int width_ = 0, height_ = 0;
    HBITMAP bitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace platform::win32
