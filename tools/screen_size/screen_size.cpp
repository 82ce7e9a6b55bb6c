// screen_size WIDTHxHEIGHT
//   Gives the X screen named by $DISPLAY that size through the RandR extension, as plugging in a
//   projector or another monitor does: the programs on it are told that the screen changed. The
//   size must lie within what the server allows (an Xvfb screen: up to its size at start-up).
//   Exit status 0 when done, 1 when the server refused, 2 on bad arguments or no display.
//
// libXrandr is a dependency of the X utilities and of Wine, but its development files are not
// installed everywhere: the library is opened at run time, and the few declarations it needs are
// here, as its header gives them.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using RRCrtc = XID;
using RROutput = XID;
using RRMode = XID;

struct XRRModeInfo {
    RRMode id;
    unsigned int width, height;
    unsigned long dotClock;
    unsigned int hSyncStart, hSyncEnd, hTotal, hSkew;
    unsigned int vSyncStart, vSyncEnd, vTotal;
    char* name;
    unsigned int nameLength;
    unsigned long modeFlags;
};

struct XRRScreenResources {
    Time timestamp, configTimestamp;
    int ncrtc;
    RRCrtc* crtcs;
    int noutput;
    RROutput* outputs;
    int nmode;
    XRRModeInfo* modes;
};

struct RandR {
    XRRScreenResources* (*getScreenResources)(Display*, Window);
    void (*freeScreenResources)(XRRScreenResources*);
    RRMode (*createMode)(Display*, Window, XRRModeInfo*);
    void (*addOutputMode)(Display*, RROutput, RRMode);
    int (*setCrtcConfig)(Display*, XRRScreenResources*, RRCrtc, Time, int, int, RRMode, unsigned short, RROutput*, int);
    void (*setScreenSize)(Display*, Window, int, int, int, int);
    Status (*getScreenSizeRange)(Display*, Window, int*, int*, int*, int*);

    bool load() {
        void* library = dlopen("libXrandr.so.2", RTLD_NOW);
        if (library == nullptr) return false;
        auto find = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        return find(getScreenResources, "XRRGetScreenResources") && find(freeScreenResources, "XRRFreeScreenResources") &&
               find(createMode, "XRRCreateMode") && find(addOutputMode, "XRRAddOutputMode") &&
               find(setCrtcConfig, "XRRSetCrtcConfig") && find(setScreenSize, "XRRSetScreenSize") &&
               find(getScreenSizeRange, "XRRGetScreenSizeRange");
    }
};

constexpr int kRotateNormal = 1;
constexpr int kSuccess = 0;

bool refused = false;
int noteRefusal(Display*, XErrorEvent*) {
    refused = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: screen_size WIDTHxHEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_size: cannot open the display\n");
        return 2;
    }
    RandR randr{};
    if (!randr.load()) {
        std::fprintf(stderr, "screen_size: cannot load libXrandr.so.2\n");
        return 2;
    }
    XSetErrorHandler(noteRefusal);
    const Window root = DefaultRootWindow(display);
    // Refused before anything changes: the output is switched off on the way.
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    if (!randr.getScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight) || width < minWidth ||
        height < minHeight || width > maxWidth || height > maxHeight) {
        std::fprintf(stderr, "screen_size: %dx%d lies outside what the X server allows (%dx%d to %dx%d)\n", width, height,
                     minWidth, minHeight, maxWidth, maxHeight);
        return 1;
    }
    XRRScreenResources* resources = randr.getScreenResources(display, root);
    if (resources == nullptr || resources->ncrtc < 1 || resources->noutput < 1) {
        std::fprintf(stderr, "screen_size: the screen offers no output to change\n");
        return 1;
    }
    // The mode of that size, made and given to the first output where it has none yet.
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    RRMode mode = 0;
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].width == static_cast<unsigned>(width) && resources->modes[i].height == static_cast<unsigned>(height))
            mode = resources->modes[i].id;
    if (mode == 0) {
        XRRModeInfo info{};
        info.width = static_cast<unsigned>(width);
        info.height = static_cast<unsigned>(height);
        info.hTotal = info.width;
        info.vTotal = info.height;
        info.dotClock = 60ul * info.width * info.height;
        std::string modeName = name;
        info.name = modeName.data();
        info.nameLength = static_cast<unsigned>(modeName.size());
        mode = randr.createMode(display, root, &info);
        randr.addOutputMode(display, resources->outputs[0], mode);
    }
    // The output off, the screen resized, the output on again in the new mode: a screen smaller
    // than the output's current mode is refused otherwise.
    RROutput output = resources->outputs[0];
    const RRCrtc crtc = resources->crtcs[0];
    bool ok = randr.setCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, 0, kRotateNormal, nullptr, 0) == kSuccess;
    // 96 pixels per inch, so the programs on the screen keep their scale.
    if (ok) randr.setScreenSize(display, root, width, height, width * 254 / 960, height * 254 / 960);
    ok = ok && randr.setCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, mode, kRotateNormal, &output, 1) == kSuccess;
    XSync(display, False);
    randr.freeScreenResources(resources);
    XCloseDisplay(display);
    // What a program connecting now is told.
    display = XOpenDisplay(nullptr);
    const bool sized = display != nullptr && DisplayWidth(display, DefaultScreen(display)) == width &&
                       DisplayHeight(display, DefaultScreen(display)) == height;
    if (display != nullptr) XCloseDisplay(display);
    if (!ok || refused || !sized) {
        std::fprintf(stderr, "screen_size: the X server refused %s\n", name.c_str());
        return 1;
    }
    return 0;
}
