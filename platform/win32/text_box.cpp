#include "platform/win32/text_box.h"

#include "platform/win32/text.h"

namespace platform::win32 {

Win32TextBox::Win32TextBox(CanvasHost& host, const ControlDesign& design, int id)
    : ChildControlBase(host, design, true) {
    create(nullptr, WS_EX_CLIENTEDGE, L"EDIT", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, id);
}

void Win32TextBox::setText(const std::string& text) { SetWindowTextW(hwnd(), widen(text).c_str()); }

std::string Win32TextBox::text() const {
    int length = GetWindowTextLengthW(hwnd());
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd(), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return narrow(text);
}

}  // namespace platform::win32
