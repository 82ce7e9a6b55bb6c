#include "platform/win32/picture_button.h"

namespace platform::win32 {
namespace {
constexpr wchar_t kClassName[] = L"TavBut";
}

Win32PictureButton::Win32PictureButton(CanvasHost& host, const ControlDesign& design, int id)
    : ChildControlBase(host, design) {
    registerTargetClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW));
    // The caption is the window text: what screen readers announce for the button.
    create(this, 0, kClassName, WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS, id);
}

void Win32PictureButton::setVisible(bool visible) {
    if (!visible && GetCapture() == hwnd()) ReleaseCapture();
    show(visible);
    if (!visible) hovered_ = pressed_ = false;
}

void Win32PictureButton::setPicture(Picture picture) {
    picture_ = std::move(picture);
    InvalidateRect(hwnd(), nullptr, FALSE);
}

// Held for the members' sake; the normal picture is what shows.
void Win32PictureButton::setAltPicture(Picture picture) { altPicture_ = std::move(picture); }

void Win32PictureButton::setSelPicture(Picture picture) {
    selPicture_ = std::move(picture);
    InvalidateRect(hwnd(), nullptr, FALSE);
}

void Win32PictureButton::setSelected(bool selected) {
    selected_ = selected;
    InvalidateRect(hwnd(), nullptr, FALSE);
}

void Win32PictureButton::setLeft(float twips) {
    design_.left = twips;
    relayout();
}

void Win32PictureButton::setTop(float twips) {
    design_.top = twips;
    relayout();
}

bool Win32PictureButton::showsSelectedLook() const {
    if (selected_) return true;
    if (pressed_) return cursorInside();
    return hovered_;
}

bool Win32PictureButton::cursorInside() const {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd(), &p);
    RECT r;
    GetClientRect(hwnd(), &r);
    return PtInRect(&r, p) != 0;
}

const PixelBuffer& Win32PictureButton::scaled(const Picture& picture, PixelBuffer& cache, const Image*& cachedFor) {
    RECT r;
    GetClientRect(hwnd(), &r);
    if (cachedFor != picture.get() || cache.width != r.right || cache.height != r.bottom) {
        // The button images are drawn at the button's design size, so they fill its rectangle.
        cache = scaleImage(*picture, r.right, r.bottom);
        cachedFor = picture.get();
    }
    return cache;
}

void Win32PictureButton::draw(Dib& surface, const RECT& client) {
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
        drawCaption(memory, face, GetSysColor(COLOR_BTNTEXT), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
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
        return paintOverBackdrop([this](Dib& surface, const RECT& client) { draw(surface, client); });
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
