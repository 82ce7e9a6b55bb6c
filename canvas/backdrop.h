#pragma once
// What a window shows beneath its controls: its background picture scaled to the canvas, opaque.
// Every paint of a window's background, whole or behind a control, scales it through here.
#include <cstdint>
#include <functional>

#include "canvas/canvas_layout.h"
#include "platform/picture.h"

namespace canvas {

// The part `area` of the background scaled to a canvas of canvasWidth x canvasHeight, in one pass
// from the decoded picture, each pixel as drawn over black. `area` is in canvas pixels ((0, 0) is
// the canvas's top left) and may reach past the canvas: only what lies on it is written. For each
// row y of the canvas in `area`, its pixels go to `rowAt(y)`, which points where the pixel at
// x = area.left goes, and then `rowDone(y)`, if given, is called.
void scaleBackdrop(const platform::Image& picture, int canvasWidth, int canvasHeight, const PixelRect& area,
                   const std::function<std::uint32_t*(int y)>& rowAt,
                   const std::function<void(int y)>& rowDone = nullptr);

}  // namespace canvas
