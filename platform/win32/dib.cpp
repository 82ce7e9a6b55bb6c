#include "platform/win32/dib.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/win32/heap_probe.h"

namespace platform::win32 {

Dib::Dib(int width, int height, Depth depth) {
    if (width <= 0 || height <= 0) return;
    const int bits = depth == Depth::Bits24 ? 24 : 32;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (bitmap_ == nullptr) throw Error("Cannot create a drawing surface of " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels");
    width_ = width;
    height_ = height;
    pixelBytes_ = bits / 8;
    stride_ = (static_cast<std::ptrdiff_t>(width) * pixelBytes_ + 3) / 4 * 4;  // rows start on 4 bytes
    bytes_ = static_cast<std::uint8_t*>(memory);
    if (pixelBytes_ == 4) bits_ = static_cast<std::uint32_t*>(memory);
    noteSurfaceBytes(stride_ * height);
    // A new section is zeroed: black already, but for a 32-bit surface's alpha.
    if (pixelBytes_ == 4) fill(0xFF000000);
}

Dib::~Dib() {
    if (dc_ != nullptr) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
        noteSurfaceBytes(-stride_ * height_);
    }
}

void Dib::fill(std::uint32_t pixel) {
    if (bits_ == nullptr) return;
    GdiFlush();
    std::fill(bits_, bits_ + static_cast<std::ptrdiff_t>(width_) * height_, pixel);
}

void Dib::setRow24(int y, const std::uint32_t* pixels) {
    if (bytes_ == nullptr || pixelBytes_ != 3 || y < 0 || y >= height_) return;
    std::uint8_t* out = rowBytes(y);
    for (int x = 0; x < width_; ++x, out += 3) {
        const std::uint32_t p = pixels[x];
        out[0] = static_cast<std::uint8_t>(p);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p >> 16);
    }
}

void Dib::copyFrom(const Dib& source, const PixelRect& area) {
    if (bits_ == nullptr) return;
    fill(0xFF000000);
    for (int y = 0; y < height_; ++y) {
        int sy = area.top + y;
        if (sy < 0 || sy >= source.height_) continue;
        int x0 = std::max(0, -area.left), x1 = std::min(width_, source.width_ - area.left);
        if (x1 <= x0) continue;
        if (source.pixelBytes_ == 4) {
            std::memcpy(row(y) + x0, source.row(sy) + area.left + x0, (x1 - x0) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint8_t* in = source.rowBytes(sy) + static_cast<std::ptrdiff_t>(area.left + x0) * 3;
        std::uint32_t* out = row(y);
        for (int x = x0; x < x1; ++x, in += 3)
            out[x] = 0xFF000000u | static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 | in[0];
    }
}

void Dib::copyFrom(const PixelBuffer& source, int x, int y) {
    if (bits_ == nullptr) return;
    GdiFlush();
    for (int sy = 0; sy < source.height; ++sy) {
        int ty = y + sy;
        if (ty < 0 || ty >= height_) continue;
        int x0 = std::max(0, -x), x1 = std::min(source.width, width_ - x);
        if (x1 > x0)
            std::memcpy(row(ty) + x + x0, source.pixels.data() + static_cast<std::ptrdiff_t>(sy) * source.width + x0,
                        (x1 - x0) * sizeof(std::uint32_t));
    }
}

void Dib::blendOver(const PixelBuffer& source, int x, int y) {
    if (bits_ == nullptr) return;
    GdiFlush();
    const int x0 = std::max(0, x), x1 = std::min(width_, x + source.width);
    if (x1 <= x0) return;
    for (int ty = std::max(0, y); ty < std::min(height_, y + source.height); ++ty)
        drawRowOver(row(ty) + x0, source.pixels.data() + static_cast<std::ptrdiff_t>(ty - y) * source.width + (x0 - x),
                    x1 - x0);
}

HDC Dib::dc() {
    if (dc_ == nullptr && bitmap_ != nullptr) {
        dc_ = CreateCompatibleDC(nullptr);
        previous_ = SelectObject(dc_, bitmap_);
    }
    return dc_;
}

void Dib::drawTo(HDC target, int x, int y, int width, int height, int sourceX, int sourceY) {
    if (bitmap_ == nullptr) return;
    GdiFlush();
    BitBlt(target, x, y, width, height, dc(), sourceX, sourceY, SRCCOPY);
}

}  // namespace platform::win32
