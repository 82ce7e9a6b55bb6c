#pragma once
// The windows the core creates: the background picture scaled onto the window (black around it),
// controls over it; placed, listed and shown as the core's WindowOptions say. Where the controls
// go, when, in what z-order and which has the focus, the window's control set decides.
#include <memory>
#include <vector>

#include "platform/window.h"
#include "platform/win32/child_control.h"
#include "platform/win32/message_target.h"
#include "platform/win32/timer.h"

namespace platform::win32 {

class Win32Window final : public Window, public CanvasHost, private MessageTarget {
public:
    explicit Win32Window(const WindowOptions& options);
    ~Win32Window() override;

    // The window class of every window the core creates.
    static constexpr const wchar_t* kClassName = L"TavimoWindow";

    // Whether keyboard navigation between controls applies to messages of this top-level window:
    // the windows created with WindowOptions::navigatesControls.
    static bool navigatesControls(HWND root);

    // Window
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setPicture(Picture picture) override;
    void setMousePointer(MousePointer pointer) override;
    MousePointer mousePointer() const override { return pointer_; }
    void setWindowState(WindowState state) override;
    WindowState windowState() const override;
    std::uintptr_t handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }
    void show() override;
    void placeOnTop(int x, int y, int width, int height) override;
    void moveAndSize(int x, int y, int width, int height) override;
    bool inForeground() const override;
    void repaintNow() override;
    PictureButton& addPictureButton(const ControlDesign& design) override;
    Label& addLabel(const ControlDesign& design) override;
    DriveList& addDriveList(const ControlDesign& design) override;
    TextBox& addTextBox(const ControlDesign& design) override;
    Timer& addTimer(bool enabled, int intervalMilliseconds) override;

    // CanvasHost
    HWND hwnd() const override { return hwnd_; }
    canvas::ControlSet& controls() override { return controls_; }
    const canvas::ControlSet& controls() const override { return controls_; }
    bool onScreen() const override;
    void drawBackdrop(Dib& surface, const canvas::PixelRect& area) const override;
    Dib& scratchSurface(int width, int height) override;
    void controlsChanged() override;
    void controlShownOrHidden() override;

private:
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The layout for the client size and the picture, and what follows from it.
    void rebuild();
    // What was put off while the window was hidden (the controls' places and z-order), done
    // before it shows.
    void settleControls();
    // Carries out the control set's moves.
    void apply(const canvas::ControlSet::Moves& moves);
    void centreOnPicture();
    void takeForeground();
    // Minimised: where it comes back to; it stays minimised and takes no activation.
    void placeWhileMinimised(int x, int y, int width, int height);
    // Gives the keyboard focus where the control set says, as the window becomes active or comes
    // back from being minimised.
    void focus(const canvas::ControlSet::Activation& activation);
    ChildControl* controlOf(HWND child) const;
    ChildControl* control(canvas::ControlSet::Id id) const;
    template <class T>
    T& adopt(std::unique_ptr<T> control);

    WindowOptions options_;
    canvas::ControlSet controls_;
    HWND hwnd_ = nullptr;
    std::string caption_;
    // The background as decoded: every paint scales the part it needs from it. Kept at the
    // picture's size, which for a full-screen window is a fraction of the screen's.
    Picture picture_;
    MousePointer pointer_ = MousePointer::Default;
    std::unique_ptr<Dib> scratch_;
    std::vector<std::unique_ptr<ChildControl>> children_;
    std::vector<std::unique_ptr<Win32Timer>> timers_;
    int nextId_ = 100;
};

}  // namespace platform::win32
