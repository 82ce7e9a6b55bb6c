#include "platform/win32/picture_button.h"

#include "platform/win32/text.h"

namespace platform::win32 {
namespace {
constexpr wchar_t kClassName[] = L"TavBut";
}

Win32PictureButton::Win32PictureButton(CanvasHost& host, const ControlDesign& design, int id)
    : host_(host), design_(design), left_(design.left), top_(design.top) {
    registerTargetClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    // The caption is the window text: what screen readers announce for the button.
    hwnd_ = createTargetWindow(this, 0, kClassName, widen(design.caption), WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS,
                               0, 0, 0, 0, host.hwnd(), id);
    relayout();
    if (design.visible) ShowWindow(hwnd_, SW_SHOWNA);
}

Win32PictureButton::~Win32PictureButton() {
    destroyTargetWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

void Win32PictureButton::setVisible(bool visible) {
    if (!visible && GetFocus() == hwnd_) SetFocus(host_.hwnd());
    if (!visible && GetCapture() == hwnd_) ReleaseCapture();
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    if (!visible) hovered_ = pressed_ = false;
}

bool Win32PictureButton::visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Win32PictureButton::setPicture(Picture picture) {
    picture_ = std::move(picture);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// Held for the members' sake; the normal picture is what shows.
void Win32PictureButton::setAltPicture(Picture picture) { altPicture_ = std::move(picture); }

void Win32PictureButton::setSelPicture(Picture picture) {
    selPicture_ = std::move(picture);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32PictureButton::setSelected(bool selected) {
    selected_ = selected;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32PictureButton::setLeft(float twips) {
    left_ = twips;
    relayout();
}

void Win32PictureButton::setTop(float twips) {
    top_ = twips;
    relayout();
}

void Win32PictureButton::relayout() {
    const CanvasLayout& layout = host_.layout();
    PixelRect r = layout.rect(left_, top_, design_.width, design_.height);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = createDesignFont(design_.font, layout);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

bool Win32PictureButton::showsSelectedLook() const {
    if (selected_) return true;
    if (pressed_) return cursorInside();
    return hovered_;
}

bool Win32PictureButton::cursorInside() const {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    RECT r;
    GetClientRect(hwnd_, &r);
    return PtInRect(&r, p) != 0;
}

const PixelBuffer& Win32PictureButton::scaled(const Picture& picture, PixelBuffer& cache, const Image*& cachedFor) {
    RECT r;
    GetClientRect(hwnd_, &r);
    if (cachedFor != picture.get() || cache.width != r.right || cache.height != r.bottom) {
        // The button images are drawn at the button's design size, so they fill its rectangle.
        cache = scaleImage(*picture, r.right, r.bottom);
        cachedFor = picture.get();
    }
    return cache;
}

void Win32PictureButton::paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    if (!surface_ || surface_->width() != client.right || surface_->height() != client.bottom)
        surface_ = std::make_unique<Dib>(client.right, client.bottom);
    Dib& surface = *surface_;
    // What lies beneath the button on the window, so transparent parts show the background.
    POINT origin{0, 0};
    MapWindowPoints(hwnd_, host_.hwnd(), &origin, 1);
    surface.copyFrom(host_.backdrop(), PixelRect{origin.x, origin.y, client.right, client.bottom});

    const bool selectedLook = showsSelectedLook() && selPicture_ != nullptr;
    HDC memory = surface.dc();
    if (selectedLook) {
        surface.blendOver(scaled(selPicture_, scaledSelPicture_, scaledSelPictureOf_), 0, 0);
    } else if (picture_ != nullptr) {
        surface.blendOver(scaled(picture_, scaledPicture_, scaledPictureOf_), 0, 0);
    } else {
        // No picture: a plain push button with its caption.
        RECT face = client;
        DrawFrameControl(memory, &face, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (pressed_ && cursorInside() ? DFCS_PUSHED : 0));
        HGDIOBJ oldFont = SelectObject(memory, font_);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, GetSysColor(COLOR_BTNTEXT));
        std::wstring caption = widen(design_.caption);
        DrawTextW(memory, caption.c_str(), static_cast<int>(caption.size()), &face,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(memory, oldFont);
    }
    if (focused_) {
        // A 2-pixel black-and-white dotted mark: visible over light and dark pictures alike.
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(memory, pen);
        HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(NULL_BRUSH));
        SetBkMode(memory, OPAQUE);
        SetBkColor(memory, RGB(255, 255, 255));
        for (int inset = 1; inset <= 2; ++inset)
            Rectangle(memory, inset, inset, client.right - inset, client.bottom - inset);
        SelectObject(memory, oldBrush);
        SelectObject(memory, oldPen);
        DeleteObject(pen);
    }
    surface.drawTo(dc, 0, 0, client.right, client.bottom, 0, 0);
}

void Win32PictureButton::click() {
    // The handler may end the process or destroy this button: touch nothing afterwards.
    std::function<void()> handler = onClick;
    if (handler) handler();
}

LRESULT Win32PictureButton::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return paintWith(hwnd, [this](HDC dc, const RECT&) { paint(dc); });
    case WM_MOUSEMOVE:
        if (!hovered_) {
            hovered_ = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            InvalidateRect(hwnd, nullptr, FALSE);
        } else if (pressed_) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSELEAVE:
        hovered_ = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (!pressed_) return 0;
        const bool inside = cursorInside();
        pressed_ = false;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (inside && visible()) click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (pressed_) {
            pressed_ = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE: {
        // Enter and Space belong to the button; Tab stays with the dialog navigation.
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg != nullptr && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE))
            return DLGC_WANTMESSAGE;
        return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
        if ((wParam == VK_RETURN || wParam == VK_SPACE) && (lParam & (1 << 30)) == 0) {
            click();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r' || wParam == L' ') return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::win32
