#include "platform/win32/win32_window.h"

#include <algorithm>

#include "canvas/backdrop.h"
#include "platform/win32/drive_list.h"
#include "platform/win32/label.h"
#include "platform/win32/picture_button.h"
#include "platform/win32/text.h"
#include "platform/win32/text_box.h"

namespace platform::win32 {
namespace {

// The window property that marks a window as one whose controls the keyboard moves between.
constexpr wchar_t kNavigatesControls[] = L"TavimoNavigatesControls";
constexpr int kBlankWidth = 320, kBlankHeight = 240;
// Posted to give the focus to the first control once the controls have settled.
constexpr UINT kFocusFirstControl = WM_APP + 1;

// Pixels per inch of the primary screen, where our windows appear: 96 at 100 % scaling.
int screenDpi(HWND hwnd) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && hwnd != nullptr) {
        if (UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// A picture's pixels are meant at 96 pixels per inch: at 150 % scaling it takes half again as
// many screen pixels, as the launcher window's design does.
canvas::PixelRect centredOnScreen(HWND hwnd, int width, int height) {
    const int dpi = screenDpi(hwnd);
    width = MulDiv(width, dpi, 96);
    height = MulDiv(height, dpi, 96);
    return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height};
}

HCURSOR cursorFor(MousePointer pointer) {
    return LoadCursorW(nullptr, pointer == MousePointer::Hourglass ? IDC_WAIT : IDC_ARROW);
}

}  // namespace

Win32Window::Win32Window(const WindowOptions& options)
    : options_(options), controls_(options.navigatesControls) {
    registerTargetClass(kClassName, 0, nullptr, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    const canvas::PixelRect r = options.centredOnPicture
                            ? centredOnScreen(nullptr, kBlankWidth, kBlankHeight)
                            : canvas::PixelRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const DWORD exStyle = options.applicationWindow ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    // WS_SYSMENU without a caption bar: no visible menu, but Alt+F4 reaches us as WM_CLOSE.
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | (options.applicationWindow ? WS_SYSMENU | WS_MINIMIZEBOX : 0);
    hwnd_ = createTargetWindow(this, exStyle, kClassName, L"", style, r.left, r.top, r.width, r.height, nullptr, 0);
    if (options.navigatesControls) SetPropW(hwnd_, kNavigatesControls, hwnd_);
    rebuild();
}

Win32Window::~Win32Window() {
    timers_.clear();
    children_.clear();
    RemovePropW(hwnd_, kNavigatesControls);
    destroyTargetWindow(hwnd_);
    if (options_.endsEventLoop) PostQuitMessage(0);
}

bool Win32Window::navigatesControls(HWND root) { return GetPropW(root, kNavigatesControls) != nullptr; }

void Win32Window::setCaption(const std::string& caption) {
    caption_ = caption;
    SetWindowTextW(hwnd_, widen(caption).c_str());
}

void Win32Window::setPicture(Picture picture) {
    picture_ = std::move(picture);
    controls_.setBackground(picture_ != nullptr ? picture_->width : 0, picture_ != nullptr ? picture_->height : 0);
    if (options_.centredOnPicture) centreOnPicture();
    rebuild();
}

void Win32Window::centreOnPicture() {
    const canvas::PixelRect r = picture_ != nullptr ? centredOnScreen(hwnd_, picture_->width, picture_->height)
                                                    : centredOnScreen(hwnd_, kBlankWidth, kBlankHeight);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::setMousePointer(MousePointer pointer) {
    pointer_ = pointer;
    // Show it at once when the pointer is over us, without waiting for the mouse to move.
    POINT p;
    if (GetCursorPos(&p)) {
        HWND under = WindowFromPoint(p);
        if (under == hwnd_ || IsChild(hwnd_, under)) SetCursor(cursorFor(pointer));
    }
}

void Win32Window::setWindowState(WindowState state) {
    settleControls();
    switch (state) {
    case WindowState::Maximized:
        ShowWindow(hwnd_, SW_MAXIMIZE);
        break;
    case WindowState::Minimized:
        ShowWindow(hwnd_, SW_MINIMIZE);
        break;
    case WindowState::Normal:
        if (IsZoomed(hwnd_) || IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
        break;
    }
}

WindowState Win32Window::windowState() const {
    if (IsZoomed(hwnd_)) return WindowState::Maximized;
    if (IsIconic(hwnd_)) return WindowState::Minimized;
    return WindowState::Normal;
}

void Win32Window::show() {
    settleControls();
    ShowWindow(hwnd_, options_.activatesOnShow ? SW_SHOW : SW_SHOWNOACTIVATE);
    takeForeground();
    // Focus marks hidden after a start by mouse, shown after one by keyboard, as in a dialog box.
    if (options_.navigatesControls)
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    UpdateWindow(hwnd_);
}

void Win32Window::placeWhileMinimised(int x, int y, int width, int height) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(hwnd_, &placement);
    // Given in the work area's coordinates, which a taskbar at the top or left shifts.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const LONG dx = monitor.rcWork.left - monitor.rcMonitor.left, dy = monitor.rcWork.top - monitor.rcMonitor.top;
    placement.rcNormalPosition = RECT{x - dx, y - dy, x - dx + width, y - dy + height};
    placement.flags = 0;
    placement.showCmd = SW_SHOWMINNOACTIVE;
    SetWindowPlacement(hwnd_, &placement);
}

void Win32Window::moveAndSize(int x, int y, int width, int height) {
    if (IsIconic(hwnd_)) {
        placeWhileMinimised(x, y, width, height);
        return;
    }
    SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool Win32Window::inForeground() const { return GetForegroundWindow() == hwnd_ && IsWindowEnabled(hwnd_); }

void Win32Window::placeOnTop(int x, int y, int width, int height) {
    if (IsIconic(hwnd_)) {
        // Minimised (the screen changed meanwhile): the place it comes back to.
        placeWhileMinimised(x, y, width, height);
        return;
    }
    if (!onScreen()) {
        // Sized while still hidden, so that its controls are laid out once, for the final size.
        // Made at the screen's size, it usually has it already.
        if (!windowCovers(hwnd_, canvas::PixelRect{x, y, width, height}))
            SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        settleControls();
    }
    // Nothing of it needs erasing: the window and its controls paint every pixel and erase nothing
    // when asked. The erase a show does at once, control by control and each through a device
    // context of its own, is left to their paints.
    SetWindowPos(hwnd_, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW | SWP_DEFERERASE);
    takeForeground();
}

void Win32Window::takeForeground() {
    // Showing activates a window only within its own program; the foreground, which puts a window
    // covering the whole screen above the taskbar, is given by the system alone. We may take it
    // because the program in the foreground started us (and the splash never takes it from us);
    // where the user went elsewhere meanwhile, the system refuses and flashes our taskbar button.
    if (options_.activatesOnShow && IsWindowVisible(hwnd_) && GetForegroundWindow() != hwnd_)
        SetForegroundWindow(hwnd_);
}

void Win32Window::repaintNow() {
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A wait that returns at once and runs no handler: where the system hands what was drawn to
    // the screen (Wine's X11 driver sends window contents to the X server only when a thread
    // waits), so it shows now rather than after whatever the caller does next.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
}

template <class T>
T& Win32Window::adopt(std::unique_ptr<T> control) {
    T& result = *control;
    children_.push_back(std::move(control));
    controlsChanged();
    return result;
}

PictureButton& Win32Window::addPictureButton(const ControlDesign& design) {
    return adopt(std::make_unique<Win32PictureButton>(*this, design, nextId_++));
}

Label& Win32Window::addLabel(const ControlDesign& design) {
    return adopt(std::make_unique<Win32Label>(*this, design, nextId_++));
}

DriveList& Win32Window::addDriveList(const ControlDesign& design) {
    return adopt(std::make_unique<Win32DriveList>(*this, design, nextId_++));
}

TextBox& Win32Window::addTextBox(const ControlDesign& design) {
    return adopt(std::make_unique<Win32TextBox>(*this, design, nextId_++));
}

Timer& Win32Window::addTimer(bool enabled, int intervalMilliseconds) {
    timers_.push_back(std::make_unique<Win32Timer>(hwnd_, static_cast<UINT_PTR>(nextId_++), enabled,
                                                   intervalMilliseconds));
    return *timers_.back();
}

bool Win32Window::onScreen() const { return IsWindowVisible(hwnd_) != 0; }

void Win32Window::settleControls() { apply(controls_.settle(onScreen())); }

void Win32Window::controlsChanged() { apply(controls_.restack(onScreen())); }

void Win32Window::apply(const canvas::ControlSet::Moves& moves) {
    for (const canvas::ControlSet::Move& move : moves)
        control(move.control)->apply(move, move.after ? control(*move.after)->hwnd() : HWND_TOP);
}

void Win32Window::focus(const canvas::ControlSet::Activation& activation) {
    if (activation.control) {
        SetFocus(control(*activation.control)->hwnd());
    } else if (activation.focusWindow) {
        SetFocus(hwnd_);
        controlShownOrHidden();
    }
}

void Win32Window::controlShownOrHidden() {
    if (controls_.askFirstFocus(GetFocus() == hwnd_)) PostMessageW(hwnd_, kFocusFirstControl, 0, 0);
}

ChildControl* Win32Window::controlOf(HWND child) const {
    for (const auto& c : children_)
        if (child != nullptr && c->hwnd() == child) return c.get();
    return nullptr;
}

ChildControl* Win32Window::control(canvas::ControlSet::Id id) const {
    for (const auto& c : children_)
        if (c->id() == id) return c.get();
    return nullptr;
}

void Win32Window::rebuild() {
    if (hwnd_ == nullptr) return;  // WM_SIZE during creation; the constructor builds afterwards
    RECT client{};
    GetClientRect(hwnd_, &client);
    const canvas::ControlSet::Fit fit = controls_.fit(client.right, client.bottom, onScreen());
    apply(fit.moves);
    if (fit.redraw) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Win32Window::drawBackdrop(Dib& surface, const canvas::PixelRect& area) const {
    GdiFlush();
    const int width = std::min(area.width, surface.width()), height = std::min(area.height, surface.height());
    for (int y = 0; y < height; ++y) std::fill(surface.row(y), surface.row(y) + width, 0xFF000000u);
    const canvas::PixelRect onWindow = controls_.layout().canvas();
    if (picture_ == nullptr || onWindow.width <= 0 || onWindow.height <= 0) return;
    canvas::scaleBackdrop(*picture_, onWindow.width, onWindow.height, canvas::PixelRect{area.left, area.top, width, height},
                          [&](int y) { return surface.row(y - area.top); });
}

Dib& Win32Window::scratchSurface(int width, int height) {
    // Grown to the largest control and kept: one surface for all, not one per control.
    if (scratch_ == nullptr || scratch_->width() < width || scratch_->height() < height)
        scratch_ = std::make_unique<Dib>(std::max(width, scratch_ ? scratch_->width() : 0),
                                         std::max(height, scratch_ ? scratch_->height() : 0));
    return *scratch_;
}

LRESULT Win32Window::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // everything is painted from the backdrop in one go
    case WM_PAINT:
        return paintWith(hwnd, [this](HDC dc, const RECT& area) {
            const canvas::PixelRect c = controls_.layout().canvas();
            const bool hasCanvas = picture_ != nullptr && c.width > 0 && c.height > 0;
            const RECT onWindow = hasCanvas ? RECT{c.left, c.top, c.left + c.width, c.top + c.height} : RECT{};
            // Black around the canvas, then the canvas: every pixel drawn once.
            SaveDC(dc);
            ExcludeClipRect(dc, onWindow.left, onWindow.top, onWindow.right, onWindow.bottom);
            FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            RestoreDC(dc, -1);
            RECT part;
            if (!hasCanvas || !IntersectRect(&part, &area, &onWindow)) return;
            // Scaled in one pass, handed to the screen a band of rows at a time.
            const int width = part.right - part.left, height = part.bottom - part.top;
            constexpr int kBandRows = 32;
            Dib band(width, std::min(height, kBandRows));
            int bandTop = part.top, rows = 0;
            canvas::scaleBackdrop(
                *picture_, c.width, c.height, canvas::PixelRect{part.left - c.left, part.top - c.top, width, height},
                [&](int) {
                    if (rows == 0) GdiFlush();
                    return band.row(rows);
                },
                [&](int y) {
                    if (++rows == band.height() || y + c.top + 1 == part.bottom) {
                        band.drawTo(dc, part.left, bandTop, width, rows, 0, 0);
                        bandTop += rows;
                        rows = 0;
                    }
                });
        });
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            controls_.minimised(true, false);
            return 0;
        }
        rebuild();
        focus(controls_.minimised(false, GetActiveWindow() == hwnd_));
        return 0;
    case WM_DISPLAYCHANGE:
        // The screens changed (a projector, another resolution, a remote session): the core
        // places the window anew.
        if (options_.centredOnPicture) centreOnPicture();
        if (onScreenChange) {
            std::function<void()> handler = onScreenChange;
            handler();
        }
        return 0;
    case WM_SHOWWINDOW:
        // However the window comes to be shown, its controls are in place first.
        if (wParam) settleControls();
        break;
    case WM_SETCURSOR:
        // Our pointer rules the client area of the window and of every control on it.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(cursorFor(pointer_));
            return TRUE;
        }
        break;
    case WM_TIMER:
        for (auto& t : timers_) {
            if (t->id() == wParam) {
                t->tick();  // may destroy this window: nothing after it
                return 0;
            }
        }
        return 0;
    case WM_CLOSE:
        // The core decides what closing means; the window never destroys itself.
        if (onCloseRequest) {
            std::function<void()> handler = onCloseRequest;
            handler();
        }
        return 0;
    case WM_DPICHANGED:
        return 0;  // the core places the window in real pixels; keep its size
    case WM_COMMAND:
        if (ChildControl* control = controlOf(reinterpret_cast<HWND>(lParam))) {
            control->notified(HIWORD(wParam));  // may destroy this window: nothing after it
            return 0;
        }
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (ChildControl* control = controlOf(item->hwndItem)) {
            control->drawRequested(item->itemAction);
            return TRUE;
        }
        break;
    }
    case WM_ACTIVATE:
        if (!controls_.navigates()) break;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(hwnd_, focus)) {
                ChildControl* focused = controlOf(focus);
                controls_.deactivated(focused != nullptr ? std::optional(focused->id()) : std::nullopt);
            }
        } else {
            // HIWORD: activated while minimised.
            focus(controls_.activated(HIWORD(wParam) != 0));
        }
        return 0;
    case kFocusFirstControl:
        if (auto first = controls_.firstFocus(GetFocus() == hwnd_)) SetFocus(control(*first)->hwnd());
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::win32
