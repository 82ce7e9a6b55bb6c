// screen_size --offer WIDTHxHEIGHT...
//   Gives the X screen's output (named by $DISPLAY) those sizes among its modes, as a monitor
//   offers the resolutions it can show; the screen keeps its size. A program on it can then switch
//   to them (Windows programs under Wine through ChangeDisplaySettings, which Wine carries out
//   through RandR and announces to every window).
// screen_size WIDTHxHEIGHT
//   Switches the X screen to that size from outside, as plugging in a projector or another monitor
//   does. The size must lie within what the server allows (an Xvfb screen: up to its size at
//   start-up).
// Exit status 0 when done, 1 when the server refused, 2 on bad arguments or no display.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool refused = false;
int noteRefusal(Display*, XErrorEvent*) {
    refused = true;
    return 0;
}

struct Size {
    int width, height;
};

bool parse(const char* text, Size& size) {
    return std::sscanf(text, "%dx%d", &size.width, &size.height) == 2 && size.width > 0 && size.height > 0;
}

struct FreeResources {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
using Resources = std::unique_ptr<XRRScreenResources, FreeResources>;

// The mode of that size, made and given to the first output where the screen has none yet.
RRMode modeOfSize(Display* display, Window root, const XRRScreenResources& resources, Size size) {
    for (int i = 0; i < resources.nmode; ++i)
        if (resources.modes[i].width == static_cast<unsigned>(size.width) &&
            resources.modes[i].height == static_cast<unsigned>(size.height))
            return resources.modes[i].id;
    std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    XRRModeInfo info{};
    info.width = static_cast<unsigned>(size.width);
    info.height = static_cast<unsigned>(size.height);
    info.hTotal = info.width;
    info.vTotal = info.height;
    info.dotClock = 60ul * info.width * info.height;
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    const RRMode mode = XRRCreateMode(display, root, &info);
    XRRAddOutputMode(display, resources.outputs[0], mode);
    return mode;
}

bool withinLimits(Display* display, Window root, Size size) {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    if (XRRGetScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight) && size.width >= minWidth &&
        size.height >= minHeight && size.width <= maxWidth && size.height <= maxHeight)
        return true;
    std::fprintf(stderr, "screen_size: %dx%d lies outside what the X server allows (%dx%d to %dx%d)\n", size.width,
                 size.height, minWidth, minHeight, maxWidth, maxHeight);
    return false;
}

// The output off, the screen resized, the output on again in the new mode: a screen smaller than
// the output's current mode is refused otherwise.
bool switchTo(Display* display, Window root, XRRScreenResources& resources, RRMode mode, Size size) {
    RROutput output = resources.outputs[0];
    const RRCrtc crtc = resources.crtcs[0];
    bool ok = XRRSetCrtcConfig(display, &resources, crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0) == RRSetConfigSuccess;
    // 96 pixels per inch, so the programs on the screen keep their scale.
    if (ok) XRRSetScreenSize(display, root, size.width, size.height, size.width * 254 / 960, size.height * 254 / 960);
    return ok && XRRSetCrtcConfig(display, &resources, crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, &output, 1) == RRSetConfigSuccess;
}

int usage() {
    std::fprintf(stderr, "usage: screen_size WIDTHxHEIGHT\n       screen_size --offer WIDTHxHEIGHT...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool offer = argc >= 3 && std::strcmp(argv[1], "--offer") == 0;
    if (!offer && argc != 2) return usage();
    std::vector<Size> sizes;
    for (int i = offer ? 2 : 1; i < argc; ++i) {
        Size size{};
        if (!parse(argv[i], size)) return usage();
        sizes.push_back(size);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_size: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(noteRefusal);
    const Window root = DefaultRootWindow(display);
    for (const Size& size : sizes)
        if (!withinLimits(display, root, size)) return 1;
    Resources resources(XRRGetScreenResources(display, root));
    if (!resources || resources->ncrtc < 1 || resources->noutput < 1) {
        std::fprintf(stderr, "screen_size: the screen offers no output to change\n");
        return 1;
    }
    std::vector<RRMode> modes;
    for (const Size& size : sizes) modes.push_back(modeOfSize(display, root, *resources, size));
    bool ok = offer || switchTo(display, root, *resources, modes.front(), sizes.front());
    XSync(display, False);
    resources.reset();
    XCloseDisplay(display);
    if (!offer) {
        // What a program connecting now is told.
        display = XOpenDisplay(nullptr);
        ok = ok && display != nullptr && DisplayWidth(display, DefaultScreen(display)) == sizes.front().width &&
             DisplayHeight(display, DefaultScreen(display)) == sizes.front().height;
        if (display != nullptr) XCloseDisplay(display);
    }
    if (!ok || refused) {
        std::fprintf(stderr, "screen_size: the X server refused %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
