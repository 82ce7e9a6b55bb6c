#include "platform/win32/label.h"

#include "platform/win32/text.h"

namespace platform::win32 {
namespace {
constexpr wchar_t kClassName[] = L"TavLabel";
}

Win32Label::Win32Label(CanvasHost& host, const ControlDesign& design, int id) : host_(host), design_(design) {
    registerTargetClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    hwnd_ = createTargetWindow(this, 0, kClassName, widen(design.caption), WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                               host.hwnd(), id);
    relayout();
    if (design.visible) ShowWindow(hwnd_, SW_SHOWNA);
}

Win32Label::~Win32Label() {
    destroyTargetWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

void Win32Label::setVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

bool Win32Label::visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Win32Label::setCaption(const std::string& caption) {
    design_.caption = caption;
    SetWindowTextW(hwnd_, widen(caption).c_str());
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Label::relayout() {
    const CanvasLayout& layout = host_.layout();
    PixelRect r = layout.rect(design_.left, design_.top, design_.width, design_.height);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = createDesignFont(design_.font, layout);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Label::paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    if (!surface_ || surface_->width() != client.right || surface_->height() != client.bottom)
        surface_ = std::make_unique<Dib>(client.right, client.bottom);
    POINT origin{0, 0};
    MapWindowPoints(hwnd_, host_.hwnd(), &origin, 1);
    surface_->copyFrom(host_.backdrop(), PixelRect{origin.x, origin.y, client.right, client.bottom});
    HDC memory = surface_->dc();
    HGDIOBJ oldFont = SelectObject(memory, font_);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0, 0, 0));
    std::wstring caption = widen(design_.caption);
    DrawTextW(memory, caption.c_str(), static_cast<int>(caption.size()), &client, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(memory, oldFont);
    surface_->drawTo(dc, 0, 0, client.right, client.bottom, 0, 0);
}

LRESULT Win32Label::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return paintWith(hwnd, [this](HDC dc, const RECT&) { paint(dc); });
    case WM_NCHITTEST:
        return HTTRANSPARENT;  // clicks fall through to the window, as on a static label
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::win32
