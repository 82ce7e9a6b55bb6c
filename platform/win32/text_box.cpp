#include "platform/win32/text_box.h"

#include "platform/error.h"
#include "platform/win32/text.h"

namespace platform::win32 {

Win32TextBox::Win32TextBox(CanvasHost& host, const ControlDesign& design, int id) : host_(host), design_(design) {
    hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", widen(design.caption).c_str(),
                            WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, 0, 0, 0, 0, host.hwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ == nullptr) throw Error("Cannot create a text box: " + systemMessage(GetLastError()));
    relayout();
    if (design.visible) ShowWindow(hwnd_, SW_SHOWNA);
}

Win32TextBox::~Win32TextBox() {
    DestroyWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

void Win32TextBox::setVisible(bool visible) {
    if (!visible && GetFocus() == hwnd_) SetFocus(host_.hwnd());
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32TextBox::visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Win32TextBox::setText(const std::string& text) { SetWindowTextW(hwnd_, widen(text).c_str()); }

std::string Win32TextBox::text() const {
    int length = GetWindowTextLengthW(hwnd_);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return narrow(text);
}

void Win32TextBox::relayout() {
    const CanvasLayout& layout = host_.layout();
    PixelRect r = layout.rect(design_.left, design_.top, design_.width, design_.height);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = createDesignFont(design_.font, layout);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::win32
