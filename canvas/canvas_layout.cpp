#include "canvas/canvas_layout.h"

#include <algorithm>
#include <cmath>

namespace canvas {

CanvasLayout::CanvasLayout(int backgroundWidth, int backgroundHeight, int windowWidth, int windowHeight) {
    const bool hasPicture = backgroundWidth > 0 && backgroundHeight > 0;
    canvasWidth_ = hasPicture ? backgroundWidth : kDefaultCanvasWidth;
    canvasHeight_ = hasPicture ? backgroundHeight : kDefaultCanvasHeight;
    windowWidth = std::max(windowWidth, 0);
    windowHeight = std::max(windowHeight, 0);
    scale_ = std::min(static_cast<double>(windowWidth) / canvasWidth_,
                      static_cast<double>(windowHeight) / canvasHeight_);
    // The fitting side fills the window exactly; the other is rounded and never exceeds it.
    int width = std::min(windowWidth, static_cast<int>(std::lround(canvasWidth_ * scale_)));
    int height = std::min(windowHeight, static_cast<int>(std::lround(canvasHeight_ * scale_)));
    canvasRect_ = {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

int CanvasLayout::x(double twips) const {
    return canvasRect_.left + static_cast<int>(std::lround(twips / kTwipsPerPixel * scale_));
}

int CanvasLayout::y(double twips) const {
    return canvasRect_.top + static_cast<int>(std::lround(twips / kTwipsPerPixel * scale_));
}

PixelRect CanvasLayout::rect(double left, double top, double width, double height) const {
    int l = x(left), t = y(top);
    return {l, t, x(left + width) - l, y(top + height) - t};
}

int CanvasLayout::fontPixels(double points) const {
    return std::max(1, static_cast<int>(std::lround(points * 20.0 / kTwipsPerPixel * scale_)));
}

}  // namespace canvas
