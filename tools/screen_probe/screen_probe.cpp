// screen_probe TIMEOUT_MS X,Y,RRGGBB[,TOLERANCE] ...
// Polls the X display named by $DISPLAY until every listed pixel of the root window is within
// TOLERANCE (default 24) of its colour on each channel, then prints the milliseconds since the
// probe started and exits 0. Exits 1 on time-out (printing what it saw), 2 on bad arguments.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Point {
    int x, y;
    unsigned colour;
    int tolerance;
};

bool parse(const char* text, Point& p) {
    p.tolerance = 24;
    return std::sscanf(text, "%d,%d,%x,%d", &p.x, &p.y, &p.colour, &p.tolerance) >= 3;
}

bool near(unsigned a, unsigned b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screen_probe TIMEOUT_MS X,Y,RRGGBB[,TOLERANCE] ...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const long timeoutMs = std::strtol(argv[1], nullptr, 10);
    std::vector<Point> points(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
        if (!parse(argv[i], points[static_cast<std::size_t>(i - 2)])) {
            std::fprintf(stderr, "screen_probe: bad point %s\n", argv[i]);
            return 2;
        }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    std::vector<unsigned> seen(points.size());
    for (;;) {
        bool all = true;
        for (std::size_t i = 0; i < points.size(); ++i) {
            XImage* image = XGetImage(display, root, points[i].x, points[i].y, 1, 1, AllPlanes, ZPixmap);
            seen[i] = image ? static_cast<unsigned>(XGetPixel(image, 0, 0)) & 0xFFFFFF : 0;
            if (image) XDestroyImage(image);
            all = all && near(seen[i], points[i].colour, points[i].tolerance);
        }
        const long elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (all) {
            std::printf("%ld\n", elapsed);
            XCloseDisplay(display);
            return 0;
        }
        if (elapsed > timeoutMs) {
            for (std::size_t i = 0; i < points.size(); ++i)
                std::fprintf(stderr, "screen_probe: (%d,%d) shows %06x, expected %06x\n", points[i].x, points[i].y,
                             seen[i], points[i].colour);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
