#include "platform/win32/dib.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/win32/surface_count.h"

namespace platform::win32 {

Dib::Dib(int width, int height) {
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (bitmap_ == nullptr) throw Error("Cannot create a drawing surface of " + std::to_string(width) + " x " +
                                        std::to_string(height) + " pixels");
    width_ = width;
    height_ = height;
    bits_ = static_cast<std::uint32_t*>(memory);
    noteSurfaceBytes(static_cast<std::ptrdiff_t>(width) * height * 4);
    // A new section is zeroed: black already, but for the alpha.
    fill(0xFF000000);
}

Dib::~Dib() {
    if (dc_ != nullptr) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
        noteSurfaceBytes(-static_cast<std::ptrdiff_t>(width_) * height_ * 4);
    }
}

void Dib::fill(std::uint32_t pixel) {
    if (bits_ == nullptr) return;
    GdiFlush();
    std::fill(bits_, bits_ + static_cast<std::ptrdiff_t>(width_) * height_, pixel);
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
