#pragma once
// Where the design lands in a window. Designs are laid out in twips on a canvas the size of the
// background picture (15 twips per pixel); the canvas is scaled uniformly to the largest size
// that fits the window and centred, and the rest of the window stays black.
namespace canvas {

inline constexpr int kTwipsPerPixel = 15;
// The canvas of a window without a background picture.
inline constexpr int kDefaultCanvasWidth = 800;
inline constexpr int kDefaultCanvasHeight = 600;

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

class CanvasLayout {
public:
    // backgroundWidth/Height: the picture's pixel size, or 0 for no picture.
    CanvasLayout(int backgroundWidth, int backgroundHeight, int windowWidth, int windowHeight);

    double scale() const { return scale_; }
    int canvasWidth() const { return canvasWidth_; }
    int canvasHeight() const { return canvasHeight_; }
    // The scaled canvas in window pixels; the window outside it is black.
    PixelRect canvas() const { return canvasRect_; }

    // A window-pixel coordinate of a design coordinate in twips.
    int x(double twips) const;
    int y(double twips) const;
    // A design rectangle in twips. Its edges are mapped separately, so neighbours that touch in
    // the design still touch on the screen.
    PixelRect rect(double left, double top, double width, double height) const;
    // A font size in points as a pixel height (1 point = 20 twips).
    int fontPixels(double points) const;

private:
    int canvasWidth_, canvasHeight_;
    double scale_;
    PixelRect canvasRect_;
};

}  // namespace canvas
