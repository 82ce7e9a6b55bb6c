#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls.h"

namespace platform {

enum class WindowKind {
    Splash,    // borderless, sized to its picture, centred on the primary screen
    Launcher,  // borderless, placed by the core; draws its design scaled to its size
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

    // Controls live as long as the window; the references stay valid until it is destroyed.
    virtual PictureButton& addPictureButton(const ControlDesign& design) = 0;
    virtual Label& addLabel(const ControlDesign& design) = 0;
    virtual DriveList& addDriveList(const ControlDesign& design) = 0;
    virtual TextBox& addTextBox(const ControlDesign& design) = 0;
    virtual Timer& addTimer(bool enabled, int intervalMilliseconds) = 0;

    // The user asked to close the window (Alt+F4, the system menu).
    std::function<void()> onCloseRequest;
};

}  // namespace platform
