// screen_probe TIMEOUT_MS X,Y,RRGGBB[,TOLERANCE] ...
// Polls the X display named by $DISPLAY until every listed pixel of the root window is within
// TOLERANCE (default 24) of its colour on each channel, then prints the milliseconds since the
// probe started and exits 0. Exits 1 on time-out (printing what it saw), 2 on bad arguments.
//
// screen_probe TIMEOUT_MS --mapped REGEX [SEEN_FILE]
// Waits for a top-level window whose name matches the extended regular expression REGEX to be
// mapped, told by the X server's own map event rather than by polling, and prints the same
// milliseconds. A window named only after it was mapped counts from its naming. SEEN_FILE gets a
// line "ID WIDTHxHEIGHT" (decimal id) for every other top-level window mapped meanwhile, however
// briefly it stayed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <regex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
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

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

bool nameMatches(Display* display, Window window, const regex_t& pattern) {
    XTextProperty text{};
    bool match = false;
    // _NET_WM_NAME first: it is what carries a name outside Latin-1.
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetTextProperty(display, window, &text, netName) == 0 || text.value == nullptr)
        XGetWMName(display, window, &text);
    if (text.value != nullptr) {
        std::string name(reinterpret_cast<const char*>(text.value), text.nitems);
        match = regexec(&pattern, name.c_str(), 0, nullptr, 0) == 0;
        XFree(text.value);
    }
    return match;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go before we ask its name

int waitMapped(Clock::time_point start, long timeoutMs, const char* regex, std::FILE* seen) {
    regex_t pattern;
    if (regcomp(&pattern, regex, REG_EXTENDED | REG_NOSUB) != 0) {
        std::fprintf(stderr, "screen_probe: bad regular expression %s\n", regex);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const Atom wmName = XA_WM_NAME;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    std::set<Window> mappedUnnamed;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Window candidate = 0;
            if (event.type == MapNotify && event.xmap.event == root) {
                candidate = event.xmap.window;
                if (!nameMatches(display, candidate, pattern)) {
                    XWindowAttributes attributes{};
                    if (seen != nullptr && XGetWindowAttributes(display, candidate, &attributes) != 0) {
                        std::fprintf(seen, "%lu %dx%d\n", static_cast<unsigned long>(candidate), attributes.width,
                                     attributes.height);
                        std::fflush(seen);
                    }
                    mappedUnnamed.insert(candidate);
                    XSelectInput(display, candidate, PropertyChangeMask);
                    candidate = 0;
                }
            } else if (event.type == UnmapNotify && event.xunmap.event == root) {
                mappedUnnamed.erase(event.xunmap.window);
            } else if (event.type == PropertyNotify && mappedUnnamed.count(event.xproperty.window) != 0 &&
                       (event.xproperty.atom == wmName || event.xproperty.atom == netName) &&
                       nameMatches(display, event.xproperty.window, pattern)) {
                candidate = event.xproperty.window;
            }
            if (candidate != 0) {
                std::printf("%ld\n", msSince(start));
                XCloseDisplay(display);
                regfree(&pattern);
                return 0;
            }
        }
        const long left = timeoutMs - msSince(start);
        if (left < 0) {
            std::fprintf(stderr, "screen_probe: no window named like %s was mapped\n", regex);
            XCloseDisplay(display);
            regfree(&pattern);
            return 1;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left < 100 ? left + 1 : 100));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: screen_probe TIMEOUT_MS X,Y,RRGGBB[,TOLERANCE] ...\n"
                     "       screen_probe TIMEOUT_MS --mapped REGEX [SEEN_FILE]\n");
        return 2;
    }
    const auto start = Clock::now();
    const long timeoutMs = std::strtol(argv[1], nullptr, 10);
    if (std::string(argv[2]) == "--mapped") {
        if (argc != 4 && argc != 5) {
            std::fprintf(stderr, "screen_probe: --mapped takes a regular expression and an optional file\n");
            return 2;
        }
        std::FILE* seen = nullptr;
        if (argc == 5 && (seen = std::fopen(argv[4], "w")) == nullptr) {
            std::fprintf(stderr, "screen_probe: cannot write %s\n", argv[4]);
            return 2;
        }
        const int result = waitMapped(start, timeoutMs, argv[3], seen);
        if (seen != nullptr) std::fclose(seen);
        return result;
    }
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
        const long elapsed = msSince(start);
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
