// The end-to-end tests' and benchmarks' eyes on the X display named by $DISPLAY. Windows come and
// go while it looks (a splash closes, a message box goes): a window that is gone by the time it is
// asked about is skipped, never an error, where a general tool such as xdotool dies of it.
//
// screen_probe TIMEOUT_MS [--every MS] X,Y,RRGGBB[,TOLERANCE] ...
//   Polls until every listed pixel of the root window is within TOLERANCE (default 24) of its
//   colour on each channel, then prints the milliseconds since the probe started and exits 0.
//   Exits 1 on time-out, printing each point that differed. It looks every 2 ms, for timing;
//   --every gives tests a gentler pace on a busy machine. A TIMEOUT_MS of 0 looks once.
//
// screen_probe TIMEOUT_MS --mapped REGEX [SEEN_FILE]
//   Waits for a top-level window whose name matches the extended regular expression REGEX to be
//   mapped, told by the X server's own map event rather than by polling, and prints the same
//   milliseconds. A window named only after it was mapped counts from its naming. SEEN_FILE gets a
//   line "ID WIDTHxHEIGHT" (decimal id) for every other top-level window mapped meanwhile, however
//   briefly it stayed; it is created once the probe listens, so that a caller can wait for it.
//
// screen_probe --windows
//   Lists the top-level windows on screen (mapped and viewable), topmost first, one a line:
//   "ID X Y WIDTH HEIGHT NAME" (decimal id, the name in UTF-8, possibly empty).
//
// screen_probe TIMEOUT_MS --window REGEX
//   Waits until a top-level window on screen has a name matching REGEX and prints its line as
//   --windows does. Exits 1 on time-out.
//
// Exit status 2: bad arguments, or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <regex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go before we ask about it

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

DisplayPtr openDisplay() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) std::fprintf(stderr, "screen_probe: cannot open the display\n");
    else XSetErrorHandler(ignoreErrors);
    return display;
}

class Pattern {
public:
    explicit Pattern(const char* regex) : ok_(regcomp(&compiled_, regex, REG_EXTENDED | REG_NOSUB) == 0) {
        if (!ok_) std::fprintf(stderr, "screen_probe: bad regular expression %s\n", regex);
    }
    ~Pattern() {
        if (ok_) regfree(&compiled_);
    }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    bool ok() const { return ok_; }
    bool matches(const std::string& text) const { return regexec(&compiled_, text.c_str(), 0, nullptr, 0) == 0; }

private:
    regex_t compiled_{};
    bool ok_;
};

// _NET_WM_NAME first: it is what carries a name outside Latin-1. "" for a window without a name
// or one that is gone.
std::string windowName(Display* display, Window window) {
    XTextProperty text{};
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetTextProperty(display, window, &text, netName) == 0 || text.value == nullptr) XGetWMName(display, window, &text);
    std::string name;
    if (text.value != nullptr) {
        name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return name;
}

// --- pixels -------------------------------------------------------------------------------------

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

int waitPixels(Clock::time_point start, long timeoutMs, long everyMs, const std::vector<Point>& points) {
    DisplayPtr display = openDisplay();
    if (!display) return 2;
    const Window root = DefaultRootWindow(display.get());
    std::vector<unsigned> seen(points.size());
    for (;;) {
        bool all = true;
        for (std::size_t i = 0; i < points.size(); ++i) {
            XImage* image = XGetImage(display.get(), root, points[i].x, points[i].y, 1, 1, AllPlanes, ZPixmap);
            seen[i] = image ? static_cast<unsigned>(XGetPixel(image, 0, 0)) & 0xFFFFFF : 0;
            if (image) XDestroyImage(image);
            all = all && near(seen[i], points[i].colour, points[i].tolerance);
        }
        const long elapsed = msSince(start);
        if (all) {
            std::printf("%ld\n", elapsed);
            return 0;
        }
        if (elapsed >= timeoutMs) {
            for (std::size_t i = 0; i < points.size(); ++i)
                if (!near(seen[i], points[i].colour, points[i].tolerance))
                    std::fprintf(stderr, "screen_probe: (%d,%d) shows %06x, expected %06x\n", points[i].x, points[i].y,
                                 seen[i], points[i].colour);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
}

// --- windows on screen --------------------------------------------------------------------------

struct OnScreen {
    Window id;
    int x, y, width, height;
    std::string name;
};

// Top-level windows that are viewable now, topmost first.
std::vector<OnScreen> windowsOnScreen(Display* display) {
    std::vector<OnScreen> result;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return result;
    // Bottom to top as the server stacks them.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        result.push_back({children[i], attributes.x, attributes.y, attributes.width, attributes.height,
                          windowName(display, children[i])});
    }
    if (children != nullptr) XFree(children);
    return result;
}

