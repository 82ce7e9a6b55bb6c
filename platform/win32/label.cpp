#include "platform/win32/label.h"

#include "platform/win32/text.h"

namespace platform::win32 {

Win32Label::Win32Label(CanvasHost& host, const ControlDesign& design, int id) : ChildControlBase(host, design, false) {
    // The system's static text: right before a list in tab order, it is the list's name to
    // screen readers, as a form's label is. Made when first shown, with the caption it has then.
    createWhenNeeded({.target = this,
                      .subclassed = true,
                      .className = L"STATIC",
                      .style = WS_CHILD | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX,
                      .id = id});
}

void Win32Label::setCaption(const std::string& caption) {
    host_.controls().setCaption(id(), caption);
    if (hwnd() == nullptr) return;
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
    default:
        return defaultHandling(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::win32
