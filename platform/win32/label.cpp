#include "platform/win32/label.h"

#include "platform/win32/text.h"

namespace platform::win32 {
namespace {
constexpr wchar_t kClassName[] = L"TavLabel";
}

Win32Label::Win32Label(CanvasHost& host, const ControlDesign& design, int id) : ChildControlBase(host, design) {
    registerTargetClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    create(this, 0, kClassName, WS_CHILD | WS_CLIPSIBLINGS, id);
}

void Win32Label::setCaption(const std::string& caption) {
    design_.caption = caption;
    SetWindowTextW(hwnd(), widen(caption).c_str());
    InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT Win32Label::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return paintOverBackdrop([this](Dib& surface, const RECT& client) {
            drawCaption(surface.dc(), client, RGB(0, 0, 0), DT_WORDBREAK);
        });
    case WM_NCHITTEST:
        return HTTRANSPARENT;  // clicks fall through to the window, as on a static label
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::win32
