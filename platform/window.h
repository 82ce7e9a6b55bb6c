#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls.h"

namespace platform {

// What a window is to the user and to the event loop; the core says, the backend obeys. Every
// window is borderless and draws its design scaled to its size.
struct WindowOptions {
    // Sized to its background picture (320 x 240 pixels without one) and centred on the primary
    // screen, again on every change of picture. Otherwise the window starts over the whole primary
    // screen and the core places it.
    bool centredOnPicture = false;
    // In the taskbar, and the user can close it (Alt+F4 raises onCloseRequest). Otherwise a tool
    // window the taskbar does not list.
    bool applicationWindow = false;
    // show() makes it the active window; otherwise it appears without taking the activation.
    bool activatesOnShow = false;
    // Tab, Shift+Tab, Enter and Space move between and press its controls.
    bool navigatesControls = false;
    // Destroying the window ends runEventLoop.
    bool endsEventLoop = false;
};

class Window {
public:
    virtual ~Window() = default;

    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;
    virtual void setPicture(Picture picture) = 0;  // background; null releases it
    virtual void setMousePointer(MousePointer pointer) = 0;
    virtual MousePointer mousePointer() const = 0;
    virtual void setWindowState(WindowState state) = 0;
    virtual WindowState windowState() const = 0;
    virtual std::uintptr_t handle() const = 0;

    virtual void show() = 0;  // modeless
    // Moves and sizes the window in pixels, puts it at the top of the z-order and shows it
    // (SetWindowPos with HWND_TOP and SWP_SHOWWINDOW).
    virtual void placeOnTop(int x, int y, int width, int height) = 0;
    // Moves and sizes the window in pixels and nothing else: its z-order, activation and
    // visibility stay as they are. A minimised window stays so, and comes back there.
    virtual void moveAndSize(int x, int y, int width, int height) = 0;
    // The window is the one the user works with: in the foreground, and enabled (no box of its
    // own over it).
    virtual bool inForeground() const = 0;
    // Draws what changed on the window and its controls at once, without waiting for the event
    // loop; no other event runs meanwhile.
    virtual void repaintNow() = 0;

    // Controls live as long as the window; the references stay valid until it is destroyed.
    virtual PictureButton& addPictureButton(const ControlDesign& design) = 0;
    virtual Label& addLabel(const ControlDesign& design) = 0;
    // Empty until the core gives it the drives.
    virtual DriveList& addDriveList(const ControlDesign& design) = 0;
    virtual TextBox& addTextBox(const ControlDesign& design) = 0;
    virtual Timer& addTimer(bool enabled, int intervalMilliseconds) = 0;

    // The user asked to close the window (Alt+F4, the system menu).
    std::function<void()> onCloseRequest;
    // The screens changed: a projector plugged in or out, another resolution, a remote session
    // reconnected at another size. The primary screen may have another size now.
    std::function<void()> onScreenChange;
};

}  // namespace platform