void print(const OnScreen& w) {
    std::printf("%lu %d %d %d %d %s\n", static_cast<unsigned long>(w.id), w.x, w.y, w.width, w.height, w.name.c_str());
}

int listWindows() {
    DisplayPtr display = openDisplay();
    if (!display) return 2;
    for (const OnScreen& w : windowsOnScreen(display.get())) print(w);
    return 0;
}

int waitWindow(Clock::time_point start, long timeoutMs, const char* regex) {
    Pattern pattern(regex);
    if (!pattern.ok()) return 2;
    DisplayPtr display = openDisplay();
    if (!display) return 2;
    for (;;) {
        for (const OnScreen& w : windowsOnScreen(display.get()))
            if (pattern.matches(w.name)) {
                print(w);
                return 0;
            }
        if (msSince(start) >= timeoutMs) {
            std::fprintf(stderr, "screen_probe: no window named like %s on screen\n", regex);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// --- windows as they are mapped -----------------------------------------------------------------

int waitMapped(Clock::time_point start, long timeoutMs, const char* regex, const char* seenPath) {
    Pattern pattern(regex);
    if (!pattern.ok()) return 2;
    DisplayPtr owned = openDisplay();
    if (!owned) return 2;
    Display* display = owned.get();
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    // Made only now, so that a caller that waits for the file knows every map from here on is heard.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> seen(nullptr, std::fclose);
    if (seenPath != nullptr) {
        seen.reset(std::fopen(seenPath, "w"));
        if (!seen) {
            std::fprintf(stderr, "screen_probe: cannot write %s\n", seenPath);
            return 2;
        }
    }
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
                if (!pattern.matches(windowName(display, candidate))) {
                    XWindowAttributes attributes{};
                    if (seen && XGetWindowAttributes(display, candidate, &attributes) != 0) {
                        std::fprintf(seen.get(), "%lu %dx%d\n", static_cast<unsigned long>(candidate), attributes.width,
                                     attributes.height);
                        std::fflush(seen.get());
                    }
                    mappedUnnamed.insert(candidate);
                    XSelectInput(display, candidate, PropertyChangeMask);
                    XSync(display, False);
                    // Named between its map and our listening: no property event will tell.
                    if (!pattern.matches(windowName(display, candidate))) candidate = 0;
                }
            } else if (event.type == UnmapNotify && event.xunmap.event == root) {
                mappedUnnamed.erase(event.xunmap.window);
            } else if (event.type == PropertyNotify && mappedUnnamed.count(event.xproperty.window) != 0 &&
                       (event.xproperty.atom == wmName || event.xproperty.atom == netName) &&
                       pattern.matches(windowName(display, event.xproperty.window))) {
                candidate = event.xproperty.window;
            }
            if (candidate != 0) {
                std::printf("%ld\n", msSince(start));
                return 0;
            }
        }
        const long left = timeoutMs - msSince(start);
        if (left < 0) {
            std::fprintf(stderr, "screen_probe: no window named like %s was mapped\n", regex);
            return 1;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left < 100 ? left + 1 : 100));
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: screen_probe TIMEOUT_MS [--every MS] X,Y,RRGGBB[,TOLERANCE] ...\n"
                 "       screen_probe TIMEOUT_MS --mapped REGEX [SEEN_FILE]\n"
                 "       screen_probe TIMEOUT_MS --window REGEX\n"
                 "       screen_probe --windows\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    if (argc == 2 && std::string(argv[1]) == "--windows") return listWindows();
    if (argc < 3) return usage();
    const long timeoutMs = std::strtol(argv[1], nullptr, 10);
    const std::string mode = argv[2];
    if (mode == "--mapped") {
        if (argc != 4 && argc != 5) return usage();
        return waitMapped(start, timeoutMs, argv[3], argc == 5 ? argv[4] : nullptr);
    }
    if (mode == "--window") {
        if (argc != 4) return usage();
        return waitWindow(start, timeoutMs, argv[3]);
    }
    int first = 2;
    long everyMs = 2;
    if (mode == "--every") {
        if (argc < 5 || (everyMs = std::strtol(argv[3], nullptr, 10)) <= 0) return usage();
        first = 4;
    }
    std::vector<Point> points(static_cast<std::size_t>(argc - first));
    for (int i = first; i < argc; ++i)
        if (!parse(argv[i], points[static_cast<std::size_t>(i - first)])) {
            std::fprintf(stderr, "screen_probe: bad point %s\n", argv[i]);
            return 2;
        }
    return waitPixels(start, timeoutMs, everyMs, points);
}
