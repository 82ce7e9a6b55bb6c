#include "platform/win32/text_box.h"

#include "platform/win32/text.h"

namespace platform::win32 {

Win32TextBox::Win32TextBox(CanvasHost& host, const ControlDesign& design, int id)
    : ChildControlBase(host, design, true) {
    createWhenNeeded({.exStyle = WS_EX_CLIENTEDGE,
                      .className = L"EDIT",
                      .style = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL,
                      .id = id});
}

void Win32TextBox::setText(const std::string& text) {
    if (hwnd() == nullptr)
        text_ = text;
    else
        SetWindowTextW(hwnd(), widen(text).c_str());
}

std::string Win32TextBox::text() const {
    if (hwnd() == nullptr) return text_;
    int length = GetWindowTextLengthW(hwnd());
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd(), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return narrow(text);
}

void Win32TextBox::madeLate() {
    SetWindowTextW(hwnd(), widen(text_).c_str());
    text_.clear();
}

}  // namespace platform::win32
